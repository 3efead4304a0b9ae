// What a failed save's box names, as the programs' tests play it over the
// recording fake: what the library raises inside the save and the errno it
// leaves, and what the box says in English after "Failed to Save setting.".
#pragma once

#include <QString>

#include <cerrno>
#include <cstring>
#include <vector>

#include "flat_fake.h"

namespace vz_gui_test {

struct SaveCause {
  flat_fake::Events raised;
  int error;
  QString shown;        // the box's text
  bool remote = false;  // raised by a proxy alone
};

// The call that stayed unanswered (a remote control's `query`), else the
// file's cause the errno names; a reply lost and asked again is no cause.
inline std::vector<SaveCause> saveCauses(const char* query) {
  const QString failed = "Failed to Save setting.";
  const auto system = [](int error) { return " (" + QString::fromLocal8Bit(std::strerror(error)) + ")"; };
  return {
      {{{"InvokeFailed", query}}, ETIMEDOUT, failed + "\nThere is no response. (" + query + ")", true},
      {{}, EILSEQ, failed + "\nThe file is not a text file."},
      {{}, EACCES, failed + "\nThe file could not be written." + system(EACCES)},
      {{{"InvokeFailed", query}, {"InvokeSucceeded", query}}, ENOSPC,
       failed + "\nThe file could not be written." + system(ENOSPC), true},
      {{}, 0, failed},
  };
}

}  // namespace vz_gui_test
