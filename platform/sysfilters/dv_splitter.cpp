/*
 * Splits interleaved DV into a video pin and an audio pin. The input accepts only interleaved
 * dvsd. Each output offers exactly one type, built from the DVINFO of the input connection, and
 * accepts only that type. Split sends each input sample whole to the video pin. It sends the
 * frame's audio, extracted through DvFrameAudio, to the audio pin only when the rate and channel
 * count match the audio connection.
 */
#include "dv_splitter.h"

#include <cstring>

#include "media_formats.h"
#include "sysfilters_ids.h"

namespace platform::sysfilters {
namespace {

// One frame per buffer. DeliverBytes drops any frame larger than the buffer.
constexpr long kVideoBufferSize = 144000;  // a 625/50 frame
constexpr long kAudioBufferSize = 16 * 1024;
// In 100 ns units: 333667 is about 33.37 ms per 525-line frame, and 400000 is 40 ms per 625-line
// frame.
constexpr REFERENCE_TIME kFrame525 = 333'667;
constexpr REFERENCE_TIME kFrame625 = 400'000;

// What DVINFO says: the 50 Hz flag of the video source pack and the
// sampling frequency of the audio source pack.
struct DvSystem {
  // Without a usable DVINFO, the defaults are 525 lines at 48 kHz.
  bool is625 = false;
  int sampleRate = 48000;
};

DvSystem readDvInfo(const AM_MEDIA_TYPE& mt) {
  DvSystem s;
  if (mt.formattype != FORMAT_DvInfo || !mt.pbFormat || mt.cbFormat < sizeof(DVINFO)) return s;
  DVINFO info;
  std::memcpy(&info, mt.pbFormat, sizeof info);
  s.is625 = ((info.dwDVVAuxSrc >> 21) & 1) != 0;
  // A code of 1 gives 44100 and a code of 2 gives 32000. Any other code keeps 48000.
  switch ((info.dwDVAAuxSrc >> 27) & 7) {
    case 1:
      s.sampleRate = 44100;
      break;
    case 2:
      s.sampleRate = 32000;
      break;
    default:
      break;
  }
  return s;
}

}  // namespace

// ---- input ----

CDVSplitterInput::CDVSplitterInput(CDVSplitter* filter, CCritSec* lock, HRESULT* phr)
    : CFanOutInputPin("DV splitter input", filter, lock, phr, u"Input"), _splitter(filter) {}

HRESULT CDVSplitterInput::CheckMediaType(const CMediaType* mt) {
  return mt && *mt->Type() == MEDIATYPE_Interleaved && *mt->Subtype() == MEDIASUBTYPE_dvsd ? S_OK
                                                                                           : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDVSplitterInput::Receive(IMediaSample* sample) {
  // Any answer from the base pin other than S_OK is returned without splitting.
  const HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return _splitter->Split(sample);
}

std::vector<CBaseOutputPin*> CDVSplitterInput::ConnectedOutputs() {
  std::vector<CBaseOutputPin*> pins;
  // Lists only the connected outputs, video first.
  for (CDVSplitterOutput* out : {_splitter->_video.get(), _splitter->_audio.get()})
    if (out->IsConnected()) pins.push_back(out);
  return pins;
}

// ---- outputs ----

CDVSplitterOutput::CDVSplitterOutput(CDVSplitter* filter, CCritSec* lock, HRESULT* phr, const char16_t* name,
                                     bool video)
    : CBaseOutputPin("DV splitter output", filter, lock, phr, name), _splitter(filter), _video(video) {}

HRESULT CDVSplitterOutput::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  // Fails until the input is connected, because the type comes from its DVINFO.
  const bool ok = _video ? _splitter->VideoType(*mt) : _splitter->AudioType(*mt);
  return ok ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT CDVSplitterOutput::CheckMediaType(const CMediaType* mt) {
  CMediaType offered;
  if (!mt || FAILED(GetMediaType(0, &offered))) return VFW_E_NOT_CONNECTED;
  // Only the exact offered type is accepted.
  return offered == *mt ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDVSplitterOutput::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  const long size = _video ? kVideoBufferSize : kAudioBufferSize;
  // At least 4 video or 8 audio buffers are asked for.
  request->cBuffers = std::max<LONG>(request->cBuffers, _video ? 4 : 8);
  request->cbBuffer = std::max<LONG>(request->cbBuffer, size);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < size ? E_FAIL : S_OK;
}

HRESULT CDVSplitterOutput::DeliverBytes(const BYTE* data, std::size_t size, REFERENCE_TIME start, REFERENCE_TIME stop,
                                        bool discontinuity) {
  IMediaSample* out = nullptr;
  HRESULT hr = GetDeliveryBuffer(&out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* dst = nullptr;
  out->GetPointer(&dst);
  // A null buffer or a frame too big for it is skipped as S_FALSE, not failed.
  if (!dst || size > static_cast<std::size_t>(out->GetSize())) {
    out->Release();
    return S_FALSE;  // an oversized frame is dropped
  }
  std::memcpy(dst, data, size);
  out->SetActualDataLength(static_cast<LONG>(size));
  out->SetTime(&start, &stop);
  // Every sample is a sync point.
  out->SetSyncPoint(TRUE);
  out->SetDiscontinuity(discontinuity ? TRUE : FALSE);
  hr = Deliver(out);
  out->Release();
  return hr;
}

// ---- filter ----

CDVSplitter::CDVSplitter(HRESULT*) : CBaseFilter("DV Splitter", nullptr, &_lock, CLSID_DVSplitter) {
  HRESULT hr = S_OK;
  _input = std::make_unique<CDVSplitterInput>(this, &_lock, &hr);
  _video = std::make_unique<CDVSplitterOutput>(this, &_lock, &hr, u"DVVidOut0", true);
  _audio = std::make_unique<CDVSplitterOutput>(this, &_lock, &hr, u"AudOut00", false);
}

CDVSplitter::~CDVSplitter() = default;

// Pin 0 is the input, pin 1 is video and pin 2 is audio.
CBasePin* CDVSplitter::GetPin(int n) {
  switch (n) {
    case 0:
      return _input.get();
    case 1:
      return _video.get();
    case 2:
      return _audio.get();
    default:
      return nullptr;
  }
}

bool CDVSplitter::VideoType(CMediaType& mt) {
  if (!_input->IsConnected()) return false;
  const DvSystem s = readDvInfo(_input->CurrentMediaType());
  VideoFormat f;
  f.codec = findVideoCodec(MEDIASUBTYPE_dvsd);
  f.width = 720;
  // 720x576 for a 625-line system, otherwise 720x480.
  f.height = s.is625 ? 576 : 480;
  f.frameDuration = s.is625 ? kFrame625 : kFrame525;
  mt = makeVideoType(f);
  return true;
}

bool CDVSplitter::AudioType(CMediaType& mt) {
  if (!_input->IsConnected()) return false;
  // Always stereo, at the rate in DVINFO.
  mt = makePcmType(readDvInfo(_input->CurrentMediaType()).sampleRate, 2);
  return true;
}

HRESULT CDVSplitter::Split(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return E_POINTER;
  const auto size = static_cast<std::size_t>(sample->GetActualDataLength());
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT timed = sample->GetTime(&start, &stop);
  // With no times at all, start and stop become 0, and then stop becomes 333667. A start without a
  // stop gets the 525-line duration even on 625-line input.
  if (timed != S_OK && timed != VFW_S_NO_STOP_TIME) start = stop = 0;
  if (timed != S_OK) stop = start + kFrame525;
  const bool discontinuity = sample->IsDiscontinuity() == S_OK;
  // Both results start as S_OK, so an unconnected pin counts as success. When both deliveries
  // fail, the video error is returned.
  HRESULT video = S_OK, audio = S_OK;
  if (_video->IsConnected()) video = _video->DeliverBytes(data, size, start, stop, discontinuity);
  if (_audio->IsConnected()) {
    int rate = 0, channels = 0;
    CMediaType type;
    AudioType(type);
    // The expected rate and channels are read again from the connection type for each sample.
    int expectedRate = 0, expectedChannels = 0;
    readPcmType(type, expectedRate, expectedChannels);
    // Audio of another rate than the connection's is dropped, not misplayed.
    if (_audioReader.extract(data, size, _pcm, rate, channels) && !_pcm.empty() && rate == expectedRate &&
        channels == expectedChannels)
      audio = _audio->DeliverBytes(_pcm.data(), _pcm.size(), start, stop, discontinuity);
  }
  // One branch at its end does not stop the other.
  return SUCCEEDED(video) || SUCCEEDED(audio) ? S_OK : video;
}

}  // namespace platform::sysfilters
