// The recording fake flat libraries as a GUI test uses them: calls recorded with
// their arguments, programmed results, the fake registry and the UI callback;
// and the headers compiled as C in both builds, calling the fakes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flat_fake.h"
#include "orrin_flat.h"
#include "pellam_flat.h"
#include "tessel_flat.h"

// Defined by the callers compiled as C; each must answer 0, after which the test reads the calls
// they made from the fake's record.
extern "C" int flatEngineCalls(void);
extern "C" int flatProxyCalls(void);

namespace {

using flat_fake::Value;
using flat_fake::Values;

class FlatFake : public testing::Test {
 protected:
  // Resetting on both sides keeps one test's calls, results, registry and hook from reaching
  // another.
  void SetUp() override { flat_fake::reset(); }
  void TearDown() override { flat_fake::reset(); }
};

TEST_F(FlatFake, RecordsEveryCallWithItsArguments) {
  const unsigned char rgb[3] = {0x12, 0x34, 0x56};
  OrrinSetCaption("hello");
  // A null caption is recorded as an empty string. The colour bytes 12 34 56 below are recorded as
  // one number, 0x123456, with red highest.
  OrrinSetCaption(nullptr);
  OrrinSetBulgelensMaskSize(3, 4);
  // The window handle is recorded as its integer and, below, true as 1.
  OrrinShowVideoSourcePropertyPage(HWND{0x2A00001}, 1);
  PellamSetPointerColor(2, rgb);
  PellamSetStart(true);
  TesselSetMediaReceiverVideoSize(1, 640, 480);

  const auto calls = flat_fake::calls();
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0].entry, "OrrinSetCaption");
  EXPECT_EQ(calls[0].arguments, (Values{Value("hello")}));
  EXPECT_EQ(calls[1].arguments, (Values{Value("")}));
  EXPECT_EQ(calls[2].arguments, (Values{3, 4}));
  EXPECT_EQ(calls[3].arguments, (Values{0x2A00001, 1}));
  EXPECT_EQ(calls[4].arguments, (Values{2, 0x123456}));
  EXPECT_EQ(calls[5].arguments, (Values{1}));
  EXPECT_EQ(calls[6].arguments, (Values{1, 640, 480}));
  EXPECT_EQ(flat_fake::count("OrrinSetCaption"), 2u);
  EXPECT_EQ(flat_fake::lastCall("PellamSetStart"), (Values{1}));
  // lastCall of an entry never called is an empty optional, not an empty list.
  EXPECT_FALSE(flat_fake::lastCall("PellamGetStart").has_value());
  flat_fake::clearCalls();
  EXPECT_TRUE(flat_fake::calls().empty());
}

TEST_F(FlatFake, AnswersWithoutProgramming) {
  // Unprogrammed, the life-cycle entries succeed, queries answer false or 0, and a text query
  // answers a non-null empty string.
  EXPECT_TRUE(OrrinInitialize(0));
  EXPECT_EQ(OrrinIsInitialized(), 1);
  EXPECT_TRUE(TesselShutdown());
  EXPECT_FALSE(OrrinGetValid());
  EXPECT_EQ(OrrinGetFocusDisplay(), 0);
  ASSERT_NE(OrrinGetCaption(), nullptr);
  EXPECT_STREQ(OrrinGetCaption(), "");
  // Out-parameters are written only for a programmed result.
  int left = 5, right = 6;
  OrrinGetVolume(&left, &right);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(right, 6);
}

TEST_F(FlatFake, AnswersProgrammedResults) {
  flat_fake::setResult("OrrinGetFocusDisplay", {flat::FocusDisplayBulgelens});
  flat_fake::setResult("OrrinGetCaption", {"caption"});
  // Results are value lists in output order. The 300-byte text meets a 128-byte buffer, so 127
  // bytes and the zero are kept.
  flat_fake::setResult("PellamGetErrorMessage", {3, flat::ErrorCategoryWrongMediaType, std::string(300, 'e')});
  flat_fake::setResult("PellamGetVolume", {-1200, -3400});
  // A colour result is one number, unpacked high byte first into R, G, B.
  flat_fake::setResult("PellamGetPointerColor", {0x10FF20});
  flat_fake::setResult("TesselGetTimeToLive", {7});
  EXPECT_EQ(OrrinGetFocusDisplay(), 2);
  EXPECT_EQ(OrrinGetFocusDisplay(), 2);  // set results last
  EXPECT_STREQ(OrrinGetCaption(), "caption");
  int count = 0, category = 0;
  char text[128];
  PellamGetErrorMessage(&count, &category, text);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(category, 3);
  EXPECT_EQ(std::string(text), std::string(127, 'e'));  // cut to its buffer
  int left = 0, right = 0;
  PellamGetVolume(&left, &right);
  EXPECT_EQ(left, -1200);
  EXPECT_EQ(right, -3400);
  unsigned char rgb[3] = {};
  PellamGetPointerColor(0, rgb);
  EXPECT_EQ(rgb[0], 0x10);
  EXPECT_EQ(rgb[1], 0xFF);
  EXPECT_EQ(rgb[2], 0x20);
  EXPECT_EQ(TesselGetTimeToLive(), 7ul);
}

// A host pops queued requests until the fake answers false.
TEST_F(FlatFake, QueuedResultsAnswerOneCallEach) {
  // Each queued result answers one call, in order. With the queue empty and nothing set, the entry
  // answers false and leaves its buffer alone.
  flat_fake::queueResult("TesselCheckRequestAddMediaReceiver", {true, "239.1.2.3"});
  flat_fake::queueResult("TesselCheckRequestAddMediaReceiver", {true, ""});
  char address[1024] = "untouched";
  EXPECT_TRUE(TesselCheckRequestAddMediaReceiver(address));
  EXPECT_STREQ(address, "239.1.2.3");
  EXPECT_TRUE(TesselCheckRequestAddMediaReceiver(address));
  EXPECT_STREQ(address, "");
  std::strcpy(address, "untouched");
  EXPECT_FALSE(TesselCheckRequestAddMediaReceiver(address));
  EXPECT_STREQ(address, "untouched");
}

TEST_F(FlatFake, RegistryAnswersWhatWasWritten) {
  char value[256];
  // A read answers the default until a write stores a value. setRegistry seeds a value directly,
  // and a programmed TesselReadRegistry result wins over the stored one.
  PellamReadRegistry("Receiver", "Left", "10", value);
  EXPECT_STREQ(value, "10");
  PellamWriteRegistry("Receiver", "Left", "42");
  PellamReadRegistry("Receiver", "Left", "10", value);
  EXPECT_STREQ(value, "42");
  EXPECT_EQ(flat_fake::registry("Receiver", "Left"), "42");
  flat_fake::setRegistry("SenderRemote", "Language", "ja");
  OrrinReadRegistry("SenderRemote", "Language", "en", value);
  EXPECT_STREQ(value, "ja");
  flat_fake::setResult("TesselReadRegistry", {"programmed"});
  TesselReadRegistry("Receiver", "Left", "10", value);
  EXPECT_STREQ(value, "programmed");
}

// Holds what the callback last received and how often it ran.
struct Raised {
  std::string event;
  std::intptr_t datum = 0;
  void* user = nullptr;
  int calls = 0;
};

TEST_F(FlatFake, RaisesEventsThroughTheRegisteredCallback) {
  EXPECT_FALSE(flat_fake::hasCallback());
  // With no callback registered, raise answers 0.
  EXPECT_EQ(flat_fake::raise("TimerStop", 0), 0);
  Raised raised;
  // The lambda captures nothing, so it converts to the UICallbackFunction pointer the entry takes.
  auto callback = [](const char* event, std::intptr_t datum, void* user) -> int {
    auto* r = static_cast<Raised*>(user);
    r->event = event;
    r->datum = datum;
    r->user = user;
    ++r->calls;
    PellamGetStart();  // a callback may call the library
    return 5;
  };
  EXPECT_TRUE(PellamSetCallbackFunction(callback, &raised));
  EXPECT_TRUE(flat_fake::hasCallback());
  // raise answers the callback's own result, 5, and the nested PellamGetStart was recorded like
  // any other call.
  EXPECT_EQ(flat_fake::raise("ResizeForm", 17), 5);
  EXPECT_EQ(raised.event, "ResizeForm");
  EXPECT_EQ(raised.datum, 17);
  EXPECT_EQ(raised.user, &raised);
  EXPECT_EQ(flat_fake::count("PellamGetStart"), 1u);

  AddMediaReceiverInfo info{"239.1.2.3", 0};
  // The AddMediaReceiverInfo pointer arrives as the datum unchanged.
  flat_fake::raise("AddMediaReceiver", reinterpret_cast<std::intptr_t>(&info));
  EXPECT_EQ(raised.datum, reinterpret_cast<std::intptr_t>(&info));
}

// A test reports each call as a proxy does: inside the call, before the
// outputs are decoded, with the record free for the callback to use.
TEST_F(FlatFake, OnCallHookRunsInsideEveryCall) {
  std::vector<std::string> seen;
  // A programmed result still comes back through a call that runs the hook.
  flat_fake::setResult("PellamGetTimeToLive", {7});
  flat_fake::setOnCall([&seen](const std::string& entry) {
    // The count in each string is already 1, which shows the call is recorded before the hook
    // runs.
    seen.push_back(entry + "@" + std::to_string(flat_fake::count(entry)));
  });
  EXPECT_EQ(PellamGetTimeToLive(), 7u);
  PellamSetStart(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"PellamGetTimeToLive@1", "PellamSetStart@1"}));

  flat_fake::reset();  // removes the hook
  PellamSetStart(true);
  // The call after reset no longer reaches the hook.
  EXPECT_EQ(seen.size(), 2u);
}

// A call reported as a proxy reports it: under the operation's name, and a
// one-way call as succeeded whether or not its reply would have come; an
// entry that stands for no operation under its own name.
TEST_F(FlatFake, ReportsACallAsTheProxyDoes) {
  struct Seen {
    std::vector<std::string> events;
  } seen;
  PellamSetCallbackFunction(
      [](const char* event, std::intptr_t datum, void* user) -> int {
        // The invoke events carry the operation's name as a const char* datum.
        static_cast<Seen*>(user)->events.push_back(std::string(event) + " " + reinterpret_cast<const char*>(datum));
        return 0;
      },
      &seen);
  // Answered queries report success and unanswered ones failure, while one-way calls report
  // success either way. PellamReadIniFile stands for no operation, so it reports under its entry
  // name.
  const struct {
    const char* entry;
    bool answered;
    const char* reported;
  } cases[] = {
      {"PellamGetStart", true, "InvokeSucceeded getStart"},
      {"PellamGetStart", false, "InvokeFailed getStart"},
      {"PellamSetStart", false, "InvokeSucceeded setStart"},
      {"PellamComputeVideoWindow", false, "InvokeSucceeded computeVideoWindow"},
      {"PellamSetAddress", false, "InvokeSucceeded setAddress"},
      {"PellamReadIniFile", false, "InvokeFailed PellamReadIniFile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    seen.events.clear();
    flat_fake::reportAsProxy(c.entry, c.answered);
    EXPECT_EQ(seen.events, std::vector<std::string>{c.reported});
  }
  // remoteCall gives an entry's operation name and whether it waits for a reply, or null for an
  // entry such as OrrinInitialize that has no operation.
  const flat_fake::RemoteCall* call = flat_fake::remoteCall("TesselGetMediaReceiverCaption");
  ASSERT_NE(call, nullptr);
  EXPECT_STREQ(call->operation, "getMediaReceiverCaption");
  EXPECT_TRUE(call->waitsForReply);
  EXPECT_EQ(flat_fake::remoteCall("OrrinInitialize"), nullptr);
}

TEST_F(FlatFake, AnswerMakesTheOutputsFromTheArgumentsInsideTheCall) {
  const std::vector<std::string> listed = {"239.1.1.1", "239.1.1.2"};
  flat_fake::setAnswer("TesselGetMediaReceiverAddress", [&listed](const Values& arguments) -> Values {
    // Integer arguments are held as std::int64_t in a Value.
    const auto index = static_cast<std::size_t>(std::get<std::int64_t>(arguments.at(0)));
    // Inside the call: it is recorded already, and entries may be called.
    EXPECT_EQ(flat_fake::lastCall("TesselGetMediaReceiverAddress"), arguments);
    TesselGetNumMediaReceiver();
    // An index past the list answers an empty string.
    return {index < listed.size() ? listed[index] : std::string()};
  });
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "239.1.1.1");
  EXPECT_STREQ(TesselGetMediaReceiverAddress(1), "239.1.1.2");
  EXPECT_EQ(flat_fake::lastCall("TesselGetMediaReceiverAddress"), (Values{1}));

  flat_fake::queueResult("TesselGetMediaReceiverAddress", {"queued"});  // first
  flat_fake::setResult("TesselGetMediaReceiverAddress", {"set"});      // after the answer
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "queued");
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "239.1.1.1");
  flat_fake::setAnswer("TesselGetMediaReceiverAddress", nullptr);
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "set");
}

TEST_F(FlatFake, CallersInCOfBothBuildsReachTheFakes) {
  // The engine-build C caller's arguments, such as OrrinInitialize with 0x42 and a colour of
  // 0xFFFFFF, are checked from the record.
  ASSERT_EQ(flatEngineCalls(), 0);
  EXPECT_EQ(flat_fake::lastCall("OrrinInitialize"), (Values{0x42}));
  EXPECT_EQ(flat_fake::lastCall("OrrinSetFocusDisplay"), (Values{3}));
  EXPECT_EQ(flat_fake::lastCall("PellamSetPointerColor"), (Values{2, 0xFFFFFF}));
  EXPECT_EQ(flat_fake::count("OrrinSendStatus"), 1u);
  EXPECT_EQ(flat_fake::count("TesselCheckRequestRemoveMediaReceiver"), 1u);

  // The proxy-build C caller initializes Pellam once and quits each of the three libraries once.
  ASSERT_EQ(flatProxyCalls(), 0);
  EXPECT_EQ(flat_fake::count("PellamInitialize"), 1u);
  for (const char* quit : {"OrrinQuit", "PellamQuit", "TesselQuit"}) EXPECT_EQ(flat_fake::count(quit), 1u) << quit;
}

}  // namespace
