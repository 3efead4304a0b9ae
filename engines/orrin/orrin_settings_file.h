// Section "Sender" of a settings file, written and read through OrrinIf: by
// the engine on itself, and by the sender's proxy library on a remote engine,
// where every getter and setter is a remote call. The three keys of the still
// picture and the digital clock have no operation; only the engine writes
// and reads them, after these 34.
//
// A settings file is outside input: what cannot be parsed is reported and
// left out; a setter refuses what is out of range.
#pragma once

#include <functional>

#include "OrrinIf.h"
#include "koIniFile.h"
#include "koString.h"
#include "orrin_rules.h"
#include "settings_file_access.h"
#include "settings_link.h"

namespace orrin {

// How many calls went unanswered so far; empty: none (the engine's own). A
// procedure stops at the first query that got no answer after its retries,
// so that no setter and no key is built from a value that never came.
using Unanswered = engines::Unanswered;

// The first entry whose display name equals the name; -1 for none (an empty
// name equals no entry). Sources and encoders are chosen so.
template <typename NameOf>
int findByName(int count, const koString& name, NameOf nameOf) {
  if (name.isEmpty()) return -1;
  for (int i = 0; i < count; ++i)
    if (nameOf(i) == name) return i;
  return -1;
}

using engines::SettingsEntries;
using engines::SettingsEntry;

// The section's name.
inline constexpr const char* kSettingsSection = "Sender";

// The 34 keys from the engine's getters, in file order; false, with the
// entries incomplete, at the first query that got no answer.
bool askSettings(OrrinIf& engine, const Unanswered& unanswered, SettingsEntries& entries);

// Reads section "Sender" of one file. Each key is read with the text of its
// current value as default, so a missing key changes nothing.
class SettingsFileReader {
 public:
  explicit SettingsFileReader(const koString& path);

  koString text(const char* key, const koString& current) const;
  // False, after a report, for a text that is no value of the key's form.
  bool flag(const char* key, bool current, bool& value) const;
  bool integer(const char* key, int current, int& value) const;
  bool rate(const char* key, int current, int& value) const;
  bool name(const char* key, Names names, int current, int& value) const;
  // Reports a value that is not used; false, so that a caller can write
  // `ok || refuse(...)`.
  bool refuse(const char* key, const koString& value) const;

 private:
  koString _path;
  koIniFile _file;
};

struct ApplyOptions {
  Unanswered unanswered;
  // Read every applied value back and report what a setter refused (the
  // engine; over the network that would cost a third call per key).
  bool checkApplied = true;
  // Called after the setters of the group and the time to live, which move
  // a proxy's channel and the engine's skeleton: a proxy waits there until
  // the engine answers on the moved channel.
  std::function<void()> channelMoved;
};

// Applies the 34 keys through the setters, in file order, as the engine's
// reader does between its freeze on and off (which the caller sends); false
// at the first query that got no answer, with no setter sent after it.
bool applySettings(OrrinIf& engine, const SettingsFileReader& file, const ApplyOptions& options);

}  // namespace orrin
