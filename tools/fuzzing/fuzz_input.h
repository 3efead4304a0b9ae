// Helpers of the fuzz targets that read files.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzzing {

// The input cut at its zero bytes into `count` texts: those it lacks are empty,
// and a zero byte after the last one ends the input.
inline std::vector<std::string> texts(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0)
      parts.back() += static_cast<char>(data[i]);
    else if (parts.size() < count)
      parts.emplace_back();
    else
      break;
  }
  parts.resize(count);
  return parts;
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
