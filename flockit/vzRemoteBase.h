// vzRemoteBase: one end of remote invocation: a message sender and a message
// receiver on the remote-invocation stream, and a channel thread that hands every
// received message to the derived class's receive. Messages leave through a send
// queue: the thread that sends one puts its first copy on the wire itself and the
// queue's thread paces the repeats the transmission count asks for, so a caller
// waits for its reply as soon as its request is out.
//
// Threading: open, close and setProperty come from the owner's thread or from the
// channel thread itself (a handler may move or close its own channel); neither waits
// for the channel thread. The destructor stops the channel thread; each derived class
// stops it first in its own destructor (stopThread), so receive never runs on a
// half-destroyed object. An end must not be destroyed from its own channel thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "flockit_export.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "vzRMIProperty.h"

class koThread;
class zeMessageReceiver;
class zeMessageSender;
class zeSendQueue;

class FLOCKIT_API vzRemoteBase : public koObject {
  KO_CLASS_INFO(vzRemoteBase, koObject)

 public:
  vzRemoteBase(const vzRemoteBase&) = delete;
  vzRemoteBase& operator=(const vzRemoteBase&) = delete;

  // True at once while the open flag is set, even after a failed attempt; call close
  // first to retry.
  bool open();
  bool close();
  // Both sockets are really open.
  bool isOpen() const;

  const koObjectPtr<vzRMIProperty>& getProperty() const { return _property; }
  // Holds the settings and applies them (reopening an open channel).
  void setProperty(const koObjectPtr<vzRMIProperty>& property);

 protected:
  vzRemoteBase();
  ~vzRemoteBase() override;

  virtual void updateProperty();
  // One received message; data is valid only during the call. Channel thread.
  virtual void receive(char* data, unsigned length) = 0;

  unsigned threadLoop();
  static unsigned threadLoopProc(void* object);
  // Closes the channel and waits for the channel thread to end; idempotent.
  void stopThread();

  std::unique_ptr<zeMessageSender> _sender;
  std::unique_ptr<zeMessageReceiver> _receiver;
  // Sends through _sender on a thread of its own. Settings change and the channel
  // closes only once it has sent what it holds, so no message goes to a moved channel.
  std::unique_ptr<zeSendQueue> _queue;

 private:
  bool openSockets();
  void closeSockets();

  std::atomic<bool> _openFlag{false};  // the owner's wish
  koObjectPtr<vzRMIProperty> _property;
  std::atomic<bool> _runFlag{true};
  std::unique_ptr<koThread> _thread;
};
