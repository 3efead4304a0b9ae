// Every operation of the three links, stub to skeleton to a recording fake
// engine: the name and argument bytes the engine receives, the result the
// caller gets, and a reply exactly for the queries, which are the names
// that the generated waitsForReply of the flat interface knows.
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "OrrinIfCases.h"
#include "OrrinSkel.h"
#include "OrrinStub.h"
#include "PellamIfCases.h"
#include "PellamSkel.h"
#include "PellamStub.h"
#include "rmi_rig.h"
#include "TesselIfCases.h"
#include "TesselSkel.h"
#include "TesselStub.h"
#include "orrin_flat_replies.h"
#include "pellam_flat_replies.h"
#include "tessel_flat_replies.h"

using namespace std::chrono_literals;
using rmitest::Bytes;

namespace {

template <typename Skel>
auto waitForRequest(const Skel& skel) {
  eventually([&] { return !skel.requests().empty(); });
  return skel.requests();
}

template <typename Interface, typename Stub, typename Skel, typename Fake>
void runEveryOperation(const std::vector<rmitest::Case<Interface>>& cases, int group,
                       bool (*waitsForReply)(std::string_view operation)) {
  rmitest::Rig<Interface, Stub, Skel, Fake> rig(group);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    rig.engine.clear();
    rig.skel->clear();
    rig.stub->notes.clear();

    const Bytes got = row.call(*rig.stub);

    const auto calls = rig.engine.waitFor(1, 2s);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, row.name);
    EXPECT_EQ(calls[0].arguments, row.arguments);
    const auto requests = waitForRequest(*rig.skel);
    ASSERT_EQ(requests.size(), 1u);
    if (row.kind == 'Q') {
      EXPECT_EQ(requests[0].reply, row.result);
      EXPECT_EQ(got, row.result);
    } else {
      EXPECT_TRUE(requests[0].reply.empty()) << "a one-way call was answered";
      EXPECT_TRUE(got.empty());
    }
    ASSERT_EQ(rig.stub->notes.size(), 1u);
    EXPECT_EQ(rig.stub->notes[0].first, row.name);
    EXPECT_TRUE(rig.stub->notes[0].second);
    EXPECT_EQ(waitsForReply(rig.stub->notes[0].first), !requests[0].reply.empty());
  }
}

class LinkTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
  }
};

}  // namespace

TEST_F(LinkTest, EveryOrrinOperationTravels) {
  ASSERT_EQ(OrrinIfCases().size(), 117u);
  runEveryOperation<OrrinIf, OrrinStub, OrrinSkel, OrrinIfFake>(OrrinIfCases(), 0, &orrin_flat::waitsForReply);
}

TEST_F(LinkTest, EveryPellamOperationTravels) {
  ASSERT_EQ(PellamIfCases().size(), 91u);
  runEveryOperation<PellamIf, PellamStub, PellamSkel, PellamIfFake>(PellamIfCases(), 1, &pellam_flat::waitsForReply);
}

TEST_F(LinkTest, EveryTesselOperationTravels) {
  ASSERT_EQ(TesselIfCases().size(), 24u);
  runEveryOperation<TesselIf, TesselStub, TesselSkel, TesselIfFake>(TesselIfCases(), 2, &tessel_flat::waitsForReply);
}

// Names the skeleton does not know are not carried out and not answered.
TEST_F(LinkTest, UnknownNamesAreNotAnswered) {
  rmitest::Rig<OrrinIf, OrrinStub, OrrinSkel, OrrinIfFake> rig(3);
  koObjectPtr<vzRemoteInterface> raw = new vzRemoteInterface(nullptr, nullptr);
  raw->setProperty(rmilink::channelSettings(8010, 8011, 40));
  koObjectPtr<vzRMIProperty> settings = raw->getProperty();
  settings->setAddress(testGroup(3));
  raw->setProperty(settings);
  ASSERT_TRUE(raw->open());

  for (const char* name : {"noSuchOperation", "GetValid", "getValid ", "_property_Address"}) {
    SCOPED_TRACE(name);
    rig.skel->clear();
    vzInvokeData arguments;
    arguments.writeInt(1);
    vzInvokeData result;
    EXPECT_FALSE(raw->invoke(name, arguments, result));
    const auto requests = waitForRequest(*rig.skel);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].reply.empty());
  }
  EXPECT_TRUE(rig.engine.calls().empty());
  vzInvokeData result;
  EXPECT_FALSE(raw->invoke("", vzInvokeData(), result));
}

// Without a skeleton a query gives its defaults and reports failure; a
// one-way call reports success once sent.
TEST_F(LinkTest, QueryWithoutSkeletonGivesDefaults) {
  koObjectPtr<rmitest::NotingStub<OrrinStub>> stub = new rmitest::NotingStub<OrrinStub>;
  rmitest::moveTo(*stub, testGroup(4), 20);
  stub->open();
  EXPECT_FALSE(stub->getValid());
  int count = 7;
  int category = 7;
  koString text = "old";
  stub->getErrorMessage(count, category, text);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(category, 0);
  EXPECT_TRUE(text.isEmpty());
  stub->quit();
  ASSERT_EQ(stub->notes.size(), 3u);
  EXPECT_EQ(stub->notes[0], std::make_pair(std::string("getValid"), false));
  EXPECT_EQ(stub->notes[1], std::make_pair(std::string("getErrorMessage"), false));
  EXPECT_EQ(stub->notes[2], std::make_pair(std::string("quit"), true));
}

// A const koString& result lives in the library's one result string.
TEST_F(LinkTest, StringResultIsSharedByTheLibrary) {
  rmitest::Rig<PellamIf, PellamStub, PellamSkel, PellamIfFake> rig(5);
  const koString& address = rig.stub->getAddress();
  EXPECT_EQ(address, "v11:8");
  rig.stub->getPointerPhrase(1);
  EXPECT_EQ(address, "v72:8");
}

namespace {

// An engine whose clip and sound file take longer than a query may wait.
class SlowOrrin : public OrrinIfFake {
 public:
  bool playVideoClip(const koString& file) override {
    std::this_thread::sleep_for(300ms);
    return OrrinIfFake::playVideoClip(file);
  }
  bool playSoundFile(const koString& file) override {
    std::this_thread::sleep_for(300ms);
    return OrrinIfFake::playSoundFile(file);
  }
  bool isPlayVideoClip() const override {
    std::this_thread::sleep_for(300ms);
    return OrrinIfFake::isPlayVideoClip();
  }
};

}  // namespace

// Playing a clip or a sound file may take longer than the invoke time-out;
// those two queries wait for their reply, the others do not.
TEST_F(LinkTest, PlayingWaitsLongerForItsReply) {
  rmitest::Rig<OrrinIf, OrrinStub, OrrinSkel, SlowOrrin> rig(6, 100);
  EXPECT_TRUE(rig.stub->playVideoClip("clip.avi"));
  EXPECT_TRUE(rig.stub->playSoundFile("sound.wav"));
  EXPECT_EQ(rig.stub->getRMIProperty()->getInvokeTimeout(), 100u);
  EXPECT_FALSE(rig.stub->isPlayVideoClip());
  ASSERT_EQ(rig.stub->notes.size(), 3u);
  EXPECT_TRUE(rig.stub->notes[0].second);
  EXPECT_TRUE(rig.stub->notes[1].second);
  EXPECT_FALSE(rig.stub->notes[2].second);
}

// The stubs of one library share their buffers; calls from two threads on two
// stubs are taken one at a time and each gets its own answer.
TEST_F(LinkTest, CallsOnTwoStubsDoNotMix) {
  rmitest::Rig<PellamIf, PellamStub, PellamSkel, PellamIfFake> rig(7);
  koObjectPtr<rmitest::NotingStub<PellamStub>> second = new rmitest::NotingStub<PellamStub>;
  rmitest::moveTo(*second, testGroup(7), 1000);
  second->open();
  const int rate = rig.stub->getVideoReceiverMainReceiveRate();
  int left = 0, right = 0;
  second->getVolume(left, right);
  ASSERT_NE(rate, 0);
  ASSERT_NE(left, 0);

  int wrong = 0;
  std::thread other([&] {
    for (int i = 0; i < 100; ++i) {
      int l = 0, r = 0;
      second->getVolume(l, r);
      if (l != left || r != right) ++wrong;
    }
  });
  for (int i = 0; i < 100; ++i) {
    if (rig.stub->getVideoReceiverMainReceiveRate() != rate) ++wrong;
  }
  other.join();
  EXPECT_EQ(wrong, 0);
}

// The notification runs inside the call, before the result reaches the caller.
TEST_F(LinkTest, NotificationComesBeforeTheResult) {
  class Watching : public rmitest::NotingStub<OrrinStub> {
   public:
    const int* watched = nullptr;
    int seen = 0;
    void invokeNotify(const koString& name, bool succeeded) override {
      seen = *watched;
      NotingStub::invokeNotify(name, succeeded);
    }
  };
  rmitest::Rig<OrrinIf, OrrinStub, OrrinSkel, OrrinIfFake> rig(8);
  koObjectPtr<Watching> stub = new Watching;
  rmitest::moveTo(*stub, testGroup(8), 1000);
  stub->open();
  int left = 99, right = 99;
  stub->watched = &left;
  stub->getVolume(left, right);
  EXPECT_EQ(stub->seen, 99);
  EXPECT_NE(left, 99);
  ASSERT_EQ(stub->notes.size(), 1u);
  EXPECT_TRUE(stub->notes[0].second);
}
