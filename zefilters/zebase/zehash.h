// zeHash: a table of values keyed by zeString, bucketed by the string hash.
#pragma once

#include <cstdint>
#include <memory>

#include "zearray.h"
#include "zestring.h"

template <typename V>
class zeHash {
 public:
  explicit zeHash(uint32_t tableSize = 0)
      : _tableSize(tableSize == 0 ? 101 : tableSize),
        _keys(new zeArray<zeString>[_tableSize]),
        _values(new zeArray<V>[_tableSize]) {}

  // Adds an entry; a key already present gets a second entry.
  void add(const zeString& key, const V& value) {
    const uint32_t b = bucket(key);
    _keys[b].append(key);
    _values[b].append(value);
  }

  bool contains(const zeString& key) const {
    const zeArray<zeString>& keys = _keys[bucket(key)];
    for (uint32_t j = 0; j < keys.getSize(); ++j)
      if (keys[j] == key) return true;
    return false;
  }

  // Removes the first entry of that key.
  void remove(const zeString& key) {
    const uint32_t b = bucket(key);
    for (uint32_t j = 0; j < _keys[b].getSize(); ++j) {
      if (_keys[b][j] == key) {
        _keys[b].removeAt(j);
        _values[b].removeAt(j);
        return;
      }
    }
  }

  uint32_t getSize() const {
    uint32_t n = 0;
    for (uint32_t b = 0; b < _tableSize; ++b) n += _keys[b].getSize();
    return n;
  }

  // The i-th value in bucket order, then insertion order; null when i is out of range.
  const V* getAt(uint32_t i) const {
    for (uint32_t b = 0; b < _tableSize; ++b) {
      if (i < _values[b].getSize()) return &_values[b][i];
      i -= _values[b].getSize();
    }
    return nullptr;
  }

  void removeAll() {
    for (uint32_t b = 0; b < _tableSize; ++b) {
      _keys[b].removeAll();
      _values[b].removeAll();
    }
  }

  uint32_t getTableSize() const { return _tableSize; }

 private:
  uint32_t bucket(const zeString& key) const { return key.hash() % _tableSize; }

  uint32_t _tableSize;
  std::unique_ptr<zeArray<zeString>[]> _keys;
  std::unique_ptr<zeArray<V>[]> _values;
};
