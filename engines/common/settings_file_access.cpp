#include "settings_file_access.h"

#include <sys/stat.h>

#include <cstdio>

#include "koIniFile.h"

namespace engines {

bool isReadableFile(const koString& path) {
  struct stat info {};
  if (path.isEmpty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) return false;
  std::fclose(probe);
  return true;
}

bool isWritableFile(const koString& path) {
  if (path.isEmpty()) return false;
  std::FILE* probe = std::fopen(path.c_str(), "ab");
  if (!probe) return false;
  std::fclose(probe);
  return true;
}

bool writeSettings(const koString& path, const char* section, const SettingsEntries& entries) {
  koIniFile::Batch file{koIniFile(path)};
  bool ok = true;
  for (const SettingsEntry& entry : entries) ok = file.writeString(section, entry.key, entry.value) && ok;
  return file.commit() && ok;
}

}  // namespace engines
