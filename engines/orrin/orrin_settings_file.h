// Section "Sender" of a settings file, written and read through OrrinIf: by
// the engine on itself, and by the sender's proxy library on a remote engine,
// where every getter and setter is a remote call. The three keys of the still
// picture and the digital clock have no operation; only the engine writes
// and reads them, after these 34.
//
// A settings file is outside input: each value is parsed and checked by its
// row of the sender's settings table (rmi/orrin/OrrinIf.settings), as the
// setters check it. The procedures walk the table's rows in file order.
#pragma once

#include <functional>

#include "OrrinIf.h"
#include "OrrinIfSettings.h"
#include "koString.h"
#include "orrin_rules.h"
#include "settings_file_access.h"
#include "settings_file_reader.h"
#include "settings_link.h"
#include "settings_walk.h"

namespace orrin {

// How many calls went unanswered so far; empty: none (the engine's own). A
// procedure stops at the first query that got no answer after its retries,
// so that no setter and no key is built from a value that never came.
using Unanswered = engines::Unanswered;

using engines::SettingsEntries;
using engines::SettingsEntry;

// The section's name.
inline constexpr const char* kSettingsSection = engine_settings::orrin::kSection;

// The 34 keys from the engine's getters, in file order, asked as `options`
// say (the defaults: the engine itself); false, with the entries incomplete,
// at the first query that got no answer.
bool askSettings(OrrinIf& engine, const engines::LinkOptions& options, SettingsEntries& entries);

// Reads section "Sender" of one file, parsed once. A missing key keeps the
// current value; a text that is no value of the key's form gives the
// fallback of its row in the settings table; a value the engine does not
// take is reported and left out.
class SettingsFileReader : public engines::SettingsFileReader {
 public:
  explicit SettingsFileReader(const koString& path) : engines::SettingsFileReader(path, kSettingsSection) {}
};

// The engine reads every applied value back and reports what a setter
// refused; a proxy confirms instead (engines::LinkOptions).
struct ApplyOptions : engines::ApplyOptions {
  ApplyOptions() { checkApplied = true; }
};

// Applies the 34 keys through the setters, in file order, as the engine's
// reader does between its freeze on and off (which the caller sends); false
// at the first query that got no answer, with no setter sent after it, and
// when a proxy found a value the engine did not take.
bool applySettings(OrrinIf& engine, const SettingsFileReader& file, const ApplyOptions& options);

}  // namespace orrin
