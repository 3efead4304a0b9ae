// Snapshot enumerators over pins and media types (internal): the list is
// taken when the enumerator is made.
#pragma once

#include <vector>

#include "com_ptr.h"
#include "filter_interfaces.h"
#include "media_type.h"
#include "unknown_base.h"

namespace platform::mediabase {

// Enumerates `Stored` values, handing each out as an `Item` made by `give`
// (null when that fails).
template <class Enum, class Item, class Stored, Item (*give)(const Stored&)>
class CSnapshotEnumerator : public CUnknown, public Enum {
 public:
  // position lets Clone continue from where the original stands.
  explicit CSnapshotEnumerator(std::vector<Stored> items, std::size_t position = 0)
      : CUnknown("CSnapshotEnumerator"), _items(std::move(items)), _position(position) {}

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == Enum::iid) return GetInterface(static_cast<Enum*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // Copies items from the current position until count is reached or the list ends. Example: 3
  // items, position 1, count 5 gives 2 fetched, S_FALSE and position 3.
  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    if (out == nullptr) return E_POINTER;
    // fetched may be null only when asking for one item.
    if (fetched == nullptr && count != 1) return E_INVALIDARG;
    ULONG n = 0;
    while (n < count && _position < _items.size()) {
      out[n] = give(_items[_position]);
      // A failed give stops without advancing, so the same item is offered again on the next call.
      if (out[n] == nullptr) break;
      ++_position;
      ++n;
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const std::size_t left = _items.size() - _position;
    // Skipping past the end clamps to the end and answers S_FALSE.
    if (count > left) {
      _position = _items.size();
      return S_FALSE;
    }
    _position += count;
    return S_OK;
  }
  HRESULT Reset() override {
    _position = 0;
    return S_OK;
  }
  HRESULT Clone(Enum** copy) override {
    if (copy == nullptr) return E_POINTER;
    // The copy gets its own snapshot and position, so it advances independently of the original.
    auto* e = new (std::nothrow) CSnapshotEnumerator(_items, _position);
    if (e == nullptr) return E_OUTOFMEMORY;
    return GetInterface(static_cast<Enum*>(e), reinterpret_cast<void**>(copy));
  }

 private:
  std::vector<Stored> _items;
  std::size_t _position;
};

inline IPin* givePin(const platform::com::ComPtr<IPin>& pin) {
  // The caller gets its own reference; the snapshot's ComPtr keeps its own.
  pin->AddRef();
  return pin.get();
}
// Each call hands out a fresh copy; a null from a failed copy stops Next.
inline AM_MEDIA_TYPE* giveMediaType(const CMediaType& mt) { return CreateMediaType(&mt); }

using CEnumPins = CSnapshotEnumerator<IEnumPins, IPin*, platform::com::ComPtr<IPin>, &givePin>;
using CEnumMediaTypes = CSnapshotEnumerator<IEnumMediaTypes, AM_MEDIA_TYPE*, CMediaType, &giveMediaType>;

// Copies a UTF-16 text into a fixed array, cut and terminated.
void copyName(const std::u16string& name, WCHAR* target, std::size_t capacity);

}  // namespace platform::mediabase
