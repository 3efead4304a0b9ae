/*
 * Provides a running object table that hands out cookies but keeps nothing, and an item moniker
 * that cannot be bound. Each GetRunningObjectTable call creates a new table object, while all
 * tables draw their cookies from one process-wide atomic counter, so cookies stay distinct across
 * tables.
 */
#include "running_object_table.h"

#include <atomic>

#include "com_object.h"

namespace {

class RunningObjectTable final : public platform::com::ComObject<IRunningObjectTable> {
 public:
  HRESULT Register(DWORD, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    if (object == nullptr || name == nullptr || cookie == nullptr) return E_POINTER;
    // Starting at 1 keeps the first cookies non-zero, as the interface promises.
    static std::atomic<DWORD> next{1};
    *cookie = next++;
    return S_OK;
  }
  // Any cookie is accepted, since Register stored nothing to remove.
  HRESULT Revoke(DWORD) override { return S_OK; }
};

class ItemMoniker final : public platform::com::ComObject<IMoniker> {
 public:
  HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID, void** ppv) override { return fail(ppv); }
  HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID, void** ppv) override { return fail(ppv); }

 private:
  // Both bind calls clear the out pointer before failing.
  static HRESULT fail(void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    return E_FAIL;
  }
};

}  // namespace

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** table) {
  return platform::com::newObject<RunningObjectTable>(IID_IRunningObjectTable, reinterpret_cast<void**>(table));
}

HRESULT CreateItemMoniker(LPCOLESTR, LPCOLESTR item, IMoniker** moniker) {
  // The delimiter is ignored; only a null item is rejected.
  if (item == nullptr) {
    if (moniker != nullptr) *moniker = nullptr;
    return E_INVALIDARG;
  }
  return platform::com::newObject<ItemMoniker>(IID_IMoniker, reinterpret_cast<void**>(moniker));
}
