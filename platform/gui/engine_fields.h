// The fields of an open dialog that show an engine's settings, where the
// engine's queries may go unanswered (a remote panel's). A field shows the
// engine's answer or, once the user changed it, the user's value; never what
// an unanswered query gave (an empty text, 0, false): one whose query went
// unanswered shows no value, and each turn while the dialog shows asks it
// again, until it is answered or the user changes it.
//
//   platform::gui::EngineFields _fields{{
//       {[this] { return showTimeToLive(); },  // asks; false when unanswered
//        [this] { TTLEdit->clear(); }},        // no value
//   }};
//   // Opening: _fields.readAll(); a tick: _fields.turn(until);
//   // the user's change of field 0: _fields.edited(0).
//
// One thread (the one that asks the engine).
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace platform::gui {

class EngineFields {
 public:
  using Clock = std::chrono::steady_clock;

  struct Field {
    // Asks the engine and shows its answer; false where the query went
    // unanswered, nothing shown changed.
    std::function<bool()> read;
    // Shows no value.
    std::function<void()> clear;
  };

  explicit EngineFields(std::vector<Field> fields);

  // Every field asked anew, in order; from the first unanswered on none is
  // asked (an engine that is silent costs one wait) and each shows no value.
  void readAll();
  // Field `field` asked anew; no value where unanswered.
  void read(int field);
  // The fields that show no value, in order, the first always and the
  // others while `until` has not passed, up to the first unanswered.
  // Whether every field asked was answered.
  bool turn(Clock::time_point until);
  // The user changed the field: it shows the user's value from now on.
  void edited(int field);
  // The field shows the engine's value, read another way.
  void filled(int field) { edited(field); }
  // Whether the field shows no value (it waits for the engine's answer).
  bool waiting(int field) const;

 private:
  // Asks the field; cleared and waiting where unanswered.
  bool ask(int field);

  std::vector<Field> _fields;
  std::vector<bool> _waiting;  // per field: shows no value
};

}  // namespace platform::gui
