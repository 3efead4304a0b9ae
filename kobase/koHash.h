// A string-keyed table over a fixed number of buckets (101 unless given).
// Keys are not unique: insert appends without looking and every lookup takes
// the first equal key; an empty key is never found (koString equality).
#pragma once

#include <utility>

#include "koArray.h"
#include "koString.h"

template <typename V>
class koHash {
 public:
  static constexpr unsigned kDefaultBuckets = 101;

  explicit koHash(unsigned buckets = kDefaultBuckets) { allocate(buckets); }
  koHash(const koHash& other) { copyFrom(other); }
  koHash& operator=(const koHash& other) {
    if (this == &other) return *this;
    removeAll();
    release();
    copyFrom(other);
    return *this;
  }
  ~koHash() { release(); }

  bool contains(const koString& key) const {
    unsigned index;
    return _keys[bucketOf(key)].find(key, index);
  }

  bool get(const koString& key, V& value) const {
    unsigned bucket = bucketOf(key);
    unsigned index;
    if (!_keys[bucket].find(key, index)) return false;
    value = _values[bucket][index];
    return true;
  }

  // Overwrites the value of the first equal key; nothing when missing.
  void set(const koString& key, const V& value) {
    unsigned bucket = bucketOf(key);
    unsigned index;
    if (_keys[bucket].find(key, index)) _values[bucket][index] = value;
  }

  void insert(const koString& key, const V& value) {
    unsigned bucket = bucketOf(key);
    _keys[bucket].append(key);
    _values[bucket].append(value);
  }

  // Removes the first equal key and its value.
  void remove(const koString& key) {
    unsigned bucket = bucketOf(key);
    unsigned index;
    if (!_keys[bucket].find(key, index)) return;
    _keys[bucket].removeAt(index);
    _values[bucket].removeAt(index);
  }

  void removeAll() {
    for (unsigned i = 0; i < _buckets; ++i) {
      _keys[i].removeAll();
      _values[i].removeAll();
    }
  }

  // Spreads every entry over `buckets` new buckets (0 counts as 1), keeping
  // the order of equal keys; also frees elements left beyond the counts.
  bool rehash(unsigned buckets) {
    koHash fresh(buckets ? buckets : 1);
    for (unsigned b = 0; b < _buckets; ++b)
      for (unsigned i = 0; i < _keys[b].getSize(); ++i) fresh.insert(_keys[b][i], _values[b][i]);
    std::swap(_buckets, fresh._buckets);
    std::swap(_keys, fresh._keys);
    std::swap(_values, fresh._values);
    return true;
  }

  unsigned getBucketCount() const { return _buckets; }

 private:
  unsigned bucketOf(const koString& key) const { return key.hash() % _buckets; }

  void allocate(unsigned buckets) {
    _buckets = buckets ? buckets : kDefaultBuckets;
    _keys = new koArray<koString>[_buckets];
    _values = new koArray<V>[_buckets];
  }

  void release() {
    delete[] _keys;
    delete[] _values;
    _keys = nullptr;
    _values = nullptr;
  }

  void copyFrom(const koHash& other) {
    allocate(other._buckets);
    for (unsigned i = 0; i < _buckets; ++i) {
      _keys[i] = other._keys[i];
      _values[i] = other._values[i];
    }
  }

  unsigned _buckets = 0;                 // fixed at construction or rehash
  koArray<koString>* _keys = nullptr;    // _buckets arrays of keys
  koArray<V>* _values = nullptr;         // parallel to _keys
};
