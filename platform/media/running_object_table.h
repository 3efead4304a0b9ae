// The running object table, where graphs were once listed for inspection by
// other processes. Nothing here reads it, so registration answers success
// and keeps nothing (the object is not held).
#pragma once

#include "device_interfaces.h"

inline constexpr IID IID_IRunningObjectTable = platform::com::guid("{8F0C3C52-6A1E-4F7B-B1D4-2E93C5A07D18}");

// Register flags.
inline constexpr DWORD ROTFLAGS_REGISTRATIONKEEPSALIVE = 0x1;

class IRunningObjectTable : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IRunningObjectTable;

  // S_OK with a non-zero cookie.
  virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
  virtual HRESULT Revoke(DWORD cookie) = 0;

 protected:
  ~IRunningObjectTable() = default;
};

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table);
// A moniker naming `item` (binding to it fails: nothing is registered).
HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** moniker);
