/*
 * Converts RGB24 frames into an output frame whose size comes from a size code: each frame has its
 * padded rows packed, is enlarged when smaller than the output, then zoomed around a region whose
 * corner comes from the settings or the pointer pin. All settings, the working buffers, the oval
 * table and the map cache are guarded by _settingsLock, which Transform holds for the whole frame.
 * Setters that change the mask build the oval table on the caller's thread outside the lock and
 * commit it only if the mask is still the same, so the stream usually finds it ready. A geometry
 * seen on two frames in a row is handed to the map cache, and later frames with that geometry use
 * the cached map instead of the full zoom.
 */
#include "CBulgelensFilter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "media_errors.h"
#include "pointer_pixels.h"
#include "runtime.h"
#include "stream_io.h"
#include "video_filter_support.h"
#include "video_frame_format.h"

using video_filter::change;

namespace {

struct FrameSize {
  int width, height;
};

// Codes 14 and 15 are both the wide standard-definition size.
constexpr FrameSize kOutputSizes[CBulgelensFilter::kSizeCodes] = {
    {128, 96},   {176, 144},  {352, 288},   {160, 120},   {320, 240},  {360, 240},   {640, 480}, {720, 480},
    {800, 600},  {1024, 768}, {1280, 1024}, {1600, 1200}, {1280, 720}, {1920, 1080}, {852, 480}, {852, 480}};

}  // namespace

CBulgelensFilter::CBulgelensFilter() : CTransformFilter("Bulgelens", nullptr, CLSID_Bulgelens) {}

CBulgelensFilter::~CBulgelensFilter() { delete _pointerPin; }

// Example: code 13 gives 1920 x 1080. Code 16 or -1 gives false and 0 x 0; GetMediaType ignores
// the result, so a stored out-of-range code offers a 0 x 0 output.
bool CBulgelensFilter::outputSize(int code, int* width, int* height) {
  if (code < 0 || code >= kSizeCodes) {
    *width = *height = 0;
    return false;
  }
  *width = kOutputSizes[code].width;
  *height = kOutputSizes[code].height;
  return true;
}

// Only these three interfaces are answered here; every other request, IUnknown included, goes to
// the transform filter base.
HRESULT CBulgelensFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzBulgelens) return GetInterface(static_cast<IvzBulgelens*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// ---- pins

CBasePin* CBulgelensFilter::GetPin(int n) {
  // The pointer pin is created on the first call and reused after that. If creating it fails,
  // every index returns null, including the base's input and output pins.
  if (video_filter::makePointerPin(_pointerPin, "Bulgelens pointer input", this, this, &m_csFilter, u"PointerIn") ==
      nullptr)
    return nullptr;
  if (n == 0 || n == 1) return CTransformFilter::GetPin(n);
  return n == 2 ? _pointerPin : nullptr;
}

HRESULT CBulgelensFilter::Stop() {
  const HRESULT hr = CTransformFilter::Stop();
  // The base is stopped first; the pointer pin is only made inactive when it is connected.
  if (_pointerPin != nullptr && _pointerPin->IsConnected()) _pointerPin->Inactive();
  return hr;
}

// An input taken out of the graph leaves no frame-sized memory behind: the
// filter stays in the engine's set while other focus displays run.
HRESULT CBulgelensFilter::BreakConnect(PIN_DIRECTION direction) {
  // Only an input disconnect frees memory; disconnecting the output keeps the buffers. Swapping
  // with an empty vector releases the capacity, which clear() would keep and holdsWorkingMemory
  // would still report. Resetting _lastGeometry stops the first frame of a new connection from
  // requesting a map.
  if (direction == PINDIR_INPUT) {
    std::lock_guard lock(_settingsLock);
    std::vector<std::uint8_t>().swap(_enlarged);
    std::vector<std::uint8_t>().swap(_packed);
    _maps.clear();
    _lastGeometry = {};
  }
  return S_OK;
}

bool CBulgelensFilter::holdsWorkingMemory() const {
  std::lock_guard lock(_settingsLock);
  // Capacity is checked rather than size, because a buffer that was cleared but not released still
  // holds its memory.
  return _enlarged.capacity() > 0 || _packed.capacity() > 0 || _maps.holdsMap();
}

// ---- types

HRESULT CBulgelensFilter::CheckInputType(const CMediaType* in) {
  VideoFrameFormat f;
  if (in == nullptr || !(in->subtype == MEDIASUBTYPE_RGB24) || !readVideoFrameFormat(*in, f) || f.bitCount != 24)
    return E_INVALIDARG;
  return S_OK;
}

// The input type is not checked again here. The output's rcSource must cover the whole frame, as
// GetMediaType builds it.
HRESULT CBulgelensFilter::CheckTransform(const CMediaType*, const CMediaType* out) {
  VideoFrameFormat f;
  if (out == nullptr || !(out->subtype == MEDIASUBTYPE_RGB24) || !readVideoFrameFormat(*out, f) || f.bitCount != 24)
    return E_INVALIDARG;
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, out->pbFormat, sizeof vih);
  if (vih.rcSource.right != f.width || vih.rcSource.bottom != f.height) return E_INVALIDARG;
  return S_OK;
}

// Only one type is offered, at position 0. It is the input's type with the size replaced by that
// of the output code. Example: code 4 gives 320 x 240 at 24 bits, so each row is padded to 960
// bytes by DIBSIZE and biSizeImage is 960 x 240 = 230400.
HRESULT CBulgelensFilter::GetMediaType(int position, CMediaType* mt) {
  std::lock_guard lock(_settingsLock);
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  if (m_pInput == nullptr || !m_pInput->IsConnected()) return E_UNEXPECTED;
  const CMediaType& in = m_pInput->CurrentMediaType();
  if (FAILED(mt->Set(in))) return E_OUTOFMEMORY;
  VIDEOINFO* vi = reinterpret_cast<VIDEOINFO*>(mt->AllocFormatBuffer(sizeof(VIDEOINFO)));
  if (vi == nullptr) return E_OUTOFMEMORY;
  InitVideoInfoFromInput(in, vi);
  BITMAPINFOHEADER& h = vi->bmiHeader;
  int width = 0, height = 0;
  outputSize(_outputCode, &width, &height);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biSizeImage = DIBSIZE(h);
  vi->rcSource = RECT{0, 0, width, height};
  mt->SetType(&MEDIATYPE_Video);
  mt->SetFormatType(&FORMAT_VideoInfo);
  const GUID subtype = GetBitmapSubtype(*vi);
  mt->SetSubtype(&subtype);
  mt->SetSampleSize(h.biSizeImage);
  mt->SetTemporalCompression(FALSE);
  return S_OK;
}

HRESULT CBulgelensFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  VideoFrameFormat out;
  if (m_pInput == nullptr || !m_pInput->IsConnected() || !readVideoFrameFormat(m_pOutput->CurrentMediaType(), out))
    return E_UNEXPECTED;
  // One buffer the size of the output image is requested. The allocator may grant more, but
  // granting fewer than one buffer or a smaller one fails the connection.
  request->cBuffers = 1;
  request->cbBuffer = static_cast<LONG>(out.imageSize);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cBuffers < 1 || actual.cbBuffer < static_cast<LONG>(out.imageSize)) return E_FAIL;
  return S_OK;
}

// Keeps the mask strictly smaller than the frame. Example: with a 352-wide frame, a mask 400 or
// 352 wide becomes 351. A format that cannot be read leaves the mask as it is.
void CBulgelensFilter::clampMaskTo(const AM_MEDIA_TYPE& mt) {
  VideoFrameFormat f;
  if (!readVideoFrameFormat(mt, f)) return;
  if (_maskWidth >= f.width) {
    _maskWidth = f.width - 1;
    _ovalRebuild = true;
  }
  if (_maskHeight >= f.height) {
    _maskHeight = f.height - 1;
    _ovalRebuild = true;
  }
}

HRESULT CBulgelensFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) {
  {
    std::lock_guard lock(_settingsLock);
    clampMaskTo(*mt);
  }
  // The mask is clamped for either pin. If the input's type changes while the output is connected
  // and the output's type differs from the new one, the output is reconnected.
  if (direction == PINDIR_INPUT && m_pInput->IsConnected() && m_pOutput != nullptr && m_pOutput->IsConnected() &&
      !(m_pOutput->CurrentMediaType() == *mt))
    ReconnectPin(m_pOutput, nullptr);
  return S_OK;
}

// ---- frames

HRESULT CBulgelensFilter::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  if (FAILED(in->GetPointer(&src)) || FAILED(out->GetPointer(&dst)) || src == nullptr || dst == nullptr)
    return E_UNEXPECTED;
  // Negative lengths become 0 and lengths larger than the buffer are cut to its size, so the spans
  // made from them never reach past the sample buffer.
  const LONG inLength = std::clamp<LONG>(in->GetActualDataLength(), 0, in->GetSize());
  const LONG outLength = std::clamp<LONG>(out->GetActualDataLength(), 0, out->GetSize());
  VideoFrameFormat inFormat, outFormat;
  if (!readVideoFrameFormat(m_pInput->CurrentMediaType(), inFormat) ||
      !readVideoFrameFormat(m_pOutput->CurrentMediaType(), outFormat))
    return E_UNEXPECTED;
  const bulgelens::FrameSize inSize{inFormat.width, inFormat.height};
  const bulgelens::FrameSize working = bulgelens::workingSize(inSize, {outFormat.width, outFormat.height});
  std::span<const std::uint8_t> from{src, static_cast<std::size_t>(inLength)};
  {
    std::lock_guard lock(_settingsLock);
    // The zoom reads rows one after another: a DIB's padded rows are packed first.
    const std::size_t row = static_cast<std::size_t>(inFormat.width) * 3;
    // Packing is done only when the stride differs from width x 3; otherwise the sample's own
    // bytes are read directly.
    if (inFormat.stride() != row) {
      try {
        bulgelens::packRows(from, inFormat.stride(), row, _packed);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
      from = _packed;
    }
    bulgelens::ZoomGeometry g;
    g.inWidth = working.width;
    g.inHeight = working.height;
    g.outWidth = outFormat.width;
    g.outHeight = outFormat.height;
    g.maskWidth = _maskWidth;
    g.maskHeight = _maskHeight;
    g.maskType = _mask;
    g.x = _x;
    g.y = _y;
    // When the input is enlarged, the corner is scaled into the working frame. Example: _x 100
    // with a 320-wide input and a 640-wide working frame gives g.x 200. The product is taken in
    // long long so large values cannot overflow int.
    if (!(working == inSize)) {
      try {
        bulgelens::enlargeFrame(from, inSize, working, _enlarged);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
      from = _enlarged;
      // The configured place is in the input's pixels.
      g.x = static_cast<int>(static_cast<long long>(_x) * working.width / inSize.width);
      g.y = static_cast<int>(static_cast<long long>(_y) * working.height / inSize.height);
    }
    // g.x and g.y are passed by address, so the corner the zoom uses is the one left by this call,
    // not necessarily the configured one.
    video_filter::focusRegionCorner(_pointerPin, _pointerInDisable, _pointer, g.inWidth, g.inHeight, g.maskWidth,
                                    g.maskHeight, &g.x, &g.y, pointerPixel);
    bulgelens::ZoomPlacement place;
    // A rebuild happens here only for the oval mask, only when placeRegion succeeds, and only when
    // a rebuild is flagged or the table does not fit the placed mask and the output. Each such
    // build is counted in _ovalBuildsOnStream.
    if (g.maskType == static_cast<int>(bulgelens::ZoomMask::Oval) && placeRegion(g, place) &&
        (_ovalRebuild || !_oval->fits(place.maskWidth, place.maskHeight, g.outWidth, g.outHeight))) {
      _ovalRebuild = false;
      ++_ovalBuildsOnStream;
      try {
        // The map builder may still read the table it was given: that one stays as it is.
        if (_oval.use_count() > 1) _oval = std::make_shared<bulgelens::OvalTable>();
        _oval->build(place.maskWidth, place.maskHeight, g.outWidth, g.outHeight);
      } catch (const std::bad_alloc&) {
        // The flag is set again so that the next frame retries the build.
        _ovalRebuild = true;
        return E_OUTOFMEMORY;
      }
    }
    const std::span<std::uint8_t> to{dst, static_cast<std::size_t>(outLength)};
    // A cached map for this geometry and table replaces the full zoom. Without one, the frame is
    // zoomed directly, and a map is requested only when the geometry equals the previous frame's.
    if (const auto map = _maps.find(g, *_oval)) {
      map->apply(from, to);
    } else {
      bulgelens::zoomFrame(from, to, g, *_oval);
      // A geometry that held for two frames running is worth a map; while the
      // pointer moves, nothing is built.
      if (g == _lastGeometry) _maps.request(g, _oval);
    }
    _lastGeometry = g;
  }
  // Timestamps and flags are copied after the settings lock is released.
  return copySampleMarks(in, out);
}

HRESULT CBulgelensFilter::copySampleMarks(IMediaSample* in, IMediaSample* out) {
  REFERENCE_TIME start = 0, stop = 0;
  if (in->GetTime(&start, &stop) == S_OK) out->SetTime(&start, &stop);
  LONGLONG mediaStart = 0, mediaStop = 0;
  if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK) out->SetMediaTime(&mediaStart, &mediaStop);
  // S_OK gives true and S_FALSE gives false; any other result fails the whole copy with
  // E_UNEXPECTED.
  const auto flag = [](HRESULT hr, bool* value) {
    if (hr != S_OK && hr != S_FALSE) return false;
    *value = hr == S_OK;
    return true;
  };
  bool sync = false, preroll = false, discontinuity = false;
  if (!flag(in->IsSyncPoint(), &sync) || !flag(in->IsPreroll(), &preroll) ||
      !flag(in->IsDiscontinuity(), &discontinuity))
    return E_UNEXPECTED;
  out->SetSyncPoint(sync);
  out->SetPreroll(preroll);
  out->SetDiscontinuity(discontinuity);
  return S_OK;
}

HRESULT CBulgelensFilter::ReceivePointerSample(IMediaSample* sample, CPointerInputPin*) {
  return applyPointerSample(sample, _pointer, _settingsLock);
}

// ---- IvzBulgelens

HRESULT CBulgelensFilter::getOutputVideoResolution(int* code) {
  std::lock_guard lock(_settingsLock);
  *code = _outputCode;
  return S_OK;
}

HRESULT CBulgelensFilter::setOutputVideoResolution(int code) {
  {
    std::lock_guard lock(_settingsLock);
    // The code is not range-checked. A code outside 0..15 is stored and results in a 0 x 0 output
    // type.
    if (!change(_outputCode, code)) return S_OK;
    SetDirty(true);
  }
  // Asked without the settings lock: the graph calls back into the filter.
  reconnectOutput();
  return S_OK;
}

void CBulgelensFilter::reconnectOutput() {
  if (m_pOutput != nullptr && m_pOutput->IsConnected()) ReconnectPin(m_pOutput, nullptr);
}

HRESULT CBulgelensFilter::getMask(int* mask) {
  std::lock_guard lock(_settingsLock);
  *mask = _mask;
  return S_OK;
}

HRESULT CBulgelensFilter::setMask(int mask) {
  {
    std::lock_guard lock(_settingsLock);
    if (!change(_mask, mask)) return S_OK;
    SetDirty(true);
  }
  // Called after the lock is released, because prepareOval takes the lock itself and builds the
  // table outside it.
  prepareOval();
  return S_OK;
}

HRESULT CBulgelensFilter::getPosition(int* x, int* y) {
  std::lock_guard lock(_settingsLock);
  *x = _x;
  *y = _y;
  return S_OK;
}

HRESULT CBulgelensFilter::setPosition(int x, int y) {
  std::lock_guard lock(_settingsLock);
  // The position is not clamped and does not mark the oval for a rebuild; it only moves the
  // region.
  if (x == _x && y == _y) return S_OK;
  _x = x;
  _y = y;
  SetDirty(true);
  return S_OK;
}

HRESULT CBulgelensFilter::getMaskSize(int* width, int* height) {
  std::lock_guard lock(_settingsLock);
  *width = _maskWidth;
  *height = _maskHeight;
  return S_OK;
}

HRESULT CBulgelensFilter::setMaskSize(int width, int height) {
  {
    std::lock_guard lock(_settingsLock);
    // A mask of no size or a negative one is refused.
    if ((width == _maskWidth && height == _maskHeight) || width <= 0 || height <= 0) return S_OK;
    _maskWidth = width;
    _maskHeight = height;
    // The mask is clamped against each connected frame. Example: a 1000 x 50 mask with a 352 x 288
    // input and a 320 x 240 output becomes 319 x 50.
    if (m_pInput != nullptr) clampMaskTo(m_pInput->CurrentMediaType());
    if (m_pOutput != nullptr) clampMaskTo(m_pOutput->CurrentMediaType());
    // A rebuild is flagged even when clamping brings the size back to the stored value.
    _ovalRebuild = true;
    SetDirty(true);
  }
  prepareOval();
  return S_OK;
}

// The table of a few megabytes takes longer than a frame to build: built
// here, a mask change never stalls the stream. Without connected frames the
// first frame builds it.
void CBulgelensFilter::prepareOval() {
  VideoFrameFormat in, out;
  if (m_pInput == nullptr || m_pOutput == nullptr || !m_pInput->IsConnected() || !m_pOutput->IsConnected() ||
      !readVideoFrameFormat(m_pInput->CurrentMediaType(), in) ||
      !readVideoFrameFormat(m_pOutput->CurrentMediaType(), out))
    return;
  const bulgelens::FrameSize working = bulgelens::workingSize({in.width, in.height}, {out.width, out.height});
  // The region is the mask limited, on each axis, by the working and output frames. Example: a 400
  // x 300 mask with a 640 x 480 working frame and a 352 x 288 output gives 352 x 288.
  const auto regionOf = [&](int maskWidth, int maskHeight) {
    return std::pair{std::min({maskWidth, working.width, out.width}),
                     std::min({maskHeight, working.height, out.height})};
  };
  std::pair<int, int> region;
  {
    std::lock_guard lock(_settingsLock);
    if (_mask != static_cast<int>(bulgelens::ZoomMask::Oval)) return;
    region = regionOf(_maskWidth, _maskHeight);
    // Returns without building when no rebuild is flagged and the current table already fits the
    // region and the output.
    if (!_ovalRebuild && _oval->fits(region.first, region.second, out.width, out.height)) return;
  }
  // A region of zero size, for example from a 0 x 0 output, builds nothing.
  if (region.first <= 0 || region.second <= 0) return;
  bulgelens::OvalTable table;
  try {
    table.build(region.first, region.second, out.width, out.height);
  } catch (const std::bad_alloc&) {
    return;  // the stream tries again
  }
  std::lock_guard lock(_settingsLock);
  // Kept only when the mask did not change again meanwhile.
  if (_mask == static_cast<int>(bulgelens::ZoomMask::Oval) && regionOf(_maskWidth, _maskHeight) == region) {
    _oval = std::make_shared<bulgelens::OvalTable>(std::move(table));  // a map build may hold the old one
    _ovalRebuild = false;
  }
}

HRESULT CBulgelensFilter::getPointerInDisable(bool* disable) {
  std::lock_guard lock(_settingsLock);
  *disable = _pointerInDisable;
  return S_OK;
}

HRESULT CBulgelensFilter::setPointerInDisable(bool disable) {
  std::lock_guard lock(_settingsLock);
  if (change(_pointerInDisable, disable)) SetDirty(true);
  return S_OK;
}

// ---- persistence and pages

HRESULT CBulgelensFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_Bulgelens;
  return S_OK;
}

HRESULT CBulgelensFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_BulgelensProp}); }

HRESULT CBulgelensFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_settingsLock);
  // Seven fields are written in a fixed order; ReadFromStream must read them back in the same
  // order and with the same types.
  return platform::com::FieldStream(stream)
      .put(std::int32_t{_outputCode})
      .put(std::int32_t{_mask})
      .put(std::int32_t{_x})
      .put(std::int32_t{_y})
      .put(std::int32_t{_maskWidth})
      .put(std::int32_t{_maskHeight})
      .put(_pointerInDisable)
      .result();
}

HRESULT CBulgelensFilter::ReadFromStream(IStream* stream) {
  std::int32_t code = 0, mask = 0, x = 0, y = 0, width = 0, height = 0;
  bool disable = false;
  const HRESULT hr =
      platform::com::FieldStream(stream).get(&code).get(&mask).get(&x).get(&y).get(&width).get(&height).get(&disable).result();
  // All seven fields are read before any is stored, so a stream that fails partway changes
  // nothing.
  if (FAILED(hr)) return hr;  // nothing of a short stream is applied
  std::lock_guard lock(_settingsLock);
  // The output code, mask and position are stored unchecked. A mask size that passes the test is
  // not clamped to the frames here and no rebuild is flagged, but the stream's fits check sees the
  // new size and rebuilds the table.
  _outputCode = code;
  _mask = mask;
  _x = x;
  _y = y;
  // A mask of no size or a negative one is refused; the zoom keeps any mask
  // inside both frames.
  if (width > 0 && height > 0) {
    _maskWidth = width;
    _maskHeight = height;
  }
  _pointerInDisable = disable;
  return S_OK;
}
