// Video decoder on libavcodec: the table's compressed video types in,
// RGB24 (bottom-up DIB) out, one output sample per decoded picture, at the
// picture's own size where the type records one (frames that hold it
// scaled, media_formats.h), else at the frame's. The DV decoder
// (CDVDecoderFilter) is the same filter for "dvsd" alone, with a display
// resolution chosen through IIPDVDec (full or half size) for DV frames
// shown at their own size.
//
// Threading: as CCodecFilter; put_IPDisplay on any thread (atomic), taking
// effect at the next connection of the output (made at once when the
// output is connected and the filter stopped).
#pragma once

#include <atomic>

#include "codec_filter.h"
#include "device_interfaces.h"
#include "media_formats.h"
#include "rgb_converter.h"
#include "video_decoder.h"

namespace platform::sysfilters {

class CVideoDecoderFilter : public CCodecFilter {
 public:
  explicit CVideoDecoderFilter(HRESULT* phr);

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;

 protected:
  CVideoDecoderFilter(const char* name, REFCLSID clsid, bool dv);
  HRESULT Process(IMediaSample* in) override;
  HRESULT Drain() override;
  void Reset() override;
  // The output picture size for frames of `width` x `height` shown at their size.
  virtual void OutputSize(int&, int&) const {}

 private:
  HRESULT DeliverFrame(const AVFrame& frame, std::int64_t time);
  bool InputFormat(VideoFormat& format);
  // The output picture size for an input of `format`.
  FrameSize ShownSize(const VideoFormat& format) const;

  const bool _dv;               // takes "dvsd" only (else everything but it)
  VideoDecoder _decoder;        // streaming thread
  RgbConverter _converter;      // streaming thread
  int _width = 0, _height = 0;  // output size; set at StartStreaming
  std::int64_t _duration = 0;   // of one picture
  REFERENCE_TIME _next = 0;     // streaming thread: the time of a picture without one
  HRESULT _deliverResult = S_OK;
};

class CDVDecoderFilter : public CVideoDecoderFilter, public IIPDVDec {
 public:
  explicit CDVDecoderFilter(HRESULT* phr);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT get_IPDisplay(int* resolution) override;
  // DVRESOLUTION_FULL or DVRESOLUTION_HALF; E_INVALIDARG otherwise.
  HRESULT put_IPDisplay(int resolution) override;

 protected:
  void OutputSize(int& width, int& height) const override;

 private:
  std::atomic<int> _display{DVRESOLUTION_FULL};
};

}  // namespace platform::sysfilters
