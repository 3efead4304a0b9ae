// The output pin of our video sources: uncompressed RGB24 frames of the
// owner's size, made at the owner's frame rate by the pin's streaming
// thread, each stamped with its place in the stream (frame n starts at the
// sum of the periods before it).
//
// Threads: FillBuffer on the streaming thread; the owner's hooks are called
// there (and from the graph's thread for the type) and take its own lock.
#pragma once

#include <chrono>

#include "bitmap.h"
#include "source_stream.h"

class PacedVideoOwner {
 public:
  // The size frames are offered in and the rate they are made at (read for
  // each connection and, for the rate, each frame).
  virtual void videoFormat(int* width, int* height, int* frameRate) = 0;
  // Draws one whole frame (the connected size, rows from the top).
  virtual void drawFrame(const platform::text::BitmapView& frame) = 0;

 protected:
  ~PacedVideoOwner() = default;
};

class CPacedVideoStream final : public CSourceStream {
 public:
  CPacedVideoStream(HRESULT* phr, CSource* filter, PacedVideoOwner* owner, LPCWSTR pinName);
  ~CPacedVideoStream() override;

  using CSourceStream::GetMediaType;
  HRESULT GetMediaType(CMediaType* mt) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // Quality messages are not acted on: the frames keep their pace.
  HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

 protected:
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadStartPlay() override;

 private:
  // Sleeps until `until`, returning early when a command waits.
  void waitUntil(std::chrono::steady_clock::time_point until);

  PacedVideoOwner* _owner;
  // Streaming thread only.
  std::chrono::steady_clock::time_point _next;  // when the next frame is due
  REFERENCE_TIME _streamTime = 0;               // start of the next frame
  bool _first = true;
};
