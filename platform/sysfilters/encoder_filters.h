// Encoder filters on libavcodec, one class id per codec of the table (the
// "video compressors" and "audio compressors" of the device enumerator):
// RGB24 pictures or 16-bit PCM in, the codec's samples out, typed so that
// receivers' media-type presets classify them (see media_formats.h). A
// video encoder opens its codec when its input connects, so a picture size
// the codec does not take refuses the connection (and says so in the log)
// instead of stopping the graph when it runs.
#pragma once

#include "audio_encoder.h"
#include "codec_filter.h"
#include "media_formats.h"
#include "video_encoder.h"

namespace platform::sysfilters {

class CVideoEncoderFilter : public CCodecFilter {
 public:
  CVideoEncoderFilter(const CodecEntry& codec, HRESULT* phr);

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pin) override;
  HRESULT BreakConnect(PIN_DIRECTION direction) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;

 protected:
  HRESULT Process(IMediaSample* in) override;
  HRESULT Drain() override;

 private:
  HRESULT DeliverPacket(const std::uint8_t* data, std::size_t size, std::int64_t time, bool key);
  // The encoded type's format for pictures of `in`.
  VideoFormat OutputFormat(const VideoFormat& in) const;

  const CodecEntry& _codec;
  // Opened when the input connects or streaming starts (the filter stopped),
  // then the streaming thread's.
  VideoEncoder _encoder;
  std::int64_t _duration = 0;  // of one picture
  REFERENCE_TIME _next = 0;    // streaming thread: time of an untimed picture
  HRESULT _deliverResult = S_OK;
};

class CAudioEncoderFilter : public CCodecFilter {
 public:
  CAudioEncoderFilter(const CodecEntry& codec, HRESULT* phr);

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;

 protected:
  HRESULT Process(IMediaSample* in) override;
  HRESULT Drain() override;

 private:
  HRESULT DeliverPacket(const std::uint8_t* data, std::size_t size, std::int64_t time);
  AudioFormat OutputFormat(int rate, int channels) const;

  const CodecEntry& _codec;
  AudioEncoder _encoder;  // streaming thread
  int _rate = 0, _channels = 0;
  REFERENCE_TIME _next = 0;  // streaming thread: time after the last input
  HRESULT _deliverResult = S_OK;
};

// Creates the encoder filter of a table entry (COM creation function body).
HRESULT createEncoderFilter(const CodecEntry& codec, REFIID riid, void** ppv);

}  // namespace platform::sysfilters
