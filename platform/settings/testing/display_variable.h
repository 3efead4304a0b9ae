// $DISPLAY set (or removed) for a scope: the value before comes back at its
// end.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class DisplayVariable {
 public:
  // Null removes it.
  explicit DisplayVariable(const char* value) {
    if (const char* old = std::getenv("DISPLAY")) _old = old;
    if (value != nullptr)
      ::setenv("DISPLAY", value, 1);
    else
      ::unsetenv("DISPLAY");
  }
  ~DisplayVariable() {
    if (_old)
      ::setenv("DISPLAY", _old->c_str(), 1);
    else
      ::unsetenv("DISPLAY");
  }
  DisplayVariable(const DisplayVariable&) = delete;
  DisplayVariable& operator=(const DisplayVariable&) = delete;

 private:
  std::optional<std::string> _old;
};
