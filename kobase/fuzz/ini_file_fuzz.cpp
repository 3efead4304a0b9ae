// libFuzzer target: the ini reader and writer over any file. The input is the
// file, then (each after a zero byte) a section, a key, a value, and a second
// section and key to watch. The reads must take any file; a write that
// succeeds must read back as written (trimmed, cut to 259 bytes) and leave
// every other key as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "koIniFile.h"

namespace {

[[noreturn]] void fail() { std::abort(); }

std::string gFile;

std::string_view trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string text(const koString& s) { return s.c_str() != nullptr ? s.c_str() : ""; }

// The text of a key, or "\x01" when it is missing.
std::string lookup(const koIniFile& ini, const std::string& section, const std::string& key) {
  return text(ini.readString(section.c_str(), key.c_str(), "\x01"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFile = fuzzing::scratchFolder("vz-ini-fuzz") + "/settings.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = FuzzInput(data, size).texts(6);
  const std::string& content = parts[0];
  const std::string section = parts[1].empty() ? "s" : parts[1];
  const std::string key = parts[2].empty() ? "k" : parts[2];
  const std::string& value = parts[3];
  const std::string& otherSection = parts[4];
  const std::string& otherKey = parts[5];

  FILE* f = std::fopen(gFile.c_str(), "wb");
  if (f == nullptr) fail();
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);

  koIniFile ini(gFile.c_str());
  const std::string before = lookup(ini, otherSection, otherKey);
  volatile unsigned sink = ini.readUInt(section.c_str(), key.c_str(), 7);
  sink = sink + static_cast<unsigned>(ini.readFloat(section.c_str(), key.c_str(), 0.5f) != 0.0f);
  if (lookup(ini, section, key).size() > 259) fail();

  if (!ini.writeString(section.c_str(), key.c_str(), value.c_str())) return 0;
  std::string expected(trim(value));
  const std::string stored = lookup(ini, section, key);
  if (stored.size() > 259 || stored != expected.substr(0, stored.size()) ||
      (expected.size() <= 259 && stored != expected))
    fail();
  const bool sameKey = equalNoCase(trim(otherSection), trim(section)) && equalNoCase(trim(otherKey), trim(key));
  if (!sameKey && lookup(ini, otherSection, otherKey) != before) fail();
  return 0;
}
