// Messages through a namespace that drops 5 % of incoming datagrams; registered with
// CTest as `tools/netns-run --loss 5 -- zenetwork_loss_test`.
#include "zemessagereceiver.h"
#include "zemessagesender.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Sent twice, most messages arrive; none arrives corrupted or out of order.
TEST(LossyNetwork, TwoTransmissionsDeliverMostMessagesIntact) {
  // Skipped unless VARZEL_NETNS is set, that is outside the lossy namespace.
  REQUIRE_NAMESPACE();
  constexpr uint32_t kStream = 0x29099137;
  constexpr uint32_t kMessages = 200;
  zeMessageSender sender(kStream);
  testmsg::Inbox delivered;  // outlives the receiver, whose thread writes into it
  zeMessageReceiver receiver(kStream);
  const uint16_t port = testmsg::portOfThisTest();
  sender.setPort(port);
  receiver.setPort(port);
  // Each message goes out twice, so a packet dropped in one round may arrive in the other.
  sender.setTransmissionCount(2);
  sender.setMaximumTransmissionRate(8'000'000);
  receiver.setReceiveProc(&testmsg::Inbox::proc, &delivered);
  ASSERT_TRUE(receiver.open());
  ASSERT_TRUE(sender.open());

  std::mt19937 rng(7);
  std::vector<std::vector<char>> sent;
  for (uint32_t i = 0; i < kMessages; ++i) {
    // Lengths start at 4, so every message carries its index in its first four bytes.
    sent.push_back(testmsg::make(i, std::uniform_int_distribution<uint32_t>(4, 6000)(rng)));
    ASSERT_TRUE(sender.send(sent.back().data(), static_cast<uint32_t>(sent.back().size())));
  }
  // Gives the last datagrams time to arrive before the counts are read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const uint32_t lost = receiver.getNumLostMessages();
  receiver.close();

  std::lock_guard<std::mutex> g(delivered.lock);
  // At least 80 %, that is 160 of the 200 messages.
  EXPECT_GE(delivered.messages.size(), kMessages * 8 / 10) << "lost in reassembly: " << lost;
  long previous = -1;
  for (const auto& m : delivered.messages) {
    const long index = testmsg::indexOf(m.data(), static_cast<uint32_t>(m.size()));
    // Strictly rising indices: no message delivered twice or out of order.
    ASSERT_GT(index, previous);
    ASSERT_LT(index, static_cast<long>(kMessages));
    // The bound checked above keeps this index within sent.
    EXPECT_TRUE(m == sent[static_cast<size_t>(index)]) << "message " << index << " corrupted";
    previous = index;
  }
  std::printf("delivered %zu of %u messages, %u given up incomplete\n", delivered.messages.size(),
              kMessages, lost);
}

}  // namespace
