// A fresh directory under /tmp for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class koTempDir {
 public:
  koTempDir() {
    char pattern[] = "/tmp/kobaseXXXXXX";
    if (mkdtemp(pattern)) _path = pattern;
  }
  ~koTempDir() {
    std::error_code ignored;
    if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
  }
  koTempDir(const koTempDir&) = delete;
  koTempDir& operator=(const koTempDir&) = delete;

  const std::string& path() const { return _path; }
  std::string operator/(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};
