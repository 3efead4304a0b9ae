// An output pin with its own streaming thread that fills buffers and
// delivers them: the pin of a CSource.
//
// Lifecycle: Active (pause from stopped) commits the allocator, starts the
// thread (OnThreadCreate) and sends it Pause; the thread then loops in
// DoBufferProcessingLoop while paused or running. Inactive (stop) first
// decommits the allocator, so a thread blocked in GetDeliveryBuffer wakes,
// then tells the thread to stop and exit and joins it. A thread blocked in
// Deliver returns once the downstream filter is stopped: the graph stops
// filters downstream first.
//
// Stop the filter before its last reference goes. A derived stream whose
// thread may still run when it is destroyed stops it in its own destructor
// (StopWorker, Exit, Close): the base's destructor runs after the derived
// hooks are gone.
//
// Worker commands: CMD_INIT 0, CMD_PAUSE 1, CMD_RUN 2, CMD_STOP 3, CMD_EXIT 4.
//
// Hooks:
// - FillBuffer(sample): required, on the streaming thread. S_OK delivers
//   the sample; S_FALSE ends the stream (end of stream delivered); an error
//   ends it too and raises EC_ERRORABORT.
// - EndsStream(filled): optional, true; whether a FillBuffer answer other
//   than S_OK ends the stream as above. False drops the buffer and asks for
//   the next one (a stream that has nothing to deliver yet).
// - DecideBufferSize: required (from CBaseOutputPin).
// - GetMediaType(position, type) / GetMediaType(type): one of them;
//   the single-type form answers position 0. CheckMediaType defaults to
//   equality with that single type.
// - OnThreadCreate, OnThreadDestroy, OnThreadStartPlay: optional, S_OK,
//   on the streaming thread.
// - DoBufferProcessingLoop: optional, the loop itself.
#pragma once

#include "am_thread.h"
#include "base_output_pin.h"
#include "source.h"

class CSourceStream : public CAMThread, public CBaseOutputPin {
 public:
  enum Command : DWORD { CMD_INIT = 0, CMD_PAUSE = 1, CMD_RUN = 2, CMD_STOP = 3, CMD_EXIT = 4 };

  CSourceStream(const char* objectName, HRESULT* phr, CSource* filter, LPCWSTR pinName);
  ~CSourceStream() override;

  HRESULT Active() override;
  HRESULT Inactive() override;

  HRESULT GetMediaType(int position, CMediaType* mt) override;
  virtual HRESULT GetMediaType(CMediaType* mt);
  HRESULT CheckMediaType(const CMediaType* mt) override;

  // Pin id "Out"-style names are the pin's name.
  CSource* SourceFilter() const { return m_pFilter; }

 protected:
  virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
  virtual HRESULT OnThreadCreate() { return S_OK; }
  virtual HRESULT OnThreadDestroy() { return S_OK; }
  virtual HRESULT OnThreadStartPlay() { return S_OK; }
  virtual bool EndsStream(HRESULT) { return true; }
  virtual HRESULT DoBufferProcessingLoop();

  DWORD ThreadProc() override;

  HRESULT Init() { return static_cast<HRESULT>(CallWorker(CMD_INIT)); }
  HRESULT Exit() { return static_cast<HRESULT>(CallWorker(CMD_EXIT)); }
  HRESULT RunWorker() { return static_cast<HRESULT>(CallWorker(CMD_RUN)); }
  HRESULT PauseWorker() { return static_cast<HRESULT>(CallWorker(CMD_PAUSE)); }
  HRESULT StopWorker() { return static_cast<HRESULT>(CallWorker(CMD_STOP)); }

  CSource* m_pFilter;
};
