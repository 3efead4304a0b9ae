/*
 * Implements the video and audio encoder filters as CCodecFilter transforms. Each accepts raw
 * input (a video type with no codec, or PCM of at most two channels) and offers exactly one output
 * type, built by OutputFormat from the connected input; CheckTransform compares a proposed output
 * against that same derivation. Process stamps each sample with its own time or the running _next
 * and passes it to the encoder. The encoder's callback hands each packet to DeliverPacket, whose
 * HRESULT is kept in _deliverResult. Drain flushes the encoder the same way and reopens it for a
 * stream that follows.
 */
#include "encoder_filters.h"

#include <algorithm>
#include <cstring>

#include "log.h"
#include "mem_allocator.h"

namespace platform::sysfilters {
namespace {

// Each audio output buffer holds 64 KiB; a packet larger than that makes the copy callback answer
// -1.
constexpr long kAudioBufferSize = 64 * 1024;

}  // namespace

// ---- video ----

CVideoEncoderFilter::CVideoEncoderFilter(const CodecEntry& codec, HRESULT*)
    : CCodecFilter(codec.friendlyName, codec.encoderClsid), _codec(codec) {}

// A null type, one readVideoType cannot parse, or one that already names a codec is refused.
HRESULT CVideoEncoderFilter::CheckInputType(const CMediaType* in) {
  VideoFormat f;
  return in && readVideoType(*in, f) && !f.codec ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Only the codec, frame size, picture size and frame duration are set. The picture size is set
// only when encodedFrameSize changes the size; if it turned a 321x241 input into 320x240, the
// output would carry 320x240 frames with a 321x241 picture.
VideoFormat CVideoEncoderFilter::OutputFormat(const VideoFormat& in) const {
  const FrameSize size = encodedFrameSize(_codec, in.width, in.height);
  VideoFormat out;
  out.codec = &_codec;
  out.width = size.width;
  out.height = size.height;
  // Frames of another size hold the picture scaled: its own size goes with them.
  if (size.width != in.width || size.height != in.height) {
    out.pictureWidth = in.width;
    out.pictureHeight = in.height;
  }
  out.frameDuration = in.frameDuration;
  return out;
}

// Only position 0 exists, and only while the input is connected with a readable type; otherwise
// E_UNEXPECTED.
HRESULT CVideoEncoderFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  VideoFormat in;
  if (!m_pInput->IsConnected() || !readVideoType(m_pInput->CurrentMediaType(), in)) return E_UNEXPECTED;
  *mt = makeVideoType(OutputFormat(in));
  return S_OK;
}

// The codec is matched by pointer identity with this filter's own table entry. Frame and picture
// sizes must equal OutputFormat's; the frame duration is not compared.
HRESULT CVideoEncoderFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  VideoFormat from, to;
  if (!in || !out || !readVideoType(*in, from) || !readVideoType(*out, to) || to.codec != &_codec)
    return VFW_E_TYPE_NOT_ACCEPTED;
  const VideoFormat expected = OutputFormat(from);
  return to.width == expected.width && to.height == expected.height && to.pictureWidth == expected.pictureWidth &&
                 to.pictureHeight == expected.pictureHeight
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

// Opening here makes a size the codec refuses fail the connection. An output connection, or an
// input type that cannot be read, passes with S_OK.
HRESULT CVideoEncoderFilter::CompleteConnect(PIN_DIRECTION direction, IPin*) {
  VideoFormat in;
  if (direction != PINDIR_INPUT || !readVideoType(m_pInput->CurrentMediaType(), in)) return S_OK;
  if (_encoder.open(_codec, in.width, in.height, in.frameDuration)) return S_OK;
  platform::log::post(platform::log::Warn, "%s: cannot encode pictures of %dx%d", _codec.friendlyName, in.width,
                      in.height);
  return VFW_E_TYPE_NOT_ACCEPTED;
}

// Assigning a fresh VideoEncoder drops the one opened for the old connection.
HRESULT CVideoEncoderFilter::BreakConnect(PIN_DIRECTION direction) {
  if (direction == PINDIR_INPUT) _encoder = VideoEncoder();
  return S_OK;
}

// Four buffers, each the size of the raw DIB at the output's frame size plus 4096 bytes.
HRESULT CVideoEncoderFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  VideoFormat out;
  if (!readVideoType(m_pOutput->CurrentMediaType(), out)) return E_UNEXPECTED;
  // A compressed picture is smaller than the raw one, whatever the codec.
  return SetBuffers(allocator, request, 4, static_cast<long>(RgbConverter::dibSize(out.width, out.height)) + 4096);
}

// The encoder may still be open from CompleteConnect or a Drain; it is reopened only after
// StopStreaming has reset it.
HRESULT CVideoEncoderFilter::StartStreaming() {
  VideoFormat in;
  if (!readVideoType(m_pInput->CurrentMediaType(), in)) return E_UNEXPECTED;
  if (!_encoder.isOpen() && !_encoder.open(_codec, in.width, in.height, in.frameDuration)) return E_FAIL;
  // With no frame duration, 333,333 units of 100 ns (a thirtieth of a second) are used.
  _duration = in.frameDuration > 0 ? in.frameDuration : 333'333;
  _next = 0;
  return CCodecFilter::StartStreaming();
}

// Resetting drops any pictures the encoder still buffers, so the next StartStreaming opens a new
// one.
HRESULT CVideoEncoderFilter::StopStreaming() {
  _encoder = VideoEncoder();
  return S_OK;
}

// Each packet covers [time, time + _duration) and keeps the encoder's key flag. A packet larger
// than the buffer makes the copy answer -1.
HRESULT CVideoEncoderFilter::DeliverPacket(const std::uint8_t* data, std::size_t size, std::int64_t time, bool key) {
  return DeliverOutput(time, time + _duration, key, [&](BYTE* out, long capacity) {
    if (size > static_cast<std::size_t>(capacity)) return -1L;
    std::memcpy(out, data, size);
    return static_cast<long>(size);
  });
}

HRESULT CVideoEncoderFilter::Process(IMediaSample* in) {
  BYTE* data = nullptr;
  if (FAILED(in->GetPointer(&data)) || !data) return E_POINTER;
  // _next advances before the size check, so a dropped picture still uses up its slot. With
  // _duration 333,333, untimed pictures get 0, 333,333, 666,666 in turn.
  const REFERENCE_TIME time = StartTime(in, _next);
  _next = time + _duration;
  VideoFormat format;
  if (!readVideoType(m_pInput->CurrentMediaType(), format) ||
      static_cast<std::size_t>(in->GetActualDataLength()) < RgbConverter::dibSize(format.width, format.height))
    return S_OK;  // a short picture is dropped; the stream goes on
  _deliverResult = S_OK;
  // The encoder may read past the data up to the buffer's size plus kRoomAfterBuffer. A negative
  // GetSize counts as 0.
  const std::size_t readable = static_cast<std::size_t>(std::max<LONG>(in->GetSize(), 0)) + CMemAllocator::kRoomAfterBuffer;
  const bool ok = _encoder.encode(
      data, static_cast<std::size_t>(in->GetActualDataLength()), time,
      [this](const std::uint8_t* p, std::size_t n, std::int64_t t, bool key) {
        _deliverResult = DeliverPacket(p, n, t, key);
        return SUCCEEDED(_deliverResult);
      },
      readable);
  // A delivery failure is returned before the encoder's own result, so a refused packet reports
  // the downstream code and not E_FAIL.
  if (FAILED(_deliverResult)) return _deliverResult;
  return ok ? S_OK : E_FAIL;
}

HRESULT CVideoEncoderFilter::Drain() {
  VideoFormat in;
  _deliverResult = S_OK;
  _encoder.drain([this](const std::uint8_t* p, std::size_t n, std::int64_t t, bool key) {
    _deliverResult = DeliverPacket(p, n, t, key);
    return SUCCEEDED(_deliverResult);
  });
  // Ready for a stream that follows (after a flush or a new segment).
  if (readVideoType(m_pInput->CurrentMediaType(), in)) _encoder.open(_codec, in.width, in.height, in.frameDuration);
  return _deliverResult;
}

// ---- audio ----

CAudioEncoderFilter::CAudioEncoderFilter(const CodecEntry& codec, HRESULT*)
    : CCodecFilter(codec.friendlyName, codec.encoderClsid), _codec(codec) {}

// Any PCM type that readPcmType parses is taken, as long as it is mono or stereo.
HRESULT CAudioEncoderFilter::CheckInputType(const CMediaType* in) {
  int rate = 0, channels = 0;
  if (!in || !readPcmType(*in, rate, channels) || channels > 2) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

AudioFormat CAudioEncoderFilter::OutputFormat(int rate, int channels) const {
  AudioFormat f;
  f.codec = &_codec;
  f.sampleRate = rate;
  f.channels = channels;
  f.bitsPerSample = 16;
  // PCM entries get the raw rate: 44,100 Hz stereo is 44,100 × 2 × 16 = 1,411,200 bit/s. Other
  // codecs get 64,000 per channel, so 128,000 for stereo.
  f.bitRate = _codec.compression == WAVE_FORMAT_PCM ? rate * channels * 16 : 64000 * channels;
  return f;
}

HRESULT CAudioEncoderFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  int rate = 0, channels = 0;
  if (!m_pInput->IsConnected() || !readPcmType(m_pInput->CurrentMediaType(), rate, channels)) return E_UNEXPECTED;
  *mt = makeAudioType(OutputFormat(rate, channels));
  return S_OK;
}

HRESULT CAudioEncoderFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  int rate = 0, channels = 0;
  AudioFormat to;
  if (!in || !out || !readPcmType(*in, rate, channels) || !readAudioType(*out, to) || to.codec != &_codec)
    return VFW_E_TYPE_NOT_ACCEPTED;
  // The bit rate is not compared; only the codec, rate and channels must match the input.
  return to.sampleRate == rate && to.channels == channels ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioEncoderFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  // Eight buffers of kAudioBufferSize.
  return SetBuffers(allocator, request, 8, kAudioBufferSize);
}

HRESULT CAudioEncoderFilter::StartStreaming() {
  // The rate and channels are stored for Process and Drain. Unlike video, the audio encoder opens
  // only here.
  if (!readPcmType(m_pInput->CurrentMediaType(), _rate, _channels)) return E_UNEXPECTED;
  const AudioFormat out = OutputFormat(_rate, _channels);
  if (!_encoder.open(_codec, _rate, _channels, out.bitRate)) return E_FAIL;
  _next = 0;
  return CCodecFilter::StartStreaming();
}

HRESULT CAudioEncoderFilter::StopStreaming() {
  _encoder = AudioEncoder();
  return S_OK;
}

HRESULT CAudioEncoderFilter::DeliverPacket(const std::uint8_t* data, std::size_t size, std::int64_t time) {
  // Every packet is marked key, and its stop is one unit after its start, so only the start
  // carries timing.
  const REFERENCE_TIME stop = time + 1;
  return DeliverOutput(time, stop, true, [&](BYTE* out, long capacity) {
    if (size > static_cast<std::size_t>(capacity)) return -1L;
    std::memcpy(out, data, size);
    return static_cast<long>(size);
  });
}

HRESULT CAudioEncoderFilter::Process(IMediaSample* in) {
  BYTE* data = nullptr;
  if (FAILED(in->GetPointer(&data)) || !data) return E_POINTER;
  const REFERENCE_TIME time = StartTime(in, _next);
  // Whole sample frames only, so that channels keep their places.
  const std::size_t frameBytes = static_cast<std::size_t>(_channels) * 2;
  const auto length = static_cast<std::size_t>(std::max<LONG>(in->GetActualDataLength(), 0));
  // A stereo sample frame is 4 bytes, so 1,003 bytes become 1,000 (250 frames). The trailing 3
  // bytes are dropped, not carried to the next sample.
  const std::size_t size = length / frameBytes * frameBytes;
  // 250 frames at 48,000 Hz advance _next by 250 × 10,000,000 / 48,000 = 52,083 (integer
  // division).
  _next = time + static_cast<REFERENCE_TIME>(size / frameBytes) * 10'000'000 / _rate;
  _deliverResult = S_OK;
  const bool ok = _encoder.encode(data, size, time, [this](const std::uint8_t* p, std::size_t n, std::int64_t t) {
    _deliverResult = DeliverPacket(p, n, t);
    return SUCCEEDED(_deliverResult);
  });
  if (FAILED(_deliverResult)) return _deliverResult;
  return ok ? S_OK : E_FAIL;
}

HRESULT CAudioEncoderFilter::Drain() {
  _deliverResult = S_OK;
  _encoder.drain([this](const std::uint8_t* p, std::size_t n, std::int64_t t) {
    _deliverResult = DeliverPacket(p, n, t);
    return SUCCEEDED(_deliverResult);
  });
  const AudioFormat out = OutputFormat(_rate, _channels);
  // Reopens with the same rate, channels and bit rate for a stream that follows.
  _encoder.open(_codec, _rate, _channels, out.bitRate);
  return _deliverResult;
}

HRESULT createEncoderFilter(const CodecEntry& codec, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // An entry without an encoder gives E_FAIL; an exception during construction is logged and gives
  // E_OUTOFMEMORY.
  if (!hasEncoder(codec)) return E_FAIL;
  HRESULT hr = S_OK;
  CUnknown* filter = nullptr;
  try {
    if (codec.kind == CodecKind::Video)
      filter = new CVideoEncoderFilter(codec, &hr);
    else
      filter = new CAudioEncoderFilter(codec, &hr);
  } catch (...) {
    platform::log::caught(__func__);
    return E_OUTOFMEMORY;
  }
  // The temporary reference keeps the object alive through the query; on success the caller holds
  // the reference the query added.
  filter->NonDelegatingAddRef();
  if (SUCCEEDED(hr)) hr = filter->NonDelegatingQueryInterface(riid, ppv);
  filter->NonDelegatingRelease();
  return hr;
}

}  // namespace platform::sysfilters
