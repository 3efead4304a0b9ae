/*
 * Wraps one stdio stream with POSIX calls and gives static helpers for paths. open takes the
 * file's size with stat before fopen and turns away directories; read, write, flush and the
 * position calls act on that stream and give false or 0 while it is closed. push and pop save and
 * restore offsets through ftello and fseeko on a last-in, first-out stack. The path helpers split
 * at the last '/' or '\' that lastSeparator finds, and locate the program through /proc/self/exe
 * and the environment.
 */
#include "koFile.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Indexed by ModeEnum (Read 0, Write 1, Append 2); open checks the range before indexing.
constexpr const char* kModes[] = {"rb", "wb", "ab"};

// A koString without text reads as an empty view, so no string_view is built from a null pointer.
std::string_view view(const koString& text) { return text.c_str() ? std::string_view(text.c_str()) : std::string_view(); }

koString toString(std::string_view text) { return koString(std::string(text).c_str()); }

// Position of the last separator ('/' or '\'), or npos.
std::size_t lastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

}  // namespace

koFile::koFile() = default;

koFile::~koFile() { close(); }

bool koFile::open(const koString& name, ModeEnum mode) {
  close();
  _name = name;
  if (name.isEmpty()) return false;
  struct stat info {};
  // stat runs before fopen because "wb" truncates the file to zero; only a regular file's size is
  // recorded, anything else leaves 0.
  if (::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) _size = info.st_size;
  if (mode < Read || mode > Append) return false;
  _stream = std::fopen(name.c_str(), kModes[mode]);
  // A directory opens as a stream here but is no file.
  if (_stream && ::fstat(::fileno(_stream), &info) == 0 && S_ISDIR(info.st_mode)) {
    // fstat on the opened descriptor checks what fopen actually opened, not what stat saw at the
    // path.
    std::fclose(_stream);
    _stream = nullptr;
  }
  return _stream != nullptr;
}

bool koFile::close() {
  if (_stream) std::fclose(_stream);
  _stream = nullptr;
  _name.makeEmpty();
  _size = 0;
  return true;
}

bool koFile::isEndOfFile() const { return _stream && std::feof(_stream); }

bool koFile::getPosition(int64_t& position) const {
  if (!_stream) return false;
  // ftello gives -1 on failure, which is reported as false with position left unchanged.
  off_t offset = ::ftello(_stream);
  if (offset < 0) return false;
  position = offset;
  return true;
}

bool koFile::setPosition(const int64_t& position) const {
  return _stream && ::fseeko(_stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool koFile::flush() const { return _stream && std::fflush(_stream) == 0; }

unsigned koFile::read(void* buffer, unsigned elementSize, unsigned count) const {
  // A closed stream or a null buffer gives 0 without calling stdio.
  if (!_stream || !buffer) return 0;
  return static_cast<unsigned>(std::fread(buffer, elementSize, count, _stream));
}

unsigned koFile::write(const void* buffer, unsigned elementSize, unsigned count) const {
  if (!_stream || !buffer) return 0;
  return static_cast<unsigned>(std::fwrite(buffer, elementSize, count, _stream));
}

bool koFile::push() {
  int64_t position;
  return getPosition(position) && pushQueue(position);
}

// The saved offset is removed before the seek, so a failed seek still uses it up.
bool koFile::pop() {
  if (!_stream || _positions.getSize() == 0) return false;
  int64_t position;
  popQueue(position);
  return setPosition(position);
}

bool koFile::pushQueue(const int64_t& position) {
  _positions.append(position);
  return true;
}

// Takes from the end, so the positions form a stack: push at 10, then at 50, and the first pop
// returns to 50.
bool koFile::popQueue(int64_t& position) {
  unsigned count = _positions.getSize();
  if (count == 0) return false;
  position = _positions[count - 1];
  _positions.removeAt(count - 1);
  return true;
}

bool koFile::clearQueue() {
  _positions.removeAll();
  return true;
}

koString koFile::getModuleFilename() {
  std::vector<char> buffer(4096);
  // readlink does not null-terminate; a result filling the whole buffer may be cut short, so it is
  // rejected as empty.
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return koString();
  return toString(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

koString koFile::getModulePath() { return getPathWithoutFilename(getModuleFilename()); }

koString koFile::getConfigurationPath() {
  std::string dir;
  // A variable that is set but empty counts as unset, so the HOME fallback applies.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    dir = config;
  else if (const char* home = std::getenv("HOME"); home && *home)
    dir = std::string(home) + "/.config";
  else
    return koString();
  return koString((dir + "/Kestova").c_str());
}

koString koFile::findProgramFile(const koString& fileName) {
  const std::string name(view(fileName));
  const std::string beside = std::string(view(getModulePath())) + "/" + name;
  // access with F_OK tests existence only, not whether the file can be read.
  if (::access(beside.c_str(), F_OK) == 0) return koString(beside.c_str());
  const koString config = getConfigurationPath();
  if (!config.isEmpty()) {
    const std::string copy = std::string(view(config)) + "/" + name;
    if (::access(copy.c_str(), F_OK) == 0) return koString(copy.c_str());
  }
  // When neither copy exists, the program-directory path is returned anyway, so a caller that
  // writes the file creates it there.
  return koString(beside.c_str());
}

koString koFile::getTemporaryPath() {
  const char* directory = std::getenv("TMPDIR");
  // path is never empty here, so back() is defined.
  std::string path = directory && *directory ? directory : "/tmp";
  if (path.back() != '/') path += '/';
  return koString(path.c_str());
}

koString koFile::getTemporaryFilename(const koString& prefix) {
  std::string path = getTemporaryPath().c_str();
  path += view(prefix);
  path += "XXXXXX";
  // mkstemp replaces the six X's and creates the file exclusively; the descriptor is closed at
  // once, leaving an empty file that the caller opens by name.
  int fd = ::mkstemp(path.data());
  if (fd < 0) return koString();
  ::close(fd);
  return koString(path.c_str());
}

koString koFile::getFilenameWithoutPath(const koString& path) {
  std::string_view text = view(path);
  std::size_t separator = lastSeparator(text);
  // Without a separator the whole input is the name: "a.ini" gives "a.ini", and "dir/a.ini" gives
  // "a.ini".
  return separator == std::string_view::npos ? path : toString(text.substr(separator + 1));
}

koString koFile::getPathWithoutFilename(const koString& path) {
  std::string_view text = view(path);
  std::size_t separator = lastSeparator(text);
  // Without a separator the result is empty; "dir/sub/a.ini" gives "dir/sub", and "/a.ini" gives
  // "" because the root separator is dropped.
  return separator == std::string_view::npos ? koString() : toString(text.substr(0, separator));
}

koString koFile::getExtension(const koString& path) {
  std::string_view name = view(path);
  std::size_t separator = lastSeparator(name);
  // Only the name part is searched, so a dot in a directory does not count: "v1.2/readme" gives
  // empty, and "a.tar.gz" gives "gz".
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? koString() : toString(name.substr(dot + 1));
}

koArray<koString> koFile::findFilenames(const koString& pattern) {
  koArray<koString> found;
  std::string_view text = view(pattern);
  std::size_t separator = lastSeparator(text);
  std::string directory = ".";
  std::string prefix;
  std::string namePattern(text);
  if (separator != std::string_view::npos) {
    directory = separator == 0 ? "/" : std::string(text.substr(0, separator));
    prefix = std::string(text.substr(0, separator)) + '/';
    namePattern = text.substr(separator + 1);
  }
  // A pattern ending in a separator has no name part and finds nothing.
  if (namePattern.empty()) return found;
  DIR* listing = ::opendir(directory.c_str());
  if (!listing) return found;
  std::vector<std::string> names;
  // fnmatch gets no flags, so a wildcard also matches names that start with a dot.
  while (const dirent* entry = ::readdir(listing))
    if (::fnmatch(namePattern.c_str(), entry->d_name, 0) == 0) names.emplace_back(entry->d_name);
  ::closedir(listing);
  // readdir gives no fixed order; sorting keeps the result the same from run to run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) found.append(koString((prefix + name).c_str()));
  return found;
}

koArray<koString> koFile::findFilenames(const koArray<koString>& directories, const koString& pattern) {
  koArray<koString> found;
  koString namePattern = getFilenameWithoutPath(pattern);
  for (unsigned i = 0; i < directories.getSize(); ++i) {
    // Only the pattern's name part is used; results come in directory order, each directory's
    // names sorted and prefixed with that directory and '/'.
    koArray<koString> names = findFilenames(directories[i] + "/" + namePattern);
    for (unsigned j = 0; j < names.getSize(); ++j) found.append(names[j]);
  }
  return found;
}
