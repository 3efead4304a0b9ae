// An enumerator over a snapshot of interface pointers (filters, monikers).
// Reset takes a fresh snapshot when a source was given, so a caller that
// changes the set and resets sees the change.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "com_object.h"
#include "com_ptr.h"

namespace platform::media {

template <class IEnum, class Item>
class SnapshotEnum final : public com::ComObject<IEnum> {
 public:
  using Items = std::vector<com::ComPtr<Item>>;
  using Source = std::function<Items()>;

  explicit SnapshotEnum(Items items, Source source = {}, std::size_t position = 0)
      : _items(std::move(items)), _source(std::move(source)), _position(position) {}

  HRESULT Next(ULONG count, Item** items, ULONG* fetched) override {
    if (items == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    std::lock_guard guard(_lock);
    ULONG n = 0;
    for (; n < count && _position < _items.size(); ++n, ++_position) {
      items[n] = _items[_position].get();
      items[n]->AddRef();
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(ULONG count) override {
    std::lock_guard guard(_lock);
    const std::size_t left = _items.size() - _position;
    _position += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    std::lock_guard guard(_lock);
    if (_source) _items = _source();
    _position = 0;
    return S_OK;
  }

  HRESULT Clone(IEnum** copy) override {
    if (copy == nullptr) return E_POINTER;
    std::lock_guard guard(_lock);
    return com::newObject<SnapshotEnum>(IEnum::iid, reinterpret_cast<void**>(copy), _items, _source, _position);
  }

 private:
  std::mutex _lock;
  Items _items;           // guarded by _lock
  const Source _source;   // may be empty
  std::size_t _position;  // guarded by _lock
};

}  // namespace platform::media
