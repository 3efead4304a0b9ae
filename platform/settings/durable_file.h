// Settings files on disk (the settings files, the settings store's hive
// files, the encoder priority files): read whole as outside input, replaced
// so that readers see either the old file or the new one whole and a power
// loss after the save keeps the new one, their writers serialised on the file
// itself.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::settings {

// Larger files are no settings files.
inline constexpr off_t kSettingsFileLimit = 16 * 1024 * 1024;

enum class ReadResult { Ok, Missing, Refused };

// Reads a settings file whole into `content`, without waiting: a FIFO, a
// device or anything else that is no regular file is refused at once, as is a
// file this process may not read or one larger than kSettingsFileLimit. A link
// is followed. UTF-8 byte-order marks at the start, however many, are no part
// of the text. Missing when nothing stands at the name (or the link names
// nothing). On Refused errno says why: EISDIR a folder, EINVAL anything else
// that is no regular file, EFBIG a file larger than the limit (or one that
// grows past it while read), else the cause open or read gave (EACCES,
// ELOOP, EIO, ...).
ReadResult readSettingsFile(const std::filesystem::path& file, std::string& content);

// The file a symbolic link at `file` names, through every link on the way;
// `file` itself when it is no link (or does not exist). Nothing for a loop of
// links (errno ELOOP) or a link that cannot be read (errno says why).
std::optional<std::filesystem::path> followLinks(const std::filesystem::path& file);

// An exclusive flock on "<file>.lock" beside the file `file` names through its
// links, held while the object lives: the writers of one file take one lock,
// by whatever name or link they reach it. Not held when the links loop or the
// lock file cannot be made (errno says why). The lock file is removed as the
// lock is released, so a save leaves nothing beside its file: a writer that
// got the lock of a lock file removed meanwhile takes the one at the name
// anew. (A writer killed holding it leaves it, and the next one removes it.)
class FileLock {
 public:
  // `mode`: the lock file's when it is made (less the umask).
  FileLock(const std::filesystem::path& file, mode_t mode);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return _fd >= 0; }
  // The file the lock guards, its links followed: the one to read and replace.
  const std::filesystem::path& file() const { return _file; }

 private:
  std::filesystem::path _file;
  std::filesystem::path _lock;
  int _fd = -1;
};

// Writes `content` to "<file>.tmp", syncs it, renames it over the file and syncs
// the folder. A symbolic link at `file` is followed to the file it names (which
// need not exist yet): that file is replaced, in its own folder, and the link
// stays. The temporary file is always made new: whatever stands at its name (a
// file a killed writer left, a link) is removed first, never written through.
// The caller holds the file's FileLock, which serialises its writers, so one
// temporary name serves them all. The new file keeps the permissions of the one
// it replaces, else `mode` (less the umask). False when any step fails (the
// file is then unchanged, the temporary file gone and errno says why), for a
// loop of links, and with EFBIG for content past the process's file size
// limit (RLIMIT_FSIZE): such a write ends with that error, never with the
// SIGXFSZ that would end the process.
bool replaceFile(const std::filesystem::path& file, std::string_view content, mode_t mode);

}  // namespace platform::settings
