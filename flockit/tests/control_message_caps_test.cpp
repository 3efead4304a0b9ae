// Control receivers refuse a message longer than their largest real one before
// allocating anything for it: a forged header announcing 32 MiB, followed by the
// packet at its far end, costs nothing. Each case sends the forged message and
// then real traffic on the same socket; once the real traffic is seen, the
// forged datagrams before it have been dealt with.
#include <atomic>

#include "forged_message.h"
#include "koObjectPtr.h"
#include "largest_allocation.h"
#include "netns_test.h"
#include "remote_message.h"
#include "test_group.h"
#include "vzMulticastDetector.h"
#include "vzRemoteInterface.h"
#include "vzRemoteObject.h"
#include "vzValueMediator.h"
#include "zemessagereceiver.h"

namespace {

// Below the size from which buffers are pages of their own, so that a
// receiver's growth shows as an allocation.
constexpr uint32_t kForgedLength = 12u << 20;
constexpr std::size_t kSmall = 1u << 20;

koObjectPtr<vzRMIProperty> channel(const koString& group, unsigned short send, unsigned short receive) {
  koObjectPtr<vzRMIProperty> p = new vzRMIProperty();
  p->setAddress(group);
  p->setPort(vzRMIProperty::SendPortID, send);
  p->setPort(vzRMIProperty::ReceivePortID, receive);
  p->setTimeToLive(1);
  p->setPacketSize(1024);
  p->setMaximumTransmissionRate(10485760);
  p->setTransmissionCount(1);
  p->setInvokeTimeout(200);
  return p;
}

class ControlMessageCaps : public testing::Test {
 protected:
  void SetUp() override { SKIP_OUTSIDE_NETNS(); }
};

// The harness itself: a receiver left at the transport's default grows its
// buffer to what the header announces once the far end arrives, so the cases
// below would see it.
TEST_F(ControlMessageCaps, DefaultReceiverGrowsToTheFarEndOfAForgedMessage) {
  const koString group = testGroup();
  zeMessageReceiver receiver(7);
  receiver.setAddress(zeString(group.c_str()));
  receiver.setPort(8520);
  ASSERT_TRUE(receiver.open());
  largest_allocation::reset();
  ASSERT_TRUE(sendMessageEnds(group, 8520, 7, kForgedLength));
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char* data = nullptr;
    uint32_t length = 0;
    receiver.receive(&data, &length);  // the message never completes
    done = true;
  });
  EXPECT_TRUE(eventually([] { return largest_allocation::bytes() >= kForgedLength; }));
  receiver.close();
  reader.join();
}

TEST_F(ControlMessageCaps, RemoteObjectRefusesAnOversizedRequest) {
  const koString group = testGroup();
  koObjectPtr<vzRemoteObject> serving = new vzRemoteObject(
      [](const koString&, vzInvokeData&, vzInvokeData& result, void*) { result.writeBool(true); }, nullptr);
  serving->setProperty(channel(group, 8511, 8510));
  koObjectPtr<vzRemoteInterface> calling = new vzRemoteInterface(nullptr, nullptr);
  calling->setProperty(channel(group, 8510, 8511));
  ASSERT_TRUE(serving->open());
  ASSERT_TRUE(calling->open());

  largest_allocation::reset();
  ASSERT_TRUE(sendMessageEnds(group, 8510, RemoteInvokeStreamId, kForgedLength));
  EXPECT_TRUE(eventually([&] {
    vzInvokeData result;
    return calling->invoke("ping", vzInvokeData(), result);
  }));
  EXPECT_LT(largest_allocation::bytes(), kSmall);
  // A reply is refused as well: the calling end takes no more than a request.
  ASSERT_TRUE(sendMessageEnds(group, 8511, RemoteInvokeStreamId, kForgedLength));
  EXPECT_TRUE(eventually([&] {
    vzInvokeData result;
    return calling->invoke("ping", vzInvokeData(), result);
  }));
  EXPECT_LT(largest_allocation::bytes(), kSmall);
}

TEST_F(ControlMessageCaps, ValueMediatorRefusesAnOversizedMessage) {
  const koString group = testGroup();
  std::atomic<int> detected{0};
  auto record = [](vzValueMediator::EventTypeEnum type, void* data, void* user) {
    if (type == vzValueMediator::ValueDetectedEvent)
      static_cast<std::atomic<int>*>(user)->store(static_cast<int>(reinterpret_cast<intptr_t>(data)));
  };
  koObjectPtr<vzValueMediator> listening = new vzValueMediator(record, &detected);
  koObjectPtr<vzValueMediator> talking = new vzValueMediator(nullptr, nullptr);
  for (vzValueMediator* m : {listening.get(), talking.get()}) {
    m->setAddress(group);
    m->setPort(8530);
    m->setNotifyInterval(30);
  }
  listening->setValue(8301);
  talking->setValue(8302);
  ASSERT_TRUE(listening->open());

  largest_allocation::reset();
  ASSERT_TRUE(sendMessageEnds(group, 8530, vzValueMediator::StreamId, kForgedLength));
  ASSERT_TRUE(talking->open());
  EXPECT_TRUE(eventually([&] { return detected == 8302; }));
  EXPECT_LT(largest_allocation::bytes(), kSmall);
  talking = nullptr;
  listening = nullptr;
}

TEST_F(ControlMessageCaps, DetectorRefusesAnOversizedMessage) {
  const koString group = testGroup();
  koObjectPtr<vzMulticastDetector> detector = new vzMulticastDetector();
  detector->setAddress(group);
  detector->setPort(8540);
  ASSERT_TRUE(detector->open());
  koObjectPtr<vzRemoteInterface> traffic = new vzRemoteInterface(nullptr, nullptr);
  traffic->setProperty(channel(group, 8540, 8541));
  ASSERT_TRUE(traffic->open());

  largest_allocation::reset();
  ASSERT_TRUE(sendMessageEnds(group, 8540, 0x29099137, kForgedLength));  // a media sample's stream
  EXPECT_TRUE(eventually([&] {
    traffic->invoke("ping");
    return detector->detected(1000);
  }));
  EXPECT_LT(largest_allocation::bytes(), kSmall);
}

}  // namespace
