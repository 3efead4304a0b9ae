// Audio decoder on libavcodec: the table's compressed audio (MP3, MPEG-1
// audio, AAC, AC-3; a subtype of GUID_NULL is read by its format tag) in,
// 16-bit PCM at the stream's rate and channels out. Output times follow
// the samples delivered, anchored at the first timed input.
#pragma once

#include "audio_decoder.h"
#include "codec_filter.h"
#include "media_formats.h"

namespace platform::sysfilters {

class CAudioDecoderFilter : public CCodecFilter {
 public:
  explicit CAudioDecoderFilter(HRESULT* phr);

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;

 protected:
  HRESULT Process(IMediaSample* in) override;
  HRESULT Drain() override;
  void Reset() override;

 private:
  HRESULT DeliverPcm(const std::uint8_t* data, std::size_t size, std::int64_t time);

  AudioDecoder _decoder;  // streaming thread
  int _rate = 0, _channels = 0;
  bool _anchored = false;  // streaming thread: _next holds a time
  REFERENCE_TIME _next = 0;
  HRESULT _deliverResult = S_OK;
};

}  // namespace platform::sysfilters
