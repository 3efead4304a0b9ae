#include "vzNamePriorityList.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "durable_file.h"
#include "koFile.h"
#include "koNotify.h"
#include "text_lines.h"

namespace {

constexpr unsigned kGrowBy = 64;
constexpr unsigned kBuckets = 101;
// Longer lines are no entry of ours: kept whole, never cut into pieces.
constexpr std::size_t kMaxLineLength = 1023;
// A list of encoders is far shorter; a longer one is no list of ours (its
// lookup would slow every start), so the lines past it are kept unread.
constexpr unsigned kMaxNames = 4096;

std::string joined(const koString& dir, const koString& fileName) {
  return std::string(dir.isEmpty() ? "" : dir.c_str()) + "/" + (fileName.isEmpty() ? "" : fileName.c_str());
}

// A comment or a line of nothing but blanks and tabs.
bool isNote(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line.substr(first).starts_with("//");
}

// The name and the word of an entry's line: the first two pieces between
// commas, empty pieces not counting (a leading comma makes the word the
// first piece); false without two.
bool namedWord(std::string_view line, std::string& name, std::string& word) {
  std::string* pieces[] = {&name, &word};
  unsigned count = 0;
  for (std::size_t at = 0; count < 2 && at <= line.size();) {
    std::size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) comma = line.size();
    if (comma > at) pieces[count++]->assign(line.substr(at, comma - at));
    at = comma + 1;
  }
  return count == 2;
}

// The name and priority of an entry's line; false for a line that gives
// none (a note, over the length, no word, a word not known).
bool entryOf(std::string_view line, std::string& name, vzNamePriorityList::PriorityEnum& priority) {
  std::string word;
  return !isNote(line) && line.size() <= kMaxLineLength && namedWord(line, name, word) &&
         vzNamePriorityList::parsePriorityWord(word.c_str(), priority);
}

// Each line of `text` with its end, and the line without it.
template <typename Visit>
void eachLine(std::string_view text, Visit visit) {
  std::string_view rest(text), line;
  while (platform::settings::nextLine(rest, line)) {
    const std::size_t begin = static_cast<std::size_t>(line.data() - text.data());
    visit(text.substr(begin, text.size() - rest.size() - begin), line);
  }
}

// The line end that closes `lines`, if any.
std::string_view endOf(std::string_view lines) {
  if (lines.ends_with("\r\n")) return lines.substr(lines.size() - 2);
  if (lines.ends_with('\n') || lines.ends_with('\r')) return lines.substr(lines.size() - 1);
  return {};
}

std::string entryLine(const koString& name, int priority) {
  return std::string(name.isEmpty() ? "" : name.c_str()) + "," +
         vzNamePriorityList::priorityWord(static_cast<vzNamePriorityList::PriorityEnum>(priority));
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
      _unread(other._unread),
      _read(other._read),
      _changed(other._changed) {}

vzNamePriorityList& vzNamePriorityList::operator=(const vzNamePriorityList& other) {
  if (this != &other) {
    _names = other._names;
    _priorities = other._priorities;
    _lookup = other._lookup;
    _unread = other._unread;
    _read = other._read;
    _changed = other._changed;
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
  _read.clear();
  _changed.clear();
  unsigned number = 0, notRead = 0, firstNotRead = 0;
  std::string name;
  eachLine(text, [&](std::string_view, std::string_view line) {
    ++number;
    PriorityEnum priority = GeneralPriority;
    if (_names.getSize() < kMaxNames && entryOf(line, name, priority) && !_lookup.contains(name.c_str())) {
      append(name.c_str(), priority);
      _read.insert(name);
    } else if (!isNote(line) && notRead++ == 0) {
      firstNotRead = number;
    }
  });
  if (notRead == 1) {
    koNotify::post(koNotify::Warn, "priority file %s: 1 line not read (line %u); a save keeps it as it stands",
                   path.c_str(), firstNotRead);
  } else if (notRead > 1) {
    koNotify::post(koNotify::Warn,
                   "priority file %s: %u lines not read (the first at line %u); a save keeps them as they stand",
                   path.c_str(), notRead, firstNotRead);
  }
  return true;
}

bool vzNamePriorityList::save(const koString& path) const {
  if (path.isEmpty() || path == _unread) return false;
  return write(path.c_str(), path.c_str()) == Saved::Yes;
}

vzNamePriorityList::Saved vzNamePriorityList::write(const std::string& file, const std::string& base) const {
  const platform::settings::FileLock lock(file, 0666);
  if (!lock.held()) return Saved::Unwritable;
  std::string text;
  const char* why = nullptr;
  switch (platform::settings::readSettingsFile(base == file ? lock.file() : std::filesystem::path(base), text)) {
    case platform::settings::ReadResult::Missing: break;
    case platform::settings::ReadResult::Refused:
      // A folder or another thing that is no file holds no lines of ours.
      if (errno != EISDIR && errno != EINVAL) why = std::strerror(errno);
      text.clear();
      break;
    case platform::settings::ReadResult::Ok: why = platform::settings::notText(text); break;
  }
  if (why) {
    koNotify::post(koNotify::Warn, "priority file %s cannot be read (%s); it is left as it is", base.c_str(), why);
    return Saved::Left;
  }
  return platform::settings::replaceFile(lock.file(), merged(text), 0666) ? Saved::Yes : Saved::Unwritable;
}

std::string vzNamePriorityList::merged(std::string_view text) const {
  // Names this save has a word on: those set or removed here, and those
  // asked for that the load did not read. Each one's first line counts.
  const auto ours = [&](const std::string& name) {
    return _changed.contains(name) || (!_read.contains(name) && _lookup.contains(name.c_str()));
  };
  std::unordered_set<std::string> listed;
  std::string out, lineEnd = "\r\n";
  // A line added after a last line without its end gets one first.
  const auto add = [&](std::string_view lines) {
    if (!out.empty() && endOf(out).empty()) out += lineEnd;
    out += lines;
  };
  std::string name;
  eachLine(text, [&](std::string_view lineWithEnd, std::string_view line) {
    if (out.empty() && lineWithEnd.size() > line.size()) lineEnd = lineWithEnd.substr(line.size());
    PriorityEnum read = GeneralPriority;
    int priority = GeneralPriority;
    if (entryOf(line, name, read) && ours(name) && listed.insert(name).second && _changed.contains(name)) {
      if (!_lookup.get(name.c_str(), priority)) return;  // removed here
      if (priority != read) {
        add(entryLine(name.c_str(), priority).append(endOf(lineWithEnd)));
        return;
      }
    }
    add(lineWithEnd);
  });
  for (unsigned i = 0; i < _names.getSize(); ++i) {
    const std::string added = _names[i].c_str();
    if (ours(added) && !listed.contains(added)) add(entryLine(_names[i], _priorities[i]) + lineEnd);
  }
  return out;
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
  // The copy, while it stands, is the latest file: the one the user edits.
  const std::string& latest = !configFile.empty() && ::access(configFile.c_str(), F_OK) == 0 ? configFile : programFile;
  switch (write(programFile, latest)) {
    case Saved::Yes:
      if (!configFile.empty()) ::unlink(configFile.c_str());  // no longer the latest
      return true;
    case Saved::Left: return false;
    case Saved::Unwritable: break;
  }
  if (!configFile.empty()) {
    const std::string dir = configDir.c_str();
    ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    switch (write(configFile, latest)) {
      case Saved::Yes: return true;
      case Saved::Left: return false;
      case Saved::Unwritable: break;
    }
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
  _changed.insert(name.c_str());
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
  _changed.insert(name.c_str());
  _names.removeAt(index);
  _priorities.removeAt(index);
  _lookup.remove(name);
}

void vzNamePriorityList::removeAllPriorities() {
  for (unsigned i = 0; i < _names.getSize(); ++i) _changed.insert(_names[i].c_str());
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
