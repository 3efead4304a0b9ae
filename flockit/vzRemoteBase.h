// vzRemoteBase: one end of remote invocation: a message sender and a message
// receiver on the remote-invocation stream, and a channel thread that hands every
// received message to the derived class's receive. Messages leave through a send
// queue: the thread that sends one puts its first copy on the wire itself and the
// queue's thread paces the repeats the transmission count asks for, so a caller
// waits for its reply as soon as its request is out.
//
// Threading: open, close and setProperty may come from any thread, the channel
// thread included (a handler may move or close its own channel). The channel
// thread holds the channel lock while it handles a message, so close, setProperty
// and the destructor from another thread wait until a request in flight has been
// carried out and answered; a message that arrives while the channel is closed or
// reopened is dropped unread. An end must not be destroyed from its own channel
// thread.
//
// Serving ends may set an outer lock (vzRemoteObject::setEngineLock), which the
// channel thread takes before the channel lock around every message. Lock order:
// 1. the outer (engine) lock, 2. the channel lock. A thread may hold the outer lock
// while it closes, moves or destroys the end: a channel thread waiting for the
// outer lock gives up once the end is closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "flockit_export.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "vzRMIProperty.h"

class koCriticalSection;
class koThread;
class zeMessageReceiver;
class zeMessageSender;
class zeSendQueue;
class DestinationTurn;

class FLOCKIT_API vzRemoteBase : public koObject {
  KO_CLASS_INFO(vzRemoteBase, koObject)

 public:
  // The longest message an end takes (requests and replies carry a name and a few
  // arguments: texts of a few hundred bytes at most); longer ones are refused
  // before any buffer is allocated for them.
  static constexpr uint32_t kMaximumMessageLength = 64 * 1024;

  vzRemoteBase(const vzRemoteBase&) = delete;
  vzRemoteBase& operator=(const vzRemoteBase&) = delete;

  // True at once while the open flag is set, even after a failed attempt; call close
  // first to retry.
  bool open();
  // Returns once no message is being handled any more.
  bool close();
  // Both sockets are really open.
  bool isOpen() const;

  // The settings object itself: changing it takes effect at the next setProperty.
  const koObjectPtr<vzRMIProperty>& getProperty() const { return _property; }
  // Holds the settings and applies them (reopening an open channel).
  void setProperty(const koObjectPtr<vzRMIProperty>& property);
  // The group and time to live of the settings, read under the channel lock.
  koString getAddress() const;
  unsigned long getTimeToLive() const;
  // Set the group or time to live in the settings and apply them, under the
  // channel lock (reopening an open channel). Nothing without settings or for
  // an unchanged value.
  void setAddress(const koString& address);
  void setTimeToLive(unsigned long timeToLive);

 protected:
  vzRemoteBase();
  ~vzRemoteBase() override;

  virtual void updateProperty();
  // One received message; data is valid only during the call. Channel thread,
  // under the channel lock (and the outer lock when one is set).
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
  // The queue's turn at the destination among the ends of this process; set with
  // the settings.
  std::unique_ptr<DestinationTurn> _turn;
  // Held by the channel thread while it handles a message, and by every change of
  // the channel. Recursive: a handler may move or close its own channel.
  mutable std::recursive_mutex _channelLock;
  // Taken before the channel lock around every message; null: none. Atomic.
  std::atomic<const koCriticalSection*> _outerLock{nullptr};

 private:
  bool openSockets();
  void closeSockets();  // under the channel lock
  // Hands one message to receive unless the channel was closed since `generation`.
  void handle(char* data, unsigned length, uint32_t generation);
  bool enterOuterLock(const koCriticalSection* lock, uint32_t generation) const;

  std::atomic<bool> _openFlag{false};  // the owner's wish
  std::atomic<uint32_t> _generation{0};  // counts closings; written under the channel lock
  koObjectPtr<vzRMIProperty> _property;
  std::atomic<bool> _runFlag{true};
  std::unique_ptr<koThread> _thread;
};
