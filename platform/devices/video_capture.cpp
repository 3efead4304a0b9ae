/*
 * Exposes a V4L2 device as a capture source filter whose single pin offers exactly the type chosen
 * at open. open builds the device, chooses and sets a mode and derives the media type. The pin
 * reads the filter's members: GetMediaType and DecideBufferSize use the type, the streaming
 * thread's create hook sets the mode and starts streaming, FillBuffer copies frames into samples,
 * and the destroy hook stops streaming.
 */
#include "video_capture.h"

#include <algorithm>

#include "device_controls_page.h"
#include "device_path.h"
#include "capture_pin.h"
#include "v4l2_device.h"

namespace platform::devices {

namespace {
constexpr int kFrameWaitMs = 100;
constexpr LONG kCaptureBuffers = 3;
}  // namespace

class CVideoCapture::Pin : public CCapturePin {
 public:
  Pin(HRESULT* phr, CVideoCapture* filter) : CCapturePin(phr, filter), _owner(filter) {}

  HRESULT GetMediaType(CMediaType* mt) override {
    // Before a successful open there is no type, so connection fails with no types offered.
    if (!_owner->_type) return VFW_E_NO_TYPES;
    return mt->Set(*_owner->_type);
  }
  using CSourceStream::GetMediaType;

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES wanted = *request;
    // At least 3 buffers, each at least biSizeImage bytes, which for MJPEG is the size of the
    // picture in 24-bit RGB.
    wanted.cBuffers = std::max<LONG>(wanted.cBuffers, kCaptureBuffers);
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(m_mt.Format());
    wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, static_cast<LONG>(info->bmiHeader.biSizeImage));
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr)) return hr;
    // An allocator granting buffers smaller than a frame is refused, since readFrame would cut
    // frames short.
    return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
  }

 protected:
  HRESULT OnThreadCreate() override {
    V4l2Device* device = _owner->_device.get();
    // Setting the mode and starting the stream must both succeed; any failure ends the thread with
    // a runtime error.
    if (device == nullptr || !_owner->_mode || !device->setMode(*_owner->_mode) || !device->startStreaming())
      return VFW_E_RUNTIME_ERROR;
    return S_OK;
  }
  HRESULT OnThreadDestroy() override {
    if (_owner->_device) _owner->_device->stopStreaming();
    return S_OK;
  }

  HRESULT FillBuffer(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // Waits in short steps so that a stop request is seen.
    for (;;) {
      const long got = _owner->_device->readFrame(data, static_cast<std::size_t>(sample->GetSize()), kFrameWaitMs);
      if (got < 0) return E_FAIL;
      if (got > 0) {
        sample->SetActualDataLength(got);
        sample->SetSyncPoint(TRUE);
        return S_OK;
      }
      // A stop request is checked only after a time-out (0 bytes), so it is seen within about
      // kFrameWaitMs.
      if (stopRequested()) return S_FALSE;
    }
  }

 private:
  CVideoCapture* _owner;
};

CVideoCapture::CVideoCapture(HRESULT* phr) : CSource("video capture", nullptr, CLSID_V4l2VideoCapture, phr) {
  new Pin(phr, this);
}

CVideoCapture::~CVideoCapture() = default;

HRESULT CVideoCapture::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IPersistPropertyBag) return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
  if (riid == IID_IvzDeviceControls) return GetInterface(static_cast<IvzDeviceControls*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  if (riid == IID_IAMAnalogVideoDecoder && _analog)
    return GetInterface(static_cast<IAMAnalogVideoDecoder*>(this), ppv);
  return CSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CVideoCapture::Load(IPropertyBag* bag, IErrorLog* log) {
  if (bag == nullptr) return E_POINTER;
  const auto path = readDevicePath(bag, log);
  if (!path) return E_INVALIDARG;
  return open(*path) ? S_OK : E_FAIL;
}

bool CVideoCapture::open(const std::string& path) {
  auto device = std::make_unique<V4l2Device>(path);
  if (!device->isOpen()) return false;
  const auto mode = chooseMode(device->modes(), device->currentMode());
  if (!mode) return false;
  const auto bytesPerLine = device->setMode(*mode);
  if (!bytesPerLine) return false;
  _type = mediaTypeOfMode(*mode, *bytesPerLine);
  if (!_type) return false;
  _mode = mode;
  _analog = device->analog();
  // The device moves into the filter only here, so a failed open leaves any earlier device in
  // place.
  _device = std::move(device);
  _path = path;
  return true;
}

std::unique_ptr<DeviceControls> CVideoCapture::openControls() {
  // Null until a path has been opened successfully.
  return _path.empty() ? nullptr : openV4l2Controls(_path);
}

HRESULT CVideoCapture::GetPages(CAUUID* pages) { return deviceControlsPages(pages); }

}  // namespace platform::devices
