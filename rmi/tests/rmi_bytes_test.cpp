// The wire bytes of selected calls: what the skeleton receives for a call,
// and what the stub makes of given reply bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

using OrrinRig = rmitest::Rig<OrrinIf, OrrinStub, OrrinSkel, OrrinIfFake>;
using PellamRig = rmitest::Rig<PellamIf, PellamStub, PellamSkel, PellamIfFake>;
using TesselRig = rmitest::Rig<TesselIf, TesselStub, TesselSkel, TesselIfFake>;

// A call made on one of the stubs, and the argument bytes it must send.
struct SentBytes {
  // Shown by SCOPED_TRACE, so a failing row names itself.
  const char* what;
  // The operation name the skeleton must record for this call; compared exactly.
  const char* name;
  // Takes all three rigs so one table can cover every link; each row calls through just one stub.
  std::function<void(OrrinRig&, PellamRig&, TesselRig&)> call;
  Bytes arguments;
};

const unsigned char kOrange[3] = {0xFF, 0x80, 0x00};

// Each row's expected bytes follow from little-endian ints: 160 is 0xA0 and 120 is 0x78, so
// setBulgelensMaskSize(160, 120) sends A0 00 00 00 78 00 00 00, and 0x1FF sends FF 01 00 00. Every
// call here returns nothing, which is why no reply is expected below.
const SentBytes kSent[] = {
    {"quit sends nothing", "quit", [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->quit(); }, {}},
    {"computeVideoWindow sends nothing", "computeVideoWindow",
     [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->computeVideoWindow(); }, {}},
    {"freeze(true) is one byte", "freeze",
     [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->freeze(true); }, {0x01}},
    {"an int is 4 bytes little-endian", "setFocusDisplay",
     [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->setFocusDisplay(2); }, {2, 0, 0, 0}},
    {"a string is its length and characters", "setCaption",
     [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->setCaption("ab"); },
     {2, 0, 0, 0, 0x61, 0x62}},
    {"the empty string is its length alone", "setCaption",
     [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->setCaption(""); }, {0, 0, 0, 0}},
    {"an int pair is 8 bytes", "setBulgelensMaskSize",
     [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->setBulgelensMaskSize(160, 120); },
     {0xA0, 0, 0, 0, 0x78, 0, 0, 0}},
    {"a window handle is 4 bytes, then the page", "showVideoSourcePropertyPage",
     [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->showVideoSourcePropertyPage(0x01234567, 3); },
     {0x67, 0x45, 0x23, 0x01, 3, 0, 0, 0}},
    {"unsigned long is 4 bytes", "setTimeToLive",
     [](OrrinRig& o, PellamRig&, TesselRig&) { o.stub->setTimeToLive(0x1FFu); }, {0xFF, 1, 0, 0}},
    {"the slot, then the colour red green blue", "setPointerColor",
     [](OrrinRig&, PellamRig& p, TesselRig&) { p.stub->setPointerColor(2, kOrange); },
     {2, 0, 0, 0, 0xFF, 0x80, 0x00}},
    {"the slot, then the shape", "setPointer",
     [](OrrinRig&, PellamRig& p, TesselRig&) { p.stub->setPointer(1, 7); },
     {1, 0, 0, 0, 7, 0, 0, 0}},
    {"updateCaption sends nothing", "updateCaption",
     [](OrrinRig&, PellamRig& p, TesselRig&) { p.stub->updateCaption(); }, {}},
    {"index, x and y as three ints", "setMediaReceiverVideoPosition",
     [](OrrinRig&, PellamRig&, TesselRig& t) { t.stub->setMediaReceiverVideoPosition(1, 10, 20); },
     {1, 0, 0, 0, 0x0A, 0, 0, 0, 0x14, 0, 0, 0}},
};

// SetUp runs before any rig is built, so every test of the fixture passes through
// SKIP_OUTSIDE_NETNS first.
class BytesTest : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
  }
};

}  // namespace

TEST_F(BytesTest, CallsSendTheirArgumentBytes) {
  OrrinRig orrin(10);
  PellamRig pellam(11);
  TesselRig tessel(12);
  for (const SentBytes& row : kSent) {
    SCOPED_TRACE(row.what);
    // All three skeletons are cleared because a row does not say which link it uses; afterwards
    // only this row's request can be recorded.
    orrin.skel->clear();
    pellam.skel->clear();
    tessel.skel->clear();
    row.call(orrin, pellam, tessel);
    std::vector<rmitest::Request> requests;
    // The request reaches the skeleton asynchronously, so the three skeletons are polled until one
    // of them has recorded something.
    eventually([&] {
      for (auto got : {orrin.skel->requests(), pellam.skel->requests(), tessel.skel->requests()}) {
        if (!got.empty()) requests = got;
      }
      return !requests.empty();
    });
    // Exactly one request: a call must not send anything besides its own request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, row.name);
    EXPECT_EQ(requests[0].arguments, row.arguments);
    EXPECT_TRUE(requests[0].reply.empty());
  }
}

// A two-int reply is read as one 8-byte block: -500 is 0xFFFFFE0C (0C FE FF FF) and -10000 is
// 0xFFFFD8F0 (F0 D8 FF FF); with fewer than 8 bytes both values come back 0, even when the first
// int is complete.
TEST_F(BytesTest, PairsAreReadAsOneBlock) {
  struct Row {
    const char* what;
    Bytes reply;
    int left, right;
  };
  const Row rows[] = {
      {"both levels", {0x0C, 0xFE, 0xFF, 0xFF, 0xF0, 0xD8, 0xFF, 0xFF}, -500, -10000},
      {"4 bytes give 0 and 0", {0x0C, 0xFE, 0xFF, 0xFF}, 0, 0},
      {"7 bytes give 0 and 0", {1, 0, 0, 0, 2, 0, 0}, 0, 0},
      {"extra bytes are ignored", {1, 0, 0, 0, 2, 0, 0, 0, 9}, 1, 2},
  };
  OrrinRig orrin(13);
  PellamRig pellam(14);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both links are scripted with the same reply bytes, so both stubs' getVolume are held to the
    // same rule.
    orrin.skel->script("getVolume", row.reply);
    pellam.skel->script("getVolume", row.reply);
    // Starting at 99 shows that a 0 was written by the stub, not left alone.
    int left = 99, right = 99;
    orrin.stub->getVolume(left, right);
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(right, row.right);
    left = right = 99;
    pellam.stub->getVolume(left, right);
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(right, row.right);
  }
  // The mask size follows the same block rule: A0 and 78 give 160 and 120.
  orrin.skel->script("getBulgelensMaskSize", {0xA0, 0, 0, 0, 0x78, 0, 0, 0});
  int width = 0, height = 0;
  orrin.stub->getBulgelensMaskSize(width, height);
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 120);
}

// Unlike pairs, these ints are read one by one: 4 bytes give x = 5, and the missing y becomes 0,
// not its earlier 9.
TEST_F(BytesTest, SeparateIntsFallBackOneByOne) {
  TesselRig tessel(15);
  tessel.skel->script("getMediaReceiverVideoPosition", {5, 0, 0, 0});
  int x = 9, y = 9;
  tessel.stub->getMediaReceiverVideoPosition(1, x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 0);

  OrrinRig orrin(16);
  orrin.skel->script("getErrorMessage", {3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'o', 'k'});
  int count = 0, category = 0;
  koString text;
  orrin.stub->getErrorMessage(count, category, text);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(category, 2);
  EXPECT_EQ(text, "ok");
  // The count is whole, the category has only 2 bytes and so becomes 0, and the text is then read
  // as empty, replacing the earlier "ok".
  orrin.skel->script("getErrorMessage", {3, 0, 0, 0, 2, 0});
  orrin.stub->getErrorMessage(count, category, text);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(category, 0);
  EXPECT_TRUE(text.isEmpty());
}

// A colour needs all three bytes; two bytes give black, not a partly filled colour.
TEST_F(BytesTest, RepliesDecodeAsTheirTypes) {
  PellamRig pellam(17);
  pellam.skel->script("getPointerColor", {0x10, 0x20, 0x30});
  unsigned char rgb[3] = {1, 1, 1};
  pellam.stub->getPointerColor(2, rgb);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{0x10, 0x20, 0x30}));
  pellam.skel->script("getPointerColor", {0x10, 0x20});
  pellam.stub->getPointerColor(2, rgb);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{0, 0, 0}));

  pellam.skel->script("getTimeToLive", {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(pellam.stub->getTimeToLive(), 0xFFFFFFFFul);
  // A length of 0xFFFFFFFF runs past the two bytes that follow, so the address decodes as empty.
  pellam.skel->script("getAddress", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'});
  EXPECT_TRUE(pellam.stub->getAddress().isEmpty());
  // The length says 3, but the zero byte ends the string after "a".
  pellam.skel->script("getRejectionAddress", {3, 0, 0, 0, 'a', 0, 'b'});
  EXPECT_EQ(pellam.stub->getRejectionAddress(0), "a");
  // Any non-zero byte decodes as true, not only 1.
  pellam.skel->script("getStart", {0x7F});
  EXPECT_TRUE(pellam.stub->getStart());
}
