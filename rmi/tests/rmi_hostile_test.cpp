// Malformed requests reach the skeletons: lengths that run past the end,
// missing and superfluous bytes. Each is carried out with defaults for what
// is missing, or not at all, and nothing is read past the request.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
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

using namespace std::chrono_literals;
using rmitest::Bytes;

namespace {

// Used as an index into the callers, engines and syncs arrays, so its order must match theirs.
enum Link { kOrrin, kPellam, kTessel };

struct Hostile {
  const char* what;
  Link link;
  const char* name;
  // Written as raw bytes, not encoded by type, so lengths that disagree with the data arrive as
  // they stand.
  Bytes arguments;
  // An empty set of bytes means the engine must be called, but its arguments are not compared.
  std::optional<Bytes> engineGets;  // nothing: the engine is not called
  // Whether the skeleton recorded reply bytes for the request.
  bool answered;
};

// Given as arguments to getValid, which takes none, so all 5000 bytes must be ignored.
const Bytes kJunk(5000, 0xEE);  // several packets

// For example, {3,0,0,0,'a',0,'b'} reaches the engine as a 1-byte string "a". A 7-byte pair
// reaches it as two zeros. A name that differs only by case or by a trailing blank never reaches
// the engine.
const Hostile kHostile[] = {
    {"string length far past the end", kOrrin, "setCaption", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'},
     Bytes{0, 0, 0, 0}, false},
    {"string length one past the end", kOrrin, "setCaption", {3, 0, 0, 0, 'a', 'b'},
     Bytes{0, 0, 0, 0}, false},
    {"string with a zero inside ends there", kOrrin, "setCaption", {3, 0, 0, 0, 'a', 0, 'b'},
     Bytes{1, 0, 0, 0, 'a'}, false},
    {"no string at all", kOrrin, "setCaption", {}, Bytes{0, 0, 0, 0}, false},
    {"length cut short", kOrrin, "setCaption", {2, 0}, Bytes{0, 0, 0, 0}, false},
    {"int cut short", kOrrin, "setFocusDisplay", {2, 0}, Bytes{0, 0, 0, 0}, false},
    {"pair with 7 bytes", kOrrin, "setBulgelensMaskSize", {0xA0, 0, 0, 0, 0x78, 0, 0},
     Bytes{0, 0, 0, 0, 0, 0, 0, 0}, false},
    {"any non-zero byte is true", kOrrin, "freeze", {0x7F}, Bytes{1}, false},
    {"superfluous bytes are ignored", kOrrin, "setFocusDisplay", {2, 0, 0, 0, 9, 9},
     Bytes{2, 0, 0, 0}, false},
    {"a query with junk arguments is answered", kOrrin, "getValid", kJunk, Bytes{}, true},
    {"index cut short", kOrrin, "getVideoSourceFriendlyName", {1}, Bytes{0, 0, 0, 0}, true},
    {"handle without page", kOrrin, "showVideoSourcePropertyPage", {1, 2, 3, 4},
     Bytes{1, 2, 3, 4, 0, 0, 0, 0}, false},
    {"huge file name length", kOrrin, "playVideoClip", {0xF0, 0xFF, 0xFF, 0x7F, 'x'},
     Bytes{0, 0, 0, 0}, true},
    {"lower-case name", kOrrin, "getvalid", {}, std::nullopt, false},
    {"name with a trailing blank", kOrrin, "quit ", {}, std::nullopt, false},
    {"shape cut short", kPellam, "setPointer", {1, 0, 0, 0, 7, 0}, Bytes{1, 0, 0, 0, 0, 0, 0, 0},
     false},
    {"slot without colour is black", kPellam, "setPointerColor", {2, 0, 0, 0},
     Bytes{2, 0, 0, 0, 0, 0, 0}, false},
    {"two colour bytes are black", kPellam, "setPointerColor", {2, 0, 0, 0, 0xFF, 0x80},
     Bytes{2, 0, 0, 0, 0, 0, 0}, false},
    {"slot 99 travels unchanged", kPellam, "getPointerColor", {99, 0, 0, 0}, Bytes{99, 0, 0, 0},
     true},
    {"phrase past the end", kPellam, "setPointerPhrase", {1, 0, 0, 0, 0xFF, 0, 0, 0, 'a'},
     Bytes{1, 0, 0, 0, 0, 0, 0, 0}, false},
    {"unsigned index cut short", kPellam, "getRejectionAddress", {}, Bytes{0, 0, 0, 0}, true},
    {"setAddress without bytes reaches the engine empty", kPellam, "setAddress", {},
     Bytes{0, 0, 0, 0}, false},
    {"y missing", kTessel, "setMediaReceiverVideoPosition", {1, 0, 0, 0, 10, 0, 0, 0},
     Bytes{1, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0}, false},
    {"address past the end", kTessel, "addMediaReceiver", {8, 0, 0, 0, '2', '3', '9'},
     Bytes{0, 0, 0, 0}, true},
    {"channel name on the plain skeleton", kTessel, "_property_TimeToLive", {5, 0, 0, 0},
     std::nullopt, false},
};

class HostileTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
  }
};

// Opens a raw calling end on requestPort and requestPort + 1, in the same group that testGroup
// gives the rig of that kind. In the test, ports 8010, 8020 and 8030 go with kinds 40, 41 and 42.
koObjectPtr<vzRemoteInterface> rawCaller(unsigned short requestPort, int kind) {
  koObjectPtr<vzRemoteInterface> raw = new vzRemoteInterface(nullptr, nullptr);
  koObjectPtr<vzRMIProperty> settings =
      rmilink::channelSettings(requestPort, static_cast<unsigned short>(requestPort + 1), 1000);
  settings->setAddress(testGroup(kind));
  raw->setProperty(settings);
  raw->open();
  return raw;
}

}  // namespace

TEST_F(HostileTest, MalformedRequestsAreCarriedOutWithDefaults) {
  rmitest::Rig<OrrinIf, OrrinStub, OrrinSkel, OrrinIfFake> orrin(40);
  rmitest::Rig<PellamIf, PellamStub, PellamSkel, PellamIfFake> pellam(41);
  rmitest::Rig<TesselIf, TesselStub, TesselSkel, TesselIfFake> tessel(42);
  // In Link order, like engines and syncs.
  koObjectPtr<vzRemoteInterface> callers[] = {rawCaller(8010, 40), rawCaller(8020, 41),
                                              rawCaller(8030, 42)};
  rmitest::Recorder* engines[] = {&orrin.engine, &pellam.engine, &tessel.engine};

  // Requests are served in order, so an answered query behind a request
  // shows that the request was done.
  const char* syncs[] = {"getValid", "getValid", "getNumMediaReceiver"};
  auto requestsOf = [&](Link link) {
    return link == kOrrin ? orrin.skel->requests()
                          : link == kPellam ? pellam.skel->requests() : tessel.skel->requests();
  };

  for (const Hostile& row : kHostile) {
    SCOPED_TRACE(row.what);
    // Engines and skeletons are all cleared, so each row's counts begin at zero.
    for (rmitest::Recorder* engine : engines) engine->clear();
    orrin.skel->clear();
    pellam.skel->clear();
    tessel.skel->clear();
    vzInvokeData arguments;
    rmitest::writeRaw(arguments, row.arguments);
    // Sent without waiting for a result; the sync query below is what shows that it was served.
    callers[row.link]->invoke(row.name, arguments);
    vzInvokeData result;
    ASSERT_TRUE(callers[row.link]->invoke(syncs[row.link], vzInvokeData(), result));

    const auto requests = requestsOf(row.link);
    // Two requests, the hostile one and the sync; even a request with an unknown name is recorded.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].name, row.name);
    EXPECT_EQ(requests[0].reply.empty(), !row.answered);
    const auto calls = engines[row.link]->calls();
    // When the engine is called there are two calls, the hostile one and the sync; otherwise there
    // is only the sync.
    ASSERT_EQ(calls.size(), row.engineGets ? 2u : 1u);
    if (!row.engineGets) continue;
    EXPECT_EQ(calls[0].name, row.name);
    // An empty expectation checks only that the call took place.
    if (!row.engineGets->empty()) {
      EXPECT_EQ(calls[0].arguments, *row.engineGets);
    }
  }
}

// The skeleton hands the engine zeroed out-parameters, so an engine that
// writes nothing answers zeros rather than stack bytes.
class SilentPellam : public PellamIfFake {
 public:
  // Writes none of its out-parameters, so whatever the stub gets must come from the skeleton.
  void getVolume(int&, int&) const override {}
  void getPointerColor(int, unsigned char*) const override {}
  void getErrorMessage(int&, int&, koString&) const override {}
};

TEST_F(HostileTest, OutParametersStartZeroed) {
  rmitest::Rig<PellamIf, PellamStub, PellamSkel, SilentPellam> rig(43);
  // Starting at 5, and with text "x", shows that each value was overwritten.
  int left = 5, right = 5;
  rig.stub->getVolume(left, right);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
  unsigned char rgb[3] = {5, 5, 5};
  rig.stub->getPointerColor(1, rgb);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{0, 0, 0}));
  int count = 5, category = 5;
  koString text = "x";
  rig.stub->getErrorMessage(count, category, text);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(category, 0);
  EXPECT_TRUE(text.isEmpty());
  // Every request got a reply, so the zeros came back from the skeleton; they are not the stub's
  // fallback for a missing or short reply.
  for (const auto& request : rig.skel->requests()) EXPECT_FALSE(request.reply.empty());
}
