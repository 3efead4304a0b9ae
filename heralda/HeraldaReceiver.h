// HeraldaReceiver: receives status messages on its own thread, keeps the last record
// and reports every message with its change mask.
//
// Threading: the callback runs on the receiver's thread, one message at a time; the
// record passed to it is the kept record, written only on that thread. Setters and
// open/close come from the owner's thread; close aborts the thread's blocked wait.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Heralda.h"
#include "heralda_export.h"
#include "koObject.h"
#include "koString.h"

class koThread;
class zeMessageReceiver;

// mask: a HeraldaChangeMask; status: the kept record after the update.
using HeraldaCallback = void (*)(int mask, const Heralda& status, void* user);

class HERALDA_API HeraldaReceiver : public koObject {
  KO_CLASS_INFO(HeraldaReceiver, koObject)

 public:
  // Starts the network and the receiving thread; the receiver is closed.
  HeraldaReceiver(HeraldaCallback callback, void* user);
  HeraldaReceiver(const HeraldaReceiver&) = delete;
  HeraldaReceiver& operator=(const HeraldaReceiver&) = delete;

  bool open();
  bool close();
  bool isOpen() const;

  void setAddress(const koString& address);
  koString getAddress() const;
  void setPort(unsigned short port);
  unsigned short getPort() const;
  void setTimeToLive(unsigned long ttl);
  unsigned long getTimeToLive() const;

  // Messages from these sender addresses are skipped.
  void addRejectionAddress(const koString& address);
  // Out-of-range indexes are ignored.
  void removeRejectionAddress(unsigned index);
  void removeAllRejectionAddress();
  unsigned getNumRejectionAddress() const;
  // Empty for an index out of range.
  koString getRejectionAddress(unsigned index) const;

  void setReceiveOn(bool on);
  bool getReceiveOn() const;

 protected:
  ~HeraldaReceiver() override;

  unsigned threadLoop();
  static unsigned threadLoopProc(void* object);
  // Decodes one message and reports it; malformed messages are dropped.
  void receive(char* data, unsigned length);

 private:
  std::unique_ptr<zeMessageReceiver> _receiver;
  Heralda _kept;  // receiving thread only
  bool _openFlag = false;
  std::atomic<bool> _receiveOn{true};
  HeraldaCallback _callback;
  void* _user;
  std::atomic<bool> _runFlag{true};
  std::unique_ptr<koThread> _thread;
};
