// Reads and writes single keys of an ini file, as the classic profile
// functions do: sections and keys compared without case, other sections and
// lines kept, the first of duplicate sections or keys used. Every write
// rewrites the file atomically (temporary file and rename) under an flock on
// "<file>.lock" beside the file a link names, so writers in several processes,
// by the file's name or through links, do not lose each other's keys; a Batch
// writes many keys with one such rewrite. A FIFO or anything else that is no
// regular file is refused at once, never waited on. A file that is no 8-bit
// text (UTF-16 or UTF-32 by its byte-order mark, or NUL bytes anywhere) holds
// no key and is never written: a read says why in the log, a write answers
// false, says why in the log and leaves it as it is.
#pragma once

#include <memory>
#include <utility>

#include "kobase_export.h"
#include "koString.h"

class KO_API koIniFile {
 public:
  class Snapshot;
  class Batch;

  koIniFile() = default;
  explicit koIniFile(const koString& path) : _path(path) {}

  void setFilename(const koString& path) { _path = path; }
  const koString& getFilename() const { return _path; }

  // The key's number: "-1" reads as 4294967295, a text that is not a number
  // as 0, a missing key as the default.
  unsigned readUInt(const koString& section, const koString& key, unsigned defaultValue) const;
  // At most 259 bytes come back.
  koString readString(const koString& section, const koString& key, const koString& defaultValue) const;
  // A missing key or a text that is not a number gives the default (read
  // back through its "%f" text).
  float readFloat(const koString& section, const koString& key, float defaultValue) const;
  // The file read and parsed once, for a reader of many keys: each single
  // read above reads and parses the whole file again.
  Snapshot load() const;

  // False when the file cannot be written or a name or the value would not
  // survive as one line (line breaks, '=' in a key, ']' in a section).
  bool writeString(const koString& section, const koString& key, const koString& value);
  // Written as signed decimal text ("%d"), so 4294967295 becomes "-1".
  bool writeUInt(const koString& section, const koString& key, unsigned value);
  bool writeFloat(const koString& section, const koString& key, float value);

 private:
  koString _path;
};

// Many keys written into the file at once: the file is read under the lock
// when the batch starts, the writes change that text in memory, and commit()
// replaces the file once, whole, with its other sections and lines as they
// were. A process killed at any point leaves the old file or the new one.
// Other writers of the file wait for the lock until the batch ends; one not
// committed writes nothing.
class KO_API koIniFile::Batch {
 public:
  explicit Batch(const koIniFile& file);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // As koIniFile's writes: false, with nothing changed, for a name or value
  // that would not survive as one line.
  bool writeString(const koString& section, const koString& key, const koString& value);
  bool writeUInt(const koString& section, const koString& key, unsigned value);
  bool writeFloat(const koString& section, const koString& key, float value);

  // Writes the file; false when it could not be read or written, or is no
  // 8-bit text (the file is then as it was, and errno says why: EILSEQ for
  // no text). Ends the batch: later writes and commits answer false.
  bool commit();

 private:
  struct State;
  std::unique_ptr<State> _state;  // null once committed
};

// A file's keys as they were when it was loaded, looked up without reading
// the file again; the reads answer as koIniFile's. A file that cannot be read
// holds no key.
class KO_API koIniFile::Snapshot {
 public:
  unsigned readUInt(const koString& section, const koString& key, unsigned defaultValue) const;
  koString readString(const koString& section, const koString& key, const koString& defaultValue) const;
  float readFloat(const koString& section, const koString& key, float defaultValue) const;
  // Whether the file holds a section of that name (it may hold no key).
  bool hasSection(const koString& section) const;

 private:
  friend class koIniFile;
  struct Parsed;
  explicit Snapshot(std::shared_ptr<const Parsed> parsed) : _parsed(std::move(parsed)) {}
  std::shared_ptr<const Parsed> _parsed;
};
