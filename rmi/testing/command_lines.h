// The lines a shell command prints, for tests that ask the system's tools
// (ldd, nm) about what the build made.
#pragma once

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

inline std::vector<std::string> commandLines(const std::string& command) {
  std::vector<std::string> lines;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  char line[4096];
  while (pipe && std::fgets(line, sizeof line, pipe.get())) lines.emplace_back(line);
  return lines;
}

// The functions a shared library exports (nm -D: defined text), without the
// names that begin with an underscore (C++ and the runtime's own).
inline std::set<std::string> exportedFunctions(const std::string& library) {
  std::set<std::string> names;
  for (const std::string& line : commandLines("nm -D --defined-only '" + library + "'")) {
    char type = 0;
    char name[512];
    if (std::sscanf(line.c_str(), "%*s %c %511s", &type, name) == 2 && (type == 'T' || type == 'W') && name[0] != '_')
      names.insert(name);
  }
  return names;
}
