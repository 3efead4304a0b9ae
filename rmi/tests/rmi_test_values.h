// Test support shared by the link tests: an encoder of our own for expected
// bytes, the recorder behind the fake engines, and the shape of a case.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "koString.h"

namespace rmitest {

using Bytes = std::vector<unsigned char>;

inline void appendLittleEndian(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
inline void append(Bytes& out, bool value) { out.push_back(value ? 1 : 0); }
inline void append(Bytes& out, int value) {
  appendLittleEndian(out, static_cast<std::uint32_t>(value), 4);
}
inline void append(Bytes& out, unsigned value) { appendLittleEndian(out, value, 4); }
inline void append(Bytes& out, unsigned long value) {
  appendLittleEndian(out, static_cast<std::uint32_t>(value), 4);
}
inline void append(Bytes& out, const koString& value) {
  appendLittleEndian(out, value.length(), 4);
  for (unsigned i = 0; i < value.length(); ++i) out.push_back(static_cast<unsigned char>(value[i]));
}
inline void appendColour(Bytes& out, const unsigned char* rgb) {
  for (int i = 0; i < 3; ++i) out.push_back(rgb[i]);
}

template <typename T>
Bytes bytes(const T& value) {
  Bytes out;
  append(out, value);
  return out;
}
inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The colour a case sends (index below 8) or answers.
inline const unsigned char* colour(int slot, int index) {
  thread_local unsigned char rgb[3];
  rgb[0] = static_cast<unsigned char>(slot);
  rgb[1] = static_cast<unsigned char>(0x80 + index);
  rgb[2] = 0xFF;
  return rgb;
}
inline Bytes colourBytes(int slot, int index) {
  const unsigned char* rgb = colour(slot, index);
  return Bytes(rgb, rgb + 3);
}
inline void fillColour(unsigned char* rgb, int slot, int index) {
  const unsigned char* from = colour(slot, index);
  for (int i = 0; i < 3; ++i) rgb[i] = from[i];
}

// What a fake engine saw of one call.
struct Call {
  std::string name;
  Bytes arguments;
};

// The calls a fake engine received, in order, from whatever thread.
class Recorder {
 public:
  void clear() {
    std::lock_guard<std::mutex> guard(_lock);
    _calls.clear();
  }
  // Waits until at least count calls arrived or the time is up.
  std::vector<Call> waitFor(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> guard(_lock);
    _arrived.wait_for(guard, limit, [&] { return _calls.size() >= count; });
    return _calls;
  }
  std::vector<Call> calls() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _calls;
  }

 protected:
  void record(Call call) const {
    std::lock_guard<std::mutex> guard(_lock);
    _calls.push_back(std::move(call));
    _arrived.notify_all();
  }

 private:
  mutable std::mutex _lock;
  mutable std::condition_variable _arrived;
  mutable std::vector<Call> _calls;
};

// One operation: the call made through the interface (answering the bytes of
// what it returned), the argument bytes the engine must see, the result bytes.
template <typename Interface>
struct Case {
  const char* name;
  char kind;  // 'S' one-way with arguments, 'N' one-way without, 'Q' query
  std::function<Bytes(Interface&)> call;
  Bytes arguments;
  Bytes result;
};

}  // namespace rmitest
