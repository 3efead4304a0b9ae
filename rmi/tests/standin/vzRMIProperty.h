// Test stand-in for the settings of a remote-invocation channel.
#pragma once

#include "koObject.h"
#include "koString.h"

class vzRMIProperty : public koObject {
  KO_CLASS_INFO(vzRMIProperty, koObject)

 public:
  // These index _ports, so only these two ids are valid.
  enum PortIDEnum { SendPortID = 0, ReceivePortID = 1 };
  void setAddress(const koString& address) { _address = address; }
  const koString& getAddress() const { return _address; }
  // A delivery matches an end's send port to a serving end's receive port, and the reply comes
  // back only when that server's send port equals the sender's receive port.
  void setPort(PortIDEnum id, unsigned short port) { _ports[id] = port; }
  unsigned short getPort(PortIDEnum id) const { return _ports[id]; }
  void setTimeToLive(unsigned long value) { _timeToLive = value; }
  unsigned long getTimeToLive() const { return _timeToLive; }
  void setPacketSize(unsigned value) { _packetSize = value; }
  unsigned getPacketSize() const { return _packetSize; }
  void setMaximumTransmissionRate(unsigned value) { _rate = value; }
  unsigned getMaximumTransmissionRate() const { return _rate; }
  void setTransmissionCount(unsigned value) { _count = value; }
  unsigned getTransmissionCount() const { return _count; }
  // Stored as given; the test rig passes milliseconds here, and a skeleton gets 0.
  void setInvokeTimeout(unsigned value) { _timeout = value; }
  unsigned getInvokeTimeout() const { return _timeout; }

 private:
  koString _address;
  unsigned short _ports[2] = {};
  unsigned long _timeToLive = 0;
  unsigned _packetSize = 0, _rate = 0, _count = 0, _timeout = 0;
};
