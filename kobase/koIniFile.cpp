/*
 * Reads and writes settings kept as INI text: [section] headers followed by key=value lines, with
 * names matched without case and without surrounding blanks. Reading parses the whole file once
 * into a Snapshot, whose Parsed index lists the headers and their ranges of keys; each koIniFile
 * read call loads a fresh snapshot. Writing goes through a Batch: its State takes the file's lock
 * and reads the text into IniText lines, each write edits those lines, and commit replaces the
 * file with the result. A single koIniFile write is a batch of one.
 */
#include "koIniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "durable_file.h"
#include "koNotify.h"
#include "src/text_helpers.h"
#include "text_lines.h"

namespace {

using platform::settings::ReadResult;

// readString passes this limit to cutLength for every result, whether found or the default.
constexpr std::size_t kValueLimit = 259;  // bytes a read gives back

std::string_view view(const koString& text) { return text.c_str() ? std::string_view(text.c_str()) : std::string_view(); }

// Only space, tab and CR count as blanks, so the CR left by CR LF line ends is dropped: "  a b \r"
// gives "a b".
std::string_view trim(std::string_view text) {
  const char* blanks = " \t\r";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Case folding covers ASCII letters only; all other bytes compare as they are.
bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "[name]": the trimmed name.
std::optional<std::string_view> sectionOf(std::string_view line) {
  // Without a closing ']' the rest of the line is the name: "[Main" and "[ Main ] ; x" both give
  // "Main".
  line = trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  return trim(line.substr(0, line.find(']')));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// "key=value" (comments and other lines give nothing).
std::optional<KeyLine> keyOf(std::string_view line) {
  std::string_view trimmed = trim(line);
  // Comments (';') and headers are never key lines, even when they hold an '='.
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // Splits at the first '=', so the value may hold more of them: "a = b=c" gives key "a" and value
  // "b=c".
  return KeyLine{trim(trimmed.substr(0, equals)), trim(trimmed.substr(equals + 1))};
}

std::string joined(std::string_view a, std::string_view b, std::string_view c) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size());
  text.append(a).append(b).append(c);
  return text;
}

// The file as lines without their line ends, written back with the end of
// its first line (LF, CR LF or a lone CR).
struct IniText {
  std::vector<std::string> lines;
  std::string lineEnd = "\n";

  void parse(std::string_view content) {
    std::string_view rest = content, line;
    while (platform::settings::nextLine(rest, line)) {
      if (lines.empty()) {  // its end lies between it and the rest
        // taken counts the first line together with its end, so the line end is the bytes after
        // the line's text: "a\r\nb" gives "\r\n"; when nothing follows that text, "\n" is kept.
        const std::size_t taken = content.size() - rest.size();
        if (taken > line.size()) lineEnd.assign(content.substr(line.size(), taken - line.size()));
      }
      lines.emplace_back(line);
    }
  }

  std::string text() const {
    std::string content;
    // Every line, the last one included, gets lineEnd, so the written file always ends with one.
    for (const std::string& line : lines) content.append(line).append(lineEnd);
    return content;
  }

  // Index of the first line of the first section called `section`.
  std::optional<std::size_t> findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto name = sectionOf(lines[i]);
      // Only the first section of a given name is edited, as Parsed::lookup reads only the first.
      if (name && equalNoCase(*name, section)) return i;
    }
    return std::nullopt;
  }

  void set(std::string_view section, std::string_view key, std::string_view value) {
    auto header = findSection(section);
    if (!header) {
      lines.push_back(joined("[", section, "]"));
      lines.push_back(joined(key, "=", value));
      return;
    }
    std::size_t lastContent = *header;
    std::size_t i = *header + 1;
    for (; i < lines.size() && !sectionOf(lines[i]); ++i) {
      auto entry = keyOf(lines[i]);
      if (entry && equalNoCase(entry->key, key)) {
        // The key keeps its spelling from the file; the spacing around '=' and the old value are
        // replaced.
        lines[i] = joined(entry->key, "=", value);
        return;
      }
      // Comment lines count as content; blank lines do not.
      if (!trim(lines[i]).empty()) lastContent = i;
    }
    // Inserts after the section's last non-blank line, so blank lines before the next header stay
    // where they are: ["[A]","x=1","","[B]"] with y=2 gives ["[A]","x=1","y=2","","[B]"].
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                 joined(key, "=", value));
  }
};

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// GetPrivateProfileInt's reading: an optional sign and decimal digits; the
// magnitude saturates, a minus sign negates it as an unsigned number.
unsigned parseUnsigned(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Clamping at every digit keeps value*10 far from uint64 overflow: "99999999999" gives
    // 4294967295; parsing stops at the first non-digit, so "12ab" gives 12.
    if (value > UINT32_MAX) value = UINT32_MAX;
  }
  uint32_t magnitude = static_cast<uint32_t>(value);
  // The minus negates modulo 2^32: "-1" gives 4294967295, and "-0" gives 0.
  return negative ? 0u - magnitude : magnitude;
}

}  // namespace

// The file parsed once: every section header in file order, each followed by
// its key lines, as views into the kept text. A lookup finds the first header
// of the section's name, then the first of its keys with the key's name.
struct koIniFile::Snapshot::Parsed {
  struct Header {
    std::string_view name;
    // The keys of header h run from its firstKey up to the next header's firstKey, or to the end
    // of keys for the last header.
    std::size_t firstKey;  // index into keys
  };
  struct Key {
    std::uint32_t hash;  // of the name without case
    std::string_view name;
    std::string_view value;
  };
  // Owns the bytes that every view points into; it must not change after parse.
  std::string text;
  std::vector<Header> headers;
  std::vector<Key> keys;

  // Lower-cases each byte before a 32-bit FNV-1a step, so names that differ only in case hash
  // alike.
  static std::uint32_t hashNoCase(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
  }

  void parse() {
    std::string_view rest(text);
    while (!rest.empty()) {
      // Blank lines and leading blanks at once.
      const std::size_t first = rest.find_first_not_of(" \t\r\n");
      if (first == std::string_view::npos) break;
      rest.remove_prefix(first);
      std::string_view line;
      platform::settings::nextLine(rest, line);
      if (auto name = sectionOf(line)) {
        headers.push_back({*name, keys.size()});
      } else if (auto entry = keyOf(line); entry && !headers.empty()) {
        // Key lines before the first header belong to no section and are dropped.
        keys.push_back({hashNoCase(entry->key), entry->key, entry->value});
      }
    }
  }

  std::optional<std::string_view> lookup(std::string_view section, std::string_view key) const {
    for (std::size_t h = 0; h < headers.size(); ++h) {
      if (!equalNoCase(headers[h].name, section)) continue;
      const std::size_t last = h + 1 < headers.size() ? headers[h + 1].firstKey : keys.size();
      const std::uint32_t hash = hashNoCase(key);
      for (std::size_t k = headers[h].firstKey; k < last; ++k)
        if (keys[k].hash == hash && equalNoCase(keys[k].name, key)) return keys[k].value;
      // The search stops at the first matching header, so a key under a later header of the same
      // name is not found.
      return std::nullopt;
    }
    return std::nullopt;
  }
};

koIniFile::Snapshot koIniFile::load() const {
  auto parsed = std::make_shared<Snapshot::Parsed>();
  // An empty path or a read result other than Ok leaves the index empty, so every read returns its
  // default.
  if (!_path.isEmpty() && platform::settings::readSettingsFile(_path.c_str(), parsed->text) == ReadResult::Ok) {
    // Text that notText rejects is not parsed; the warning is posted and reads give defaults.
    if (const char* why = platform::settings::notText(parsed->text))
      koNotify::post(koNotify::Warn, "ini file %s cannot be read (%s); it holds no key", _path.c_str(), why);
    else
      parsed->parse();
  }
  return Snapshot(std::move(parsed));
}

bool koIniFile::Snapshot::hasSection(const koString& section) const {
  const std::string_view name = trim(view(section));
  return std::any_of(_parsed->headers.begin(), _parsed->headers.end(),
                     [&](const Parsed::Header& h) { return equalNoCase(h.name, name); });
}

unsigned koIniFile::Snapshot::readUInt(const koString& section, const koString& key, unsigned defaultValue) const {
  // Names are matched without their blanks, as they are written.
  auto value = _parsed->lookup(trim(view(section)), trim(view(key)));
  return value ? parseUnsigned(*value) : defaultValue;
}

koString koIniFile::Snapshot::readString(const koString& section, const koString& key,
                                         const koString& defaultValue) const {
  auto value = _parsed->lookup(trim(view(section)), trim(view(key)));
  // The default passes through the same byte limit as a found value.
  std::string text(value ? *value : view(defaultValue));
  text.resize(ko::detail::cutLength(text.data(), text.size(), kValueLimit));
  return koString(text.c_str());
}

float koIniFile::Snapshot::readFloat(const koString& section, const koString& key, float defaultValue) const {
  // A missing key yields the default's "%f" text, which is parsed back; text that fails to parse
  // also gives defaultValue.
  std::string fallback = ko::detail::formatString("%f", static_cast<double>(defaultValue));
  koString text = readString(section, key, koString(fallback.c_str()));
  float value = defaultValue;
  return ko::detail::parseFloat(text.c_str(), value) ? value : defaultValue;
}

unsigned koIniFile::readUInt(const koString& section, const koString& key, unsigned defaultValue) const {
  // Each call loads and parses the file again; for several reads, take one snapshot from load().
  return load().readUInt(section, key, defaultValue);
}

koString koIniFile::readString(const koString& section, const koString& key, const koString& defaultValue) const {
  return load().readString(section, key, defaultValue);
}

float koIniFile::readFloat(const koString& section, const koString& key, float defaultValue) const {
  return load().readFloat(section, key, defaultValue);
}

// The file's text under its lock from the batch's start to its end.
struct koIniFile::Batch::State {
  std::string path;  // as given
  platform::settings::FileLock lock;
  IniText ini;
  int error = 0;  // why the file cannot be written (errno); 0 when it can
  // The lock object lives as long as the State: from this read until commit, or until the Batch is
  // destroyed.
  explicit State(std::string file) : path(std::move(file)), lock(path, 0666) {
    std::string content;
    // Parsing needs a held lock and a read that was not Refused; any other read result goes on to
    // parse the content as read.
    if (!lock.held() || platform::settings::readSettingsFile(lock.file(), content) == ReadResult::Refused) {
      // Keeps errno from the failed step, or EIO when errno is 0.
      error = errno != 0 ? errno : EIO;
    } else if (const char* why = platform::settings::notText(content)) {
      // Lines merged into a text of other characters would mangle it.
      koNotify::post(koNotify::Warn, "ini file %s cannot be written (%s); it is left as it is", path.c_str(), why);
      error = EILSEQ;
    } else {
      ini.parse(content);
    }
  }
};

koIniFile::Batch::Batch(const koIniFile& file) {
  // With an empty path there is no state, so every write and commit then returns false.
  if (!file._path.isEmpty()) _state = std::make_unique<State>(file._path.c_str());
}

// Destroying a batch that was never committed drops its edits without writing.
koIniFile::Batch::~Batch() = default;

bool koIniFile::Batch::writeString(const koString& section, const koString& key, const koString& value) {
  std::string_view sectionName = trim(view(section));
  std::string_view keyName = trim(view(key));
  // Values are trimmed because reads trim them too, so what is stored is what reads return.
  std::string_view text = trim(view(value));
  // Each check keeps the written line readable as the same section and key: a ']' would end the
  // header early, an '=' would split the key, a leading '[' or ';' would make a header or a
  // comment, and a line break would start a new line. keyName.front() is reached only after the
  // empty check.
  if (!_state || sectionName.empty() || keyName.empty() || hasLineBreak(sectionName) ||
      sectionName.find(']') != std::string_view::npos || hasLineBreak(keyName) ||
      keyName.find('=') != std::string_view::npos || keyName.front() == '[' || keyName.front() == ';' ||
      hasLineBreak(text)) {
    koNotify::post(koNotify::Warn, "ini file %s: cannot store key [%s] %s", _state ? _state->path.c_str() : "",
                   section.c_str() ? section.c_str() : "", key.c_str() ? key.c_str() : "");
    return false;
  }
  _state->ini.set(sectionName, keyName, text);
  return true;
}

bool koIniFile::Batch::writeUInt(const koString& section, const koString& key, unsigned value) {
  // Above INT_MAX the cast gives a negative int; stored as its decimal text, it is read back by
  // parseUnsigned's negation as the same value, e.g. 4294967295 becomes "-1", which reads as
  // 4294967295.
  return writeString(section, key, koString(static_cast<int>(value)));
}

bool koIniFile::Batch::writeFloat(const koString& section, const koString& key, float value) {
  return writeString(section, key, koString(value));
}

bool koIniFile::Batch::commit() {
  // Moving the state out makes the batch single-use: a second commit finds no state and returns
  // false. The state and its lock are destroyed when commit returns.
  const std::unique_ptr<State> state = std::move(_state);
  if (!state) return false;
  // A State that could not read the file writes nothing; errno tells why.
  if (state->error != 0) {
    errno = state->error;
    return false;
  }
  return platform::settings::replaceFile(state->lock.file(), state->ini.text(), 0666);
}

bool koIniFile::writeString(const koString& section, const koString& key, const koString& value) {
  Batch batch(*this);
  // A rejected write skips commit, so the file stays untouched.
  return batch.writeString(section, key, value) && batch.commit();
}

bool koIniFile::writeUInt(const koString& section, const koString& key, unsigned value) {
  return writeString(section, key, koString(static_cast<int>(value)));
}

bool koIniFile::writeFloat(const koString& section, const koString& key, float value) {
  return writeString(section, key, koString(value));
}
