/*
 * Turns PCM audio media types into a PcmFormat and plays samples through an AudioSink chosen when
 * streaming starts. pcmFormatOf accepts only wave-format PCM within fixed bounds; CheckMediaType
 * uses it to accept types and SetMediaType to record the format. OnStartStreaming opens ALSA
 * playback at that format or falls back to the null sink, DoRenderSample writes each sample's
 * bytes and counts them, and OnStopStreaming discards queued audio and closes the sink. Load
 * optionally replaces the device name from "DevicePath".
 */
#include "audio_renderer.h"

#include <cstring>

#include "null_audio_sink.h"

namespace platform::devices {

namespace {
// Upper bounds on channels and sample rate that pcmFormatOf accepts.
constexpr unsigned kMaxChannels = 32;
constexpr unsigned kMaxRate = 768000;
}  // namespace

std::optional<PcmFormat> pcmFormatOf(const AM_MEDIA_TYPE& type) {
  if (type.majortype != MEDIATYPE_Audio || type.subtype != MEDIASUBTYPE_PCM || type.formattype != FORMAT_WaveFormatEx)
    return std::nullopt;
  // The size check comes before memcpy; copying also avoids reading the format in place from a
  // possibly unaligned buffer.
  if (type.pbFormat == nullptr || type.cbFormat < sizeof(WAVEFORMATEX)) return std::nullopt;
  WAVEFORMATEX wave;
  std::memcpy(&wave, type.pbFormat, sizeof wave);
  if (wave.wFormatTag != WAVE_FORMAT_PCM) return std::nullopt;
  PcmFormat format{wave.nSamplesPerSec, wave.nChannels, wave.wBitsPerSample, wave.nBlockAlign};
  const unsigned bits = format.bitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  if (format.channels == 0 || format.channels > kMaxChannels || format.rate == 0 || format.rate > kMaxRate)
    return std::nullopt;
  // blockAlign must equal one frame exactly, e.g. 4 for 16-bit stereo, so it is never 0 when the
  // sink divides by it.
  if (format.blockAlign != format.channels * bits / 8) return std::nullopt;
  return format;
}

CAudioRenderer::CAudioRenderer(HRESULT* phr, std::string device)
    : CBaseRenderer(CLSID_AlsaAudioRenderer, "audio renderer", nullptr, phr, u"Audio Input pin (rendered)"),
      _device(std::move(device)) {}

HRESULT CAudioRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IPersistPropertyBag) return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
  return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAudioRenderer::CheckMediaType(const CMediaType* mt) {
  return pcmFormatOf(*mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioRenderer::SetMediaType(const CMediaType* mt) {
  _format = pcmFormatOf(*mt);
  return _format ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioRenderer::OnStartStreaming() {
  CAutoLock lock(&m_RendererLock);
  if (!_format) return VFW_E_NOT_CONNECTED;
  _sink = openAlsaPlayback(_device, *_format);
  // Records whether the fallback was taken, for nullSink() to report.
  _nullSink = _sink == nullptr;
  if (_sink == nullptr) _sink = std::make_unique<NullAudioSink>(*_format);
  return S_OK;
}

HRESULT CAudioRenderer::OnStopStreaming() {
  CAutoLock lock(&m_RendererLock);
  // Discarding queued audio before reset means closing does not wait for it to play out.
  if (_sink != nullptr) _sink->drop();
  _sink.reset();
  return S_OK;
}

HRESULT CAudioRenderer::DoRenderSample(IMediaSample* sample) {
  BYTE* data = nullptr;
  // With no sink or no data the sample is still accepted, and nothing is written or counted.
  if (_sink == nullptr || FAILED(sample->GetPointer(&data)) || data == nullptr) return S_OK;
  const LONG length = sample->GetActualDataLength();
  if (length <= 0) return S_OK;
  _sink->write(data, static_cast<std::size_t>(length));
  _bytes += length;
  return S_OK;
}

HRESULT CAudioRenderer::Load(IPropertyBag* bag, IErrorLog* log) {
  if (bag == nullptr) return E_POINTER;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  // A missing or non-string property keeps the current device and still succeeds.
  if (FAILED(bag->Read(u"DevicePath", &value, log)) || value.vt != VT_BSTR) return S_OK;
  std::string device;
  for (UINT i = 0; i < SysStringLen(value.bstrVal); ++i)
    device.push_back(value.bstrVal[i] < 0x80 ? static_cast<char>(value.bstrVal[i]) : '?');
  VariantClear(&value);
  if (!device.empty()) _device = device;
  return S_OK;
}

}  // namespace platform::devices
