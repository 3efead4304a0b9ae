// Every operation of the three links, stub to skeleton to a recording fake
// engine: the name and argument bytes the engine receives, the result the
// caller gets, and a reply exactly for the queries.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "OrrinIfCases.h"
#include "OrrinSkel.h"
#include "OrrinStub.h"
#include "PellamIfCases.h"
#include "PellamSkel.h"
#include "PellamStub.h"
#include "RmiRig.h"
#include "TesselIfCases.h"
#include "TesselSkel.h"
#include "TesselStub.h"

using namespace std::chrono_literals;
using rmitest::Bytes;

namespace {

// Polls up to 2000 times with a 1 ms sleep, about two seconds, and answers the requests recorded
// so far, possibly none. A lost request therefore fails the assertion instead of hanging the test.
template <typename Skel>
auto waitForRequest(const Skel& skel) {
  for (int i = 0; i < 2000 && skel.requests().empty(); ++i) std::this_thread::sleep_for(1ms);
  return skel.requests();
}

template <typename Interface, typename Stub, typename Skel, typename Fake>
void runEveryOperation(const std::vector<rmitest::Case<Interface>>& cases, int group) {
  // Each row starts from a cleared engine record, skeleton request list and stub notes, so the
  // checks below see only that row's call.
  rmitest::Rig<Interface, Stub, Skel, Fake> rig(group);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    rig.engine.clear();
    rig.skel->clear();
    rig.stub->notes.clear();

    const Bytes got = row.call(*rig.stub);

    // The fake engine's record is awaited for up to two seconds, and exactly one call with the
    // row's name and argument bytes must arrive.
    const auto calls = rig.engine.waitFor(1, 2s);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, row.name);
    EXPECT_EQ(calls[0].arguments, row.arguments);
    const auto requests = waitForRequest(*rig.skel);
    ASSERT_EQ(requests.size(), 1u);
    // 'Q' rows are queries: the skeleton's reply and the stub's result must both equal the row's
    // bytes. Any other kind is one-way and must get neither.
    if (row.kind == 'Q') {
      EXPECT_EQ(requests[0].reply, row.result);
      EXPECT_EQ(got, row.result);
    } else {
      EXPECT_TRUE(requests[0].reply.empty()) << "a one-way call was answered";
      EXPECT_TRUE(got.empty());
    }
    // Every call, query or one-way, leaves one stub note under the operation's name, marked
    // succeeded.
    ASSERT_EQ(rig.stub->notes.size(), 1u);
    EXPECT_EQ(rig.stub->notes[0].first, row.name);
    EXPECT_TRUE(rig.stub->notes[0].second);
  }
}

class LinkTest : public testing::Test {
 protected:
  void SetUp() override {
    if (rmitest::needsNamespace()) GTEST_SKIP() << "needs tools/netns-run";
  }
};

}  // namespace

TEST_F(LinkTest, EveryOrrinOperationTravels) {
  // The size check pins the number of case rows, and each test uses its own group number for its
  // rig.
  ASSERT_EQ(OrrinIfCases().size(), 117u);
  runEveryOperation<OrrinIf, OrrinStub, OrrinSkel, OrrinIfFake>(OrrinIfCases(), 0);
}

TEST_F(LinkTest, EveryPellamOperationTravels) {
  ASSERT_EQ(PellamIfCases().size(), 91u);
  runEveryOperation<PellamIf, PellamStub, PellamSkel, PellamIfFake>(PellamIfCases(), 1);
}

TEST_F(LinkTest, EveryTesselOperationTravels) {
  ASSERT_EQ(TesselIfCases().size(), 24u);
  runEveryOperation<TesselIf, TesselStub, TesselSkel, TesselIfFake>(TesselIfCases(), 2);
}

// Names the skeleton does not know are not carried out and not answered.
TEST_F(LinkTest, UnknownNamesAreNotAnswered) {
  rmitest::Rig<OrrinIf, OrrinStub, OrrinSkel, OrrinIfFake> rig(3);
  koObjectPtr<vzRemoteInterface> raw = new vzRemoteInterface(nullptr, nullptr);
  raw->setProperty(rmilink::channelSettings(8010, 8011, 40));
  koObjectPtr<vzRMIProperty> settings = raw->getProperty();
  settings->setAddress(rmitest::ownGroup(3));
  raw->setProperty(settings);
  ASSERT_TRUE(raw->open());

  // The names are a wrong name, a wrong case, a trailing space and a property pseudo-operation
  // name. Each reaches the skeleton as one request, yet invoke answers false and the reply stays
  // empty.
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
  // No rig is built on group 4, so nothing serves this stub's requests.
  koObjectPtr<rmitest::NotingStub<OrrinStub>> stub = new rmitest::NotingStub<OrrinStub>;
  rmitest::moveTo(*stub, rmitest::ownGroup(4), 20);
  stub->open();
  EXPECT_FALSE(stub->getValid());
  // The out-parameters start at 7 and "old" to show that the failed query overwrites them with
  // defaults.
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
  // The reference aliases the library's one result string, so the later string query
  // getPointerPhrase changes what it reads.
  const koString& address = rig.stub->getAddress();
  EXPECT_EQ(address, "v11:8");
  rig.stub->getPointerPhrase(1);
  EXPECT_EQ(address, "v72:8");
}
