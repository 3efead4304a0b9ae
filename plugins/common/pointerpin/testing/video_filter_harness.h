// Test helpers for the video filters with a pointer input: a renderer that
// keeps the last frame, samples pushed straight into an input pin, and the
// pointer stream's type and samples.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "com_ptr.h"
#include "counting_renderer.h"
#include "media_errors.h"
#include "mem_allocator.h"
#include "PointerRecord.h"

namespace video_filter_testing {

using platform::com::ComPtr;
using namespace std::chrono_literals;

template <class T>
ComPtr<T> adopt(T* p) {
  return ComPtr<T>(p);
}

// Keeps the bytes of the last rendered frame.
class CFrameRenderer : public platform::mediabase::testing::CCountingRenderer {
 public:
  explicit CFrameRenderer(HRESULT* phr) : CCountingRenderer(phr, MEDIATYPE_Video) {}
  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    {
      std::lock_guard lock(_frameMutex);
      _frame.assign(data, data + sample->GetActualDataLength());
    }
    return CCountingRenderer::DoRenderSample(sample);
  }
  std::vector<BYTE> lastFrame() const {
    std::lock_guard lock(_frameMutex);
    return _frame;
  }
  // Waits until the last frame satisfies `check`; false after `timeout`.
  bool waitForFrame(const std::function<bool(const std::vector<BYTE>&)>& check,
                    std::chrono::milliseconds timeout = 3s) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      const auto frame = lastFrame();
      if (!frame.empty() && check(frame)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

 private:
  mutable std::mutex _frameMutex;
  std::vector<BYTE> _frame;
};

// Samples of up to `size` bytes, handed straight to an input pin.
class SamplePusher {
 public:
  explicit SamplePusher(LONG size) {
    HRESULT hr = S_OK;
    _allocator = adopt(new CMemAllocator("test samples", &hr));
    ALLOCATOR_PROPERTIES request{2, size, 1, 0}, actual{};
    EXPECT_EQ(_allocator->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(_allocator->Commit(), S_OK);
  }
  ~SamplePusher() { _allocator->Decommit(); }

  // Receive's answer for a sample holding `bytes`.
  HRESULT push(IPin* pin, const std::vector<BYTE>& bytes) {
    ComPtr<IMemInputPin> input;
    if (FAILED(pin->QueryInterface(IID_IMemInputPin, input.putVoid()))) return E_NOINTERFACE;
    IMediaSample* sample = nullptr;
    HRESULT hr = _allocator->GetBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::memcpy(data, bytes.data(), bytes.size());
    sample->SetActualDataLength(static_cast<LONG>(bytes.size()));
    hr = input->Receive(sample);
    sample->Release();
    return hr;
  }

 private:
  ComPtr<CMemAllocator> _allocator;
};

// The pointer stream's media type.
inline CMediaType pointerType() {
  CMediaType mt(&MEDIATYPE_Stream);
  mt.SetSubtype(&MEDIASUBTYPE_PointerRecord);
  mt.SetFormatType(&FORMAT_None);
  mt.SetSampleSize(1024);
  return mt;
}

// A full pointer sample at normalised position (x, y).
inline std::vector<BYTE> pointerSample(float x, float y) {
  PointerRecord record;
  record.setNormalizedPosition(x, y);
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  record.writeFull(&data, &length);
  return {data, data + length};
}

// A pointer sample that gives no position: only a button pressed.
inline std::vector<BYTE> pointerSampleWithoutPosition() {
  PointerRecord record;
  record.setButtons(1);
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  record.writeDelta(&data, &length);
  return {data, data + length};
}

}  // namespace video_filter_testing

#include "source.h"
#include "source_stream.h"

namespace video_filter_testing {

// A source whose streaming thread delivers what `next` gives, one sample
// per `period`.
class CPatternSource : public CSource {
 public:
  CPatternSource(HRESULT* phr, const CMediaType& type, std::function<std::vector<BYTE>()> next,
                 std::chrono::milliseconds period)
      : CSource("pattern source", nullptr, GUID_NULL, phr), _type(type), _next(std::move(next)), _period(period) {
    new Stream(phr, this);  // owned by the filter
  }
  IPin* OutputPin() { return GetPin(0); }

 private:
  class Stream : public CSourceStream {
   public:
    Stream(HRESULT* phr, CPatternSource* owner) : CSourceStream("pattern stream", phr, owner, u"Out"), _owner(owner) {}
    ~Stream() override {
      if (ThreadExists()) {
        StopWorker();
        Exit();
      }
      Close();
    }
    HRESULT GetMediaType(CMediaType* mt) override { return mt->Set(_owner->_type); }
    using CSourceStream::GetMediaType;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
      ALLOCATOR_PROPERTIES wanted = *request, actual{};
      wanted.cBuffers = 2;
      wanted.cbBuffer = std::max<LONG>(static_cast<LONG>(m_mt.lSampleSize), 1024);
      const HRESULT hr = allocator->SetProperties(&wanted, &actual);
      return FAILED(hr) ? hr : (actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK);
    }

   protected:
    HRESULT FillBuffer(IMediaSample* sample) override {
      std::this_thread::sleep_for(_owner->_period);
      const std::vector<BYTE> bytes = _owner->_next();
      BYTE* data = nullptr;
      sample->GetPointer(&data);
      const auto n = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(sample->GetSize()));
      std::memcpy(data, bytes.data(), n);
      sample->SetActualDataLength(static_cast<LONG>(n));
      return S_OK;
    }

   private:
    CPatternSource* _owner;
  };

  CMediaType _type;
  std::function<std::vector<BYTE>()> _next;
  std::chrono::milliseconds _period;
};

}  // namespace video_filter_testing
