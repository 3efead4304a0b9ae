// Reads and writes single keys of an ini file, as the classic profile
// functions do: sections and keys compared without case, other sections and
// lines kept, the first of duplicate sections or keys used. Every write
// rewrites the file atomically (temporary file and rename) under an flock on
// "<file>.lock", so writers in several processes do not lose each other's keys.
#pragma once

#include "kobase_export.h"
#include "koString.h"

class KO_API koIniFile {
 public:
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

  // False when the file cannot be written or a name or the value would not
  // survive as one line (line breaks, '=' in a key, ']' in a section).
  bool writeString(const koString& section, const koString& key, const koString& value);
  // Written as signed decimal text ("%d"), so 4294967295 becomes "-1".
  bool writeUInt(const koString& section, const koString& key, unsigned value);
  bool writeFloat(const koString& section, const koString& key, float value);

 private:
  koString _path;
};
