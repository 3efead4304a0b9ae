#include "settings_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <variant>

#include "durable_file.h"
#include "log.h"
#include "text_lines.h"

// File format, one file per hive ("HKEY_CURRENT_USER.reg" and so on):
//
//   [Software\Kestova\Product\Sender]
//   "Port"=dword:8100
//   "Address"=sz:"234.5.6.7"
//
// Key lines name the full path ("[]" the hive's root); names and texts escape
// control bytes, '%', '"', '\' (in names) and ']' as %HH. A key line may have
// no values; a value line holds nothing before its name or after its value.
// A line ends at LF, CRLF or a lone CR. Comment lines (';') and lines the
// store cannot read are kept as they stand, under the key they stood under,
// after its values. A damaged key line (one that opens with '[' after
// blanks or byte-order marks but is no key line) and the lines under it up to
// the next key line belong to no key: none is read, and they are kept after
// the key above them.

namespace platform::settings {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

using Value = std::variant<uint32_t, std::string>;

// A key's lines that the store does not read, each ending in '\n'.
struct Unread {
  std::string kept;    // the key's own
  std::string strays;  // damaged key lines with the lines under them, that followed the key
};

struct Key {
  std::string name;                                 // as first written
  std::map<std::string, std::pair<std::string, Value>> values;  // lower name -> (name, value)
  std::map<std::string, std::unique_ptr<Key>> subkeys;          // lower name -> key
  std::unique_ptr<Unread> unread;  // null while there are none (most keys)

  Key() = default;
  Key(Key&&) = default;
  Key& operator=(Key&&) = default;
  Unread& unreadLines() {
    if (!unread) unread = std::make_unique<Unread>();
    return *unread;
  }
  // Frees the subtree without recursion.
  ~Key() {
    std::vector<std::unique_ptr<Key>> doomed;
    for (auto& [_, sub] : subkeys)
      if (sub) doomed.push_back(std::move(sub));
    while (!doomed.empty()) {
      std::unique_ptr<Key> k = std::move(doomed.back());
      doomed.pop_back();
      for (auto& [_, sub] : k->subkeys)
        if (sub) doomed.push_back(std::move(sub));
    }
  }
};

// Splits "a\b\\c" into its non-empty components.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

const Key* find(const Key& root, std::string_view path) {
  const Key* k = &root;
  for (auto part : split(path)) {
    auto it = k->subkeys.find(lower(part));
    if (it == k->subkeys.end()) return nullptr;
    k = it->second.get();
  }
  return k;
}

Key* find(Key& root, std::string_view path) {
  return const_cast<Key*>(find(static_cast<const Key&>(root), path));
}

// The value of that name in that key, or nothing.
const Value* findValue(const Key& root, std::string_view path, std::string_view name) {
  const Key* k = find(root, path);
  if (!k) return nullptr;
  auto it = k->values.find(lower(name));
  return it == k->values.end() ? nullptr : &it->second.second;
}

// The key, made with every missing key above it; null for a path deeper than
// the store allows.
Key* create(Key& root, std::string_view path) {
  const auto parts = split(path);
  if (parts.size() > static_cast<size_t>(Store::kMaxKeyDepth)) return nullptr;
  Key* k = &root;
  for (auto part : parts) {
    auto& slot = k->subkeys[lower(part)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = std::string(part);
    }
    k = slot.get();
  }
  return k;
}

bool needsEscape(unsigned char c, bool inName) {
  return c < 0x20 || c == 0x7f || c == '%' || c == '"' || c == ']' || (inName && c == '\\');
}

std::string escape(std::string_view s, bool inName) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (needsEscape(c, inName)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Reads a quoted, escaped text starting at s[pos] == '"'; advances pos past it.
bool readQuoted(std::string_view s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  size_t end = s.find('"', pos + 1);
  if (end == std::string_view::npos) return false;
  out = unescape(s.substr(pos + 1, end - pos - 1));
  pos = end + 1;
  return true;
}

// A line without its leading blanks and byte-order marks.
std::string_view withoutBlanks(std::string_view line) {
  for (;;) {
    if (line.starts_with(' ') || line.starts_with('\t')) {
      line.remove_prefix(1);
    } else if (line.starts_with("\xEF\xBB\xBF")) {
      line.remove_prefix(3);
    } else {
      return line;
    }
  }
}

// What became of a hive file's lines: read (key lines and values), or kept
// unread; comments and blank lines are neither.
struct Lines {
  size_t read = 0;
  size_t unread = 0;
  size_t firstUnread = 0;  // its line number, from 1
};

// The comment line that opens every file the store writes.
constexpr std::string_view kHeader = "; Varzel settings store";

// A value line ("name"=dword:N or "name"=sz:"text") into `key`; false when
// the line is none or damaged. The value ends the line: nothing stands after
// it, not a blank (the store writes none), so that no value is read from part
// of a line (a text cut at a stray quote, a note after it).
bool readValue(std::string_view line, Key& key) {
  size_t p = 0;
  std::string name;
  if (!readQuoted(line, p, name) || p >= line.size() || line[p] != '=') return false;
  std::string_view rest = line.substr(p + 1);
  if (rest.starts_with("dword:")) {
    uint32_t v = 0;
    auto digits = rest.substr(6);
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return false;
    key.values[lower(name)] = {name, v};
    return true;
  }
  if (rest.starts_with("sz:")) {
    size_t q = 3;
    std::string v;
    if (!readQuoted(rest, q, v) || q != rest.size()) return false;
    key.values[lower(name)] = {name, std::move(v)};
    return true;
  }
  return false;
}

// The key a well-formed key line names, made where missing; null for a
// damaged key line, or a path deeper than the store allows.
Key* keyOf(std::string_view line, Key& root) {
  if (!line.starts_with('[') || !line.ends_with(']') || line.size() < 2) return nullptr;
  std::string path;
  for (auto part : split(line.substr(1, line.size() - 2))) {
    if (!path.empty()) path += '\\';
    path += unescape(part);
  }
  return create(root, path);
}

// Parses a hive file: lines it cannot read are kept where they stood, never
// read into a key other than the one they stood under.
Lines parse(std::string_view text, Key& root) {
  Lines lines;
  Key* current = &root;  // null below a damaged key line
  Key* last = &root;     // the last key a key line named
  std::string_view line;
  for (size_t number = 1; nextLine(text, line); ++number) {
    const std::string_view bare = withoutBlanks(line);
    if (bare.empty() || (number == 1 && line == kHeader)) continue;  // the store writes these itself
    if (bare[0] == '[') {
      if (Key* k = keyOf(line, root)) {
        current = last = k;
        ++lines.read;
        continue;
      }
      current = nullptr;
    } else if (current && readValue(line, *current)) {
      ++lines.read;
      continue;
    }
    std::string& kept = current ? current->unreadLines().kept : last->unreadLines().strays;
    kept += line;
    kept += '\n';
    if (bare[0] != ';' && lines.unread++ == 0) lines.firstUnread = number;
  }
  return lines;
}

// A key's line, its values and the lines kept under it, then, after a blank
// line, the lines of no key that followed it. The root has no key line while
// it holds no values: lines above the first key line are the root's, and
// "[]" reads back as the root.
void printKey(const Key& key, const std::string& path, bool isRoot, std::string& out) {
  const bool keyLine = !isRoot || !key.values.empty();
  if (!keyLine && !key.unread) return;
  if (keyLine) {
    out += '[';
    out += path;
    out += "]\n";
  }
  for (const auto& [_, nv] : key.values) {
    out += '"';
    out += escape(nv.first, true);
    out += "\"=";
    if (const auto* d = std::get_if<uint32_t>(&nv.second)) {
      out += "dword:";
      out += std::to_string(*d);
    } else {
      out += "sz:\"";
      out += escape(std::get<std::string>(nv.second), false);
      out += '"';
    }
    out += '\n';
  }
  if (key.unread) {
    out += key.unread->kept;
    if (!key.unread->strays.empty() && (keyLine || !key.unread->kept.empty())) out += '\n';
    out += key.unread->strays;
  }
  out += '\n';
}

// Calls visit(key, path) for every key below `top`, parents first and
// siblings in order, without recursion.
template <typename Visit>
void forEachBelow(const Key& top, Visit&& visit) {
  std::vector<std::pair<const Key*, std::string>> pending;
  auto pushSubkeys = [&](const Key& key, const std::string& path) {
    for (auto it = key.subkeys.rbegin(); it != key.subkeys.rend(); ++it) {
      const std::string name = escape(it->second->name, true);
      pending.emplace_back(it->second.get(), path.empty() ? name : path + '\\' + name);
    }
  };
  pushSubkeys(top, "");
  while (!pending.empty()) {
    auto [key, path] = std::move(pending.back());
    pending.pop_back();
    visit(*key, path);
    pushSubkeys(*key, path);
  }
}

void print(const Key& root, std::string& out) {
  printKey(root, "", true, out);
  forEachBelow(root, [&](const Key& key, const std::string& path) { printKey(key, path, false, out); });
}

const char* hiveFile(Hive hive) {
  switch (hive) {
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT.reg";
    case Hive::CurrentUser: return "HKEY_CURRENT_USER.reg";
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE.reg";
    case Hive::Users: return "HKEY_USERS.reg";
    case Hive::CurrentConfig: return "HKEY_CURRENT_CONFIG.reg";
  }
  return "HKEY_UNKNOWN.reg";
}

// Once per file, kind and process: a caller repeating writes to such a hive,
// a peer's remote calls among them, does not fill the log.
bool firstWarning(const fs::path& file, char kind) {
  static std::mutex lock;
  static std::set<std::string> warned;  // guarded by lock
  std::lock_guard guard(lock);
  return warned.insert(kind + file.string()).second;
}

void warnUnreadable(const fs::path& file, const char* why) {
  if (firstWarning(file, 'r'))
    platform::log::post(platform::log::Warn, "settings store: %s cannot be read (%s); it is left as it is",
                        file.c_str(), why);
}

void warnUnread(const fs::path& file, const Lines& lines) {
  if (!firstWarning(file, 'k')) return;
  if (lines.unread == 1)
    platform::log::post(platform::log::Warn, "settings store: %s: line %zu it cannot read is kept as it stands",
                        file.c_str(), lines.firstUnread);
  else
    platform::log::post(platform::log::Warn,
                        "settings store: %s: %zu lines it cannot read, from line %zu on, are kept as they stand",
                        file.c_str(), lines.unread, lines.firstUnread);
}

// False, having said so once: a write the file did not take (`error`: errno).
bool unwritable(const fs::path& file, int error) {
  if (firstWarning(file, 'w'))
    platform::log::post(platform::log::Warn, "settings store: %s cannot be written (%s)", file.c_str(),
                        error != 0 ? std::strerror(error) : "unknown cause");
  return false;
}

// The hive's tree (none yet where no file stands); nothing when a file stands
// there that the store cannot read: it is left as it is, and no write
// replaces it. A file with neither values nor keys is a new hive only while it
// holds nothing else: a text of other lines is no hive file of the store's.
// Lines a hive file holds beside its keys and values that the store cannot
// read are said once. `named`: the file as the store names it, for the log.
std::optional<Key> load(const fs::path& file, const fs::path& named) {
  std::string text;
  switch (readSettingsFile(file, text)) {
    case ReadResult::Missing: return Key();
    case ReadResult::Refused:
      warnUnreadable(named, std::strerror(errno));
      return std::nullopt;
    case ReadResult::Ok: break;
  }
  if (const char* why = notText(text)) {
    warnUnreadable(named, why);
    return std::nullopt;
  }
  Key root;
  const Lines lines = parse(text, root);
  if (lines.read == 0 && lines.unread > 0) {
    warnUnreadable(named, "no line of a settings store");
    return std::nullopt;
  }
  if (lines.unread > 0) warnUnread(named, lines);
  return root;
}

// The hive's file, for a writer: the store's folder is made where missing.
fs::path hiveToWrite(const fs::path& root, Hive hive) {
  std::error_code ec;
  fs::create_directories(root, ec);
  return root / hiveFile(hive);
}

// `named`: the file as the store names it, for the log. A hive larger than
// any settings file is not written: no reader would take it.
bool save(const fs::path& file, const Key& root, const fs::path& named) {
  std::string text(kHeader);
  text += "\n\n";
  print(root, text);
  if (text.size() > static_cast<size_t>(kSettingsFileLimit)) return unwritable(named, EFBIG);
  return replaceFile(file, text, 0600) || unwritable(named, errno);
}

// The parsed hive files of the process, each kept while its file is unchanged
// (every write renames a new file into place, so its identity changes).
class SnapshotCache {
 public:
  std::shared_ptr<const Key> get(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::make_shared<const Key>();
    const Identity id{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                      st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    std::lock_guard guard(_lock);
    auto& entry = _entries[file.string()];
    if (!entry.tree || !(entry.id == id)) {
      auto tree = std::make_shared<Key>(load(file, file).value_or(Key()));
      entry = {id, std::move(tree)};
    }
    return entry.tree;
  }

 private:
  struct Identity {
    dev_t dev;
    ino_t ino;
    off_t size;
    time_t mtime;
    long mtimeNs;
    time_t ctime;
    long ctimeNs;
    bool operator==(const Identity&) const = default;
  };
  struct Entry {
    Identity id{};
    std::shared_ptr<const Key> tree;
  };
  std::mutex _lock;
  std::map<std::string, Entry> _entries;  // guarded by _lock
};

SnapshotCache& snapshots() {
  static SnapshotCache cache;
  return cache;
}

}  // namespace

namespace detail {
struct PendingBatch {
  fs::path file;  // as the store names it
  FileLock lock;  // on the file it names through its links
  Key tree;
  bool usable = false;  // the lock is held and the file could be read
  bool dirty = false;
  int lockError = 0;  // errno of a lock that could not be taken
  PendingBatch(const fs::path& root, Hive hive) : file(root / hiveFile(hive)), lock(hiveToWrite(root, hive), 0600) {
    if (!lock.held()) {
      lockError = errno;
      return;
    }
    if (std::optional<Key> loaded = load(lock.file(), file)) {
      tree = std::move(*loaded);
      usable = true;
    }
  }
};
}  // namespace detail

namespace {

thread_local detail::PendingBatch* pendingBatch = nullptr;

detail::PendingBatch* batchFor(const fs::path& file) {
  return pendingBatch && pendingBatch->file == file ? pendingBatch : nullptr;
}

// Calls read() with the hive's current tree: this thread's batch, or a snapshot.
template <typename Read>
auto withTree(const fs::path& root, Hive hive, Read&& read) {
  const fs::path file = root / hiveFile(hive);
  if (auto* batch = batchFor(file)) return read(static_cast<const Key&>(batch->tree));
  const auto tree = snapshots().get(file);
  return read(*tree);
}

// Runs change() on the hive under the lock and saves when it reports a change
// (inside a batch of this thread, the save waits for the batch's end).
template <typename Change>
bool modify(const fs::path& root, Hive hive, Change&& change) {
  const fs::path file = root / hiveFile(hive);
  if (auto* batch = batchFor(file)) {
    if (!batch->usable) return batch->lock.held() ? false : unwritable(file, batch->lockError);
    if (!change(batch->tree)) return false;
    batch->dirty = true;
    return true;
  }
  FileLock lock(hiveToWrite(root, hive), 0600);
  if (!lock.held()) return unwritable(file, errno);
  std::optional<Key> tree = load(lock.file(), file);
  if (!tree || !change(*tree)) return false;
  return save(lock.file(), *tree, file);
}

}  // namespace

Store& Store::instance() {
  static Store store;
  return store;
}

fs::path Store::rootFromEnvironment() {
  if (const char* r = std::getenv("VARZEL_REGISTRY"); r && *r) return r;
  fs::path config;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    config = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    config = fs::path(h) / ".config";
  } else {
    config = "/tmp";
  }
  return config / "Kestova" / "registry";
}

Store::Store(fs::path root) : _root(std::move(root)) {}

fs::path Store::root() const { return _root.empty() ? rootFromEnvironment() : _root; }

bool Store::createKey(Hive hive, std::string_view path) {
  // Every registry read opens its key by creating it: one that exists costs
  // no rewrite of the hive's file.
  if (keyExists(hive, path)) return true;
  return modify(root(), hive, [&](Key& tree) { return create(tree, path) != nullptr; });
}

bool Store::keyExists(Hive hive, std::string_view path) const {
  return withTree(root(), hive, [&](const Key& tree) { return find(tree, path) != nullptr; });
}

bool Store::deleteKey(Hive hive, std::string_view path) {
  auto parts = split(path);
  if (parts.empty()) return false;
  return modify(root(), hive, [&](Key& tree) {
    std::string parentPath;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      parentPath += parts[i];
      parentPath += '\\';
    }
    Key* parent = find(tree, parentPath);
    if (!parent) return false;
    const auto doomed = parent->subkeys.find(lower(parts.back()));
    if (doomed == parent->subkeys.end()) return false;
    // Lines of no key that followed keys of the subtree stay, after the parent's.
    auto keepStrays = [&](const Key& key, const std::string& = {}) {
      if (key.unread && !key.unread->strays.empty()) parent->unreadLines().strays += key.unread->strays;
    };
    keepStrays(*doomed->second);
    forEachBelow(*doomed->second, keepStrays);
    parent->subkeys.erase(doomed);
    return true;
  });
}

std::optional<uint32_t> Store::readDword(Hive hive, std::string_view path, std::string_view name) const {
  return withTree(root(), hive, [&](const Key& tree) -> std::optional<uint32_t> {
    const Value* v = findValue(tree, path, name);
    if (const auto* d = v ? std::get_if<uint32_t>(v) : nullptr) return *d;
    return std::nullopt;
  });
}

std::optional<std::string> Store::readString(Hive hive, std::string_view path, std::string_view name) const {
  return withTree(root(), hive, [&](const Key& tree) -> std::optional<std::string> {
    const Value* v = findValue(tree, path, name);
    if (const auto* text = v ? std::get_if<std::string>(v) : nullptr) return *text;
    return std::nullopt;
  });
}

bool Store::writeDword(Hive hive, std::string_view path, std::string_view name, uint32_t value) {
  return modify(root(), hive, [&](Key& tree) {
    Key* k = create(tree, path);
    if (k == nullptr) return false;
    k->values[lower(name)] = {std::string(name), value};
    return true;
  });
}

bool Store::writeString(Hive hive, std::string_view path, std::string_view name, std::string_view value) {
  return modify(root(), hive, [&](Key& tree) {
    Key* k = create(tree, path);
    if (k == nullptr) return false;
    k->values[lower(name)] = {std::string(name), std::string(value)};
    return true;
  });
}

bool Store::deleteValue(Hive hive, std::string_view path, std::string_view name) {
  return modify(root(), hive, [&](Key& tree) {
    Key* k = find(tree, path);
    return k && k->values.erase(lower(name)) > 0;
  });
}

std::vector<std::string> Store::subKeys(Hive hive, std::string_view path) const {
  return withTree(root(), hive, [&](const Key& tree) {
    std::vector<std::string> names;
    if (const Key* k = find(tree, path))
      for (const auto& [_, sub] : k->subkeys) names.push_back(sub->name);
    return names;
  });
}

std::vector<std::string> Store::valueNames(Hive hive, std::string_view path) const {
  return withTree(root(), hive, [&](const Key& tree) {
    std::vector<std::string> names;
    if (const Key* k = find(tree, path))
      for (const auto& [_, nv] : k->values) names.push_back(nv.first);
    return names;
  });
}

Store::Batch::Batch(const Store& store, Hive hive) {
  if (pendingBatch) return;
  _pending = new detail::PendingBatch(store.root(), hive);
  pendingBatch = _pending;
}

Store::Batch::~Batch() { commit(); }

bool Store::Batch::commit() {
  if (!_pending) return true;
  const bool ok =
      _pending->usable && (!_pending->dirty || save(_pending->lock.file(), _pending->tree, _pending->file));
  pendingBatch = nullptr;
  delete _pending;
  _pending = nullptr;
  return ok;
}

}  // namespace platform::settings
