// The splitter behind the file source: takes the open file from the file
// source's pin (IVzFileSourcePin) when its input connects, and makes one
// output pin per stream it can carry ("Video", "Audio", "Video 2", ...),
// with the media types the decoders take. Each output pin reads the file
// with its own demuxer on its own streaming thread, so a stream never waits
// for another one's consumer.
//
// Threading: connection on the graph's thread under the filter lock;
// FillBuffer on each pin's streaming thread (its demuxer is its own).
#pragma once

#include <memory>
#include <vector>

#include "base_input_pin.h"
#include "file_demuxer.h"
#include "source.h"
#include "source_stream.h"

namespace platform::sysfilters {

class CMediaSplitter;

class CSplitterInputPin : public CBaseInputPin {
 public:
  CSplitterInputPin(CMediaSplitter* filter, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample*) override { return E_UNEXPECTED; }

 private:
  CMediaSplitter* _splitter;
  std::shared_ptr<MediaFile> _file;  // from CheckConnect to CompleteConnect; guarded by the filter lock
};

class CSplitterOutputPin : public CSourceStream {
 public:
  CSplitterOutputPin(CMediaSplitter* filter, HRESULT* phr, const char16_t* name, std::shared_ptr<MediaFile> file,
                     const StreamInfo& stream, const CMediaType& type);
  using CSourceStream::GetMediaType;
  HRESULT GetMediaType(CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

 protected:
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadStartPlay() override;
  HRESULT FillBuffer(IMediaSample* sample) override;

 private:
  std::shared_ptr<MediaFile> _file;
  StreamInfo _stream;
  CMediaType _type;
  FileDemuxer _demuxer;    // streaming thread
  bool _first = true;      // streaming thread
  std::int64_t _next = 0;  // time of the next packet when the file gives none
};

class CMediaSplitter : public CSource {
 public:
  explicit CMediaSplitter(HRESULT* phr);
  ~CMediaSplitter() override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;

  // The media type an output pin offers for `stream`; false when no
  // decoder of ours would take it.
  static bool streamType(const StreamInfo& stream, CMediaType& type);

 private:
  friend class CSplitterInputPin;
  // Makes the output pins (under the filter lock).
  HRESULT createOutputs(const std::shared_ptr<MediaFile>& file);
  // Disconnects and retires them (kept alive until the filter goes: callers may still hold them).
  void removeOutputs();

  std::unique_ptr<CSplitterInputPin> _input;
  std::vector<std::unique_ptr<CSplitterOutputPin>> _retired;  // guarded by the filter lock
};

}  // namespace platform::sysfilters
