// A part of a COM object that answers some of its interfaces: it has no
// count of its own and hands QueryInterface, AddRef and Release to the
// object that holds it.
#pragma once

#include "unknown.h"

namespace platform::media {

template <class... Interfaces>
class TearOff : public Interfaces... {
 public:
  explicit TearOff(IUnknown* owner) : _owner(owner) {}
  TearOff(const TearOff&) = delete;
  TearOff& operator=(const TearOff&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return _owner->QueryInterface(riid, ppv); }
  ULONG AddRef() override { return _owner->AddRef(); }
  ULONG Release() override { return _owner->Release(); }

 protected:
  ~TearOff() = default;

 private:
  IUnknown* const _owner;  // holds this part; outlives it
};

}  // namespace platform::media
