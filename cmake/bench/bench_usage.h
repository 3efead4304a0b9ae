// What every benchmark with a main of its own answers to --help or -h: its
// usage on standard output and status 0, before it starts anything (a
// namespace check, a display, a measurement). Header only: the benchmarks
// link nothing for it (varzel_benchmark puts this folder on their include
// path).
#pragma once

#include <cstdio>
#include <cstring>

namespace vzbench {

// Whether the command line asks for the usage: --help or -h anywhere.
inline bool helpAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

// Prints `usage` on standard output when the command line asks for it, and
// says whether it did (the benchmark then ends with 0).
inline bool printedUsage(int argc, char** argv, const char* usage) {
  if (!helpAsked(argc, argv)) return false;
  std::fputs(usage, stdout);
  return true;
}

}  // namespace vzbench
