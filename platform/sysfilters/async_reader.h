// File Source (Async.): opens a local file on IFileSourceFilter::Load and
// offers it on its one output pin as a byte stream (MEDIATYPE_Stream). The
// splitter behind it takes the open file through IVzFileSourcePin and reads
// it itself; no samples travel on this pin.
//
// Threading: Load and the pin's connection on the graph's thread under the
// filter lock; file() may be called from any thread (the file is shared).
#pragma once

#include <memory>
#include <string>

#include "base_filter.h"
#include "base_output_pin.h"
#include "device_interfaces.h"
#include "sysfilters_ids.h"

namespace platform::sysfilters {

class CAsyncReader;

class CAsyncReaderPin : public CBaseOutputPin, public IVzFileSourcePin {
 public:
  CAsyncReaderPin(CAsyncReader* filter, CCritSec* lock, HRESULT* phr);

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // The peer must be able to read the file (our splitter).
  HRESULT CheckConnect(IPin* pin) override;
  std::shared_ptr<MediaFile> file() override;

 private:
  CAsyncReader* _reader;
};

class CAsyncReader : public CBaseFilter, public IFileSourceFilter {
 public:
  explicit CAsyncReader(HRESULT* phr);
  ~CAsyncReader() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

  // Opens a local regular file; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
  // for a missing one, E_ACCESSDENIED for a URL-like name, folder, device,
  // FIFO or an unreadable file; VFW_E_ALREADY_CONNECTED while connected.
  HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* mt) override;
  HRESULT GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* mt) override;

  std::shared_ptr<MediaFile> file();

 private:
  CCritSec _lock;  // the filter-state lock
  std::unique_ptr<CAsyncReaderPin> _pin;
  std::shared_ptr<MediaFile> _file;  // guarded by _lock
  std::u16string _name;              // guarded by _lock
};

}  // namespace platform::sysfilters
