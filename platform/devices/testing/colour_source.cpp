/*
 * Feeds a renderer endless RGB24 frames of one colour from a single output pin. The filter holds
 * the size, the colour and a delivery count, and its Stream reads them on the streaming thread, so
 * setColour takes effect at the next buffer filled. FillBuffer builds one template per colour and
 * copies it only into allocator buffers it has not yet filled with that colour.
 */
#include "colour_source.h"

#include <algorithm>
#include <set>
#include <vector>

#include "counting_source.h"

namespace platform::devices::testing {

class CColourSource::Stream : public CSourceStream {
 public:
  Stream(HRESULT* phr, CColourSource* filter) : CSourceStream("colour stream", phr, filter, u"Out"), _owner(filter) {}
  ~Stream() override {
    if (ThreadExists()) {
      StopWorker();
      Exit();
    }
    Close();
  }

  HRESULT GetMediaType(CMediaType* mt) override {
    return mt->Set(platform::mediabase::testing::makeRgb24Type(_owner->_width, _owner->_height));
  }
  using CSourceStream::GetMediaType;

  // Asks for at least two buffers of at least one frame each. An allocator that grants smaller
  // buffers fails the connection with E_FAIL, since FillBuffer copies a whole frame.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES wanted = *request;
    wanted.cBuffers = std::max<LONG>(wanted.cBuffers, 2);
    wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, static_cast<LONG>(m_mt.GetSampleSize()));
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
  }

 protected:
  HRESULT FillBuffer(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const auto length = static_cast<LONG>(m_mt.GetSampleSize());
    const std::uint32_t rgb = _owner->_colour;
    // Each buffer is filled once per colour: the benchmark measures the renderer, not this.
    if (_filledColour != rgb) _filledBuffers.clear();
    // A buffer pointer already in the set still holds this colour, so only its length is set and
    // the frame is counted.
    if (!_filledBuffers.insert(data).second) {
      sample->SetActualDataLength(length);
      ++_owner->_delivered;
      return S_OK;
    }
    // The template is rebuilt when the frame size or colour changes. For example, 0xff0000 gives
    // the bytes 00 00 ff per triple, blue first, and a tail shorter than three bytes stays 0.
    if (_filled.size() != static_cast<std::size_t>(length) || _filledColour != rgb) {
      _filled.assign(static_cast<std::size_t>(length), 0);
      for (std::size_t i = 0; i + 2 < _filled.size(); i += 3) {
        _filled[i] = static_cast<BYTE>(rgb);
        _filled[i + 1] = static_cast<BYTE>(rgb >> 8);
        _filled[i + 2] = static_cast<BYTE>(rgb >> 16);
      }
      _filledColour = rgb;
    }
    std::copy(_filled.begin(), _filled.end(), data);
    sample->SetActualDataLength(length);
    ++_owner->_delivered;
    return S_OK;
  }

 private:
  CColourSource* _owner;
  std::vector<BYTE> _filled;
  std::uint32_t _filledColour = 0;
  std::set<BYTE*> _filledBuffers;  // buffers that hold _filledColour
};

CColourSource::CColourSource(HRESULT* phr, LONG width, LONG height)
    : CSource("colour source", nullptr, CLSID_ColourSource, phr), _width(width), _height(height) {
  new Stream(phr, this);
}

IPin* CColourSource::OutputPin() { return GetPin(0); }

}  // namespace platform::devices::testing
