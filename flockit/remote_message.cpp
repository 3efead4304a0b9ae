/*
 * Lays out and reads back the two remote-invocation messages. The writers reset the stream and
 * write every field in order. The parsers walk the bytes with a Cursor and fill a local message.
 * They assign to out only once every check has passed, so a failed parse leaves out untouched.
 * Parsed pointers point into the given data and stay valid only while it lives.
 */
#include "remote_message.h"

#include "zebyteorder.h"
#include "zeoutputbytestream.h"

namespace {

constexpr uint32_t kRequestKind = 0;
constexpr uint32_t kReplyKind = 1;

// Walks a received message; every step checks what remains first.
struct Cursor {
  const char* data;
  uint32_t length;
  uint32_t position = 0;

  bool u32(uint32_t& v) {
    // Position never passes length, so length - position is what remains without wrapping: with 10
    // bytes and position 8, two remain and the read fails.
    if (data == nullptr || length - position < 4) return false;
    v = ze::getLE32(data + position);
    position += 4;
    return true;
  }
  bool bytes(uint32_t n, const char*& at) {
    // Comparing n with what remains, not position + n with length, keeps a huge n such as
    // 0xFFFFFFFF from wrapping the sum.
    if (n > length - position) return false;
    at = data + position;
    position += n;
    return true;
  }
};

}  // namespace

void writeRemoteInvokeRequest(zeOutputByteStream& writer, uint32_t counter, uint32_t caller,
                              const char* name, uint32_t nameLength, const void* arguments,
                              uint32_t argumentLength) {
  writer.reset();
  writer.writeInt(kRequestKind);
  writer.writeInt(static_cast<int>(counter));
  writer.writeInt(static_cast<int>(caller));
  // The length counts the zero written after the name: "add" goes out as 4.
  writer.writeInt(static_cast<int>(nameLength + 1));
  writer.writeBytes(name, nameLength);
  writer.writeByte(0);
  writer.writeInt(static_cast<int>(argumentLength));
  if (argumentLength > 0) writer.writeBytes(arguments, argumentLength);
}

void writeRemoteInvokeReply(zeOutputByteStream& writer, uint32_t counter, uint32_t caller,
                            const void* result, uint32_t resultLength) {
  writer.reset();
  writer.writeInt(kReplyKind);
  writer.writeInt(static_cast<int>(counter));
  writer.writeInt(static_cast<int>(caller));
  writer.writeInt(static_cast<int>(resultLength));
  if (resultLength > 0) writer.writeBytes(result, resultLength);
}

bool parseRemoteInvokeRequest(const char* data, uint32_t length, RemoteInvokeRequest& out) {
  Cursor in{data, length};
  uint32_t kind = 0, nameLength = 0, argumentLength = 0;
  RemoteInvokeRequest request;
  if (!in.u32(kind) || kind != kRequestKind || !in.u32(request.counter) || !in.u32(request.caller) ||
      !in.u32(nameLength))
    return false;
  // Zero is refused here, before name[nameLength - 1] is read.
  if (nameLength == 0 || nameLength > RemoteInvokeMaxNameLength) return false;
  if (!in.bytes(nameLength, request.name) || request.name[nameLength - 1] != 0) return false;
  if (request.name[0] == 0) return false;  // an empty name is no operation's
  if (!in.u32(argumentLength) || !in.bytes(argumentLength, request.arguments)) return false;
  request.argumentLength = argumentLength;
  out = request;
  return true;
}

bool parseRemoteInvokeReply(const char* data, uint32_t length, RemoteInvokeReply& out) {
  Cursor in{data, length};
  uint32_t kind = 0;
  RemoteInvokeReply reply;
  if (!in.u32(kind) || kind != kReplyKind || !in.u32(reply.counter) || !in.u32(reply.caller) ||
      !in.u32(reply.resultLength) || !in.bytes(reply.resultLength, reply.result))
    return false;
  out = reply;
  return true;
}
