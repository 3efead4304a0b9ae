// Multicast detectors seeing the traffic of another end in the namespace.
#include "netns_test.h"
#include "test_group.h"
#include "koObjectPtr.h"
#include "vzMulticastDetectors.h"
#include "vzRemoteInterface.h"

namespace {

// Sends one-way calls to a group and port: traffic of some kind for the detectors.
class Traffic {
 public:
  // Sends to the given group and port and receives on 8999. A time to live of 1 keeps the
  // datagrams within one hop, and each call is sent once.
  Traffic(const char* address, unsigned short port) : _channel(new vzRemoteInterface(nullptr, nullptr)) {
    koObjectPtr<vzRMIProperty> p = new vzRMIProperty();
    p->setAddress(address);
    p->setPort(vzRMIProperty::SendPortID, port);
    p->setPort(vzRMIProperty::ReceivePortID, 8999);
    p->setTimeToLive(1);
    p->setPacketSize(1024);
    p->setMaximumTransmissionRate(10485760);
    p->setTransmissionCount(1);
    _channel->setProperty(p);
    _channel->open();
  }
  // A one-way call named "ping"; only its arrival on the group matters here.
  void send() { _channel->invoke("ping"); }

 private:
  koObjectPtr<vzRemoteInterface> _channel;
};

TEST(vzMulticastDetectors, KeyIsAddressSlashPort) {
  // The key joins the address and the port with a slash.
  EXPECT_STREQ(vzMulticastDetectors::makeKey("234.5.6.7", 8000).c_str(), "234.5.6.7/8000");
}

TEST(vzMulticastDetectors, SeesTrafficOnItsGroupAndPortOnly) {
  SKIP_OUTSIDE_NETNS();
  const koString group = testGroup();
  const koString other = testGroup(1);
  koObjectPtr<vzMulticastDetectors> detectors = new vzMulticastDetectors();
  // Two groups share port 8000, so the checks below show that detection is told apart by group.
  ASSERT_TRUE(detectors->add(group.c_str(), 8000));
  ASSERT_TRUE(detectors->add(other.c_str(), 8000));
  EXPECT_FALSE(detectors->detected(group.c_str(), 8000, 1000));  // nothing yet
  Traffic traffic(group.c_str(), 8000);
  // Sending again on every try keeps traffic arriving while the detector's group membership takes
  // effect. The third argument is a window in milliseconds.
  EXPECT_TRUE(eventually([&] {
    traffic.send();
    return detectors->detected(group.c_str(), 8000, 1000);
  }));
  EXPECT_FALSE(detectors->detected(other.c_str(), 8000, 1000));
  EXPECT_FALSE(detectors->detected(group.c_str(), 8001, 1000));  // never added
  // An empty address matches no detector.
  EXPECT_FALSE(detectors->detected("", 8000, 1000));
  // Traffic has stopped: a window of 0 ms no longer sees it.
  EXPECT_FALSE(detectors->detected(group.c_str(), 8000, 0));

  EXPECT_TRUE(detectors->remove(group.c_str(), 8000));
  EXPECT_FALSE(detectors->detected(group.c_str(), 8000, 1000));
  EXPECT_FALSE(detectors->remove(group.c_str(), 8000));
  // Only the detector on the other group is left.
  EXPECT_EQ(detectors->getNumDetectors(), 1u);
}

TEST(vzMulticastDetectors, RefusesBadAddressesAndMoreThanItsCap) {
  SKIP_OUTSIDE_NETNS();
  const koString group = testGroup();
  // The detectors are capped at two.
  koObjectPtr<vzMulticastDetectors> detectors = new vzMulticastDetectors(2);
  EXPECT_FALSE(detectors->add("", 8000));
  EXPECT_FALSE(detectors->add("not-an-address", 8000));
  // Even with a large window, an unparsable address is never detected.
  EXPECT_FALSE(detectors->detected("not-an-address", 8000, 1000000));
  EXPECT_TRUE(detectors->add(group.c_str(), 8000));
  EXPECT_TRUE(detectors->add(group.c_str(), 8001));
  EXPECT_FALSE(detectors->add(group.c_str(), 8002));  // logged and refused
  EXPECT_TRUE(detectors->remove(group.c_str(), 8000));
  // Removing one detector frees a slot under the cap.
  EXPECT_TRUE(detectors->add(group.c_str(), 8002));
}

TEST(vzMulticastDetector, SameAddressKeepsWhatWasSeen) {
  SKIP_OUTSIDE_NETNS();
  const koString group = testGroup();
  koObjectPtr<vzMulticastDetector> detector = new vzMulticastDetector();
  detector->setAddress(group.c_str());
  detector->setPort(8000);
  ASSERT_TRUE(detector->open());
  // Opening an open detector again still reports success.
  EXPECT_TRUE(detector->open());
  Traffic traffic(group.c_str(), 8000);
  ASSERT_TRUE(eventually([&] {
    traffic.send();
    return detector->detected(10000);
  }));
  // Setting the same address keeps the last arrival and the open socket.
  detector->setAddress(group.c_str());
  EXPECT_TRUE(detector->detected(10000));
  EXPECT_TRUE(detector->isOpen());
  detector->setPort(8001);  // a change forgets the last arrival and reopens
  EXPECT_FALSE(detector->detected(10000));
  EXPECT_TRUE(detector->isOpen());
  EXPECT_TRUE(detector->close());
  EXPECT_FALSE(detector->isOpen());
}

}  // namespace
