// One C stream with the file's name, its size at opening and a stack of
// saved read positions; and the static path functions. Paths are split at
// '/' and '\' alike and joined with '/'.
#pragma once

#include <cstdint>
#include <cstdio>

#include "koArray.h"
#include "kobase_export.h"
#include "koString.h"

class KO_API koFile {
 public:
  enum ModeEnum { Read = 0, Write = 1, Append = 2 };

  koFile();
  virtual ~koFile();
  koFile(const koFile&) = delete;
  koFile& operator=(const koFile&) = delete;

  // Records the file's current size, then opens it in the mode ("rb", "wb",
  // "ab"); an open file is closed first. The name is kept in every case.
  virtual bool open(const koString& name, ModeEnum mode);
  // Always true; the position stack stays.
  virtual bool close();

  bool isOpen() const { return _stream != nullptr; }
  bool isEndOfFile() const;
  // The size when opened (before a write-mode truncation); 0 when unknown.
  int64_t getSize() const { return _size; }
  const koString& getName() const { return _name; }
  bool getPosition(int64_t& position) const;
  bool setPosition(const int64_t& position) const;
  bool flush() const;
  // Whole elements read or written.
  unsigned read(void* buffer, unsigned elementSize, unsigned count) const;
  unsigned write(const void* buffer, unsigned elementSize, unsigned count) const;
  // Saves the current position; pop returns to the last saved one.
  bool push();
  bool pop();

  static koString getModuleFilename();
  // The program's directory, without a trailing separator.
  static koString getModulePath();
  // The product's folder of the user's configuration ($XDG_CONFIG_HOME/Kestova,
  // else ~/.config/Kestova), without a trailing separator; empty when neither
  // variable is set. Files the program's directory cannot take go there.
  static koString getConfigurationPath();
  // A file beside the program: its path in the program's directory, or the
  // copy in the configuration folder where the program's directory has none
  // and that copy exists.
  static koString findProgramFile(const koString& fileName);
  // The temporary directory, with a trailing '/'.
  static koString getTemporaryPath();
  // Creates a new empty file with a unique name in the temporary directory;
  // its full name, or empty on failure.
  static koString getTemporaryFilename(const koString& prefix);
  static koString getFilenameWithoutPath(const koString& path);
  static koString getPathWithoutFilename(const koString& path);
  // The text after the last dot of the file-name part; empty without one.
  static koString getExtension(const koString& path);
  // The names matching a wildcard pattern, sorted, each with the pattern's
  // directory part in front (none when the pattern has none: the current
  // directory is searched).
  static koArray<koString> findFilenames(const koString& pattern);
  static koArray<koString> findFilenames(const koArray<koString>& directories, const koString& pattern);

 protected:
  bool pushQueue(const int64_t& position);
  bool popQueue(int64_t& position);
  bool clearQueue();

 private:
  FILE* _stream = nullptr;        // null when closed
  koString _name;                 // given to the last open; empty after close
  int64_t _size = 0;              // size when opened
  koArray<int64_t> _positions;    // the push/pop stack
};
