/*
 * Makes an ALSA capture device a source filter whose one pin delivers fixed 44.1 kHz, 16-bit
 * stereo PCM. audioCaptureBuffers turns an IAMBufferNegotiation suggestion into allocator
 * properties, and audioCaptureType builds the one media type offered. The Pin records a suggestion
 * before connection, applies it in DecideBufferSize, then on the streaming thread opens the PCM
 * with the agreed buffer size as the period and the buffer count as the period count, and fills
 * each sample with whole frames. The filter keeps the device name that Load sets and gives mixer
 * controls and property pages for that device.
 */
#include "audio_capture.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>

#include "device_controls_page.h"
#include "device_path.h"
#include "capture_pin.h"

namespace platform::devices {

namespace {

constexpr DWORD kRate = 44100;
constexpr WORD kChannels = 2, kBits = 16;
// Buffer count when none is suggested, and the most a suggestion may ask for.
constexpr LONG kDefaultBuffers = 8, kMaxBuffers = 64;
// Bounds each wait for data, so FillBuffer sees a stop request within about 100 ms.
constexpr int kWaitMs = 100;

}  // namespace

// At blockAlign 4 and 176400 bytes per second, no suggestion gives 176400 / 20 = 8820 bytes, 50
// ms; a suggestion of 1000000 is cut to 176400; a suggestion of 3 rounds down to 0 frames and is
// raised to one frame, 4 bytes.
ALLOCATOR_PROPERTIES audioCaptureBuffers(const ALLOCATOR_PROPERTIES& suggested, unsigned blockAlign,
                                         unsigned bytesPerSecond) {
  // block is at least 1, so the rounding below never divides by zero.
  const auto block = static_cast<LONG>(std::max(blockAlign, 1u));
  // A second's worth of bytes is never less than one frame.
  const auto second = static_cast<LONG>(std::max(bytesPerSecond, blockAlign));
  ALLOCATOR_PROPERTIES props{};
  const LONG size = suggested.cbBuffer > 0 ? std::min(suggested.cbBuffer, second) : second / 20;
  props.cbBuffer = std::max<LONG>(size / block, 1) * block;
  props.cBuffers = suggested.cBuffers > 0 ? std::min(suggested.cBuffers, kMaxBuffers) : kDefaultBuffers;
  // Alignment defaults to 1 and prefix to 0.
  props.cbAlign = suggested.cbAlign > 0 ? suggested.cbAlign : 1;
  props.cbPrefix = suggested.cbPrefix > 0 ? suggested.cbPrefix : 0;
  return props;
}

CMediaType audioCaptureType() {
  CMediaType mt(&MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  auto* wave = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  *wave = WAVEFORMATEX{};
  wave->wFormatTag = WAVE_FORMAT_PCM;
  wave->nChannels = kChannels;
  wave->nSamplesPerSec = kRate;
  wave->wBitsPerSample = kBits;
  // 2 channels of 16 bits make 4 bytes per frame, so 44100 frames per second are 176400 bytes.
  wave->nBlockAlign = kChannels * kBits / 8;
  wave->nAvgBytesPerSec = kRate * wave->nBlockAlign;
  mt.SetSampleSize(wave->nBlockAlign);
  return mt;
}

class CAudioCapture::Pin : public CCapturePin, public IAMBufferNegotiation {
 public:
  Pin(HRESULT* phr, CAudioCapture* filter) : CCapturePin(phr, filter), _owner(filter) {
    // -1 in every member means no preference, since audioCaptureBuffers takes only members above
    // 0.
    _suggested.cBuffers = _suggested.cbBuffer = _suggested.cbAlign = _suggested.cbPrefix = -1;
  }

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IAMBufferNegotiation) return GetInterface(static_cast<IAMBufferNegotiation*>(this), ppv);
    return CCapturePin::NonDelegatingQueryInterface(riid, ppv);
  }

  // Taken before the pin connects.
  HRESULT SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* props) override {
    if (props == nullptr) return E_POINTER;
    // Once connected the allocator has already been chosen, so a later suggestion is refused.
    if (IsConnected()) return VFW_E_ALREADY_CONNECTED;
    _suggested = *props;
    return S_OK;
  }
  HRESULT GetAllocatorProperties(ALLOCATOR_PROPERTIES* props) override {
    if (props == nullptr) return E_POINTER;
    // _actual is filled only by DecideBufferSize during connection.
    if (!IsConnected()) return VFW_E_NOT_CONNECTED;
    *props = _actual;
    return S_OK;
  }

  HRESULT GetMediaType(CMediaType* mt) override { return mt->Set(audioCaptureType()); }
  using CSourceStream::GetMediaType;

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*) override {
    // m_mt is the connected type, so frame size and byte rate come from what was agreed.
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(m_mt.Format());
    ALLOCATOR_PROPERTIES wanted = audioCaptureBuffers(_suggested, wave->nBlockAlign, wave->nAvgBytesPerSec);
    const HRESULT hr = allocator->SetProperties(&wanted, &_actual);
    if (FAILED(hr)) return hr;
    // An allocator that gives smaller buffers than asked fails the connection.
    return _actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
  }

 protected:
  HRESULT OnThreadCreate() override {
    if (snd_pcm_open(&_pcm, _owner->_device.c_str(), SND_PCM_STREAM_CAPTURE, 0) < 0) {
      _pcm = nullptr;
      return VFW_E_RUNTIME_ERROR;
    }
    const auto block = static_cast<snd_pcm_uframes_t>(kChannels * kBits / 8);
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // The ALSA period is one buffer's worth of frames: 8820 bytes / 4 = 2205 frames.
    snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(_actual.cbBuffer) / block;
    // ALSA gets at least 2 periods even if fewer buffers were agreed.
    unsigned periods = static_cast<unsigned>(std::max<LONG>(_actual.cBuffers, 2));
    unsigned rate = kRate;
    const bool ok = snd_pcm_hw_params_any(_pcm, hw) >= 0 &&
                    snd_pcm_hw_params_set_access(_pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
                    snd_pcm_hw_params_set_format(_pcm, hw, SND_PCM_FORMAT_S16_LE) >= 0 &&
                    snd_pcm_hw_params_set_channels(_pcm, hw, kChannels) >= 0 &&
                    snd_pcm_hw_params_set_rate_near(_pcm, hw, &rate, nullptr) >= 0 && rate == kRate &&
                    snd_pcm_hw_params_set_period_size_near(_pcm, hw, &period, nullptr) >= 0 &&
                    snd_pcm_hw_params_set_periods_near(_pcm, hw, &periods, nullptr) >= 0 &&
                    snd_pcm_hw_params(_pcm, hw) >= 0 && snd_pcm_start(_pcm) >= 0;
    if (!ok) {
      // Nulling _pcm keeps OnThreadDestroy from closing it a second time.
      snd_pcm_close(_pcm);
      _pcm = nullptr;
      return VFW_E_RUNTIME_ERROR;
    }
    return S_OK;
  }
  HRESULT OnThreadDestroy() override {
    if (_pcm != nullptr) snd_pcm_close(_pcm);
    _pcm = nullptr;
    return S_OK;
  }

  HRESULT FillBuffer(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const std::size_t block = kChannels * kBits / 8;
    // A sample holds only whole frames; leftover bytes beyond the last frame stay unused.
    const auto frames = static_cast<snd_pcm_uframes_t>(sample->GetSize() / static_cast<LONG>(block));
    snd_pcm_uframes_t done = 0;
    while (done < frames) {
      // Checked each time round, so stopping waits at most one timeout plus one read; the partly
      // filled sample is not delivered.
      if (stopRequested()) return S_FALSE;
      // A zero return means the wait timed out with nothing to read.
      if (snd_pcm_wait(_pcm, kWaitMs) == 0) continue;
      // Reads into the next free frame and asks only for the frames still missing.
      const snd_pcm_sframes_t got = snd_pcm_readi(_pcm, data + done * block, frames - done);
      if (got == -EAGAIN) continue;
      if (got < 0) {
        // An overrun: start again; sound lost meanwhile is lost.
        if (snd_pcm_recover(_pcm, static_cast<int>(got), 1) < 0 || snd_pcm_start(_pcm) < 0) return E_FAIL;
        continue;
      }
      done += static_cast<snd_pcm_uframes_t>(got);
    }
    // The length is always whole frames, equal to the frames read.
    sample->SetActualDataLength(static_cast<LONG>(done * block));
    sample->SetSyncPoint(TRUE);
    return S_OK;
  }

 private:
  CAudioCapture* _owner;
  ALLOCATOR_PROPERTIES _suggested{};  // -1 members: no preference
  ALLOCATOR_PROPERTIES _actual{};     // what the allocator agreed to
  snd_pcm_t* _pcm = nullptr;          // streaming thread only
};

CAudioCapture::CAudioCapture(HRESULT* phr, std::string device)
    : CSource("audio capture", nullptr, CLSID_AlsaAudioCapture, phr), _device(std::move(device)) {
  new Pin(phr, this);
}

// Adds property-bag loading, device controls and property pages to what CSource answers.
HRESULT CAudioCapture::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IPersistPropertyBag) return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
  if (riid == IID_IvzDeviceControls) return GetInterface(static_cast<IvzDeviceControls*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAudioCapture::Load(IPropertyBag* bag, IErrorLog* log) {
  if (bag == nullptr) return E_POINTER;
  const auto path = readDevicePath(bag, log);
  // With no path, or an empty one, Load fails and the device name stays as it was.
  if (!path || path->empty()) return E_INVALIDARG;
  _device = *path;
  return S_OK;
}

// true selects capture, so the controls cover the capture elements of the card that the device
// name points at.
std::unique_ptr<DeviceControls> CAudioCapture::openControls() { return openAlsaMixerControls(_device, true); }

HRESULT CAudioCapture::GetPages(CAUUID* pages) { return deviceControlsPages(pages); }

}  // namespace platform::devices
