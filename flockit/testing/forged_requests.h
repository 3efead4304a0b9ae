// A remote-invocation request as a hostile peer sends it: its name and
// arguments as they stand, an empty name among them, which no stub sends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "remote_message.h"
#include "zemessagesender.h"
#include "zeoutputbytestream.h"

// Sends one request to group:port with time to live 1; false when it could
// not be sent.
inline bool sendForgedRequest(const char* group, uint16_t port, std::string_view name,
                              const std::vector<unsigned char>& arguments) {
  zeOutputByteStream request;
  writeRemoteInvokeRequest(request, 1, 0x46524744, name.data(), static_cast<uint32_t>(name.size()), arguments.data(),
                           static_cast<uint32_t>(arguments.size()));
  const char* bytes = nullptr;
  uint32_t length = 0;
  request.getBuffer(&bytes, &length);
  zeMessageSender sender(RemoteInvokeStreamId);
  sender.setAddress(group);
  sender.setPort(port);
  sender.setTimeToLive(1);
  return sender.open() && sender.send(bytes, length) && sender.close();
}
