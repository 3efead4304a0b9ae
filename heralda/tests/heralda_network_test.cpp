// Status sender to status receiver over the network namespace.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "HeraldaReceiver.h"
#include "HeraldaSender.h"
#include "netns_test.h"
#include "test_group.h"
#include "koObjectPtr.h"

namespace {

using namespace std::chrono_literals;

// Holds a copy of the status, because the record the callback receives is the receiver's kept one,
// overwritten by the next message.
struct Report {
  int mask;
  Heralda status;
};

// Collects what the receiver reports, for the test thread to wait on.
class Reports {
 public:
  // Runs on the receiver's thread. The lock guards the queue against the test thread, and
  // `push_back` copies the record before the callback returns.
  static void callback(int mask, const Heralda& status, void* user) {
    auto* self = static_cast<Reports*>(user);
    std::lock_guard lock(self->_mutex);
    self->_reports.push_back({mask, status});
    self->_arrived.notify_all();
  }

  // The predicate form finds a report that arrived before the wait and rides out spurious wakeups.
  // It returns false when nothing is queued after `within`.
  bool next(Report& out, std::chrono::milliseconds within = 2000ms) {
    std::unique_lock lock(_mutex);
    if (!_arrived.wait_for(lock, within, [this] { return !_reports.empty(); })) return false;
    out = _reports.front();
    _reports.pop_front();
    return true;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _arrived;
  std::deque<Report> _reports;
};

class HeraldaNetwork : public ::testing::Test {
 protected:
  // Each test gets its own group from `testGroup()`. The addresses are set while both ends are
  // closed, so the setters only store them before the opens.
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    _sender = new HeraldaSender();
    _receiver = new HeraldaReceiver(&Reports::callback, &_reports);
    _sender->setAddress(testGroup());
    _receiver->setAddress(testGroup());
    ASSERT_TRUE(_sender->open());
    ASSERT_TRUE(_receiver->open());
  }

  // Sends the record and returns what the receiver reports, or -1 when nothing came.
  int announce(const Heralda& status, std::chrono::milliseconds within = 2000ms) {
    _sender->send(status);
    Report report;
    if (!_reports.next(report, within)) return -1;
    _last = report.status;
    return report.mask;
  }

  // Declared before `_sender` and `_receiver`, so it is destroyed after them and the callback
  // never reaches a destroyed `Reports`.
  Reports _reports;
  koObjectPtr<HeraldaSender> _sender;
  koObjectPtr<HeraldaReceiver> _receiver;
  Heralda _last;
};

Heralda sampleRecord() {
  Heralda status;
  status.focusDisplay = 2;
  status.bulgelensOutputVideoResolution = 6;
  status.bulgelensMaskWidth = 200;
  status.multicastAddress = "234.5.6.7";
  return status;
}

TEST_F(HeraldaNetwork, Defaults) {
  koObjectPtr<HeraldaSender> fresh = new HeraldaSender();
  EXPECT_STREQ(fresh->getAddress().c_str(), "234.5.6.7");
  koObjectPtr<HeraldaReceiver> freshReceiver = new HeraldaReceiver(nullptr, nullptr);
  EXPECT_STREQ(freshReceiver->getAddress().c_str(), "234.5.6.7");
  EXPECT_EQ(freshReceiver->getPort(), 8000);
  EXPECT_STREQ(_receiver->getAddress().c_str(), testGroup().c_str());
  EXPECT_EQ(_sender->getPort(), 8000);
  EXPECT_EQ(_receiver->getPort(), 8000);
  EXPECT_EQ(_sender->getTimeToLive(), 1u);
  EXPECT_EQ(_sender->getTransmissionCount(), 1u);
  EXPECT_EQ(_sender->getMaxTransmissionRate(), 10485760u);
  EXPECT_EQ(_sender->getPacketSize(), 1024u);
  EXPECT_TRUE(_sender->getTransmissionOn());
  EXPECT_TRUE(_receiver->getReceiveOn());
  EXPECT_TRUE(_sender->isDerivedFrom(koObject::getStaticClassType()));
  EXPECT_TRUE(_receiver->isDerivedFrom(HeraldaReceiver::getStaticClassType()));
  EXPECT_FALSE(_receiver->isDerivedFrom(HeraldaSender::getStaticClassType()));
}

TEST_F(HeraldaNetwork, FirstRecordCarriesItsMaskThenUnchangedGivesZero) {
  const Heralda status = sampleRecord();
  // First message against a default kept record: 0x004 `focusDisplay`, 0x010 bulge-lens output
  // resolution, 0x040 mask width, 0x800 address.
  EXPECT_EQ(announce(status), 0x004 | 0x010 | 0x040 | 0x800);
  EXPECT_EQ(_last.bulgelensMaskWidth, 200);
  EXPECT_STREQ(_last.multicastAddress.c_str(), "234.5.6.7");
  // The same record with a non-empty address gives 0.
  EXPECT_EQ(announce(status), 0);
  Heralda changed = status;
  changed.dvInterleavedModeOn = 1;
  EXPECT_EQ(announce(changed), 0x002);
}

TEST_F(HeraldaNetwork, PortChangeReopensBothEnds) {
  // `setPort` returns early, so the sender is not closed.
  _sender->setPort(8000);  // unchanged: nothing happens
  EXPECT_TRUE(_sender->isOpen());
  _sender->setPort(8001);
  _receiver->setPort(8001);
  EXPECT_TRUE(_sender->isOpen());
  EXPECT_TRUE(_receiver->isOpen());
  EXPECT_EQ(_receiver->getPort(), 8001);
  EXPECT_NE(announce(sampleRecord()), -1);
}

TEST_F(HeraldaNetwork, AddressChangeMovesToTheNewGroup) {
  _receiver->setAddress(testGroup(1));
  EXPECT_TRUE(_receiver->isOpen());
  // Only the receiver moved; the sender still sends to the old group, so the short 200 ms wait
  // expects nothing.
  EXPECT_EQ(announce(sampleRecord(), 200ms), -1);  // still sent to the old group
  _sender->setAddress(testGroup(1));
  EXPECT_STREQ(_sender->getAddress().c_str(), testGroup(1).c_str());
  EXPECT_NE(announce(sampleRecord()), -1);
}

TEST_F(HeraldaNetwork, OtherSettersKeepTheSenderOpen) {
  _sender->setTimeToLive(2);
  _sender->setMaxTransmissionRate(1048576);
  _sender->setTransmissionCount(2);
  // Packet size is applied without a reopen; the other setters here reopen because the flag is
  // set.
  _sender->setPacketSize(512);
  _receiver->setTimeToLive(2);
  EXPECT_TRUE(_sender->isOpen());
  EXPECT_TRUE(_receiver->isOpen());
  EXPECT_EQ(_sender->getTimeToLive(), 2u);
  EXPECT_EQ(_sender->getMaxTransmissionRate(), 1048576u);
  EXPECT_EQ(_sender->getTransmissionCount(), 2u);
  EXPECT_EQ(_sender->getPacketSize(), 512u);
  EXPECT_NE(announce(sampleRecord()), -1);
}

TEST_F(HeraldaNetwork, SetterOnAClosedSenderOnlyStores) {
  koObjectPtr<HeraldaSender> closed = new HeraldaSender();
  // On a never-opened sender, the setters close and store, and `reopen` does nothing because
  // `_openFlag` is false.
  closed->setAddress("239.9.9.9");
  closed->setPort(8123);
  EXPECT_FALSE(closed->isOpen());
  EXPECT_STREQ(closed->getAddress().c_str(), "239.9.9.9");
  EXPECT_EQ(closed->getPort(), 8123);
}

TEST_F(HeraldaNetwork, TransmissionSwitchGatesSend) {
  _sender->setTransmissionOn(false);
  // `send` returns before encoding, so nothing reaches the network and -1 is expected.
  EXPECT_EQ(announce(sampleRecord(), 200ms), -1);
  _sender->setTransmissionOn(true);
  EXPECT_NE(announce(sampleRecord()), -1);
}

TEST_F(HeraldaNetwork, ReceiveSwitchDropsWithoutCallback) {
  _receiver->setReceiveOn(false);
  EXPECT_EQ(announce(sampleRecord(), 200ms), -1);
  _receiver->setReceiveOn(true);
  // The dropped record was not kept: the next one still reports its fields.
  EXPECT_EQ(announce(sampleRecord()), 0x004 | 0x010 | 0x040 | 0x800);
}

TEST_F(HeraldaNetwork, RejectedSendersAreSkipped) {
  // `addRejectionAddress` returns early on an empty text.
  _receiver->addRejectionAddress("");  // adds nothing
  EXPECT_EQ(_receiver->getNumRejectionAddress(), 0u);
  _receiver->addRejectionAddress("198.18.0.1");
  ASSERT_EQ(_receiver->getNumRejectionAddress(), 1u);
  EXPECT_STREQ(_receiver->getRejectionAddress(0).c_str(), "198.18.0.1");
  EXPECT_TRUE(_receiver->getRejectionAddress(5).isEmpty());
  _receiver->removeRejectionAddress(5);  // out of range: ignored
  EXPECT_EQ(_receiver->getNumRejectionAddress(), 1u);
  // With this address on the rejection list, the test expects no report from its own sender.
  EXPECT_EQ(announce(sampleRecord(), 200ms), -1);
  _receiver->removeRejectionAddress(0);
  EXPECT_NE(announce(sampleRecord()), -1);
  _receiver->addRejectionAddress("198.18.0.1");
  _receiver->addRejectionAddress("198.18.0.99");
  _receiver->removeAllRejectionAddress();
  EXPECT_EQ(_receiver->getNumRejectionAddress(), 0u);
  EXPECT_NE(announce(sampleRecord()), -1);
}

TEST_F(HeraldaNetwork, ClosedSenderSendsNothingAndReopens) {
  EXPECT_TRUE(_sender->close());
  EXPECT_FALSE(_sender->isOpen());
  EXPECT_EQ(announce(sampleRecord(), 200ms), -1);
  EXPECT_TRUE(_sender->open());
  EXPECT_NE(announce(sampleRecord()), -1);
}

// The close in the destructor aborts the thread's blocked wait; a hang fails here.
TEST_F(HeraldaNetwork, DestroyingAnOpenReceiverReturns) {
  // Drops the last reference; the destructor must close, stop and join the thread, so a blocked
  // receive that is not aborted hangs here.
  _receiver = nullptr;
  EXPECT_TRUE(_sender->isOpen());
}

}  // namespace
