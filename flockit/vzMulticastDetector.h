// vzMulticastDetector: notes when the last complete message of any kind arrived on
// one group and port.
//
// Threading: setters, open, close and detected come from the owner's thread; the
// arrival time is written on the receiver's thread (atomic).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "flockit_export.h"
#include "koObject.h"
#include "koString.h"

class zeMessageReceiver;

class FLOCKIT_API vzMulticastDetector : public koObject {
  KO_CLASS_INFO(vzMulticastDetector, koObject)

 public:
  // The longest message noted: detectors watch the status port, whose messages
  // hold a fixed part and a group address. Longer ones are refused unread, so no
  // peer can make a detector allocate more.
  static constexpr uint32_t kMaximumMessageLength = 4096;

  vzMulticastDetector();
  vzMulticastDetector(const vzMulticastDetector&) = delete;
  vzMulticastDetector& operator=(const vzMulticastDetector&) = delete;

  // These forget the last arrival and reopen when open and the value changes.
  void setAddress(const koString& address);
  koString getAddress() const;
  void setPort(unsigned short port);
  unsigned short getPort() const;
  // Fall back to a plain unicast socket when the group cannot be joined.
  void setTryUnicast(bool on);
  bool getTryUnicast() const;

  // True at once while the open flag is set, even after a failed attempt.
  bool open();
  bool close();
  bool isOpen() const;

  // A message arrived within the last milliseconds.
  bool detected(unsigned long milliseconds) const;

 protected:
  ~vzMulticastDetector() override;
  void receive(char* data, unsigned length);
  static void receiveProc(char* data, uint32_t length, void* user);

 private:
  void reopen();

  std::unique_ptr<zeMessageReceiver> _receiver;
  bool _openFlag = false;
  std::atomic<uint32_t> _lastArrival{0};  // tick count; 0 = nothing since (re)opening
};
