// The UI callback of an engine library and the events the engines raise
// through it. The host registers one function; the engine calls it on the
// thread doing the work, with the engine lock held, so the host must not
// block in it nor call the engine back from another thread while it waits.
#pragma once

#include <cstdint>

#include "flat_types.h"

namespace engines {

inline constexpr const char* kTimerStop = "TimerStop";
inline constexpr const char* kTimerStart = "TimerStart";
inline constexpr const char* kResizeForm = "ResizeForm";
// A value of a settings file the load refused: its key as datum, valid
// during the call.
inline constexpr const char* kSettingNotApplied = "SettingNotApplied";

inline std::intptr_t textDatum(const char* text) { return reinterpret_cast<std::intptr_t>(text); }

// The datum of "ResizeForm" (flat_types.h): the video's size by value.
inline std::intptr_t resizeFormDatum(unsigned width, unsigned height) { return VZ_RESIZE_FORM_DATUM(width, height); }
inline void resizeFormSize(std::intptr_t datum, unsigned& width, unsigned& height) {
  width = VZ_RESIZE_FORM_WIDTH(datum);
  height = VZ_RESIZE_FORM_HEIGHT(datum);
}

// The registered callback; raising without one does nothing. Set and raised
// under the engine lock.
class UiCallback {
 public:
  void set(UICallbackFunction function, void* user) {
    _function = function;
    _user = user;
  }
  void raise(const char* event, std::intptr_t datum = 0) const {
    if (_function) _function(event, datum, _user);
  }

 private:
  UICallbackFunction _function = nullptr;
  void* _user = nullptr;
};

// Raises "TimerStop" now and "TimerStart" when the scope ends: the host
// pauses its polling while the engine may rebuild.
class TimerPause {
 public:
  explicit TimerPause(const UiCallback& callback) : _callback(callback) { _callback.raise(kTimerStop); }
  ~TimerPause() { _callback.raise(kTimerStart); }
  TimerPause(const TimerPause&) = delete;
  TimerPause& operator=(const TimerPause&) = delete;

 private:
  const UiCallback& _callback;
};

}  // namespace engines
