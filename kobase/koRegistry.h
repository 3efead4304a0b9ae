// Keeps one key below "Software\<company>\<product>\" in the settings store
// (the registry's stand-in) and reads and writes typed values (DWORD,
// string) in its subkeys. The company and product names are process-wide
// and set once at start. Every failure reads as the caller's default
// (readers) or false.
#pragma once

#include <memory>

#include "kobase_export.h"
#include "koString.h"

class KO_API koRegistry {
 public:
  enum RootKeyEnum { ClassesRoot = 0, CurrentUser = 1, LocalMachine = 2, Users = 3, CurrentConfig = 4 };
  class Batch;

  koRegistry() = default;
  ~koRegistry() = default;
  koRegistry(const koRegistry&) = delete;
  koRegistry& operator=(const koRegistry&) = delete;

  // Opens "Software\<company>\<product>\<name>" below the root, creating
  // what is missing, and keeps it.
  bool createKey(const koString& name, RootKeyEnum root);
  // False when no key is kept.
  bool closeKey();
  // Deletes a subkey of the kept key with everything below it.
  bool deleteSection(const koString& subkey);

  // Each value operation opens the subkey of the kept key, creating it when
  // missing. A value of the other type reads as the default.
  unsigned readUInt(const koString& subkey, const koString& valueName, unsigned defaultValue);
  bool writeUInt(const koString& subkey, const koString& valueName, unsigned value);
  // Texts of 256 bytes or more read as the default.
  koString readString(const koString& subkey, const koString& valueName, const koString& defaultValue);
  bool writeString(const koString& subkey, const koString& valueName, const koString& text);
  bool deleteValue(const koString& subkey, const koString& valueName);

  static void setCompanyName(const koString& name);
  static const koString& getCompanyName();
  static void setProductName(const koString& name);
  static const koString& getProductName();

 private:
  // Creates the subkey of the kept key and gives its full path.
  bool _createKey(const koString& subkey, koString& path) const;

  bool _open = false;         // a key is kept
  RootKeyEnum _root = CurrentUser;
  koString _keyPath;          // the kept key's path below the root

  static koString _companyName;
  static koString _productName;
};

// Gathers this thread's writes below one root into one replacement of the
// store's file, made when the batch ends: a process killed during a save
// leaves every value of it old or every value new. Other writers of the
// store wait until then; a batch inside another does nothing of its own.
class KO_API koRegistry::Batch {
 public:
  explicit Batch(RootKeyEnum root);
  ~Batch();  // commits
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  struct State;
  std::unique_ptr<State> _state;
};
