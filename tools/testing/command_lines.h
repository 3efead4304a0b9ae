// The lines a shell command prints, for tests that ask the system's tools
// (ldd, nm) about what the build made.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> commandLines(const std::string& command) {
  std::vector<std::string> lines;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  char line[4096];
  while (pipe && std::fgets(line, sizeof line, pipe.get())) lines.emplace_back(line);
  return lines;
}
