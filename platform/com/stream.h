// Byte streams and stream persistence.
#pragma once

#include "unknown.h"

inline constexpr IID IID_IStream = platform::com::guid("{166F99E6-D5FE-4140-B2A7-3D6FD5F6C6B7}");
inline constexpr IID IID_IPersist = platform::com::guid("{B629E80D-1829-46A3-B1B7-A5F527909AC2}");
inline constexpr IID IID_IPersistStream = platform::com::guid("{F3A3F131-5F9C-47C0-9BE7-CA9A52E7CF6C}");

// Seek origins.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

class IStream : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IStream;

  // Reads up to `cb` bytes: S_OK when all came, S_FALSE with the count when
  // the stream ended first. `read` may be null.
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* read) = 0;
  // Writes all `cb` bytes or fails. `written` may be null.
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* written) = 0;
  // Moves the position; a position before the start is STG_E_INVALIDFUNCTION.
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
  // Cuts or extends (with zero bytes) the stream.
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;

 protected:
  ~IStream() = default;
};

class IPersist : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IPersist;

  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};

class IPersistStream : public IPersist {
 public:
  using Base = IPersist;
  static constexpr const IID& iid = IID_IPersistStream;

  // S_OK when changed since the last save, else S_FALSE.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
  // The most bytes Save writes.
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;

 protected:
  ~IPersistStream() = default;
};
