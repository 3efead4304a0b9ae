// The command history of the sender panel: replaying entries of both
// kinds, the prefixes of the kinds in either language, and the limit of 20.
#include <QMessageBox>
#include <QTimer>

#include "orrinpanel_fixture.h"
#include "program_language.h"

namespace {

using namespace orrinpanel_test;

class History : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    flat_fake::setResult("OrrinGetNumVideoSources", {2});
    sourceNames({"cam0", "cam1"});
    start();
  }
  static void sourceNames(std::vector<std::string> names) {
    flat_fake::setAnswer("OrrinGetVideoSourceFriendlyName", [names](const flat_fake::Values& a) -> flat_fake::Values {
      const auto i = static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)));
      return {i < names.size() ? names[i] : std::string()};
    });
  }
  // Opens the operation menu and clicks the history entry at `position`
  // (0 = newest); calls() then holds what the click asked.
  void replay(int position) {
    history();
    flat_fake::clearCalls();
    dm().OperationHistoryItems->at(position)->trigger();
  }
};

TEST_F(History, ReplayingTheNewestAddsNothingAnOlderOneComesFirst) {
  dm().ResolutionActions[6]->trigger();
  dm().TransmissionCountActions[1]->trigger();
  ASSERT_EQ(history(), (QStringList{"重複送信回数 \"&2回\"", "解像度 \"640x480\""}));
  replay(0);
  EXPECT_EQ(calls(), Strings{"OrrinSetTransmissionCount(2)"});
  EXPECT_EQ(history().size(), 2);
  replay(1);
  EXPECT_EQ(calls(), (Strings{"OrrinSetVideoResolution(6)", "OrrinComputeVideoWindow()"}));
  EXPECT_EQ(history(), (QStringList{"解像度 \"640x480\"", "重複送信回数 \"&2回\"", "解像度 \"640x480\""}));
}

// A source entry selects its index again only while the sender lists the
// entry's source there: a list changed since (another sender answering,
// the sender started again) selects nothing, says so and is read again; a
// lost reply selects nothing and says there is no response. (It replayed
// the index whatever the list then held.)
TEST_F(History, SourceEntrySelectsItsIndexOnlyWhileItNamesTheEntrysSource) {
  const struct {
    const char* name;
    std::vector<std::string> engine;
    bool lost;
    bool selected;
    const char* box;
  } cases[] = {
      {"as listed", {"cam0", "cam1"}, false, true, ""},
      {"changed since", {"cam1", "cam0"}, false, false, kListChangedJa},
      {"shorter since", {"cam0"}, false, false, kListChangedJa},
      {"name lost", {"cam0", "cam1"}, true, false, "応答がありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    flat_fake::setResult("OrrinGetNumVideoSources", {2});
    sourceNames({"cam0", "cam1"});
    dm().VideoSourceMenuDirty = true;
    dm().UpdateVideoSourceMenu();
    dm().VideoSourceItems->at(1)->trigger();
    dm().ResolutionActions[2]->trigger();
    flat_fake::setResult("OrrinGetNumVideoSources", {static_cast<std::int64_t>(c.engine.size())});
    sourceNames(c.engine);
    if (c.lost) {
      flat_fake::reportCallsAsProxy({"OrrinGetVideoSourceFriendlyName"});
      flat_fake::queueResult("OrrinGetVideoSourceFriendlyName", {""});
    }
    QString box;
    if (*c.box != '\0') answerNextBox(box);
    replay(1);
    flat_fake::setOnCall(nullptr);
    EXPECT_EQ(changes(), c.selected ? (Strings{"OrrinSetVideoSource(1)", "OrrinComputeVideoWindow()"}) : Strings{});
    EXPECT_EQ(box, QString::fromUtf8(c.box));
    if (!c.selected && !c.lost) {
      EXPECT_EQ(captions(*dm().VideoSourceItems).size(), static_cast<qsizetype>(c.engine.size()));
    }
    EXPECT_EQ(history()[0], c.selected ? "ビデオソース \"cam1\"" : "解像度 \"CIF (352x288)\"");
  }
}

// A settings-file entry replays its path as the dialog's command does: a
// failure shows the dialog's box (with the call that stayed unanswered,
// never one asked again and answered) and puts no entry on top; a success
// says nothing, checks the menus after a read and comes first. (A failed
// replay said nothing, and its entry came first all the same.)
TEST_F(History, SettingsFileEntriesReplayTheirPathAsTheDialogDoes) {
  const struct {
    const char* name;
    const char* entry;
    bool done;
    flat_fake::Events events;  // raised inside the call
    const char* box;
  } cases[] = {
      {"read done", "OrrinReadIniFile", true, {}, ""},
      {"read failed", "OrrinReadIniFile", false, {}, "設定の読込みに失敗しました。"},
      {"read failed, reply lost and asked again", "OrrinReadIniFile", false,
       {{"InvokeFailed", "getCaption"}, {"InvokeSucceeded", "getCaption"}}, "設定の読込みに失敗しました。"},
      {"read failed, reply lost", "OrrinReadIniFile", false, {{"InvokeFailed", "getCaption"}},
       "設定の読込みに失敗しました。\n応答がありません。 (getCaption)"},
      {"written", "OrrinWriteIniFile", true, {}, ""},
      {"write failed", "OrrinWriteIniFile", false, {}, "設定の保存に失敗しました。"},
      {"write failed, reply lost and asked again", "OrrinWriteIniFile", false,
       {{"InvokeFailed", "getCaption"}, {"InvokeSucceeded", "getCaption"}}, "設定の保存に失敗しました。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool read = std::string_view(c.entry) == "OrrinReadIniFile";
    if (read)
      dm().CommandHistory->addReadIniFile("/tmp/a.ini");
    else
      dm().CommandHistory->addWriteIniFile("/tmp/a.ini");
    dm().ResolutionActions[2]->trigger();
    flat_fake::answerRaising(c.entry, c.events, {c.done ? 1 : 0});
    QString box;
    if (*c.box != '\0') answerNextBox(box);
    replay(1);
    flat_fake::setAnswer(c.entry, nullptr);
    EXPECT_EQ(box, QString::fromUtf8(c.box));
    EXPECT_EQ(flat_fake::lastCall(c.entry), (flat_fake::Values{"/tmp/a.ini"}));
    EXPECT_EQ(flat_fake::count("OrrinGetVideoSource"), c.done && read ? 1u : 0u);  // the menus' checks
    const QString entry = QString(read ? "設定の読込み" : "設定の保存") + " \"/tmp/a.ini\"";
    const QStringList shown = history();
    EXPECT_EQ(shown.value(0), c.done ? entry : QString("解像度 \"CIF (352x288)\""));
    EXPECT_EQ(shown.value(1), c.done ? QString("解像度 \"CIF (352x288)\"") : entry);
  }
}

TEST_F(History, EncoderEntryReplaysTheEngineIndex) {
  dm().CommandHistory->addAudioEncoder(7, "pcm");
  dm().ResolutionActions[0]->trigger();
  flat_fake::setResult("OrrinGetAudioEncoderFriendlyName", {"pcm"});  // at 7 still
  replay(1);
  EXPECT_EQ(calls(), (Strings{"OrrinGetAudioEncoderFriendlyName(7)", "OrrinSetAudioEncoder(7)",
                              "OrrinComputeVideoWindow()", "OrrinGetAudioEncoder()"}));
  EXPECT_EQ(history()[0], "オーディオエンコーダ \"pcm\"");
}

TEST_F(History, TwentyFirstEntryDropsTheOldestWhenTheMenuOpens) {
  for (int i = 0; i < 21; ++i) dm().CommandHistory->addVideoEncoder(i, QString("enc%1").arg(i));
  EXPECT_EQ(dm().CommandHistory->count(), 21);
  const QStringList shown = history();
  EXPECT_EQ(shown.size(), 20);
  EXPECT_EQ(shown.front(), "ビデオエンコーダ \"enc20\"");
  EXPECT_EQ(shown.back(), "ビデオエンコーダ \"enc1\"");
}

TEST_F(History, KindTextsFollowTheLanguageAtTheNextOpening) {
  dm().ResolutionActions[6]->trigger();
  dm().CommandHistory->addVideoSource(0, "cam0");
  form->Language->selectCode("en");
  EXPECT_EQ(history(), (QStringList{"Video Source \"cam0\"", "Resolution \"640x480\""}));
  struct Row {
    int kind;
    const char* text;
  } rows[] = {{-1, ""}, {0, "Show"}, {5, "Transmission Rate"}, {13, "Audio Encoder"}, {14, ""}, {-2, ""}};
  for (const Row& row : rows) EXPECT_EQ(dm().CommandHistory->getKindText(row.kind), row.text) << row.kind;
}

TEST_F(History, CommandsThatMakeNoEntry) {
  flat_fake::setResult("OrrinPlayVideoClip", {1});
  dm().TransmissionOnOffAction->trigger();
  dm().PlayVideoClip("/a.avi");
  dm().ApplyCaption("caption");
  dm().ShowFocusFrameAction->trigger();
  dm().DirectVideoModeAction->trigger();
  EXPECT_TRUE(history().isEmpty());
}

}  // namespace
