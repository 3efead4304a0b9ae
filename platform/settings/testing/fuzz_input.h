// A fuzz target's input read field by field (past its end, reads give zeros)
// or cut into texts, and a scratch folder for the targets that write files.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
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
  // The rest cut at its zero bytes into `count` texts: those it lacks are
  // empty, and a zero byte after the last one ends the reading.
  std::vector<std::string> texts(size_t count) {
    std::vector<std::string> parts(1);
    while (_p < _end) {
      const uint8_t c = *_p++;
      if (c != 0)
        parts.back() += static_cast<char>(c);
      else if (parts.size() < count)
        parts.emplace_back();
      else
        break;
    }
    parts.resize(count);
    return parts;
  }

 private:
  const uint8_t* _p;
  const uint8_t* _end;
};

namespace fuzzing {

// Ends the run when a property the target checks does not hold, naming it,
// so that libFuzzer keeps the input.
inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// A new folder for the target's files, in memory where the machine allows;
// removed when the process exits. One per process.
inline std::string scratchFolder(const char* name) {
  static std::string folder;
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  folder = std::string(base) + "/" + name + "-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return folder;
}

}  // namespace fuzzing
