// The root interface and the class factory. Interfaces are abstract classes;
// the order of their virtual functions is their slot order, so IUnknown's
// QueryInterface, AddRef and Release are slots 0 to 2 of every interface.
// Each interface names its own id as `iid` and its parent as `Base`, which
// ComObject uses to answer queries for the parents as well.
#pragma once

#include "guid.h"
#include "types.h"

inline constexpr IID IID_IUnknown = platform::com::guid("{B4A7FC36-8E9B-49D4-A9DF-6C288D5EF1C9}");
inline constexpr IID IID_IClassFactory = platform::com::guid("{63BD25F0-D523-4174-A30D-18463F62FF75}");

class IUnknown {
 public:
  static constexpr const IID& iid = IID_IUnknown;

  // Gives the object's interface `riid` with one reference added, or
  // E_NOINTERFACE and null; E_POINTER when `ppv` is null.
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  // Both answer the new count (for diagnostics only).
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Objects are destroyed through Release only.
  ~IUnknown() = default;
};

using LPUNKNOWN = IUnknown*;

class IClassFactory : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IClassFactory;

  // Creates one object and gives its interface `riid`; CLASS_E_NOAGGREGATION
  // when `outer` is given to a class that cannot be aggregated.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  // Keeps the module loaded while locked (counted).
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};
