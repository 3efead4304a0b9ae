// Datagrams a hostile peer might send, written with the transport's own header
// writer: the first datagram of a message, announcing any length.
#pragma once

#include <cstdint>

#include "koString.h"
#include "zefmtdata.h"
#include "zemulticastgroup.h"

// Sends the header of a message of `totalLength` bytes (in 1024-byte packets) of
// the stream to group:port, and none of its packets. False when it cannot be sent.
inline bool sendMessageHeader(const koString& group, uint16_t port, uint32_t streamId, uint32_t totalLength) {
  MulticastMessageHeader header;
  header.streamId = streamId;
  header.serial = 1;
  header.totalLength = totalLength;
  header.packetSize = 1024;
  header.numPackets = packetsFor(totalLength, header.packetSize);
  char datagram[MulticastMessageHeader::kSize];
  header.write(datagram);
  zeMulticastGroup socket;
  if (!socket.open(zeString(group.c_str()), port, 1, true, 0, zeMulticastGroup::modeSend, false)) return false;
  return socket.send(datagram, sizeof datagram) == 1;
}
