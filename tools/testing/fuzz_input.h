// A fuzz target's input read field by field: past its end, reads give zeros.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : _p(data), _end(data + size) {}
  bool empty() const { return _p >= _end; }
  uint8_t byte() { return _p < _end ? *_p++ : 0; }
  // Little-endian.
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  // Up to n bytes, fewer where the input ends.
  std::vector<uint8_t> take(size_t n) {
    const size_t have = std::min(n, static_cast<size_t>(_end - _p));
    std::vector<uint8_t> out(_p, _p + have);
    _p += have;
    return out;
  }
  // Exactly n bytes, zeros where the input ends.
  void fill(char* out, size_t n) {
    const size_t have = std::min(n, static_cast<size_t>(_end - _p));
    if (have != 0) std::memcpy(out, _p, have);
    std::memset(out + have, 0, n - have);
    _p += have;
  }

 private:
  const uint8_t* _p;
  const uint8_t* _end;
};
