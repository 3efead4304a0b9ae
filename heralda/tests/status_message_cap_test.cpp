// The status receiver refuses a message longer than the longest real status
// record before allocating anything for it: a forged header announcing 32 MiB
// costs nothing. The record sent after it arrives, so the header was dealt with.
#include <gtest/gtest.h>

#include <atomic>

#include "forged_message.h"
#include "HeraldaMessage.h"
#include "HeraldaReceiver.h"
#include "HeraldaSender.h"
#include "koObjectPtr.h"
#include "largest_allocation.h"
#include "netns_test.h"
#include "test_group.h"

namespace {

TEST(StatusMessageCap, ReceiverRefusesAnOversizedMessage) {
  SKIP_OUTSIDE_NETNS();
  const koString group = testGroup();
  std::atomic<int> reports{0};
  koObjectPtr<HeraldaReceiver> receiver =
      new HeraldaReceiver([](int, const Heralda&, void* user) { ++*static_cast<std::atomic<int>*>(user); }, &reports);
  koObjectPtr<HeraldaSender> sender = new HeraldaSender();
  receiver->setAddress(group);
  sender->setAddress(group);
  ASSERT_TRUE(receiver->open());
  ASSERT_TRUE(sender->open());

  largest_allocation::reset();
  ASSERT_TRUE(sendMessageEnds(group, 8000, HeraldaStreamId, 32u << 20));
  Heralda status;
  status.multicastAddress = group;
  EXPECT_TRUE(eventually([&] {
    sender->send(status);
    return reports > 0;
  }));
  EXPECT_LT(largest_allocation::bytes(), 1u << 20);
  receiver = nullptr;
}

}  // namespace
