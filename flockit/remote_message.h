// The two messages of remote invocation on stream 0x33334608; all numbers u32 LE.
//
//   RemoteInvokeRequest: 0 kind 0 | 4 counter | 8 caller | 12 N | 16 name + zero (N)
//                        | 16+N A | 20+N argument bytes (A)
//   RemoteInvokeReply:   0 kind 1 | 4 counter | 8 caller | 12 R | 16 result bytes (R)
//
// Parsing checks every length against what remains; a message that fails any check
// is dropped whole.
#pragma once

#include <cstdint>

class zeOutputByteStream;

constexpr uint32_t RemoteInvokeStreamId = 0x33334608;
// Longest operation name, its zero included.
constexpr uint32_t RemoteInvokeMaxNameLength = 1024;

struct RemoteInvokeRequest {
  uint32_t counter = 0;
  uint32_t caller = 0;
  const char* name = nullptr;  // zero-terminated, inside the parsed message
  const char* arguments = nullptr;
  uint32_t argumentLength = 0;
};

struct RemoteInvokeReply {
  uint32_t counter = 0;
  uint32_t caller = 0;
  const char* result = nullptr;
  uint32_t resultLength = 0;
};

void writeRemoteInvokeRequest(zeOutputByteStream& writer, uint32_t counter, uint32_t caller,
                              const char* name, uint32_t nameLength, const void* arguments,
                              uint32_t argumentLength);
void writeRemoteInvokeReply(zeOutputByteStream& writer, uint32_t counter, uint32_t caller,
                            const void* result, uint32_t resultLength);

// False unless the message is a whole request whose name (1 to 1024 bytes) ends with
// its zero byte and does not begin with it (an empty name).
bool parseRemoteInvokeRequest(const char* data, uint32_t length, RemoteInvokeRequest& out);
// False unless the message is a whole reply.
bool parseRemoteInvokeReply(const char* data, uint32_t length, RemoteInvokeReply& out);
