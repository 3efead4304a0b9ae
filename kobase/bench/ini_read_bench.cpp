// Reading one section's keys from a large settings file, as the engines'
// readers do (37 keys), three ways: one koIniFile read per key (each reads
// and parses the whole file again), one snapshot looked up key by key, and,
// as the anchor, reading the file's bytes once with read(2) and nothing else.
// Two files at the settings-file size limit (16 MiB): blank lines with the
// section at the end, and a section of distinct keys with ours at its end.
// Prints the median of the runs in milliseconds (one run of the per-key
// reads: they take seconds).
//
//   kobase_ini_bench [runs]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_usage.h"
#include "koIniFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kFileSize = 16 * 1024 * 1024 - 4096;  // under the limit, with our keys
constexpr int kKeys = 37;

std::string keyName(int i) { return "Key" + std::to_string(i); }

void writeFile(const std::string& path, const std::string& filler) {
  std::string text = filler;
  text += "[Sender]\n";
  for (int i = 0; i < kKeys; ++i) text += keyName(i) + "=" + std::to_string(i) + "\n";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::exit(1);
  std::fclose(f);
}

template <typename Work>
double medianMs(int runs, Work work) {
  std::vector<double> ms;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

unsigned sum = 0;  // keeps the reads

void perKey(const std::string& path) {
  const koIniFile file(path.c_str());
  for (int i = 0; i < kKeys; ++i) sum += file.readUInt("Sender", keyName(i).c_str(), 0);
}

void snapshot(const std::string& path) {
  const koIniFile::Snapshot file = koIniFile(path.c_str()).load();
  for (int i = 0; i < kKeys; ++i) sum += file.readUInt("Sender", keyName(i).c_str(), 0);
}

void bytesOnly(const std::string& path) {
  static std::vector<char> buffer(kFileSize + 65536);
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::exit(1);
  std::size_t total = 0;
  for (ssize_t got; (got = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0;)
    total += static_cast<std::size_t>(got);
  ::close(fd);
  sum += static_cast<unsigned>(total);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: kobase_ini_bench [runs, default 5]\n"
                            "Reading a section of a 16 MiB settings file key by key and parsed once;\n"
                            "medians in milliseconds on standard output.\n"))
    return 0;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char folder[] = "/tmp/vz-ini-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  std::string keys;
  for (int i = 0; keys.size() < kFileSize; ++i) keys += "Filler" + std::to_string(i) + "=x\n";
  const struct {
    const char* what;
    std::string filler;
  } files[] = {{"blank lines", std::string(kFileSize, '\n')}, {"distinct keys", "[Sender]\n" + keys}};
  std::printf("%-14s %14s %14s %14s\n", "16 MiB file", "per key (ms)", "snapshot (ms)", "read(2) (ms)");
  for (const auto& f : files) {
    const std::string path = std::string(folder) + "/settings.ini";
    writeFile(path, f.filler);
    const double a = medianMs(1, [&] { perKey(path); });
    const double b = medianMs(runs, [&] { snapshot(path); });
    const double c = medianMs(runs, [&] { bytesOnly(path); });
    std::printf("%-14s %14.1f %14.1f %14.1f\n", f.what, a, b, c);
    std::remove(path.c_str());
  }
  ::rmdir(folder);
  return sum == 12345 ? 2 : 0;
}
