/*
 * Joins AudioDecoder to the CCodecFilter transform. The input type is read into an AudioFormat,
 * and StartStreaming opens the decoder from it. Process feeds each input sample through the
 * decoder into DeliverPcm, which cuts the PCM into output samples. Output types are PCM with the
 * input's rate and channels only, so no resampling happens here. Times come from a running sample
 * count kept in _next; it is set from the first decoded output that carries a time and set again
 * after Reset.
 */
#include "audio_decoder_filter.h"

#include <algorithm>
#include <cstring>

#include "sysfilters_ids.h"

namespace platform::sysfilters {
namespace {

// Bytes per output buffer; DeliverPcm never puts more than this into one sample.
constexpr long kPcmBufferSize = 64 * 1024;

}  // namespace

CAudioDecoderFilter::CAudioDecoderFilter(HRESULT*) : CCodecFilter("Audio Decoder", CLSID_VzAudioDecoder) {}

HRESULT CAudioDecoderFilter::CheckInputType(const CMediaType* in) {
  AudioFormat f;
  // PCM input is refused, since there is nothing to decode, and so is a codec without a libavcodec
  // decoder.
  if (!in || !readAudioType(*in, f) || f.codec->compression == WAVE_FORMAT_PCM || !hasDecoder(*f.codec))
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CAudioDecoderFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  AudioFormat f;
  // The offered type depends on the connected input's rate and channels.
  if (!m_pInput->IsConnected() || !readAudioType(m_pInput->CurrentMediaType(), f)) return E_UNEXPECTED;
  *mt = makePcmType(f.sampleRate, f.channels);
  return S_OK;
}

HRESULT CAudioDecoderFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  AudioFormat from;
  int rate = 0, channels = 0;
  if (!in || !out || !readAudioType(*in, from) || !readPcmType(*out, rate, channels)) return VFW_E_TYPE_NOT_ACCEPTED;
  // Only an exact match of rate and channels is accepted.
  return rate == from.sampleRate && channels == from.channels ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioDecoderFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  // Eight buffers of kPcmBufferSize bytes each.
  return SetBuffers(allocator, request, 8, kPcmBufferSize);
}

HRESULT CAudioDecoderFilter::StartStreaming() {
  AudioFormat f;
  if (!readAudioType(m_pInput->CurrentMediaType(), f)) return E_UNEXPECTED;
  if (!_decoder.open(f.codec->codecId, f.sampleRate, f.channels, f.extradata, f.blockAlign, f.bitsPerSample))
    return E_FAIL;
  _rate = f.sampleRate;
  _channels = f.channels;
  // Untimed output that comes before the first timed one starts at 0.
  _anchored = false;
  _next = 0;
  return CCodecFilter::StartStreaming();
}

HRESULT CAudioDecoderFilter::StopStreaming() {
  // A fresh decoder replaces the open one, releasing its codec state; the next StartStreaming
  // opens it again.
  _decoder = AudioDecoder();
  return S_OK;
}

HRESULT CAudioDecoderFilter::DeliverPcm(const std::uint8_t* data, std::size_t size, std::int64_t time) {
  // Only the first timed output sets the clock; later times are ignored, and time follows the
  // samples delivered.
  if (!_anchored && time != AudioDecoder::kNoTime) {
    _next = time;
    _anchored = true;
  }
  const std::size_t frameBytes = static_cast<std::size_t>(_channels) * 2;
  // In pieces of at most one buffer, each timed by its samples.
  while (size >= frameBytes) {
    // Whole sample frames that fit one buffer: stereo 16-bit frames are 4 bytes, giving 65536;
    // 6-channel frames are 12 bytes, giving 5461 × 12 = 65532.
    const std::size_t piece = std::min<std::size_t>(size, kPcmBufferSize / frameBytes * frameBytes);
    const REFERENCE_TIME start = _next;
    // Duration from the sample count in 100 ns units: 16384 samples at 48000 Hz give 16384 ×
    // 10,000,000 / 48000 = 3,413,333.
    const REFERENCE_TIME stop = start + static_cast<REFERENCE_TIME>(piece / frameBytes) * 10'000'000 / _rate;
    const HRESULT hr = DeliverOutput(start, stop, true, [&](BYTE* out, long capacity) {
      // -1 when the output buffer cannot hold the piece.
      if (static_cast<std::size_t>(capacity) < piece) return -1L;
      std::memcpy(out, data, piece);
      return static_cast<long>(piece);
    });
    if (FAILED(hr)) return hr;
    // Each piece starts where the last one ended, so output times have no gaps.
    _next = stop;
    data += piece;
    size -= piece;
  }
  // A tail shorter than one sample frame is not delivered.
  return S_OK;
}

HRESULT CAudioDecoderFilter::Process(IMediaSample* in) {
  BYTE* data = nullptr;
  if (FAILED(in->GetPointer(&data)) || !data) return E_POINTER;
  // kNoTime is the fallback passed to StartTime for this sample.
  const REFERENCE_TIME time = StartTime(in, AudioDecoder::kNoTime);
  // decode reports only a bool, so the sink's HRESULT is kept here, and a delivery failure is
  // returned in place of E_FAIL.
  _deliverResult = S_OK;
  const bool ok = _decoder.decode(data, static_cast<std::size_t>(in->GetActualDataLength()), time,
                                  [this](const std::uint8_t* pcm, std::size_t size, std::int64_t t) {
                                    _deliverResult = DeliverPcm(pcm, size, t);
                                    return SUCCEEDED(_deliverResult);
                                  });
  if (FAILED(_deliverResult)) return _deliverResult;
  return ok ? S_OK : E_FAIL;
}

HRESULT CAudioDecoderFilter::Drain() {
  _deliverResult = S_OK;
  _decoder.drain([this](const std::uint8_t* pcm, std::size_t size, std::int64_t t) {
    _deliverResult = DeliverPcm(pcm, size, t);
    return SUCCEEDED(_deliverResult);
  });
  // The decoder's own result is dropped; only a delivery failure is reported.
  return _deliverResult;
}

void CAudioDecoderFilter::Reset() {
  _decoder.reset();
  // Buffered audio is dropped, and the next timed output sets the clock again.
  _anchored = false;
}

}  // namespace platform::sysfilters
