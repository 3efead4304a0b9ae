// Section "Receiver" of a settings file, written and read entirely through
// PellamIf, so that the same procedure runs on the engine itself and, in the
// receiver's proxy library, on a remote engine, where every getter and setter
// is a remote call.
//
// A settings file is outside input: each value is parsed and checked by its
// row of the receiver's settings table (rmi/pellam/PellamIf.settings), as
// the setters check it, the procedures walking its rows in file order:
// numbers as leading decimal integers, names and switches without regard to
// case (an unknown one gives the row's fallback), counts capped.
#pragma once

#include "PellamIf.h"
#include "koString.h"
#include "settings_file_access.h"
#include "settings_walk.h"

namespace pellam {

inline constexpr const char* kSettingsSection = "Receiver";
// The pointer slots (general, locus, five raise slots) and the most rejected
// sender addresses a file, or an engine's answer, may list.
inline constexpr int kPointerSlots = 7;
inline constexpr unsigned kMaxRejections = 256;

// A phrase as the engine keeps it: at most 127 bytes, cut at a UTF-8
// character boundary.
inline constexpr unsigned kMaxPhraseBytes = 127;
koString limitedPhrase(const koString& phrase);
// Whether the engine takes the text as a phrase: one line, without a line
// break, as the sender's caption (a settings file keeps each value on a
// line of its own).
bool takesPhrase(const koString& phrase);

// The keys from the engine's getters, in file order, asked as `options` say
// (the defaults: the engine itself); false, with the entries incomplete, at
// the first query that got no answer.
bool askSettings(PellamIf& engine, const engines::LinkOptions& options, engines::SettingsEntries& entries);

using ApplyOptions = engines::ApplyOptions;

// Applies the file's keys through the setters in file order, each read with
// the current value as default, as the engine's reader does between its
// freeze on and off (which the caller sends): the rejected addresses are
// replaced by the file's. False at the first query that got no answer, with
// no setter sent after it, and when a proxy found a value the engine did not
// take.
bool applySettings(PellamIf& engine, const engines::SettingsFileReader& file, const ApplyOptions& options);

}  // namespace pellam
