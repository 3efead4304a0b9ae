// HeraldaSender: announces a status record as one message on the status stream.
//
// Threading: every method is called from the owner's thread; send blocks for the
// paced duration of one message. close may also come from another thread and then
// aborts a send in progress; interrupt and resume may come from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Heralda.h"
#include "heralda_export.h"
#include "koObject.h"
#include "koString.h"

class zeMessageSender;
class zeOutputByteStream;

class HERALDA_API HeraldaSender : public koObject {
  KO_CLASS_INFO(HeraldaSender, koObject)

 public:
  // Starts the network; the sender is closed, on "234.5.6.7" port 8000.
  HeraldaSender();
  HeraldaSender(const HeraldaSender&) = delete;
  HeraldaSender& operator=(const HeraldaSender&) = delete;

  // True at once while the open flag is set, even after a failed attempt.
  bool open();
  bool close();
  bool isOpen() const;

  // These reopen the sender when it is open and the value changes.
  void setAddress(const koString& address);
  koString getAddress() const;
  void setPort(unsigned short port);
  unsigned short getPort() const;
  void setTimeToLive(unsigned long ttl);
  unsigned long getTimeToLive() const;
  void setMaxTransmissionRate(unsigned bitsPerSecond);
  unsigned getMaxTransmissionRate() const;
  void setTransmissionCount(unsigned count);
  unsigned getTransmissionCount() const;
  // Applies from the next announcement, without reopening.
  void setPacketSize(unsigned size);
  unsigned getPacketSize() const;

  void setTransmissionOn(bool on);
  bool getTransmissionOn() const;

  // Announces the record once; nothing while transmission is off or closed.
  void send(const Heralda& status);
  // Cuts a send in progress short, and every later one until resume; the
  // sender stays open, so its owner's thread may go on setting it meanwhile.
  void interrupt();
  void resume();

 protected:
  ~HeraldaSender() override;

 private:
  void reopen();

  std::unique_ptr<zeMessageSender> _sender;
  bool _openFlag = false;
  std::atomic<bool> _transmissionOn{true};
  std::unique_ptr<zeOutputByteStream> _writer;
};
