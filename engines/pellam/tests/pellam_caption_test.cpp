// The caption the sender sends as user data of its main video, drawn at a
// font size chosen by the video's width; user data no sender would send.
#include <gtest/gtest.h>

#include "receiver_rig.h"
#include "vzDrawCaptionFilter.h"

using namespace pellamtest;

namespace {

class CaptionRig : public ReceiverRig {
 protected:
  void SetUp() override {
    ReceiverRig::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sender->start();
    startEngine();
  }
  vzDrawCaptionFilter* drawCaption() { return static_cast<vzDrawCaptionFilter*>((*engine)->filter("DrawCaption")); }
  // What the host's status tick does, until the caption filter shows `text`.
  bool showsCaption(const char* text) {
    return waitFor([&] {
      (*engine)->updateCaption();
      return drawCaption()->getCaption() == text;
    });
  }
};

TEST_F(CaptionRig, FontSizeFollowsTheVideoWidth) {
  sender->setCaption("Good morning");
  const struct {
    int width, height;
    unsigned font;
  } sizes[] = {{176, 144, 10}, {640, 480, 18}};  // every row: pellam_rules_test
  sender->announce(status(0, group));
  for (const auto& s : sizes) {
    sender->setMain(Picture::solid(s.width, s.height, 30, 30, 30));
    ASSERT_FALSE(waitForPicture(**engine, s.width, s.height).empty()) << s.width;
    ASSERT_TRUE(showsCaption("Good morning")) << s.width;
    EXPECT_EQ(drawCaption()->getFontSize(), s.font) << s.width;
  }
}

TEST_F(CaptionRig, UserDataIsReadWithinItsBounds) {
  sender->setMain(Picture::solid(320, 240, 30, 30, 30));
  sender->announce(status(0, group));
  ASSERT_FALSE(waitForPicture(**engine, 320, 240).empty());
  // 64 bytes without a zero: the caption is the field, not what follows it.
  sender->setUserData(std::vector<std::uint8_t>(64, 'A'));
  EXPECT_TRUE(showsCaption(std::string(64, 'A').c_str()));
  // Fewer bytes than the field, without a zero: only those.
  sender->setUserData(std::vector<std::uint8_t>(5, 'B'));
  EXPECT_TRUE(showsCaption("BBBBB"));
  // An empty caption (a zero first) clears it.
  sender->setCaption("");
  EXPECT_TRUE(waitFor([&] {
    (*engine)->updateCaption();
    return drawCaption()->getCaption().isEmpty();
  }));
  // No user data at all: the caption filter keeps what it shows.
  sender->setCaption("kept");
  ASSERT_TRUE(showsCaption("kept"));
  sender->setUserData({});
  const int sent = sender->framesSent();
  ASSERT_TRUE(waitFor([&] { return sender->framesSent() > sent + 2; }));
  (*engine)->updateCaption();
  EXPECT_STREQ(drawCaption()->getCaption().c_str(), "kept");
}

}  // namespace
