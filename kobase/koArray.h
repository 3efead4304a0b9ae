// The growable array of the libraries. The storage holds `capacity`
// value-initialised elements; growth adds a fixed step (16 unless set), so
// lists that grow large set a bigger step. Elements beyond the count may
// still hold old values until the storage is rebuilt or freed (a removed
// last koObjectPtr keeps its reference until then).
#pragma once

#include <algorithm>
#include <cstdint>

// Policies: each does one job for T.
template <typename T>
struct koLessFunc {
  bool operator()(const T& a, const T& b) const { return a < b; }
};

template <typename T>
struct koGreaterFunc {
  bool operator()(const T& a, const T& b) const { return a > b; }
};

template <typename T>
struct koCopyFunc {
  // Assigns n elements one by one, rising.
  void operator()(T* destination, const T* source, unsigned n) const {
    for (unsigned i = 0; i < n; ++i) destination[i] = source[i];
  }
};

template <typename T>
struct koCompFunc {
  bool operator()(const T& a, const T& b) const { return a == b; }
};

template <typename T, typename Less = koLessFunc<T>, typename Greater = koGreaterFunc<T>,
          typename Copy = koCopyFunc<T>, typename Comp = koCompFunc<T>>
class koArray {
 public:
  static constexpr unsigned kDefaultGrowBy = 16;

  koArray() = default;
  koArray(const koArray& other) { copyFrom(other); }
  koArray& operator=(const koArray& other) {
    if (this == &other) return *this;
    removeAll();
    copyFrom(other);
    return *this;
  }
  ~koArray() { delete[] _storage; }

  // Reallocates to n elements, keeping the first min(count, n); 0 frees.
  void setCapacity(unsigned n) {
    if (n == _capacity) return;
    if (n == 0) {
      removeAll();
      return;
    }
    T* storage = new T[n]();
    unsigned kept = std::min(_count, n);
    Copy()(storage, _storage, kept);
    delete[] _storage;
    _storage = storage;
    _capacity = n;
    _count = kept;
  }

  // A step of 0 counts as the default step.
  void setGrowBy(unsigned step) { _growBy = step ? step : kDefaultGrowBy; }

  void append(const T& element) {
    if (_count == _capacity) {
      // The element may live in the storage about to be replaced.
      T copy = element;
      setCapacity(grownCapacity(_count));
      _storage[_count++] = copy;
      return;
    }
    _storage[_count++] = element;
  }

  // Grows by whole steps until the capacity exceeds n, then sets the count;
  // elements between the old and the new count keep what the storage held.
  void setSize(unsigned n) {
    if (_capacity <= n) setCapacity(grownCapacity(n));
    _count = n;
  }

  // Removes element i (ignored when out of range).
  void removeAt(unsigned i) {
    if (i >= _count) return;
    if (i + 1 == _count) {
      --_count;
      return;
    }
    T* storage = new T[_capacity]();
    Copy()(storage, _storage, i);
    Copy()(storage + i, _storage + i + 1, _count - i - 1);
    delete[] _storage;
    _storage = storage;
    --_count;
  }

  void removeAll() {
    delete[] _storage;
    _storage = nullptr;
    _capacity = 0;
    _count = 0;
  }

  // The first position holding an element equal to `element`.
  bool find(const T& element, unsigned& index) const {
    for (unsigned i = 0; i < _count; ++i) {
      if (Comp()(_storage[i], element)) {
        index = i;
        return true;
      }
    }
    return false;
  }

  unsigned getSize() const { return _count; }
  unsigned getCapacity() const { return _capacity; }
  // No range check: i must be below getSize().
  T& operator[](unsigned i) { return _storage[i]; }
  const T& operator[](unsigned i) const { return _storage[i]; }

 private:
  // The capacity after growing by whole steps until it exceeds `needed`.
  unsigned grownCapacity(unsigned needed) const {
    uint64_t steps = (uint64_t{needed} - _capacity) / _growBy + 1;
    uint64_t capacity = _capacity + steps * _growBy;
    return capacity > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(capacity);
  }

  void copyFrom(const koArray& other) {
    setCapacity(other._capacity);
    _count = other._count;
    _growBy = other._growBy;
    Copy()(_storage, other._storage, _count);
  }

  T* _storage = nullptr;       // null or `_capacity` elements
  unsigned _capacity = 0;      // elements allocated
  unsigned _count = 0;         // elements in use, at most _capacity
  unsigned _growBy = kDefaultGrowBy;
};
