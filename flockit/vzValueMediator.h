// vzValueMediator: peers on one group and port settle integer values among
// themselves. Each announces its own value every notify interval, keeps the values
// the others announce, forgets those silent for the lost interval, and is told when
// another peer announces its own value.
//
// Threading: setters, open and close from the owner's thread; receiving on the
// message receiver's thread; announcing and expiry on the mediator thread. _lock
// (recursive) guards the lists and the gates; ValueListEvent, ValueDetectedEvent and
// ValueLostEvent are raised with it held, SameValueEvent without. The event procedure
// may close the mediator (the sockets then close when the mediator thread leaves its
// loop) but not reopen it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "flockit_export.h"
#include "koCriticalSection.h"
#include "koObject.h"
#include "koString.h"

class koThread;
class zeMessageReceiver;
class zeMessageSender;

// The current list of other peers' values, valid only during the event call.
struct ValueListData {
  uint32_t count;
  const int* values;
};

class FLOCKIT_API vzValueMediator : public koObject {
  KO_CLASS_INFO(vzValueMediator, koObject)

 public:
  enum EventTypeEnum {
    ValueListEvent = 0,      // data: ValueListData*
    SameValueEvent = 1,      // data: null
    ValueDetectedEvent = 2,  // data: the value, carried in the pointer
    ValueLostEvent = 3,      // data: the value, carried in the pointer
  };
  using ValueMediatorEventProc = void (*)(EventTypeEnum type, void* data, void* user);

  static constexpr uint32_t StreamId = 0x2D170E64;
  // Every message has this size; a longer one is refused unread.
  static constexpr uint32_t MessageSize = 36;
  // Distinct values kept; further new values are ignored.
  static constexpr uint32_t MaxValues = 1024;

  vzValueMediator(ValueMediatorEventProc procedure, void* user);
  vzValueMediator(const vzValueMediator&) = delete;
  vzValueMediator& operator=(const vzValueMediator&) = delete;

  bool open();
  bool close();
  bool isOpen() const;

  void setAddress(const koString& address);
  koString getAddress() const;
  void setPort(unsigned short port);
  unsigned short getPort() const;
  void setTimeToLive(unsigned long ttl);
  unsigned long getTimeToLive() const;
  void setPacketSize(unsigned size);
  unsigned getPacketSize() const;

  void addRejectionAddress(const koString& address);
  void removeRejectionAddress(unsigned index);
  void removeAllRejectionAddress();
  unsigned getNumRejectionAddress() const;
  koString getRejectionAddress(unsigned index) const;

  void setValue(int value) { _value = value; }
  int getValue() const { return _value; }
  void setNotifyInterval(unsigned long ms) { _notifyInterval = static_cast<uint32_t>(ms); }
  unsigned long getNotifyInterval() const { return _notifyInterval; }
  void setReceiveLostInterval(unsigned long ms) { _lostInterval = static_cast<uint32_t>(ms); }
  unsigned long getReceiveLostInterval() const { return _lostInterval; }
  void setEventBlankTimeInValueDetected(unsigned long ms);
  unsigned long getEventBlankTimeInValueDetected() const;
  void setEventBlankTimeInValueLost(unsigned long ms);
  unsigned long getEventBlankTimeInValueLost() const;

  // A value from minimum to maximum - 1; minimum when maximum is not above it.
  static int getFreeValue(int minimum, int maximum);

 protected:
  ~vzValueMediator() override;

  unsigned threadLoop();
  static unsigned threadLoopProc(void* object);
  void receive(char* data, unsigned length);
  static void receiveProc(char* data, uint32_t length, void* user);

 private:
  // Armed by an event; fires once when more than the blank time has passed.
  struct EventGate {
    uint32_t blankTime;
    bool armed = false;
    uint32_t armedAt = 0;
    void arm(uint32_t now);
    bool fire(uint32_t now);
  };

  void buildIdentity();
  void startThread();
  void stopThread();
  // On the mediator thread or inside receive on the receiving thread.
  bool onWorkerThread() const;
  void send();

  unsigned char _identity[32] = {};  // written by open before the sockets open
  std::atomic<int> _value{0};
  std::atomic<uint32_t> _notifyInterval{2500};
  std::atomic<uint32_t> _lostInterval{5000};
  std::vector<int> _values;         // _lock
  std::vector<uint32_t> _lastSeen;  // _lock; tick count, parallel to _values
  ValueMediatorEventProc _procedure;
  void* _user;
  EventGate _detectedGate{1000};  // _lock
  EventGate _lostGate{10000};     // _lock
  std::unique_ptr<zeMessageSender> _sender;
  std::unique_ptr<zeMessageReceiver> _receiver;
  std::atomic<bool> _openFlag{false};
  std::atomic<bool> _runFlag{false};
  std::unique_ptr<koThread> _thread;
  std::atomic<std::thread::id> _threadId{};  // the mediator thread while it runs
  koCriticalSection _lock;
};
