// zeHandle: owns one file descriptor; -1 when empty.
#pragma once

class zeHandle {
 public:
  zeHandle() = default;
  explicit zeHandle(int fd) : _handle(fd) {}
  zeHandle(const zeHandle&) = delete;
  zeHandle& operator=(const zeHandle&) = delete;
  virtual ~zeHandle();

  bool isValid() const { return _handle >= 0; }
  int get() const { return _handle; }
  // Closes the descriptor when one is held; the handle is empty afterwards.
  void close();

 protected:
  int _handle = -1;
};
