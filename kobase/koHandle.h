// Owns one waitable, closable operating-system handle: a file descriptor.
// Any value but InvalidHandle counts as held (0 included).
#pragma once

#include "kobase_export.h"

class KO_API koHandle {
 public:
  using Handle = int;
  static constexpr Handle InvalidHandle = -1;

  koHandle() noexcept = default;
  explicit koHandle(Handle handle) noexcept : _handle(handle) {}
  virtual ~koHandle();
  koHandle(const koHandle&) = delete;
  koHandle& operator=(const koHandle&) = delete;

  // Replaces the held value without closing the old one.
  void setHandle(Handle handle) { _handle = handle; }
  Handle getHandle() const { return _handle; }
  operator Handle() const { return _handle; }  // NOLINT: implicit by design
  bool isValid() const { return _handle != InvalidHandle; }
  // Closes a held handle; afterwards none is held.
  void close();

 private:
  Handle _handle = InvalidHandle;
};
