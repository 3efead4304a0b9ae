/*
 * Mixes a base video on input 0 with an added video on input 1 into one output frame that takes
 * input 0's type. Transform only copies each arriving sample under _settingsLock and records its
 * tick. FillOutput, called by the worker for each output frame, starts from the base copy, or from
 * a blue blank frame while the base is absent for over kAbsentAfterMs. It then blends the added
 * copy through the current mask at the pointer or the configured position. Connection hooks size
 * these copies: input 1's SetMediaType builds the mask set, DecideBufferSize paints the blank
 * frame, and BreakConnect drops what a broken pin fed. The IvzLayerblend setters change settings
 * under the same lock and mark the filter dirty, and the stream methods save and load them in one
 * fixed order.
 */
#include "CLayerblendFilter.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "media_errors.h"
#include "pointer_pixels.h"
#include "runtime.h"
#include "stream_io.h"
#include "CTransformNInputPin.h"
#include "CTransformNOutputPin.h"
#include "video_filter_support.h"
#include "video_frame_format.h"

using video_filter::change;

namespace {

// Milliseconds of a monotonic clock, wrapping like a tick count.
std::uint32_t tickCount() {
  // Truncated to 32 bits, so it wraps about every 49.7 days. Unsigned differences of two ticks
  // stay right across a wrap.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Only these three subtypes have a pixel format. Any other type fails CheckInputType and
// addedFrameFormat.
bool pixelFormatOf(const GUID& subtype, layerblend::PixelFormat* format) {
  if (subtype == MEDIASUBTYPE_RGB24) *format = layerblend::PixelFormat::Rgb24;
  else if (subtype == MEDIASUBTYPE_RGB565) *format = layerblend::PixelFormat::Rgb565;
  else if (subtype == MEDIASUBTYPE_RGB555) *format = layerblend::PixelFormat::Rgb555;
  else return false;
  return true;
}

// The grid clamp of setGridSize: compared unsigned, so negatives become 20.
int clampGrid(int v) { return static_cast<int>(std::clamp(static_cast<unsigned>(v), 2u, 20u)); }

}  // namespace

// The framework is given 2 inputs. It supplies pins 0 and 1 as inputs and pin 2 as the output.
CLayerblendFilter::CLayerblendFilter() : CTransformNFilter("Layerblend", nullptr, CLSID_Layerblend, 2) {}

CLayerblendFilter::~CLayerblendFilter() {
  StopWorker();  // no frame may be composed while the members go
  // The pointer pin is owned here, not by the framework.
  delete _pointerPin;
}

HRESULT CLayerblendFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzLayerblend) return GetInterface(static_cast<IvzLayerblend*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CTransformNFilter::NonDelegatingQueryInterface(riid, ppv);
}

// ---- pins

CBasePin* CLayerblendFilter::GetPin(int n) {
  // The first call makes _pointerPin. If it cannot be made, every index, even 0 to 2, returns
  // null.
  if (video_filter::makePointerPin(_pointerPin, "Layerblend pointer input", this, this, &m_csFilter, u"Pointer Input") ==
      nullptr)
    return nullptr;
  // Indexes 0 to 2 come from the framework and 3 is the pointer pin. Anything else is null.
  if (n >= 0 && n < 3) return CTransformNFilter::GetPin(n);
  return n == 3 ? _pointerPin : nullptr;
}

HRESULT CLayerblendFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  *pin = nullptr;
  if (id == nullptr) return E_POINTER;
  const std::u16string name(id);
  // An unknown name maps to -1, gets no pin, and takes the same return as a pin that could not be
  // made.
  const int index = name == u"In0" ? 0 : name == u"In1" ? 1 : name == u"Out" ? 2 : name == u"Pointer Input" ? 3 : -1;
  CBasePin* found = index >= 0 ? GetPin(index) : nullptr;
  if (found == nullptr) return E_OUTOFMEMORY;
  *pin = found;
  // The reference added here belongs to the caller.
  found->AddRef();
  return S_OK;
}

HRESULT CLayerblendFilter::Stop() {
  const HRESULT hr = CTransformNFilter::Stop();
  // The base Stop covers only the framework's pins, so the connected pointer pin is made inactive
  // here.
  if (_pointerPin != nullptr && _pointerPin->IsConnected()) _pointerPin->Inactive();
  return hr;
}

// ---- types and connection

HRESULT CLayerblendFilter::CheckInputType(int, const CMediaType* mt) {
  // Both inputs get the same check, since the index is ignored. The rule that the two subtypes
  // match is enforced in SetMediaType.
  layerblend::PixelFormat format;
  VideoFrameFormat frame;
  if (mt == nullptr || !pixelFormatOf(mt->subtype, &format) || !readVideoFrameFormat(*mt, frame)) return E_INVALIDARG;
  return S_OK;
}

// The output must keep input 0's subtype, width and height. Nothing can be checked until input 0
// is connected.
HRESULT CLayerblendFilter::CheckTransform(const CMediaType* mt) {
  CTransformNInputPin* in0 = InputPin(0);
  VideoFrameFormat out, base;
  if (mt == nullptr || in0 == nullptr || !in0->IsConnected() || !readVideoFrameFormat(*mt, out) ||
      !readVideoFrameFormat(in0->CurrentMediaType(), base))
    return E_INVALIDARG;
  if (!(mt->subtype == in0->CurrentMediaType().subtype) || out.width != base.width || out.height != base.height)
    return E_INVALIDARG;
  return S_OK;
}

// Offers exactly one type: a copy of input 0's type, with the sample size set to its image size.
HRESULT CLayerblendFilter::GetMediaType(int position, CMediaType* mt) {
  std::lock_guard lock(_settingsLock);
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  CTransformNInputPin* in0 = InputPin(0);
  VideoFrameFormat base;
  if (in0 == nullptr || !in0->IsConnected() || !readVideoFrameFormat(in0->CurrentMediaType(), base))
    return E_UNEXPECTED;
  if (FAILED(mt->Set(in0->CurrentMediaType()))) return E_OUTOFMEMORY;
  mt->SetSampleSize(base.imageSize);
  return S_OK;
}

// Asks for one buffer of one output image, then checks what the allocator granted, which may
// differ from the request.
HRESULT CLayerblendFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  CTransformNInputPin* in0 = InputPin(0);
  VideoFrameFormat out;
  if (in0 == nullptr || !in0->IsConnected() || !readVideoFrameFormat(OutputPin()->CurrentMediaType(), out))
    return E_UNEXPECTED;
  request->cBuffers = 1;
  request->cbBuffer = static_cast<LONG>(out.imageSize);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cBuffers < 1 || actual.cbBuffer < static_cast<LONG>(out.imageSize)) return E_FAIL;
  std::lock_guard lock(_settingsLock);
  try {
    // The blank frame is sized to the granted buffer, not the image. FillOutput copies it only
    // into a sample whose length equals that size.
    paintBlankFrame(static_cast<std::size_t>(actual.cbBuffer));
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  return S_OK;
}

// Swapping with an empty vector releases the memory, where clear() would keep the capacity.
HRESULT CLayerblendFilter::BreakConnect(PIN_DIRECTION direction, int index) {
  std::lock_guard lock(_settingsLock);
  if (direction == PINDIR_OUTPUT) {
    std::vector<BYTE>().swap(_blankFrame);
  } else if (index == 0) {
    std::vector<BYTE>().swap(_baseFrame);
  } else if (index == 1) {
    std::vector<BYTE>().swap(_addedFrame);
    _addedLength = 0;
    // The mask set was built for the added video's size, so it goes with input 1. _currentMask is
    // a span into it and must be emptied with it.
    _maskSet.reset();
    _currentMask = {};
  }
  return S_OK;
}

// Capacity rather than size, so memory still reserved is counted. Vectors swapped out by
// BreakConnect add 0.
std::size_t CLayerblendFilter::heldFrameBytes() {
  std::lock_guard lock(_settingsLock);
  std::size_t bytes = _blankFrame.capacity() + _baseFrame.capacity() + _addedFrame.capacity();
  if (_maskSet != nullptr)
    for (unsigned i = 0; i < layerblend::OverlayMaskSet::kMaskCount; ++i) bytes += _maskSet->runs(i).size_bytes();
  return bytes;
}

void CLayerblendFilter::paintBlankFrame(std::size_t size) {
  // Starts all zero. When the output type is not VideoInfo or has no supported format, the frame
  // stays black.
  _blankFrame.assign(size, 0);
  const CMediaType& mt = OutputPin()->CurrentMediaType();
  layerblend::PixelFormat format;
  if (!(mt.formattype == FORMAT_VideoInfo) || !pixelFormatOf(mt.subtype, &format)) return;
  VideoFrameFormat f;
  if (!readVideoFrameFormat(mt, f)) return;
  // Row by row: the padding of a row stays 0.
  const std::size_t stride = f.stride(), pixel = static_cast<std::size_t>(layerblend::bytesPerPixel(format));
  // Rows start every stride bytes while a whole row fits, and a stride of 0 ends the loop at once.
  // For example, with a stride of 16 and a width of 5 in RGB24, bytes 0, 3, 6, 9 and 12 of each
  // row get 0xFF and byte 15 stays 0.
  for (std::size_t row = 0; row + stride <= size && stride != 0; row += stride)
    for (std::size_t i = row; i < row + static_cast<std::size_t>(f.width) * pixel; i += pixel)
      _blankFrame[i] = pixel == 3 ? 0xFF : 0x1F;  // blue: 0xFF 0 0, or 0x001F little-endian
}

HRESULT CLayerblendFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt, int index) {
  // The output's type needs no state here. Its buffer is handled in DecideBufferSize.
  if (direction == PINDIR_OUTPUT) return S_OK;
  // For input 0 this is input 1, and for input 1 it is input 0. A type whose subtype differs from
  // an already connected partner is refused.
  CTransformNInputPin* other = InputPin(1 - index);
  if (other != nullptr && other->IsConnected() && !(other->CurrentMediaType().subtype == mt->subtype)) return E_FAIL;
  if (index == 0) {
    CTransformNOutputPin* out = OutputPin();
    // An output already connected with another type is reconnected, so it follows input 0's new
    // type.
    if (InputPin(0)->IsConnected() && out != nullptr && out->IsConnected() && !(out->CurrentMediaType() == *mt))
      ReconnectPin(out, mt);
    return S_OK;
  }
  VideoFrameFormat added;
  if (!readVideoFrameFormat(*mt, added)) return E_FAIL;
  std::lock_guard lock(_settingsLock);
  // The old set is dropped first, so a failed build leaves no mask sized for the previous video.
  _maskSet.reset();
  _currentMask = {};
  try {
    // Built for the added video's width, height and bytes per pixel, with the current grid.
    auto set = std::make_unique<layerblend::OverlayMaskSet>(static_cast<unsigned>(added.width),
                                                            static_cast<unsigned>(added.height),
                                                            static_cast<unsigned>(added.bitCount / 8));
    set->build(_gridX, _gridY);
    _maskSet = std::move(set);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  reselectMask();
  return S_OK;
}

void CLayerblendFilter::reselectMask() {
  // Mask and blending pick one of six runs, for example mask 2 with blending 1 gives 5. Any sum of
  // 6 or more selects an empty span.
  const unsigned index = static_cast<unsigned>(_mask) + 3u * static_cast<unsigned>(_blending);
  _currentMask = _maskSet != nullptr && index < 6 ? _maskSet->runs(index) : std::span<const std::int32_t>{};
}

// ---- frames

HRESULT CLayerblendFilter::Transform(int index, IMediaSample* in, IMediaSample* out) {
  const std::uint32_t now = tickCount();
  BYTE* data = nullptr;
  const LONG length = in->GetActualDataLength();
  // A sample with no data or an impossible length is dropped without an error to the stream.
  if (FAILED(in->GetPointer(&data)) || data == nullptr || length < 0 || length > in->GetSize()) return S_OK;
  std::lock_guard lock(_settingsLock);
  bool& gap = index == 0 ? _baseGap : _addedGap;
  std::uint32_t& arrival = index == 0 ? _baseArrival : _addedArrival;
  // A gap means the first sample ever (tick 0 counts as none), or more than kAbsentAfterMs since
  // the last one. For example, last 1000 and now 7000 gives 6000, which is a gap.
  gap = arrival == 0 || now - arrival > kAbsentAfterMs;
  arrival = now;
  try {
    if (index == 0) {
      // The base frame is kept here, not in the output buffer: the worker
      // starts each frame from this copy whatever buffer it is given.
      if (length == out->GetActualDataLength()) _baseFrame.assign(data, data + length);
    } else {
      // The buffer only grows, and _addedLength records how much of it is the current frame.
      if (_addedFrame.size() < static_cast<std::size_t>(length)) _addedFrame.resize(static_cast<std::size_t>(length));
      std::memcpy(_addedFrame.data(), data, static_cast<std::size_t>(length));
      _addedLength = static_cast<std::size_t>(length);
    }
  } catch (const std::bad_alloc&) {
    // The frame is skipped.
  }
  return S_OK;
}

HRESULT CLayerblendFilter::FillOutput(IMediaSample* out) {
  BYTE* data = nullptr;
  if (FAILED(out->GetPointer(&data)) || data == nullptr) return S_OK;
  const LONG length = out->GetActualDataLength();
  // A sample of no data is passed on untouched.
  if (length <= 0 || length > out->GetSize()) return S_OK;
  const auto n = static_cast<std::size_t>(length);
  // Read before the lock, so Transform may store a later arrival meanwhile.
  const std::uint32_t now = tickCount();
  std::lock_guard lock(_settingsLock);
  // Signed, so an arrival after now counts as present. For example, now 1000 and arrival 1003
  // gives -3, where unsigned it would be near 2^32. A gap flag keeps the base absent until the
  // sample after the gap, so the output is blank until the second sample arrives.
  const bool baseAbsent = _baseGap || static_cast<std::int32_t>(now - _baseArrival) > static_cast<std::int32_t>(kAbsentAfterMs);
  if (baseAbsent) {
    // On a size mismatch the sample keeps whatever its buffer held.
    if (_blankFrame.size() == n) std::memcpy(data, _blankFrame.data(), n);
  } else if (_baseFrame.size() == n) {
    std::memcpy(data, _baseFrame.data(), n);
  }
  // Uses the same rule as the base.
  const bool addedPresent =
      !_addedGap && static_cast<std::int32_t>(now - _addedArrival) <= static_cast<std::int32_t>(kAbsentAfterMs);
  if (addedPresent) blendAdded(data, n);
  return S_OK;
}

bool CLayerblendFilter::addedFrameFormat(layerblend::PixelFormat* format, int* width, int* height, DWORD* imageSize) {
  CTransformNInputPin* in1 = InputPin(1);
  VideoFrameFormat added;
  // The bit count must match the subtype, for example 24 for RGB24.
  if (in1 == nullptr || !in1->IsConnected() || !readVideoFrameFormat(in1->CurrentMediaType(), added) ||
      !pixelFormatOf(in1->CurrentMediaType().subtype, format) || added.bitCount != 8 * layerblend::bytesPerPixel(*format))
    return false;
  *width = added.width;
  *height = added.height;
  *imageSize = added.imageSize;
  return true;
}

void CLayerblendFilter::blendAdded(BYTE* out, std::size_t length) {
  layerblend::PixelFormat format;
  int aw = 0, ah = 0;
  DWORD addedSize = 0;
  VideoFrameFormat output;
  // Requires a stored frame of at least a full added image and a readable output format.
  if (_addedLength == 0 || !addedFrameFormat(&format, &aw, &ah, &addedSize) || _addedLength < addedSize ||
      !readVideoFrameFormat(OutputPin()->CurrentMediaType(), output))
    return;
  // The added video is the region at the pointer: until the pointer was
  // over the picture, anywhere it went would show the wrong part of it.
  if (video_filter::awaitsPointerPosition(_pointerPin, _pointerInDisable, _pointer)) return;
  // The configured position is used unless focusRegionCorner moves it from the pointer.
  int x = _x, y = _y;
  video_filter::focusRegionCorner(_pointerPin, _pointerInDisable, _pointer, output.width, output.height, aw, ah, &x, &y,
                                  pointerPixel);
  const layerblend::OverlayGeometry g{output.width, output.height, aw, ah, x, y,
                                      static_cast<std::int64_t>(output.stride()),
                                      static_cast<std::int64_t>(addedSize / static_cast<DWORD>(ah))};
  layerblend::blendOverlay({_addedFrame.data(), _addedLength}, {out, length}, g, format, _currentMask);
}

HRESULT CLayerblendFilter::ReceivePointerSample(IMediaSample* sample, CPointerInputPin*) {
  // The pointer record is updated under the same lock the blend reads it with.
  return applyPointerSample(sample, _pointer, _settingsLock);
}

// ---- IvzLayerblend

HRESULT CLayerblendFilter::getTimestampSource(int* source) {
  std::lock_guard lock(_settingsLock);
  *source = _timestampSource;
  return S_OK;
}

HRESULT CLayerblendFilter::setTimestampSource(int source) {
  {
    std::lock_guard lock(_settingsLock);
    // When change reports no difference, nothing else happens. TimestampSourceOwn maps to -1, and
    // any other value is used as the input index.
    if (!change(_timestampSource, source)) return S_OK;
    setTimestampSourceIndex(source == TimestampSourceOwn ? -1 : source);
    SetDirty(true);
  }
  // Asked without the settings lock: the graph calls back into the filter.
  reconnectOutput();
  return S_OK;
}

void CLayerblendFilter::reconnectOutput() {
  CTransformNOutputPin* out = OutputPin();
  // A null type lets the output renegotiate from GetMediaType.
  if (out != nullptr && out->IsConnected()) ReconnectPin(out, nullptr);
}

HRESULT CLayerblendFilter::getTimestampZero(bool* zero) {
  std::lock_guard lock(_settingsLock);
  *zero = CTransformNFilter::getTimestampZero();
  return S_OK;
}

// Like the other framework-held settings, it marks the filter dirty only when the value changes.
HRESULT CLayerblendFilter::setTimestampZero(bool zero) {
  std::lock_guard lock(_settingsLock);
  if (CTransformNFilter::getTimestampZero() == zero) return S_OK;
  CTransformNFilter::setTimestampZero(zero);
  SetDirty(true);
  return S_OK;
}

HRESULT CLayerblendFilter::getTimestampOffset(int* offset) {
  std::lock_guard lock(_settingsLock);
  *offset = CTransformNFilter::getTimestampOffset();
  return S_OK;
}

HRESULT CLayerblendFilter::setTimestampOffset(int offset) {
  std::lock_guard lock(_settingsLock);
  if (CTransformNFilter::getTimestampOffset() == offset) return S_OK;
  CTransformNFilter::setTimestampOffset(offset);
  SetDirty(true);
  return S_OK;
}

HRESULT CLayerblendFilter::getFrameRate(int* rate) {
  std::lock_guard lock(_settingsLock);
  *rate = CTransformNFilter::getFrameRate();
  return S_OK;
}

HRESULT CLayerblendFilter::setFrameRate(int rate) {
  std::lock_guard lock(_settingsLock);
  if (CTransformNFilter::getFrameRate() == rate) return S_OK;
  CTransformNFilter::setFrameRate(rate);
  SetDirty(true);
  return S_OK;
}

HRESULT CLayerblendFilter::getMask(int* mask) {
  std::lock_guard lock(_settingsLock);
  *mask = _mask;
  return S_OK;
}

HRESULT CLayerblendFilter::setMask(int mask) {
  std::lock_guard lock(_settingsLock);
  if (!change(_mask, mask)) return S_OK;
  // The next frame uses the new mask. A value with no mask leaves the span empty.
  reselectMask();
  SetDirty(true);
  return S_OK;
}

HRESULT CLayerblendFilter::getBlending(int* blending) {
  std::lock_guard lock(_settingsLock);
  *blending = _blending;
  return S_OK;
}

HRESULT CLayerblendFilter::setBlending(int blending) {
  std::lock_guard lock(_settingsLock);
  if (!change(_blending, blending)) return S_OK;
  reselectMask();
  SetDirty(true);
  return S_OK;
}

HRESULT CLayerblendFilter::getPosition(int* x, int* y) {
  std::lock_guard lock(_settingsLock);
  *x = _x;
  *y = _y;
  return S_OK;
}

HRESULT CLayerblendFilter::setPosition(int x, int y) {
  std::lock_guard lock(_settingsLock);
  if (x == _x && y == _y) return S_OK;
  // Used by blendAdded whenever the pointer does not place the region.
  _x = x;
  _y = y;
  SetDirty(true);
  return S_OK;
}

HRESULT CLayerblendFilter::getPointerInDisable(bool* disable) {
  std::lock_guard lock(_settingsLock);
  *disable = _pointerInDisable;
  return S_OK;
}

HRESULT CLayerblendFilter::setPointerInDisable(bool disable) {
  std::lock_guard lock(_settingsLock);
  if (change(_pointerInDisable, disable)) SetDirty(true);
  return S_OK;
}

HRESULT CLayerblendFilter::getGridSize(int* x, int* y) {
  std::lock_guard lock(_settingsLock);
  *x = _gridX;
  *y = _gridY;
  return S_OK;
}

HRESULT CLayerblendFilter::setGridSize(int x, int y) {
  std::lock_guard lock(_settingsLock);
  // The raw values are compared before clamping, so asking for (30,30) when the grid is 20 x 20
  // still rebuilds and marks dirty. Clamping turns 1 into 2 and 30 into 20.
  if (x == _gridX && y == _gridY) return S_OK;
  _gridX = clampGrid(x);
  _gridY = clampGrid(y);
  // Without a mask set the new grid waits for SetMediaType to build one.
  if (_maskSet != nullptr) {
    _maskSet->rebuildCheckers(_gridX, _gridY);
    reselectMask();
  }
  SetDirty(true);
  return S_OK;
}

// ---- persistence and pages

HRESULT CLayerblendFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_Layerblend;
  return S_OK;
}

// The filter has exactly one property page.
HRESULT CLayerblendFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_LayerblendProp}); }

HRESULT CLayerblendFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_settingsLock);
  // The field order must match ReadFromStream's. This is nine 32-bit fields and two bools, which
  // matches SizeMax's 38 when each bool takes one byte.
  return platform::com::FieldStream(stream)
      .put(std::int32_t{_timestampSource})
      .put(CTransformNFilter::getTimestampZero())
      .put(std::int32_t{CTransformNFilter::getTimestampOffset()})
      .put(std::int32_t{CTransformNFilter::getFrameRate()})
      .put(std::int32_t{_mask})
      .put(std::int32_t{_blending})
      .put(std::int32_t{_x})
      .put(std::int32_t{_y})
      .put(_pointerInDisable)
      .put(std::int32_t{_gridX})
      .put(std::int32_t{_gridY})
      .result();
}

HRESULT CLayerblendFilter::ReadFromStream(IStream* stream) {
  std::int32_t source = 0, offset = 0, rate = 0, mask = 0, blending = 0, x = 0, y = 0, gridX = 0, gridY = 0;
  bool zero = false, disable = false;
  // All fields are read into locals first.
  const HRESULT hr = platform::com::FieldStream(stream)
                         .get(&source)
                         .get(&zero)
                         .get(&offset)
                         .get(&rate)
                         .get(&mask)
                         .get(&blending)
                         .get(&x)
                         .get(&y)
                         .get(&disable)
                         .get(&gridX)
                         .get(&gridY)
                         .result();
  if (FAILED(hr)) return hr;  // nothing of a short stream is applied
  std::lock_guard lock(_settingsLock);
  _timestampSource = source;
  setTimestampSourceIndex(source == TimestampSourceOwn ? -1 : source);
  CTransformNFilter::setTimestampZero(zero);
  CTransformNFilter::setTimestampOffset(offset);
  CTransformNFilter::setFrameRate(rate);
  _mask = mask;
  _blending = blending;
  _x = x;
  _y = y;
  _pointerInDisable = disable;
  // A grid setGridSize could not have stored (0 divides by nothing) is refused.
  if (gridX >= 2 && gridX <= 20 && gridY >= 2 && gridY <= 20) {
    // Out-of-range grid values keep the current grid.
    _gridX = gridX;
    _gridY = gridY;
  }
  return S_OK;
}
