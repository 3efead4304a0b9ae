/*
 * Tracks, per field, whether it still waits for the engine: ask() reads a field or clears it,
 * readAll() stops asking at the first silence, and turn() asks the waiting fields again until a
 * deadline.
 */
#include "engine_fields.h"

#include <utility>

namespace platform::gui {

EngineFields::EngineFields(std::vector<Field> fields)
    : _fields(std::move(fields)), _waiting(_fields.size(), true) {}

void EngineFields::readAll() {
  bool answered = true;
  for (std::size_t i = 0; i < _fields.size(); ++i) {
    // Once a field has gone unanswered, the rest are cleared without being asked.
    if (answered) {
      answered = ask(static_cast<int>(i));
      continue;
    }
    _fields[i].clear();
    _waiting[i] = true;
  }
}

void EngineFields::read(int field) { ask(field); }

bool EngineFields::turn(Clock::time_point until) {
  bool first = true;
  for (std::size_t i = 0; i < _fields.size(); ++i) {
    if (!_waiting[i]) continue;
    // The deadline is checked only before the later asks, so each turn asks at least one waiting
    // field.
    if (!first && Clock::now() >= until) return true;
    first = false;
    if (!ask(static_cast<int>(i))) return false;
  }
  return true;
}

void EngineFields::edited(int field) { _waiting.at(static_cast<std::size_t>(field)) = false; }

bool EngineFields::waiting(int field) const { return _waiting.at(static_cast<std::size_t>(field)); }

bool EngineFields::ask(int field) {
  const auto i = static_cast<std::size_t>(field);
  if (_fields.at(i).read()) {
    _waiting[i] = false;
    return true;
  }
  _fields[i].clear();
  _waiting[i] = true;
  return false;
}

}  // namespace platform::gui
