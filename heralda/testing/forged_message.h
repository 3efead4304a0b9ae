// Datagrams a hostile peer might send, written with the transport's own header
// writers: a message that announces any length and carries only its far end.
#pragma once

#include <cstdint>
#include <vector>

#include "koString.h"
#include "zefmtdata.h"
#include "zemulticastgroup.h"

// Sends the header of a message of `totalLength` bytes (in 1024-byte packets) of
// the stream to group:port, then only its last packet. A receiver that takes the
// header grows its buffer to hold that packet's fragment: to the whole length.
// False when it cannot be sent.
inline bool sendMessageEnds(const koString& group, uint16_t port, uint32_t streamId, uint32_t totalLength) {
  MulticastMessageHeader header;
  header.streamId = streamId;
  header.serial = 1;
  header.totalLength = totalLength;
  header.packetSize = 1024;
  header.numPackets = packetsFor(totalLength, header.packetSize);
  char datagram[MulticastMessageHeader::kSize];
  header.write(datagram);

  constexpr uint32_t kPayload = 1024 - MulticastPacketHeader::kSize;
  MulticastPacketHeader last;
  last.serial = header.serial;
  last.numPackets = header.numPackets;
  last.packetIndex = header.numPackets - 1;
  last.fragmentOffset = last.packetIndex * kPayload;
  last.fragmentLength = totalLength - last.fragmentOffset;
  std::vector<char> packet(header.packetSize);
  last.write(packet.data());

  zeMulticastGroup socket;
  if (!socket.open(zeString(group.c_str()), port, 1, true, 0, zeMulticastGroup::modeSend, false)) return false;
  return socket.send(datagram, sizeof datagram) == 1 && socket.send(packet.data(), static_cast<int>(packet.size())) == 1;
}
