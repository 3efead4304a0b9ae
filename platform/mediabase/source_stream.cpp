/*
 * Runs a source pin's own streaming thread. Active, under the filter's state lock, lets the base
 * pin commit its allocator, creates the worker, sends CMD_INIT, which runs OnThreadCreate, and
 * then sends CMD_PAUSE. ThreadProc then hands control to DoBufferProcessingLoop, which fills and
 * delivers samples until a command is pending. Inactive decommits first, then sends stop and exit
 * and closes the thread. Commands go through CAMThread's request and reply pair: each request the
 * worker takes with GetRequest gets one Reply, which is what the caller blocked in CallWorker
 * waits for.
 */
#include "source_stream.h"

#include <chrono>
#include <thread>

CSourceStream::CSourceStream(const char* objectName, HRESULT* phr, CSource* filter, LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter->pStateLock(), phr, pinName), m_pFilter(filter) {
  const HRESULT hr = filter->AddPin(this);
  // A failed AddPin is reported through phr only when the caller gave one; the object is still
  // built.
  if (phr != nullptr && FAILED(hr)) *phr = hr;
}

CSourceStream::~CSourceStream() {
  // Stop, then exit, so that a worker still inside the buffer loop leaves it before it is told to
  // end.
  if (ThreadExists()) {
    StopWorker();
    Exit();
  }
  Close();
  m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::Active() {
  CAutoLock lock(m_pFilter->pStateLock());
  // A filter that is already active has its thread running: S_FALSE and no second start.
  if (m_pFilter->IsActive()) return S_FALSE;
  if (!IsConnected()) return S_OK;
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  // Guards against a second worker when Active is called again while the thread lives.
  if (ThreadExists()) return S_FALSE;
  if (!Create()) return E_FAIL;
  hr = Init();
  // A worker whose OnThreadCreate failed has already run OnThreadDestroy and ended; only its
  // handle is closed here.
  if (FAILED(hr)) {
    Close();
    return hr;
  }
  return PauseWorker();
}

HRESULT CSourceStream::Inactive() {
  if (!IsConnected()) return S_OK;
  // Decommit first: wakes the thread if it waits for a buffer.
  const HRESULT hr = CBaseOutputPin::Inactive();
  if (FAILED(hr)) return hr;
  if (ThreadExists()) {
    StopWorker();
    Exit();
  }
  Close();
  return S_OK;
}

HRESULT CSourceStream::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return GetMediaType(mt);
}

HRESULT CSourceStream::GetMediaType(CMediaType*) { return E_UNEXPECTED; }

HRESULT CSourceStream::CheckMediaType(const CMediaType* mt) {
  CAutoLock lock(m_pFilter->pStateLock());
  CMediaType own;
  if (GetMediaType(&own) != S_OK) return E_FAIL;
  return own == *mt ? S_OK : E_FAIL;
}

DWORD CSourceStream::ThreadProc() {
  DWORD command;
  do {
    // Anything sent before CMD_INIT is refused with E_UNEXPECTED, and the worker keeps waiting for
    // CMD_INIT.
    command = GetRequest();
    if (command != CMD_INIT) Reply(static_cast<DWORD>(E_UNEXPECTED));
  } while (command != CMD_INIT);

  HRESULT hr = OnThreadCreate();
  if (FAILED(hr)) {
    OnThreadDestroy();
    Reply(static_cast<DWORD>(hr));
    return 1;
  }
  Reply(S_OK);

  for (;;) {
    command = GetRequest();
    switch (command) {
      case CMD_EXIT:
        Reply(S_OK);
        OnThreadDestroy();
        return 0;
      case CMD_RUN:
      case CMD_PAUSE:
        Reply(S_OK);
        // The buffer loop returns on stop or exit without taking that request, so the next
        // GetRequest here takes and answers it.
        DoBufferProcessingLoop();
        break;
      case CMD_STOP:
        Reply(S_OK);
        break;
      default:
        Reply(static_cast<DWORD>(E_NOTIMPL));
        break;
    }
  }
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
  OnThreadStartPlay();
  DWORD command = CMD_STOP;
  do {
    // CheckRequest only peeks, so buffers are filled and delivered until some command arrives.
    while (!CheckRequest(&command)) {
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr)) {
        // Decommitted: wait for the stop command.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      hr = FillBuffer(sample);
      if (hr == S_OK) {
        hr = Deliver(sample);
        sample->Release();
        // Refused downstream: stop until the next command.
        if (hr != S_OK) return S_OK;
      } else if (!EndsStream(hr)) {
        sample->Release();
      } else if (hr == S_FALSE) {
        sample->Release();
        DeliverEndOfStream();
        return S_OK;
      } else {
        sample->Release();
        DeliverEndOfStream();
        m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
        return hr;
      }
    }
    // Pause and run are answered here; stop and exit by ThreadProc.
    if (command == CMD_RUN || command == CMD_PAUSE) {
      // Pause and run are taken and answered, and filling goes on in the same loop.
      GetRequest();
      Reply(S_OK);
    } else if (command != CMD_STOP && command != CMD_EXIT) {
      // Any other command is taken and refused, and the loop keeps running.
      GetRequest();
      Reply(static_cast<DWORD>(E_UNEXPECTED));
    }
  } while (command != CMD_STOP && command != CMD_EXIT);
  return S_FALSE;
}
