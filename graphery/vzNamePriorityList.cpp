#include "vzNamePriorityList.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "durable_file.h"
#include "koFile.h"
#include "koNotify.h"
#include "text_lines.h"

namespace {

constexpr unsigned kGrowBy = 64;
constexpr unsigned kBuckets = 101;
// Longer lines are no entry of ours: skipped whole, never cut into pieces.
constexpr std::size_t kMaxLineLength = 1023;

std::string joined(const koString& dir, const koString& fileName) {
  return std::string(dir.isEmpty() ? "" : dir.c_str()) + "/" + (fileName.isEmpty() ? "" : fileName.c_str());
}

}  // namespace

vzNamePriorityList::vzNamePriorityList() : _lookup(kBuckets) {
  _names.setGrowBy(kGrowBy);
  _priorities.setGrowBy(kGrowBy);
}

vzNamePriorityList::vzNamePriorityList(const vzNamePriorityList& other)
    : koObject(other),
      _names(other._names),
      _priorities(other._priorities),
      _lookup(other._lookup),
      _unread(other._unread) {}

vzNamePriorityList& vzNamePriorityList::operator=(const vzNamePriorityList& other) {
  if (this != &other) {
    _names = other._names;
    _priorities = other._priorities;
    _lookup = other._lookup;
    _unread = other._unread;
  }
  return *this;
}

vzNamePriorityList::~vzNamePriorityList() = default;

const char* vzNamePriorityList::priorityWord(PriorityEnum priority) {
  switch (priority) {
    case RecommendedPriority: return "Recommended";
    case GeneralPriority: return "General";
    case UnRecommendedPriority: return "Un-Recommended";
  }
  return "General";
}

bool vzNamePriorityList::parsePriorityWord(const char* word, PriorityEnum& priority) {
  for (PriorityEnum p : {GeneralPriority, RecommendedPriority, UnRecommendedPriority}) {
    if (strcasecmp(word, priorityWord(p)) == 0) {
      priority = p;
      return true;
    }
  }
  return false;
}

bool vzNamePriorityList::load(const koString& path) {
  _unread = koString();
  if (path.isEmpty()) return false;
  std::string text;
  const char* why = nullptr;
  switch (platform::settings::readSettingsFile(path.c_str(), text)) {
    case platform::settings::ReadResult::Missing: return false;
    case platform::settings::ReadResult::Refused: why = std::strerror(errno); break;
    case platform::settings::ReadResult::Ok: why = platform::settings::notText(text); break;
  }
  if (why) {
    koNotify::post(koNotify::Warn, "priority file %s cannot be read (%s); it is left as it is", path.c_str(), why);
    _unread = path;
    return false;
  }
  removeAllPriorities();
  std::string_view rest(text), line;
  while (platform::settings::nextLine(rest, line)) {
    if (line.size() > kMaxLineLength) continue;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line.substr(first).starts_with("//")) continue;
    // Pieces between commas; empty pieces do not count (a leading comma
    // makes the word the first piece).
    std::string pieces[2];
    unsigned count = 0;
    std::size_t at = 0;
    while (count < 2 && at <= line.size()) {
      std::size_t comma = line.find(',', at);
      if (comma == std::string_view::npos) comma = line.size();
      if (comma > at) pieces[count++] = line.substr(at, comma - at);
      at = comma + 1;
    }
    PriorityEnum priority;
    if (count < 2 || !parsePriorityWord(pieces[1].c_str(), priority)) continue;
    const koString name(pieces[0].c_str());
    if (_lookup.contains(name)) continue;
    append(name, priority);
  }
  return true;
}

bool vzNamePriorityList::save(const koString& path) const {
  if (path.isEmpty() || path == _unread) return false;
  std::string text;
  for (unsigned i = 0; i < _names.getSize(); ++i) {
    if (!_names[i].isEmpty()) text += _names[i].c_str();
    text.append(",").append(priorityWord(static_cast<PriorityEnum>(_priorities[i]))).append("\r\n");
  }
  const platform::settings::FileLock lock(path.c_str(), 0666);
  return lock.held() && platform::settings::replaceFile(lock.file(), text, 0666);
}

// A copy in the configuration directory is the latest save (the program's
// own file could not be written then), so it is read first.
bool vzNamePriorityList::loadFromProgramDirectory(const koString& fileName) {
  const koString configDir = koFile::getConfigurationPath();
  if (!configDir.isEmpty()) {
    const std::string configFile = joined(configDir, fileName);
    if (::access(configFile.c_str(), F_OK) == 0) return load(koString(configFile.c_str()));
  }
  return load(koString(joined(koFile::getModulePath(), fileName).c_str()));
}

bool vzNamePriorityList::saveToProgramDirectory(const koString& fileName) const {
  if (!_unread.isEmpty()) return false;  // the file the user keeps stays the latest
  const koString configDir = koFile::getConfigurationPath();
  const std::string configFile = configDir.isEmpty() ? std::string() : joined(configDir, fileName);
  const std::string programFile = joined(koFile::getModulePath(), fileName);
  if (save(koString(programFile.c_str()))) {
    if (!configFile.empty()) ::unlink(configFile.c_str());  // no longer the latest
    return true;
  }
  if (!configFile.empty()) {
    const std::string dir = configDir.c_str();
    ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    if (save(koString(configFile.c_str()))) return true;
  }
  koNotify::post(koNotify::Warn, "priority file %s cannot be written (%s)",
                 configFile.empty() ? programFile.c_str() : configFile.c_str(), std::strerror(errno));
  return false;
}

vzNamePriorityList::PriorityEnum vzNamePriorityList::getPriority(const koString& name) {
  int priority = GeneralPriority;
  // An empty name could never be found again nor read back from a file.
  if (name.isEmpty()) return GeneralPriority;
  if (_lookup.get(name, priority)) return static_cast<PriorityEnum>(priority);
  append(name, GeneralPriority);
  return GeneralPriority;
}

void vzNamePriorityList::setPriority(const koString& name, PriorityEnum priority) {
  unsigned index = 0;
  if (name.isEmpty()) return;
  if (!indexOf(name, index)) {
    append(name, priority);
    return;
  }
  _priorities[index] = priority;
  _lookup.set(name, priority);
}

void vzNamePriorityList::removePriority(const koString& name) {
  unsigned index = 0;
  if (!indexOf(name, index)) return;
  _names.removeAt(index);
  _priorities.removeAt(index);
  _lookup.remove(name);
}

void vzNamePriorityList::removeAllPriorities() {
  _names.removeAll();
  _priorities.removeAll();
  _lookup.removeAll();
}

bool vzNamePriorityList::indexOf(const koString& name, unsigned& index) const {
  for (unsigned i = 0; i < _names.getSize(); ++i) {
    if (_names[i] == name) {
      index = i;
      return true;
    }
  }
  return false;
}

void vzNamePriorityList::append(const koString& name, PriorityEnum priority) {
  _names.append(name);
  _priorities.append(priority);
  _lookup.insert(name, priority);
}
