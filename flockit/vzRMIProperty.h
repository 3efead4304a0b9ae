// vzRMIProperty: the settings of one remote-invocation end. Plain stores; a channel
// applies them when the object is passed to its setProperty.
#pragma once

#include <cstdint>

#include "flockit_export.h"
#include "koObject.h"
#include "koString.h"

class FLOCKIT_API vzRMIProperty : public koObject {
  KO_CLASS_INFO(vzRMIProperty, koObject)

 public:
  // SendPortID: the port this end sends to; ReceivePortID: the port it listens on.
  enum PortIDEnum { SendPortID = 0, ReceivePortID = 1 };

  vzRMIProperty() = default;
  vzRMIProperty(const vzRMIProperty& other) = default;
  vzRMIProperty& operator=(const vzRMIProperty& other) = default;

  void setAddress(const koString& address) { _address = address; }
  const koString& getAddress() const { return _address; }
  // Indexes other than the two ports are ignored (and read as 0).
  void setPort(PortIDEnum id, unsigned short port) {
    if (id == SendPortID || id == ReceivePortID) _ports[id] = port;
  }
  unsigned short getPort(PortIDEnum id) const {
    return id == SendPortID || id == ReceivePortID ? _ports[id] : 0;
  }
  void setTimeToLive(unsigned long ttl) { _timeToLive = static_cast<uint32_t>(ttl); }
  unsigned long getTimeToLive() const { return _timeToLive; }
  void setPacketSize(unsigned size) { _packetSize = size; }
  unsigned getPacketSize() const { return _packetSize; }
  void setMaximumTransmissionRate(unsigned rate) { _maximumTransmissionRate = rate; }
  unsigned getMaximumTransmissionRate() const { return _maximumTransmissionRate; }
  void setTransmissionCount(unsigned count) { _transmissionCount = count; }
  unsigned getTransmissionCount() const { return _transmissionCount; }
  // Milliseconds a call with a result waits for its reply.
  void setInvokeTimeout(unsigned ms) { _invokeTimeout = ms; }
  unsigned getInvokeTimeout() const { return _invokeTimeout; }

 protected:
  ~vzRMIProperty() override;

 private:
  koString _address;
  uint16_t _ports[2] = {0, 0};
  uint32_t _timeToLive = 0;
  uint32_t _packetSize = 0;
  uint32_t _maximumTransmissionRate = 0;
  uint32_t _transmissionCount = 0;
  uint32_t _invokeTimeout = 0;
};
