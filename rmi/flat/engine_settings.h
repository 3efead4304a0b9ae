// The engines' settings as data: per setting its settings-file key, the form
// of its text, the values the engine takes, what a text that is no value of
// the form gives, its names, its default and whether it is a key of the
// settings file or a registry value. The sender's and the receiver's rows
// are generated from their tables (rmi/orrin/OrrinIf.settings,
// rmi/pellam/PellamIf.settings: OrrinIfSettings.h, PellamIfSettings.h). The
// engines' setters refuse what a row does not take, whichever way the value
// arrives (a remote call, the host, a settings file, the registry); the
// settings-file readers parse by the row; the programs' up-down controls
// offer only values the row takes. C++ only, header only: the engines, the
// proxies and the programs include it.
#pragma once

#include <algorithm>
#include <string_view>
#include <utility>

namespace engine_settings {

enum class Form {
  Switch,  // "true" or "false" in any case; any other text is false
  Number,  // a decimal number, read as the private-profile integer reader does
  Rate,    // bit/s: an unsigned number carried in an int (above 2^31 - 1 negative),
           // written and read as the unsigned number: no negative text is a rate
  Name,    // one of the row's names, compared without case
  Text,    // any text, taken as it stands (no value of its own)
};

struct Setting {
  const char* key;  // the settings-file key (and registry value name, where `registry`)
  Form form;
  long long low = 0, high = 0;  // the values the engine takes (a rate as its unsigned number)
  long long fallback = 0;      // what a text that is no value of the form gives
  // Names: names[i] stands for first + i; a value without a name is written
  // with the fallback's name.
  const char* const* names = nullptr;
  int nameCount = 0;
  int first = 0;
  // One more value taken outside low..high, with its name (-1: none).
  long long extra = -1;
  const char* extraName = nullptr;
  bool registry = false;  // a registry value of the same name
  bool file = false;      // a key of the settings file
  // What a fresh engine holds, where it does not depend on the machine.
  long long initial = 0;
  bool hasInitial = false;
  const char* initialText = nullptr;

  constexpr bool takes(long long value) const {
    return (value >= low && value <= high) || (extraName != nullptr && value == extra);
  }
  // Up-down limits within both a dialog's own and the row's.
  constexpr std::pair<int, int> limits(int dialogLow, int dialogHigh) const {
    return {static_cast<int>(std::max<long long>(dialogLow, low)),
            static_cast<int>(std::min<long long>(dialogHigh, high))};
  }
};

// A rate as the row compares it: the unsigned number the int carries.
constexpr long long rateValue(int carried) { return static_cast<unsigned>(carried); }

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower(x) == lower(y);
         });
}

// The text a value is written as.
inline const char* nameOf(const Setting& row, long long value) {
  if (row.extraName != nullptr && value == row.extra) return row.extraName;
  const long long i = value - row.first;
  if (i >= 0 && i < row.nameCount) return row.names[i];
  const long long f = row.fallback - row.first;
  return row.names[f >= 0 && f < row.nameCount ? f : 0];
}

// The value a file's text gives by the row's form; `recognised` says whether
// the text was a value of the form (else the fallback came).
inline long long parse(const Setting& row, std::string_view text, bool& recognised) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  recognised = true;
  switch (row.form) {
    case Form::Switch:
      if (equalNoCase(text, "true")) return 1;
      recognised = equalNoCase(text, "false");
      return 0;
    case Form::Text: break;
    case Form::Name:
      for (int i = 0; i < row.nameCount; ++i)
        if (equalNoCase(text, row.names[i])) return row.first + i;
      if (row.extraName != nullptr && equalNoCase(text, row.extraName)) return row.extra;
      break;
    case Form::Number:
    case Form::Rate: {
      // A sign and leading digits, saturating. A negative number stays
      // negative for the row's range to judge: it never wraps.
      const bool negative = !text.empty() && text.front() == '-';
      if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
      long long n = 0;
      std::size_t digits = 0;
      for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        n = std::min<long long>(n * 10 + (text[digits] - '0'), 1LL << 40);
      if (digits == 0) break;
      return negative ? -n : n;
    }
  }
  recognised = false;
  return row.fallback;
}

// The multi-stream receiver (section "MultiReceiver").
namespace tessel {

inline constexpr Setting kMediaReceiverCount{"NumberOfMediaReceiver", Form::Number, 0, 64, 0};

}  // namespace tessel

}  // namespace engine_settings
