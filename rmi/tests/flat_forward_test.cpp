// The forwarding entries of the flat interfaces, over the links' fake engines:
// every entry reaches its operation with the caller's values and gives back the
// operation's result, converted; unbound entries answer nothing; texts are cut
// to their buffers; the result buffer belongs to the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "OrrinIfCases.h"
#include "PellamIfCases.h"
#include "TesselIfCases.h"
#include "flat_text.h"
#include "koCriticalSection.h"
#include "log_capture.h"
#include "orrin_flat_cases.h"
#include "orrin_flat_forward.h"
#include "pellam_flat_cases.h"
#include "pellam_flat_forward.h"
#include "tessel_flat_cases.h"
#include "tessel_flat_forward.h"

namespace {

template <typename Fake, typename Interface>
void expectEveryEntryForwards(const std::vector<rmitest::Case<Interface>>& cases, size_t expected,
                              void (*bind)(Interface*, const koCriticalSection*)) {
  EXPECT_EQ(cases.size(), expected);
  Fake engine;
  bind(&engine, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.clear();
    EXPECT_EQ(c.call(engine), c.result);
    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, c.name);
    EXPECT_EQ(calls[0].arguments, c.arguments);
  }
  bind(nullptr, nullptr);
}

// The interfaces' operations less those without an entry and those each library
// writes itself.
TEST(FlatForward, EveryEntryReachesItsOperation) {
  expectEveryEntryForwards<OrrinIfFake>(OrrinFlatCases(), 117 - 2 - 2, &orrin_flat::bind);
  expectEveryEntryForwards<PellamIfFake>(PellamFlatCases(), 91 - 2 - 2, &pellam_flat::bind);
  expectEveryEntryForwards<TesselIfFake>(TesselFlatCases(), 24 - 3 - 2, &tessel_flat::bind);
}

TEST(FlatForward, UnboundEntriesAnswerNothingAndLeaveOutputsAlone) {
  EXPECT_FALSE(OrrinGetValid());
  EXPECT_EQ(OrrinGetVideoEncoderPriority(1), 0);
  ASSERT_NE(OrrinGetCaption(), nullptr);
  EXPECT_STREQ(OrrinGetCaption(), "");
  int left = 5, right = 6;
  OrrinGetVolume(&left, &right);
  EXPECT_EQ(left, 5);
  EXPECT_EQ(right, 6);
  char text[128] = "kept";
  int count = 7, category = 8;
  PellamGetErrorMessage(&count, &category, text);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(count, 7);
  unsigned char rgb[3] = {1, 2, 3};
  PellamGetPointerColor(0, rgb);
  EXPECT_EQ(rgb[2], 3);
  TesselSetVideoWindowMinimize(true);  // nothing to call, nothing happens
}

// An engine whose answers are long texts and which notes whether the caller's
// engine lock was held around its operations.
class TextEngine : public OrrinIfFake {
 public:
  explicit TextEngine(const koCriticalSection* lock) : _lock(lock) {}
  const koString& getCaption() const override {
    noteLock();
    return caption;
  }
  void getErrorMessage(int& count, int& category, koString& text) const override {
    noteLock();
    count = 1;
    category = 2;
    text = error;
  }
  void noteLock() const {
    // Held by this thread: another thread cannot take it.
    bool free = false;
    std::thread probe([&] {
      free = _lock->tryEnter();
      if (free) _lock->leave();
    });
    probe.join();
    lockHeld = lockHeld && !free;
  }
  koString caption, error;
  mutable bool lockHeld = true;

 private:
  const koCriticalSection* _lock;
};

// "é" is two bytes; the cut must not split one.
std::string repeatAccent(size_t bytes) {
  std::string s = "a";
  while (s.size() + 2 <= bytes) s += "\xC3\xA9";
  return s;
}

TEST(FlatForward, TextsAreCutToTheirBuffersUnderTheEngineLock) {
  koCriticalSection lock;
  TextEngine engine(&lock);
  engine.caption = repeatAccent(3000).c_str();
  engine.error = repeatAccent(400).c_str();
  orrin_flat::bind(&engine, &lock);

  const std::string caption = OrrinGetCaption();
  EXPECT_EQ(caption.size(), 1023u);  // "a" and 511 whole characters
  EXPECT_EQ(caption, repeatAccent(1023));
  char text[128];
  int count = 0, category = 0;
  OrrinGetErrorMessage(&count, &category, text);
  EXPECT_EQ(std::string(text), repeatAccent(127));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(category, 2);
  OrrinGetErrorMessage(nullptr, nullptr, nullptr);  // null outputs are skipped
  EXPECT_TRUE(engine.lockHeld);
  orrin_flat::bind(nullptr, nullptr);
}

TEST(FlatForward, ResultBufferBelongsToTheCallingThread) {
  OrrinIfFake engine;
  orrin_flat::bind(&engine, nullptr);
  // On one thread the next text result overwrites the last.
  const char* first = OrrinGetVideoSourceFriendlyName(0);
  const std::string firstText = first;
  OrrinGetAudioSourceFriendlyName(0);
  EXPECT_NE(std::string(first), firstText);
  // Another thread's result leaves it alone.
  const char* mine = OrrinGetAddress();
  const std::string myText = mine;
  std::thread([] { OrrinGetCaption(); }).join();
  EXPECT_EQ(std::string(mine), myText);
  orrin_flat::bind(nullptr, nullptr);
}

// An engine whose operations throw: the entries answer their fallback and log
// what they caught once per kind.
class ThrowingEngine : public OrrinIfFake {
 public:
  const koString& getCaption() const override { throw std::runtime_error("caption lost"); }
  int getVideoEncoderPriority(int) const override { throw 3; }
  void setCaption(const koString&) override { throw std::runtime_error("caption refused"); }
};

TEST(FlatForward, ThrowingOperationsAnswerTheirFallbackAndAreLoggedOncePerKind) {
  ThrowingEngine engine;
  orrin_flat::bind(&engine, nullptr);
  LogCapture capture;
  const std::vector<std::string> first = {"[Error] : OrrinGetCaption: caption lost",
                                          "[Error] : OrrinGetVideoEncoderPriority: unknown exception",
                                          "[Error] : OrrinSetCaption: caption refused"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_STREQ(OrrinGetCaption(), "");
    EXPECT_EQ(OrrinGetVideoEncoderPriority(1), 0);
    OrrinSetCaption("text");
    EXPECT_EQ(capture.lines(), round == 0 ? first : std::vector<std::string>());
  }
  orrin_flat::bind(nullptr, nullptr);
}

struct CopyCase {
  const char* what;
  std::string text;
  size_t size;
  std::string expected;
};

TEST(FlatText, CopiesFitTheirBufferAtACharacterBoundary) {
  const CopyCase cases[] = {
      {"fits", "abc", 4, "abc"},
      {"one byte short", "abcd", 4, "abc"},
      {"empty", "", 4, ""},
      {"size 1 holds the zero only", "abc", 1, ""},
      {"two-byte character kept whole", "a\xC3\xA9", 4, "a\xC3\xA9"},
      {"two-byte character not split", "ab\xC3\xA9", 4, "ab"},
      {"three-byte character not split", "a\xE3\x81\x82", 3, "a"},
      {"four-byte character not split", "\xF0\x9F\x98\x80z", 4, ""},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(flat::copyText(buffer, c.size, c.text), c.expected.size());
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
  }
  EXPECT_EQ(flat::copyText(nullptr, 4, std::string_view("abc")), 0u);
  char untouched = 'x';
  EXPECT_EQ(flat::copyText(&untouched, 0, std::string_view("abc")), 0u);
  EXPECT_EQ(untouched, 'x');
}

}  // namespace
