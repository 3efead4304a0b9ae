// The settings store: a per-user, file-backed tree of keys with typed values,
// standing in for the registry. Root directory: $VARZEL_REGISTRY if set, else
// $XDG_CONFIG_HOME/Kestova/registry (default ~/.config/Kestova/registry).
// One human-readable file per hive; every write is atomic (temporary file and
// rename) and serialised between processes by a lock on the hive's file (the
// one a link there names). A hive file the store cannot read (no regular file,
// not readable, larger than any settings, UTF-16 or UTF-32 text, NUL bytes,
// lines of which none is of the store's format) holds nothing for the readers
// and stays as it is: every write to that hive answers false. One that holds
// nothing but blanks and comments is a new hive. In a file it reads, a line
// ends at LF, CRLF or a lone CR; comment lines and lines it cannot read are
// kept as they stand, under the key they stood under (after its values),
// through every write, a write of a value of the same name too; a damaged key
// line and the lines under it up to the next key line belong to no key: none
// of them is read, and they are kept after the key they followed. The log
// says once per hive file and process that one cannot be read and why, once
// how many lines of one it cannot read and where the first stands, and once
// that one cannot be written. Key and value names are compared without regard
// to case; keys are separated by '\'.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::settings {

namespace detail {
struct PendingBatch;
}

// The registry's root keys, in the order the core library numbers them.
enum class Hive { ClassesRoot = 0, CurrentUser = 1, LocalMachine = 2, Users = 3, CurrentConfig = 4 };

class Store {
 public:
  // Keys nest at most this deep (the file is outside input: a deeper key line
  // is read as a damaged one, deeper paths are refused when written).
  static constexpr int kMaxKeyDepth = 512;

  // The process-wide store; it follows the environment (see rootFromEnvironment).
  static Store& instance();
  // The root the environment names now.
  static std::filesystem::path rootFromEnvironment();

  // A store that follows the environment on every call.
  Store() = default;
  // A store at a fixed root directory.
  explicit Store(std::filesystem::path root);

  std::filesystem::path root() const;

  // Creates the key and every missing key above it. False on an I/O failure.
  bool createKey(Hive hive, std::string_view path);
  bool keyExists(Hive hive, std::string_view path) const;
  // Deletes the key with its values, subkeys and kept lines (lines of no key
  // after them stay). False when it does not exist.
  bool deleteKey(Hive hive, std::string_view path);

  // Readers give nothing when the key or value is missing or of the other type.
  std::optional<uint32_t> readDword(Hive hive, std::string_view path, std::string_view name) const;
  std::optional<std::string> readString(Hive hive, std::string_view path, std::string_view name) const;
  // Writers create the key when missing.
  bool writeDword(Hive hive, std::string_view path, std::string_view name, uint32_t value);
  bool writeString(Hive hive, std::string_view path, std::string_view name, std::string_view value);
  // False when the value does not exist.
  bool deleteValue(Hive hive, std::string_view path, std::string_view name);

  // Names as stored (original case), sorted without regard to case.
  std::vector<std::string> subKeys(Hive hive, std::string_view path) const;
  std::vector<std::string> valueNames(Hive hive, std::string_view path) const;

  // Gathers this thread's writes to one hive into one locked read-modify-write:
  // other processes wait for the lock, and the file is written once, when the
  // batch ends. Reads on this thread see the batch. A batch started while
  // another is active on the thread does nothing.
  class Batch {
   public:
    Batch(const Store& store, Hive hive);
    ~Batch();  // commits
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Writes what changed; false when it could not be written (every change
    // of the batch is then lost).
    bool commit();

   private:
    detail::PendingBatch* _pending = nullptr;  // null when inactive
  };

 private:
  std::filesystem::path _root;  // empty: follow the environment
};

}  // namespace platform::settings
