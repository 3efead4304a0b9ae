#include "vzNamePriorityList.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "koFile.h"

namespace {

constexpr unsigned kGrowBy = 64;
constexpr unsigned kBuckets = 101;
// Longer lines are no entry of ours: skipped whole, never cut into pieces.
constexpr std::size_t kMaxLineLength = 1023;

// Reads one line without its end (LF, CR LF); false at the end of the file.
// `tooLong` tells a line over kMaxLineLength, whose text is dropped.
bool readLine(std::FILE* file, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxLineLength + 1) line.push_back(static_cast<char>(c));
    else tooLong = true;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxLineLength) tooLong = true;
  return any;
}

std::string joined(const koString& dir, const koString& fileName) {
  return std::string(dir.isEmpty() ? "" : dir.c_str()) + "/" + (fileName.isEmpty() ? "" : fileName.c_str());
}

}  // namespace

vzNamePriorityList::vzNamePriorityList() : _lookup(kBuckets) {
  _names.setGrowBy(kGrowBy);
  _priorities.setGrowBy(kGrowBy);
}

vzNamePriorityList::vzNamePriorityList(const vzNamePriorityList& other)
    : koObject(other), _names(other._names), _priorities(other._priorities), _lookup(other._lookup) {}

vzNamePriorityList& vzNamePriorityList::operator=(const vzNamePriorityList& other) {
  if (this != &other) {
    _names = other._names;
    _priorities = other._priorities;
    _lookup = other._lookup;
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
  if (path.isEmpty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  removeAllPriorities();
  std::string line;
  bool tooLong = false;
  while (readLine(file, line, tooLong)) {
    if (tooLong) continue;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
    // Pieces between commas; empty pieces do not count (a leading comma
    // makes the word the first piece).
    std::string pieces[2];
    unsigned count = 0;
    std::size_t at = 0;
    while (count < 2 && at <= line.size()) {
      std::size_t comma = line.find(',', at);
      if (comma == std::string::npos) comma = line.size();
      if (comma > at) pieces[count++] = line.substr(at, comma - at);
      at = comma + 1;
    }
    PriorityEnum priority;
    if (count < 2 || !parsePriorityWord(pieces[1].c_str(), priority)) continue;
    const koString name(pieces[0].c_str());
    if (_lookup.contains(name)) continue;
    append(name, priority);
  }
  std::fclose(file);
  return true;
}

bool vzNamePriorityList::save(const koString& path) const {
  if (path.isEmpty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = true;
  for (unsigned i = 0; i < _names.getSize(); ++i) {
    const char* name = _names[i].isEmpty() ? "" : _names[i].c_str();
    if (std::fprintf(file, "%s,%s\r\n", name, priorityWord(static_cast<PriorityEnum>(_priorities[i]))) < 0) ok = false;
  }
  if (std::fclose(file) != 0) ok = false;
  return ok;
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
  const koString configDir = koFile::getConfigurationPath();
  const std::string configFile = configDir.isEmpty() ? std::string() : joined(configDir, fileName);
  if (save(koString(joined(koFile::getModulePath(), fileName).c_str()))) {
    if (!configFile.empty()) ::unlink(configFile.c_str());  // no longer the latest
    return true;
  }
  if (configFile.empty()) return false;
  const std::string dir = configDir.c_str();
  ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
  ::mkdir(dir.c_str(), 0700);
  return save(koString(configFile.c_str()));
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
