// libFuzzer target: received remote-invocation requests and replies, and the
// invoke data a stub reads from them.
//
// Input: a mode byte (even: request, odd: reply), for a reply a script length
// byte and that many script bytes, then the message. A request's script is its
// operation name. Each script byte is one read of the invoke data: its low
// three bits pick the type (bool, byte, short, int, float, string, raw bytes,
// the same as an array), the rest the array length.
//
// Checks: a parsed request has a name; a parsed message lies inside the input
// and writes back to the same message; reads never pass the data, a read that
// does not fit gives zeros and leaves the position, and a string is never
// longer than what remained.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "remote_message.h"
#include "vzInvokeData.h"
#include "zeoutputbytestream.h"

namespace {

[[noreturn]] void fail() { std::abort(); }

bool allZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

template <typename T>
void readArray(vzInvokeData& d, unsigned n, void (vzInvokeData::*read)(T*, unsigned)) {
  std::unique_ptr<T[]> values(new T[n]());
  const uint32_t before = d.getReadPosition();
  (d.*read)(values.get(), n);
  const uint32_t after = d.getReadPosition();
  if (after != before && after != before + sizeof(T) * n) fail();
  if (after == before && n != 0 && !allZero(values.get(), sizeof(T) * n)) fail();
}

void readScript(vzInvokeData& d, const unsigned char* script, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned count = script[i] >> 3;
    const uint32_t before = d.getReadPosition();
    const uint32_t remaining = d.getDataLength() - before;
    switch (script[i] & 7) {
      case 0: {
        const bool v = d.readBool();
        if (d.getReadPosition() == before && v) fail();
        break;
      }
      case 1:
        if (d.readByte() != 0 && d.getReadPosition() == before) fail();
        break;
      case 2:
        if (d.readShort() != 0 && d.getReadPosition() == before) fail();
        break;
      case 3:
        if (d.readInt() != 0 && d.getReadPosition() == before) fail();
        break;
      case 4: {
        const float v = d.readFloat();
        if (d.getReadPosition() == before && v != 0.0f) fail();
        break;
      }
      case 5: {
        const koString text = d.readString();
        if (text.length() + 4 > remaining && !text.isEmpty()) fail();
        break;
      }
      case 6: {
        unsigned char raw[32] = {};
        const bool read = d._read(raw, count);
        if (read != (count != 0 && count <= remaining)) fail();
        break;
      }
      case 7:
        switch (count & 3) {
          case 0: readArray<bool>(d, count >> 2, &vzInvokeData::readBool); break;
          case 1: readArray<short>(d, count >> 2, &vzInvokeData::readShort); break;
          case 2: readArray<int>(d, count >> 2, &vzInvokeData::readInt); break;
          case 3: readArray<float>(d, count >> 2, &vzInvokeData::readFloat); break;
        }
        break;
    }
    if (d.getReadPosition() > d.getDataLength() || d.getReadPosition() < before) fail();
  }
}

bool inside(const char* p, uint32_t n, const char* data, uint32_t length) {
  return n == 0 || (p >= data && n <= length && p - data <= static_cast<std::ptrdiff_t>(length - n));
}

void request(const char* data, uint32_t length) {
  RemoteInvokeRequest r;
  if (!parseRemoteInvokeRequest(data, length, r)) return;
  const uint32_t nameLength = static_cast<uint32_t>(strnlen(r.name, RemoteInvokeMaxNameLength));
  // The name ends at its first zero; an empty name is no operation's and never parses.
  if (nameLength == 0 || nameLength >= RemoteInvokeMaxNameLength || !inside(r.name, nameLength + 1, data, length) ||
      !inside(r.arguments, r.argumentLength, data, length))
    fail();

  // As the remote object hands the arguments to the operation.
  vzInvokeData arguments;
  arguments.setDataLength(r.argumentLength);
  if (r.argumentLength > 0) std::memcpy(arguments.getData(), r.arguments, r.argumentLength);
  readScript(arguments, reinterpret_cast<const unsigned char*>(r.name), nameLength);

  zeOutputByteStream out;
  writeRemoteInvokeRequest(out, r.counter, r.caller, r.name, nameLength, r.arguments, r.argumentLength);
  const char* again = nullptr;
  uint32_t againLength = 0;
  out.getBuffer(&again, &againLength);
  RemoteInvokeRequest s;
  if (!parseRemoteInvokeRequest(again, againLength, s) || s.counter != r.counter || s.caller != r.caller ||
      std::strcmp(s.name, r.name) != 0 || s.argumentLength != r.argumentLength ||
      (r.argumentLength > 0 && std::memcmp(s.arguments, r.arguments, r.argumentLength) != 0))
    fail();
}

void reply(const char* data, uint32_t length, const unsigned char* script, size_t scriptLength) {
  RemoteInvokeReply r;
  if (!parseRemoteInvokeReply(data, length, r)) return;
  if (!inside(r.result, r.resultLength, data, length)) fail();

  // As the calling end keeps the result for the stub.
  vzInvokeData result;
  result.setDataLength(r.resultLength);
  if (r.resultLength > 0) std::memcpy(result.getData(), r.result, r.resultLength);
  vzInvokeData copy(result);
  readScript(copy, script, scriptLength);

  zeOutputByteStream out;
  writeRemoteInvokeReply(out, r.counter, r.caller, r.result, r.resultLength);
  const char* again = nullptr;
  uint32_t againLength = 0;
  out.getBuffer(&again, &againLength);
  RemoteInvokeReply s;
  if (!parseRemoteInvokeReply(again, againLength, s) || s.counter != r.counter || s.caller != r.caller ||
      s.resultLength != r.resultLength || (r.resultLength > 0 && std::memcmp(s.result, r.result, r.resultLength) != 0))
    fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > UINT32_MAX) return 0;
  const bool isReply = data[0] & 1;
  ++data;
  --size;
  if (!isReply) {
    request(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    return 0;
  }
  if (size < 1) return 0;
  const size_t scriptLength = std::min<size_t>(data[0], size - 1);
  const unsigned char* script = data + 1;
  data += 1 + scriptLength;
  size -= 1 + scriptLength;
  reply(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), script, scriptLength);
  return 0;
}
