// The command history of the sender panel: replaying entries of both
// kinds, the prefixes of the kinds in either language, and the limit of 20.
#include <QMessageBox>
#include <QTimer>

#include "orrinpanel_fixture.h"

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
// lost reply selects nothing. (It replayed the index whatever the list
// then held.)
TEST_F(History, SourceEntrySelectsItsIndexOnlyWhileItNamesTheEntrysSource) {
  const struct {
    const char* name;
    std::vector<std::string> engine;
    bool lost;
    bool selected;
    bool box;
  } cases[] = {
      {"as listed", {"cam0", "cam1"}, false, true, false},
      {"changed since", {"cam1", "cam0"}, false, false, true},
      {"shorter since", {"cam0"}, false, false, true},
      {"name lost", {"cam0", "cam1"}, true, false, false},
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
    if (c.box)
      vz_gui_test::whenShown<QMessageBox>([&box](QMessageBox* b) {
        box = b->text();
        b->done(QMessageBox::Ok);
      });
    replay(1);
    flat_fake::setOnCall(nullptr);
    EXPECT_EQ(changes(), c.selected ? (Strings{"OrrinSetVideoSource(1)", "OrrinComputeVideoWindow()"}) : Strings{});
    EXPECT_EQ(box, c.box ? orrinpanel::message(DW_LISTCHANGED) : QString());
    if (c.box) {
      EXPECT_EQ(captions(*dm().VideoSourceItems).size(), static_cast<qsizetype>(c.engine.size()));
    }
    EXPECT_EQ(history()[0], c.selected ? "ビデオソース \"cam1\"" : "解像度 \"CIF (352x288)\"");
  }
}

TEST_F(History, SettingsFileEntriesReplayTheirPath) {
  dm().CommandHistory->addReadIniFile("/gone/old.ini");
  dm().CommandHistory->addWriteIniFile("/tmp/saved.ini");
  // A file that has gone away: no box, and the entry still comes first.
  bool boxShown = false;
  QTimer boxWatch;  // closes a box that should not come, so that the test cannot hang
  QObject::connect(&boxWatch, &QTimer::timeout, [&boxShown] {
    if (auto* box = vz_gui_test::findTopLevel<QMessageBox>()) {
      boxShown = true;
      box->accept();
    }
  });
  boxWatch.start(10);
  replay(1);
  EXPECT_EQ(calls(), Strings{"OrrinReadIniFile(\"/gone/old.ini\")"});
  EXPECT_EQ(history()[0], "設定の読込み \"/gone/old.ini\"");
  flat_fake::setResult("OrrinReadIniFile", {1});
  replay(1);
  EXPECT_EQ(changes(), (Strings{"OrrinWriteIniFile(\"/tmp/saved.ini\")"}));
  replay(1);
  EXPECT_EQ(changes(), (Strings{"OrrinReadIniFile(\"/gone/old.ini\")", "OrrinComputeVideoWindow()"}));
  EXPECT_EQ(flat_fake::count("OrrinGetVideoSource"), 1u);  // the menus' checks follow a read that worked
  EXPECT_FALSE(boxShown);
}

TEST_F(History, EncoderEntryReplaysTheEngineIndex) {
  dm().CommandHistory->addAudioEncoder(7, "pcm");
  dm().ResolutionActions[0]->trigger();
  flat_fake::setResult("OrrinGetAudioEncoderFriendlyName", {"pcm"});  // at 7 still
  replay(1);
  EXPECT_EQ(calls(), (Strings{"OrrinGetAudioEncoderFriendlyName(7)", "OrrinSetAudioEncoder(7)",
                              "OrrinComputeVideoWindow()"}));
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
