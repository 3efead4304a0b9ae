// The texts of this build (desk or panel): its keys, both built-in sets
// complete, a language file that reaches every text, and single file lines.
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>

#include "TAddMediaForm.h"
#include "TErrorMessageForm.h"
#include "TMulticastSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "language_markers.h"
#include "rich_text.h"
#include "tessel_program.h"
#include "video_panels.h"

namespace tesselui_test {
namespace {

using grapheryui_testing::markerOf;
using grapheryui_testing::untranslatedTexts;

class Texts : public TesselProgram {
 protected:
  // Every window of the program, with the data module's actions.
  QList<QObject*> windows() {
    QList<QObject*> roots = {_form.get(),
                             &dm(),
                             _form->AddMediaForm.get(),
                             _form->ReceiveMonitorForm.get(),
                             _form->MulticastSettingForm.get(),
                             _form->VersionInfoForm.get()};
    if (_form->VideoSelectionForm) roots << _form->VideoSelectionForm.get();
    if (_form->ErrorMessageForm) roots << _form->ErrorMessageForm.get();
    return roots;
  }
  // The texts of every window, each as "<object name>: <text>".
  QStringList allTexts() { return untranslatedTexts(windows(), QRegularExpression("^#")); }
  void writeLanguageFile(const char* code, const QString& content) {
    QFile file(_dir.filePath(QString(kTesselPanel ? "tesselpanel" : "tesseldesk") + "_" + code + ".lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.toUtf8());
  }
};

TEST_F(Texts, EachProgramHasItsKeys) {
  start("en");
  const QStringList keys = language().keys();
  EXPECT_EQ(QStringList(keys).removeDuplicates(), 0);
  // 43 texts and 17 messages; the desk 45 and 16, and its error window's 7.
  EXPECT_EQ(keys.size(), kTesselPanel ? 60 : 61 + 7);
  EXPECT_EQ(keys.first(), "MultiReceiverMainFormCaption");
  for (const char* key : {"mdmExitRemoteActionCaption", "DW_REMOTEINVOKETIMEOUT", "DW_LISTCHANGED"})
    EXPECT_EQ(keys.contains(key), kTesselPanel) << key;
  for (const char* key : {"DW_ENGINEBUSY", "vsfCaption", "vsfSelectCaptionGroupBoxCaption", "vsfSelectAddressGroupBoxCaption",
                          "emfCaption", "emf_T_REMOTE_REQUEST"})
    EXPECT_EQ(keys.contains(key), !kTesselPanel) << key;
  for (const char* key : {"mdmShowVideoSelectionPanelCaption", "mdmIniFileOpenDialogFilter", "mdmIniFileSaveDialogTitle",
                          "rmfReceiveRateVideoAllLabelCaption", "msTTLLabelCaption", "vfVersionInfoSoftwareNameLabelCaption",
                          "DW_RECEIVEVIDEO", "DW_WRITEINIFILEERROR", "DW_SETTINGNOTAPPLIED", "DW_FILENOTTEXT",
                          "DW_FILENOTWRITTEN"})
    EXPECT_TRUE(keys.contains(key)) << key;
}

// English leaves no Japanese text behind; Japanese again gives every text
// its start value back.
TEST_F(Texts, BothBuiltInSetsAreComplete) {
  start("ja");
  const QStringList japanese = allTexts();
  language().menuItemClick(language().getMenuItem(1));
  const QRegularExpression cjk("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]");
  QStringList left;
  for (const QString& text : allTexts())
    if (cjk.match(text).hasMatch()) left << text;
  // The video selection item's action is no menu item: its own caption stays.
  EXPECT_EQ(left, QStringList{"ShowVideoSelectionPanelAction: ビデオ選択パネルの表示(&V)"});
  EXPECT_EQ(message(language().DW_ADDRECEIVERERROR), "The addition of video reception went wrong.");
  language().menuItemClick(language().getMenuItem(0));
  EXPECT_EQ(allTexts(), japanese);
  EXPECT_EQ(message(language().DW_ADDRECEIVERERROR), "ビデオ受信の追加に失敗しました。");
  EXPECT_EQ(dm().IniFileOpenDialog.Filter, "設定ファイル|*.ini");
  EXPECT_EQ(dm().IniFileSaveDialog.Title, "設定を保存");
}

// A file that gives every key a marker leaves no text unreached, the
// messages and the file dialogs' texts included.
TEST_F(Texts, ALanguageFileReachesEveryText) {
  start("en");
  const QStringList keys = language().keys();
  _form.reset();
  ASSERT_TRUE(grapheryui_testing::writeMarkerFile(
      _dir.filePath(QString(kTesselPanel ? "tesselpanel" : "tesseldesk") + "_xx.lng"), keys));
  start("xx");
  // Fixed texts: the monitor's values, the menu captions of languages
  // without a name in "xx", and the action behind the video selection item.
  const QRegularExpression fixed("^(\\d+|<\\w+>|ビデオ選択パネルの表示\\(&V\\))$");
  EXPECT_EQ(untranslatedTexts(windows(), fixed), QStringList{});
  EXPECT_EQ(message(language().DW_STATUSSTOP), markerOf("DW_STATUSSTOP"));
  EXPECT_EQ(dm().IniFileOpenDialog.Filter, markerOf("mdmIniFileOpenDialogFilter"));
  EXPECT_EQ(dm().IniFileSaveDialog.Title, markerOf("mdmIniFileSaveDialogTitle"));
  EXPECT_EQ(_form->ReceiveMonitorForm->ReceiveRateVideoLabel->text(), markerOf("DW_RECEIVEVIDEO"));
  if (kTesselPanel) {
    EXPECT_EQ(message(language().DW_REMOTEINVOKETIMEOUT), markerOf("DW_REMOTEINVOKETIMEOUT"));
  }
}

// Markup in a language file shows as it stands: no label reads its text as
// rich text (the monitor's heading and the desk's panels included), the
// lines show verbatim, and no image they name is read.
TEST_F(Texts, MarkupFromALanguageFileShowsAsItStands) {
  using namespace grapheryui_testing;
  start("en");
  const QStringList keys = language().keys();
  _form.reset();
  ASSERT_TRUE(writeMarkerFile(_dir.filePath(QString(kTesselPanel ? "tesselpanel" : "tesseldesk") + "_xx.lng"), keys,
                              richMarkerOf));
  const MemoryWatch memory(kMarkupMemoryBound);
  start("xx");
  streams();
  flat_fake::setResult("TesselGetMediaReceiverSocketOpen", {1});
  ASSERT_TRUE(_form->AddReceiver("239.1.1.1"));
  if constexpr (!kTesselPanel) {  // a queued add that failed shows in the status bar
    _streams->refused = {"239.1.1.2"};
    _form->AddReceiver("239.1.1.2", TMultiReceiverMainForm::Failure::Report);
  }
  statusTick();
  dm().SelectedIndex = 0;
  paintWindows(windows());
  EXPECT_EQ(richTextLabels(windows()), QStringList{});
  QLabel* heading = _form->ReceiveMonitorForm->ReceiveRateVideoLabel;
  EXPECT_EQ(heading->text(), richMarkerOf("DW_RECEIVEVIDEO") + "1");
  EXPECT_EQ(heading->textFormat(), Qt::PlainText);
  EXPECT_EQ(_form->MulticastSettingForm->TTLLabel->text(), richMarkerOf("msTTLLabelCaption"));
  if constexpr (!kTesselPanel) {
    EXPECT_EQ(_form->StatusText(), richMarkerOf("DW_ADDRECEIVERERROR") + " (239.1.1.2)");
    const VideoPanel* panel = _form->VideoRenderBaseScrollBox->panel(0);
    EXPECT_EQ(panel->StatusLabel->text(), "Status: " + richMarkerOf("DW_STATUSSTOP"));
  }
  EXPECT_LT(memory.grown(), kMarkupMemoryBound);
}

TEST_F(Texts, SingleFileLines) {
  writeLanguageFile("en",
                    "MultiReceiverMainFormCaption Streams of the hall \n"
                    "mdmShowVideoSelectionPanelCaption &Pick a Video\n"
                    "DW_REMOTEINVOKETIMEOUT Silence\n"
                    "mdmExitRemoteActionCaption Stop There\n"
                    "vsfCaption Pick\n"
                    "mdmExitActionCaption\n");
  start("en");
  EXPECT_EQ(_form->windowTitle(), "Streams of the hall ");
  EXPECT_EQ(dm().ShowVideoSelectionPanel->text(), "&Pick a Video");
  EXPECT_EQ(dm().ShowVideoSelectionPanelAction->caption(), "ビデオ選択パネルの表示(&V)");
  EXPECT_EQ(dm().ExitAction->caption(), "");
  if constexpr (kTesselPanel) {
    EXPECT_EQ(message(language().DW_REMOTEINVOKETIMEOUT), "Silence");
    EXPECT_EQ(dm().ExitRemoteAction->caption(), "Stop There");
  } else {
    // Keys of the other program are unknown here; messages keep their count.
    EXPECT_EQ(_form->VideoSelectionForm->windowTitle(), "Pick");
    EXPECT_EQ(message(language().DW_ENGINEBUSY), "Engine busy");
    EXPECT_EQ(message(language().DW_FILENOTWRITTEN + 1), "");
    EXPECT_EQ(message(language().DW_WRITEINIFILEERROR), "Failed to Save setting.");
  }
  if constexpr (kTesselPanel) {
    EXPECT_EQ(_form->VideoSelectionForm, nullptr);
  }
}

}  // namespace
}  // namespace tesselui_test
