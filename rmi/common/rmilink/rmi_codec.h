// What the stubs and skeletons of every link share: the encoding of each kind
// of argument and result, the channel settings, the rule by which a channel
// follows a remote address or time-to-live change, and the longer reply wait
// of the slow queries. Compiled into each link library; nothing is exported.
#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <mutex>

#include "koObjectPtr.h"
#include "koString.h"
#include "rmilink/rmi_channel.h"

namespace rmilink {

// How long a query waits for its reply, unless the operation waits longer.
inline constexpr unsigned kInvokeTimeoutMs = 100;
// How often a query that acts on the engine (the table's `acts`) is sent while
// its reply is lost: the engine carries it out once and answers a repeat as it
// did (vzRemoteObject). At 10 % datagram loss about one try in five goes
// unanswered, so about one call in 10,000 answers false after the engine acted.
inline constexpr unsigned kActingTries = 6;

// The buffers that every stub of one library shares. The lock keeps the calls
// of all those stubs one at a time (it is recursive, so a notification that
// calls back in spoils its own result but cannot hang).
struct StubBuffers {
  std::recursive_mutex lock;
  vzInvokeData arguments;
  vzInvokeData result;
  koString text;  // what every const koString& result refers to
};

// Values are little-endian; a missing value reads as false, 0 or "" (the
// buffer checks every length against the bytes that remain).
inline void put(vzInvokeData& data, bool value) { data.writeBool(value); }
inline void put(vzInvokeData& data, int value) { data.writeInt(value); }
inline void put(vzInvokeData& data, unsigned value) { data.writeInt(static_cast<int>(value)); }
inline void put(vzInvokeData& data, unsigned long value) {
  data.writeInt(static_cast<int>(static_cast<std::uint32_t>(value)));
}
inline void put(vzInvokeData& data, const koString& value) { data.writeString(value); }

inline void take(vzInvokeData& data, bool& value) { value = data.readBool(); }
inline void take(vzInvokeData& data, int& value) { value = data.readInt(); }
inline void take(vzInvokeData& data, unsigned& value) {
  value = static_cast<std::uint32_t>(data.readInt());
}
inline void take(vzInvokeData& data, unsigned long& value) {
  value = static_cast<std::uint32_t>(data.readInt());
}
inline void take(vzInvokeData& data, koString& value) { value = data.readString(); }

// A window handle travels as its low 32 bits (X11 window ids fit).
template <typename Handle>
void putHandle(vzInvokeData& data, Handle handle) {
  data.writeInt(static_cast<int>(static_cast<std::uint32_t>(handle)));
}
template <typename Handle>
void takeHandle(vzInvokeData& data, Handle& handle) {
  handle = static_cast<Handle>(static_cast<std::uint32_t>(data.readInt()));
}

// Two ints as one block of 8 bytes: both 0 unless all 8 are there.
inline void putPair(vzInvokeData& data, int first, int second) {
  const int pair[2] = {first, second};
  data.writeInt(pair, 2);
}
inline void takePair(vzInvokeData& data, int& first, int& second) {
  int pair[2] = {};
  data.readInt(pair, 2);
  first = pair[0];
  second = pair[1];
}

// A colour: red, green, blue; three zero bytes when missing. A null array
// sends black and receives nothing.
inline void putColour(vzInvokeData& data, const unsigned char* rgb) {
  static const unsigned char kBlack[3] = {};
  data.writeByte(rgb ? rgb : kBlack, 3);
}
inline void takeColour(vzInvokeData& data, unsigned char* rgb) {
  unsigned char colour[3] = {};
  data.readByte(colour, 3);
  if (!rgb) return;
  for (int i = 0; i < 3; ++i) rgb[i] = colour[i];
}

// The settings both ends start with; only the ports and the time-out differ.
inline koObjectPtr<vzRMIProperty> channelSettings(unsigned short sendPort, unsigned short receivePort,
                                                  unsigned invokeTimeoutMs) {
  koObjectPtr<vzRMIProperty> settings = new vzRMIProperty;
  settings->setAddress("234.5.6.7");
  settings->setPort(vzRMIProperty::SendPortID, sendPort);
  settings->setPort(vzRMIProperty::ReceivePortID, receivePort);
  settings->setTimeToLive(1);
  settings->setPacketSize(1024);
  settings->setMaximumTransmissionRate(10485760);
  settings->setTransmissionCount(2);
  settings->setInvokeTimeout(invokeTimeoutMs);
  return settings;
}

// A channel follows a remote change only to a numeric multicast group and a
// time to live from 1 to 255: both ends apply the same rule, so one malformed
// call can neither strand the engine nor part it from its controllers.
inline bool isMulticastAddress(const koString& address) {
  if (address.isEmpty()) return false;
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return (bytes[0] & 0xF0) == 0xE0;
  if (inet_pton(AF_INET6, address.c_str(), bytes) == 1) return bytes[0] == 0xFF;
  return false;
}
inline bool isValidTimeToLive(unsigned long timeToLive) {
  return timeToLive >= 1 && timeToLive <= 255;
}

// Moves the channel to the group (closing and reopening it when open), under
// its channel lock, so it is safe beside the channel's own thread.
inline void followAddress(vzRemoteBase& channel, const koString& address) {
  if (isMulticastAddress(address)) channel.setAddress(address);
}
inline void followTimeToLive(vzRemoteBase& channel, unsigned long timeToLive) {
  if (isValidTimeToLive(timeToLive)) channel.setTimeToLive(timeToLive);
}

// Lets one query wait at least the given time for its reply; the settings'
// own time-out comes back afterwards. The channel reads the time-out afresh in
// every round, so nothing is reopened.
class LongerWait {
 public:
  LongerWait(vzRemoteBase& channel, unsigned timeoutMs) : _settings(channel.getProperty()) {
    if (!_settings) return;
    _saved = _settings->getInvokeTimeout();
    if (_saved < timeoutMs) _settings->setInvokeTimeout(timeoutMs);
  }
  ~LongerWait() {
    if (_settings) _settings->setInvokeTimeout(_saved);
  }
  LongerWait(const LongerWait&) = delete;
  LongerWait& operator=(const LongerWait&) = delete;

 private:
  koObjectPtr<vzRMIProperty> _settings;
  unsigned _saved = 0;
};

}  // namespace rmilink
