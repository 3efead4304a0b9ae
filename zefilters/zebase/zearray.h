// zeArray: a growable array of T with an explicit growth step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

template <typename T>
class zeArray {
 public:
  zeArray() = default;
  zeArray(const zeArray&) = delete;
  zeArray& operator=(const zeArray&) = delete;
  ~zeArray() { delete[] _data; }

  // Reallocates to exactly n elements, keeping the first min(size, n).
  void setCapacity(uint32_t n) {
    if (n == _capacity) return;
    if (n == 0) {
      delete[] _data;
      _data = nullptr;
      _capacity = _size = 0;
      return;
    }
    T* fresh = new T[n];
    const uint32_t keep = std::min(_size, n);
    for (uint32_t i = 0; i < keep; ++i) fresh[i] = std::move(_data[i]);
    delete[] _data;
    _data = fresh;
    _size = keep;
    _capacity = n;
  }

  // Afterwards the capacity always exceeds n.
  void setSize(uint32_t n) {
    if (n >= _capacity) {
      const uint64_t steps = (uint64_t{n} - _capacity) / _growBy + 1;
      setCapacity(static_cast<uint32_t>(_capacity + steps * _growBy));
    }
    _size = n;
  }

  void append(const T& value) {
    if (_size == _capacity) setCapacity(_capacity + _growBy);
    _data[_size++] = value;
  }

  // An index not below the size changes nothing.
  void removeAt(uint32_t i) {
    if (i >= _size) return;
    for (uint32_t k = i + 1; k < _size; ++k) _data[k - 1] = std::move(_data[k]);
    --_size;
  }

  void removeAll() { setCapacity(0); }

  uint32_t getSize() const { return _size; }
  uint32_t getCapacity() const { return _capacity; }
  void setGrowBy(uint32_t n) { _growBy = n == 0 ? 16 : n; }

  // No range check.
  T& operator[](uint32_t i) { return _data[i]; }
  const T& operator[](uint32_t i) const { return _data[i]; }

 private:
  T* _data = nullptr;
  uint32_t _capacity = 0;
  uint32_t _size = 0;
  uint32_t _growBy = 16;
};
