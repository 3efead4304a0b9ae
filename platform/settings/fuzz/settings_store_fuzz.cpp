// libFuzzer target: the settings store over any hive file. The input is the
// file, then (each after a zero byte) a key path, a value name and a text. The
// store must read any file; writing the text must give the tree it read with
// that one value set, as the file the store writes reads back, and writing it
// again must change no byte of that file (the lines it keeps unread stay
// unread, where they stood).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "settings_store.h"

namespace {

using platform::settings::Hive;
using platform::settings::Store;

[[noreturn]] void fail() { std::abort(); }

std::string gRoot;
long gStamp = 0;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every value of the hive as "lower key path" -> "lower name" -> "d:n" or "s:text".
using Tree = std::map<std::string, std::map<std::string, std::string>>;

void collect(const Store& store, const std::string& path, Tree& tree, int depth) {
  auto& values = tree[lower(path)];
  for (const std::string& name : store.valueNames(Hive::CurrentUser, path)) {
    if (auto d = store.readDword(Hive::CurrentUser, path, name))
      values[lower(name)] = "d:" + std::to_string(*d);
    else if (auto s = store.readString(Hive::CurrentUser, path, name))
      values[lower(name)] = "s:" + *s;
    else
      fail();  // listed but not readable
  }
  if (depth > 64) return;
  for (const std::string& sub : store.subKeys(Hive::CurrentUser, path))
    collect(store, path.empty() ? sub : path + '\\' + sub, tree, depth + 1);
}

std::string bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The path as the store keeps it: its non-empty components.
std::string normalised(const std::string& path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      out += path.substr(start, end - start);
    }
    start = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gRoot = fuzzing::scratchFolder("vz-settings-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = FuzzInput(data, size).texts(4);
  const std::string file = gRoot + "/HKEY_CURRENT_USER.reg";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(parts[0].data(), static_cast<std::streamsize>(parts[0].size()));
  }
  // A time of its own for every input, so the store never takes this file for
  // the one it read before.
  const timespec times[2] = {{++gStamp, 0}, {gStamp, 0}};
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);

  Store store(gRoot);
  Tree before;
  collect(store, "", before, 0);
  const std::string path = normalised(parts[1]);
  // Deeper keys than the walk above goes are not compared.
  if (path.empty() || std::count(path.begin(), path.end(), '\\') > 32 || !store.writeString(Hive::CurrentUser, parts[1], parts[2], parts[3])) return 0;
  Tree after;
  collect(store, "", after, 0);
  // What the write changes: the key and the keys above it exist, the value is set.
  std::string above;
  for (size_t at = 0; at != std::string::npos;) {
    const size_t end = path.find('\\', at);
    above = path.substr(0, end);
    before[lower(above)];
    at = end == std::string::npos ? end : end + 1;
  }
  before[lower(path)][lower(parts[2])] = "s:" + parts[3];
  if (before != after) fail();
  const std::string saved = bytesOf(file);
  if (!store.writeString(Hive::CurrentUser, parts[1], parts[2], parts[3]) || bytesOf(file) != saved) fail();
  return 0;
}
