// DV Splitter (CLSID_DVSplitter): interleaved DV frames (MEDIATYPE_Interleaved,
// "dvsd", as a DV camcorder gives them) in; "DVVidOut0" gives each frame as
// DV video (Video, "dvsd") for the DV decoder, "AudOut00" the frame's audio
// as 16-bit PCM. The picture size (525/60 or 625/50) and the audio rate
// come from the input's DVINFO (48 kHz stereo when it says nothing else).
//
// Threading: connection on the graph's thread under the filter lock;
// Receive and EndOfStream on the upstream streaming thread.
#pragma once

#include <memory>
#include <vector>

#include "base_filter.h"
#include "base_output_pin.h"
#include "dv_frame_audio.h"
#include "fan_out_input_pin.h"

namespace platform::sysfilters {

class CDVSplitter;

class CDVSplitterInput : public CFanOutInputPin {
 public:
  CDVSplitterInput(CDVSplitter* filter, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT Receive(IMediaSample* sample) override;

 protected:
  std::vector<CBaseOutputPin*> ConnectedOutputs() override;

 private:
  CDVSplitter* _splitter;
};

class CDVSplitterOutput : public CBaseOutputPin {
 public:
  CDVSplitterOutput(CDVSplitter* filter, CCritSec* lock, HRESULT* phr, const char16_t* name, bool video);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // Delivers `size` bytes with the given times.
  HRESULT DeliverBytes(const BYTE* data, std::size_t size, REFERENCE_TIME start, REFERENCE_TIME stop,
                       bool discontinuity);

 private:
  CDVSplitter* _splitter;
  bool _video;
};

class CDVSplitter : public CBaseFilter {
 public:
  explicit CDVSplitter(HRESULT* phr);
  ~CDVSplitter() override;

  int GetPinCount() override { return 3; }
  CBasePin* GetPin(int n) override;

  // The types of the two outputs for the connected input; false before.
  bool VideoType(CMediaType& mt);
  bool AudioType(CMediaType& mt);

 private:
  friend class CDVSplitterInput;
  HRESULT Split(IMediaSample* sample);

  CCritSec _lock;  // the filter-state lock
  std::unique_ptr<CDVSplitterInput> _input;
  std::unique_ptr<CDVSplitterOutput> _video;
  std::unique_ptr<CDVSplitterOutput> _audio;
  DvFrameAudio _audioReader;       // streaming thread
  std::vector<std::uint8_t> _pcm;  // streaming thread
};

}  // namespace platform::sysfilters
