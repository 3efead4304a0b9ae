// The remote-control channel follows a remote address or time-to-live change
// on both ends, but only to a multicast group and a time to live from 1 to 255.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "OrrinIfCases.h"
#include "OrrinSkel.h"
#include "OrrinStub.h"
#include "PellamIfCases.h"
#include "PellamSkel.h"
#include "PellamStub.h"
#include "rmi_rig.h"
#include "TesselIfCases.h"
#include "TesselSkelEx.h"
#include "TesselStub.h"

using namespace std::chrono_literals;

namespace {

class FollowTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
  }
};

template <typename Rig>
void expectBothAt(Rig& rig, const koString& group, unsigned long timeToLive) {
  EXPECT_EQ(rig.stub->getRMIProperty()->getAddress(), group);
  EXPECT_EQ(rig.skel->getRMIProperty()->getAddress(), group);
  EXPECT_EQ(rig.stub->getRMIProperty()->getTimeToLive(), timeToLive);
  EXPECT_EQ(rig.skel->getRMIProperty()->getTimeToLive(), timeToLive);
}

// A query reaches the skeleton; a query sent while a channel reopens may be
// lost, so it is asked again.
template <typename Rig>
bool reached(Rig& rig) {
  return eventually([&] { return !rig.stub->getAddress().isEmpty(); });
}

// The engine gets every value; the channels move only for sound ones, and
// the next query still finds the skeleton.
template <typename Rig>
void followOnBothEnds(int kind) {
  Rig rig(kind);
  const koString home = testGroup(kind);
  for (const char* address : {"", "not an address", "10.1.2.3", "fe80::1", "234.5.6.7.8"}) {
    SCOPED_TRACE(address);
    rig.engine.clear();
    rig.stub->setAddress(address);
    rig.engine.waitFor(1, 2s);
    expectBothAt(rig, home, 1);
    EXPECT_TRUE(reached(rig)) << "the skeleton is no longer reached";
  }
  for (unsigned long timeToLive : {0ul, 256ul, 0x100000001ul}) {
    SCOPED_TRACE(timeToLive);
    rig.engine.clear();
    rig.stub->setTimeToLive(timeToLive);
    rig.engine.waitFor(1, 2s);
    expectBothAt(rig, home, 1);
  }

  const koString away = testGroup(kind + 20);
  rig.engine.clear();
  rig.stub->setAddress(away);
  const auto calls = rig.engine.waitFor(1, 2s);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments, rmitest::bytes(away));
  eventually([&] { return rig.skel->getRMIProperty()->getAddress() == away; });
  expectBothAt(rig, away, 1);
  EXPECT_TRUE(reached(rig)) << "the ends did not meet on the new group";

  rig.stub->setTimeToLive(5);
  eventually([&] { return rig.skel->getRMIProperty()->getTimeToLive() == 5u; });
  expectBothAt(rig, away, 5);
  EXPECT_TRUE(reached(rig));
}

}  // namespace

TEST_F(FollowTest, OrrinChannelsFollowSoundValuesOnly) {
  followOnBothEnds<rmitest::Rig<OrrinIf, OrrinStub, OrrinSkel, OrrinIfFake>>(30);
}

TEST_F(FollowTest, PellamChannelsFollowSoundValuesOnly) {
  followOnBothEnds<rmitest::Rig<PellamIf, PellamStub, PellamSkel, PellamIfFake>>(31);
}

namespace {

// A calling end that sends raw requests to the multi-stream receiver's skeleton.
koObjectPtr<vzRemoteInterface> rawTesselCaller(const koString& group) {
  koObjectPtr<vzRemoteInterface> raw = new vzRemoteInterface(nullptr, nullptr);
  koObjectPtr<vzRMIProperty> settings = rmilink::channelSettings(8030, 8031, 1000);
  settings->setAddress(group);
  raw->setProperty(settings);
  raw->open();
  return raw;
}

// Sends a one-way request, then a query behind it, so the request is done. A
// request that reopens the channel may lose a query sent meanwhile: it is asked again.
bool sendAndSync(vzRemoteInterface& raw, const char* name, const rmitest::Bytes& arguments) {
  vzInvokeData data;
  rmitest::writeRaw(data, arguments);
  raw.invoke(name, data);
  return eventually([&] {
    vzInvokeData result;
    return raw.invoke("getNumMediaReceiver", vzInvokeData(), result);
  });
}

}  // namespace

TEST_F(FollowTest, PlainTesselSkeletonIgnoresChannelNames) {
  rmitest::Rig<TesselIf, TesselStub, TesselSkel, TesselIfFake> rig(32);
  const koString home = testGroup(32);
  auto raw = rawTesselCaller(home);
  EXPECT_TRUE(sendAndSync(*raw, "_property_Address", rmitest::bytes(testGroup(52))));
  EXPECT_TRUE(sendAndSync(*raw, "_property_TimeToLive", rmitest::bytes(7)));
  expectBothAt(rig, home, 1);
  const auto calls = rig.engine.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "getNumMediaReceiver");
  for (const auto& request : rig.skel->requests()) {
    if (request.name[0] == '_') {
      EXPECT_TRUE(request.reply.empty());
    }
  }
}

TEST_F(FollowTest, TesselSkelExMovesItsChannelForSoundValues) {
  rmitest::Rig<TesselIf, TesselStub, TesselSkelEx, TesselIfFake> rig(33);
  const koString home = testGroup(33);
  const koString away = testGroup(53);
  auto raw = rawTesselCaller(home);
  struct Row {
    const char* what;
    const char* name;
    rmitest::Bytes arguments;
    unsigned long timeToLive;
  };
  const Row rows[] = {
      {"no address", "_property_Address", {}, 1},
      {"an address that is no group", "_property_Address", rmitest::bytes(koString("10.0.0.1")), 1},
      {"a string cut short", "_property_Address", {9, 0, 0, 0, '2', '3', '9'}, 1},
      {"no time to live", "_property_TimeToLive", {}, 1},
      {"2 bytes of time to live", "_property_TimeToLive", {7, 0}, 1},
      {"time to live 0", "_property_TimeToLive", rmitest::bytes(0), 1},
      {"time to live 256", "_property_TimeToLive", rmitest::bytes(256), 1},
      {"time to live 7", "_property_TimeToLive", rmitest::bytes(7), 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(sendAndSync(*raw, row.name, row.arguments));
    EXPECT_EQ(rig.skel->getRMIProperty()->getAddress(), home);
    EXPECT_EQ(rig.skel->getRMIProperty()->getTimeToLive(), row.timeToLive);
  }
  vzInvokeData data;
  data.writeString(away);
  raw->invoke("_property_Address", data);
  eventually([&] { return rig.skel->getRMIProperty()->getAddress() == away; });
  EXPECT_EQ(rig.skel->getRMIProperty()->getAddress(), away);
  for (const auto& request : rig.skel->requests()) {
    if (request.name[0] == '_') {
      EXPECT_TRUE(request.reply.empty()) << request.name;
    }
  }
  // Only the sync queries reached the engine.
  for (const auto& call : rig.engine.calls()) EXPECT_EQ(call.name, "getNumMediaReceiver");
}
