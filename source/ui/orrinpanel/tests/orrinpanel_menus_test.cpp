// The sender's encoder submenus on X, opened as a user opens them, against
// the recording fake: their items are all the sender's, none while it is
// gone, and its encoders again once it answers. (A submenu that opened empty
// while the sender was gone never opened again.)
#include <QMenuBar>
#include <QTest>

#include <string>
#include <vector>

#include "late_engine.h"
#include "orrinpanel_fixture.h"

namespace {

using namespace orrinpanel_test;

// The engine's names of a list by index ("" past its end).
void names(const char* entry, std::vector<std::string> list) {
  flat_fake::setAnswer(entry, [list = std::move(list)](const flat_fake::Values& a) -> flat_fake::Values {
    const auto i = static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)));
    return {i < list.size() ? list[i] : std::string()};
  });
}

class EncoderMenus : public PanelTest {};

TEST_F(EncoderMenus, ShowTheSendersEncodersOnceItIsBack) {
  flat_fake::setResult("OrrinGetNumVideoEncoder", {2});
  names("OrrinGetVideoEncoderFriendlyName", {"enc0", "enc1"});
  flat_fake::setResult("OrrinGetVideoEncoderPriority", {flat::PriorityRecommended});
  flat_fake::setResult("OrrinGetNumAudioEncoder", {1});
  names("OrrinGetAudioEncoderFriendlyName", {"pcm"});
  flat_fake::setResult("OrrinGetAudioEncoderPriority", {flat::PriorityGeneral});
  flat_fake::reportCallsAsProxy();
  start("en");
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const auto shown = [this](QMenu* submenu) {
    return vz_gui_test::shownByHand(dm().MainMenu, {dm().OptionMenuItem, dm().EncoderMenuItem, submenu});
  };
  const QStringList video{"enc0", "enc1"}, audio{"pcm"};
  EXPECT_EQ(shown(dm().VideoEncoderMenuItem), video);
  EXPECT_EQ(shown(dm().AudioEncoderMenuItem), audio);

  flat_fake::reportCallsAsProxy({}, true);
  dm().SenderTimer.tick();
  vz_gui_test::outlastSilence();
  dm().SenderTimer.tick();
  EXPECT_EQ(shown(dm().VideoEncoderMenuItem), QStringList{}) << "gone";
  EXPECT_EQ(shown(dm().AudioEncoderMenuItem), QStringList{}) << "gone";

  flat_fake::reportCallsAsProxy();
  dm().SenderTimer.tick();
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    EXPECT_EQ(shown(dm().VideoEncoderMenuItem), video) << "back";
    EXPECT_EQ(shown(dm().AudioEncoderMenuItem), audio) << "back";
  }
  flat_fake::setOnCall(nullptr);
}

}  // namespace
