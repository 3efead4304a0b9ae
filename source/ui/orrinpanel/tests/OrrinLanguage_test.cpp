// The sender panel's texts: the 197 keys, a language file that names every
// key reaching every text (untranslatedTexts finds none left), both
// built-in sets giving every keyed text a value, the message table, and
// single lines of a language file taking effect.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

#include <map>

#include "TCaptionSettingForm.h"
#include "TErrorMessageForm.h"
#include "TFocusDisplaySettingForm.h"
#include "TLoudmeterForm.h"
#include "TMulticastSettingForm.h"
#include "TSourceSettingForm.h"
#include "TTransmissionMonitorForm.h"
#include "TVersionInfoForm.h"
#include "language_markers.h"
#include "rich_text.h"
#include "orrinpanel_fixture.h"

namespace {

using namespace orrinpanel_test;
using grapheryui_testing::markerOf;

// One keyed text in both built-in languages, kept as UTF-8 literals that the checks turn into
// QString with fromUtf8.
struct Text {
  const char* key;
  const char* ja;
  const char* en;
};

// Every key, in the order the built-in sets apply them.
const char* const kKeys[] = {
    "SenderMainFormCaption",
    "mdmOperationActionCaption",
    "mdmReadIniFileActionCaption",
    "mdmWriteIniFileActionCaption",
    "mdmExitRemoteActionCaption",
    "mdmExitActionCaption",
    "mdmShowActionCaption",
    "mdmFocusDisplayNoneActionCaption",
    "mdmFocusDisplayPartialZoomActionCaption",
    "mdmFocusDisplayBulgelensActionCaption",
    "mdmFocusDisplayImageCompoundActionCaption",
    "mdmFocusDisplaySettingActionCaption",
    "mdmFitVideoToWindowActionCaption",
    "mdmKeepVideoAspectActionCaption",
    "mdmOriginalVideoSizeActionCaption",
    "mdmFitWindowToVideoActionCaption",
    "mdmLoudmeterShowActionCaption",
    "mdmOptionActionCaption",
    "mdmResolutionActionCaption",
    "mdmResolutionSQCIFActionCaption",
    "mdmResolutionQCIFActionCaption",
    "mdmResolutionCIFActionCaption",
    "mdmResolution160x120ActionCaption",
    "mdmResolution320x240ActionCaption",
    "mdmResolution360x240ActionCaption",
    "mdmResolution640x480ActionCaption",
    "mdmResolution720x480ActionCaption",
    "mdmResolution800x600ActionCaption",
    "mdmResolution1024x768ActionCaption",
    "mdmResolution1280x1024ActionCaption",
    "mdmResolution1600x1200ActionCaption",
    "mdmResolutionHDTV720pActionCaption",
    "mdmResolutionHDTV1080iActionCaption",
    "mdmResolutionSDTV480pActionCaption",
    "mdmResolutionSDTV480iActionCaption",
    "mdmResolutionSourceResolutionActionCaption",
    "mdmMulticastActionCaption",
    "mdmVideoTransmissionOnActionCaption",
    "mdmAudioTransmissionOnActionCaption",
    "mdmFocusTransmissionOnActionCaption",
    "mdmTransmissionRateActionCaption",
    "mdmTransmissionRate100KbpsActionCaption",
    "mdmTransmissionRate300KbpsActionCaption",
    "mdmTransmissionRate1MbpsActionCaption",
    "mdmTransmissionRate10MbpsActionCaption",
    "mdmTransmissionRate30MbpsActionCaption",
    "mdmTransmissionRate100MbpsActionCaption",
    "mdmTransmissionRate1000MbpsActionCaption",
    "mdmTransmissionCountActionCaption",
    "mdmTransmissionCount1ActionCaption",
    "mdmTransmissionCount2ActionCaption",
    "mdmTransmissionCount3ActionCaption",
    "mdmTransmissionCount4ActionCaption",
    "mdmMulticastSettingActionCaption",
    "mdmTransmissionMonitorShowActionCaption",
    "mdmSourceActionCaption",
    "mdmVideoSourceActionCaption",
    "mdmVideoClipInsertActionCaption",
    "mdmAudioSourceActionCaption",
    "mdmSoundFileInsertActionCaption",
    "mdmCaptionSettingActionCaption",
    "mdmSourceSettingActionCaption",
    "mdmEncoderActionCaption",
    "mdmVideoEncoderActionCaption",
    "mdmAudioEncoderActionCaption",
    "mdmRecommendEncoderShowActionCaption",
    "mdmRequireEncoderShowActionCaption",
    "mdmAllEncoderShowActionCaption",
    "mdmLanguageActionCaption",
    "mdmHelpActionCaption",
    "mdmVersionInfoActionCaption",
    "mdmShowFocusFrameActionCaption",
    "mdmFocusCoordinateDesktopWindowActionCaption",
    "mdmFocusCoordinateVideoWindowActionCaption",
    "mdmCreateIPv6AddressActionCaption",
    "mdmCreateIPv4AddressActionCaption",
    "mdmAddressUpdateActionCaption",
    "mdmTTLUpdateActionCaption",
    "mdmPacketSizeUpdateActionCaption",
    "mdmVideoSourcePropertyActionCaption",
    "mdmAudioSourcePropertyActionCaption",
    "mdmDirectVideoModeActionCaption",
    "mdmDVInterleavedModeActionCaption",
    "mdmCaptionOffActionCaption",
    "mdmCaptionSettingOKActionCaption",
    "mdmCaptionSettingCancelActionCaption",
    "mdmVersionInfoOKActionCaption",
    "mdmIniFileOpenDialogFilter",
    "mdmIniFileOpenDialogTitle",
    "mdmIniFileSaveDialogFilter",
    "mdmIniFileSaveDialogTitle",
    "mdmVideoClipOpenDialogFilter",
    "mdmVideoClipOpenDialogTitle",
    "mdmSoundFileOpenDialogFilter",
    "mdmSoundFileOpenDialogTitle",
    "fdsCaption",
    "fdsFocusCoordinateGroupBoxCaption",
    "fdsPartialZoomGroupBoxCaption",
    "fdsPartialZoomOutputResolutionLabelCaption",
    "fdsPartialZoomSourceResolutionLabelCaption",
    "fdsBulgelensGroupBoxCaption",
    "fdsBulgelensResolutionLabelCaption",
    "fdsBulgelensMaskSizeLabelCaption",
    "fdsBulgelensMaskWidthLabelCaption",
    "fdsBulgelensMaskHeightLabelCaption",
    "fdsBulgelensMaskLabelCaption",
    "fdsBulgelensMaskComboBoxItems0",
    "fdsBulgelensMaskComboBoxItems1",
    "fdsImageCompoundGroupBoxCaption",
    "fdsImageCompoundBaseResolutionLabelCaption",
    "fdsImageCompoundAddResolutionLabelCaption",
    "fdsImageCompoundMaskLabelCaption",
    "fdsImageCompoundMaskComboBoxItems0",
    "fdsImageCompoundMaskComboBoxItems1",
    "fdsImageCompoundMaskComboBoxItems2",
    "fdsImageCompoundBlendingLabelCaption",
    "fdsImageCompoundBlendingComboBoxItems0",
    "fdsImageCompoundBlendingComboBoxItems1",
    "msCaption",
    "msAddressGroupBoxCaption",
    "msTTLLabelCaption",
    "msPacketSizeLabelCaption",
    "msTransmitCountLabelCaption",
    "msTransmitCountComboBoxItems0",
    "msTransmitCountComboBoxItems1",
    "msTransmitCountComboBoxItems2",
    "msTransmitCountComboBoxItems3",
    "msTargetTransmitRateComboBoxItems0",
    "msTargetTransmitRateComboBoxItems1",
    "msTargetTransmitRateComboBoxItems2",
    "msTargetTransmitRateComboBoxItems3",
    "msTargetTransmitRateComboBoxItems4",
    "msTransmitRateGroupBoxCaption",
    "msTransmitRateComboBoxItems6",
    "msMulticastDetectLabelCaption",
    "tmCaption",
    "tmSendRateLabelCaption",
    "tmFrameRateLabelCaption",
    "tmSendRateVideoMainLabelCaption",
    "tmSendRateVideoSubLabelCaption",
    "tmSendRateAudioLabelCaption",
    "tmSendRatePointerLabelCaption",
    "ssCaption",
    "ssVideoSourceGroupBoxCaption",
    "ssVideoSourcePropertyLabelCaption",
    "ssAudioSourceGroupBoxCaption",
    "ssAudioSourcePropertyLabelCaption",
    "csfCaption",
    "csfCaptionLabelCaption",
    "vifCaption",
    "vifDisplayTimeLabelCaption",
    "vifDisplayTimeComboBoxItems0",
    "vifDisplayTimeComboBoxItems1",
    "vifDisplayTimeComboBoxItems2",
    "vifDisplayTimeComboBoxItems3",
    "vifDisplayTimeComboBoxItems4",
    "vifDisplayTimeComboBoxItems5",
    "vifDisplayPauseCheckBoxCaption",
    "emfCaption",
    "emf_T_WRONG_CAPTURE",
    "emf_T_WRONG_ENCODER",
    "emf_T_WRONG_MEDIATYPE",
    "emf_T_NOTFOUND_DECODER",
    "emf_T_UNEXPECTED",
    "vfCaption",
    "vfVersionInfoSoftwareNameLabelCaption",
    "DW_STOP",
    "DW_START",
    "DW_STATUSTRANSMIT",
    "DW_STATUSSTOP",
    "DW_STATUSFAILEDCONFIG",
    "DW_STATUSVIDEO",
    "DW_STATUSAUDIO",
    "DW_STATUSFOCUS",
    "DW_STATUSNODATA",
    "DW_STATUSPLAYSOUNDFILE",
    "DW_ERROR",
    "DW_READINIFILEERROR",
    "DW_WRITEINIFILEERROR",
    "DW_PLAYVIDEOCLIPERROR",
    "DW_PLAYSOUNDFILEERROR",
    "DW_REMOTEINVOKETIMEOUT",
    "DW_SETTINGNOTAPPLIED",
    "DW_SHOW",
    "DW_FOCUSDISPLAY",
    "DW_MULTICAST",
    "DW_SOURCE",
    "DW_RESOLUTION",
    "DW_TRANSMISSIONRATE",
    "DW_TRANSMISSIONCOUNT",
    "DW_READINIFILE",
    "DW_WRITEINIFILE",
    "DW_ENCODER",
    "DW_VIDEOSOURCE",
    "DW_AUDIOSOURCE",
    "DW_VIDEOENCODER",
    "DW_AUDIOENCODER",
    "DW_LISTCHANGED",
    "DW_FILENOTTEXT",
    "DW_FILENOTWRITTEN",
};

// The message table (index order): key, Japanese, English.
const Text kMessages[] = {
    {"DW_STOP", "停止(&S)", "&Stop"},
    {"DW_START", "実行(&S)", "&Start"},
    {"DW_STATUSTRANSMIT", "送信中", "Sending"},
    {"DW_STATUSSTOP", "停止中", "Stopped"},
    {"DW_STATUSFAILEDCONFIG", "構成に失敗しました", "Failed to Configuration"},
    {"DW_STATUSVIDEO", "ビデオ", "Video"},
    {"DW_STATUSAUDIO", "オーディオ", "Audio"},
    {"DW_STATUSFOCUS", "フォーカス", "Focus"},
    {"DW_STATUSNODATA", "データなし", "No Data"},
    {"DW_STATUSPLAYSOUNDFILE", "サウンド再生中", "Reproduing Sound file"},
    {"DW_ERROR", "エラー", "Error"},
    {"DW_READINIFILEERROR", "設定の読込みに失敗しました。", "Failed to Load setting."},
    {"DW_WRITEINIFILEERROR", "設定の保存に失敗しました。", "Failed to Save setting."},
    {"DW_PLAYVIDEOCLIPERROR", "ビデオクリップの再生に失敗しました。", "Failed to Play Video Clip."},
    {"DW_PLAYSOUNDFILEERROR", "サウンドファイルの再生に失敗しました。", "Failed to Play Sound File."},
    {"DW_REMOTEINVOKETIMEOUT", "応答がありません。", "There is no response."},
    {"DW_SETTINGNOTAPPLIED", "設定が反映されませんでした。", "The setting was not applied."},
    {"DW_SHOW", "表示", "Show"},
    {"DW_FOCUSDISPLAY", "フォーカス表示", "Focus Display"},
    {"DW_MULTICAST", "マルチキャスト", "Multicast"},
    {"DW_SOURCE", "ソース", "Source"},
    {"DW_RESOLUTION", "解像度", "Resolution"},
    {"DW_TRANSMISSIONRATE", "最大総送信レート", "Transmission Rate"},
    {"DW_TRANSMISSIONCOUNT", "重複送信回数", "Number of Repetitions"},
    {"DW_READINIFILE", "設定の読込み", "Load Setting"},
    {"DW_WRITEINIFILE", "設定の保存", "Save Setting"},
    {"DW_ENCODER", "エンコーダ", "Encoder"},
    {"DW_VIDEOSOURCE", "ビデオソース", "Video Source"},
    {"DW_AUDIOSOURCE", "オーディオソース", "Audio Source"},
    {"DW_VIDEOENCODER", "ビデオエンコーダ", "Video Encoder"},
    {"DW_AUDIOENCODER", "オーディオエンコーダ", "Audio Encoder"},
    {"DW_LISTCHANGED", "一覧が変わりました。読み直しましたので、選び直してください。",
     "The list has changed. It was read again: choose again."},
    {"DW_FILENOTTEXT", "ファイルがテキストではありません。", "The file is not a text file."},
    {"DW_FILENOTWRITTEN", "ファイルに書き込めませんでした。", "The file could not be written."},
};
// Texts whose wording is given: key, Japanese, English.
const Text kTellingTexts[] = {
    {"SenderMainFormCaption", "Varzel（送信の遠隔制御）", "Varzel Tool (Remote Sender)"},
    {"mdmOperationActionCaption", "操作(&O)", "&Operation"},
    {"mdmShowActionCaption", "表示(&S)", "&Display"},
    {"mdmOptionActionCaption", "オプション(&P)", "&Option"},
    {"mdmMulticastActionCaption", "マルチキャスト(&M)", "&Multicast"},
    {"mdmSourceActionCaption", "ソース(&S)", "&Source"},
    {"mdmEncoderActionCaption", "エンコーダ(&E)", "&Encoder"},
    {"mdmLanguageActionCaption", "言語・Lang(&L)", "&Language"},
    {"mdmHelpActionCaption", "ヘルプ(&H)", "&Help"},
    {"mdmFocusDisplayNoneActionCaption", "フォーカス表示なし(&N)", "&Normal"},
    {"mdmFocusDisplayPartialZoomActionCaption", "部分映像のズーミング(&Z)", "&Partial Zooming"},
    {"mdmFocusDisplayBulgelensActionCaption", "非線形ズーミング(&L)", "Non-&Linar Zooming"},
    {"mdmFocusDisplayImageCompoundActionCaption", "画質の異なる映像合成(&C)",
     "&Composition of Different Quality Videos"},
    {"mdmResolutionSourceResolutionActionCaption", "ソースの解像度", "&Original Resolution"},
    {"mdmTransmissionRate1000MbpsActionCaption", "無制限(&I)", "Unl&imited"},
    {"mdmTransmissionCount1ActionCaption", "&1回", "&1"},
    {"mdmRecommendEncoderShowActionCaption", "推奨のみ表示(&R)", "Show &Recommended"},
    {"mdmRequireEncoderShowActionCaption", "非推奨以外表示(&Q)", "Show Re&quired"},
    {"mdmAllEncoderShowActionCaption", "全て表示(&A)", "Show &All"},
    {"mdmDirectVideoModeActionCaption", "ソースフォーマットのまま送信", "Raw Format Transmission"},
    {"mdmDVInterleavedModeActionCaption", "DV Interleaved（Video&&Audio）をそのまま送信する",
     "DV Interleaved (Video&&Audio)"},
    {"mdmCaptionOffActionCaption", "無効", "Disable"},
    {"fdsImageCompoundMaskComboBoxItems2", "市松模様", "Checker"},
    {"fdsImageCompoundBlendingComboBoxItems1", "曖昧", "Blending"},
    {"msTargetTransmitRateComboBoxItems0", "ビデオ送信(メイン/コンテキスト)", "Video Transmission(Main or Context)"},
    {"msTransmitRateComboBoxItems6", "無制限", "Unlimited"},
    {"csfCaptionLabelCaption", "キャプション(全角20文字以内)", "Caption(within 62 characters)"},
    {"vifDisplayTimeComboBoxItems0", "60秒", "60 seconds"},
    {"vfVersionInfoSoftwareNameLabelCaption", "Varzel ソフトウェア v1.0 (送信の遠隔制御)",
     "Varzel Software v1.0 (Remote Sender)"},
};

// Texts the program sets itself, which no key reaches: the fixed rate and
// resolution names, units, the volume window's channel letters, the
// language menu's provisional names.
const QRegularExpression kFixedTexts(R"(^(\d+ [KM]bps|S?QCIF|CIF|\d+x\d+|\d+/\d+|[HS]DTV \d+[pi]|byte|L|R|<\w+>)$)");

// Where a text shows: an object and which of its texts (-1 its caption,
// -2 its window title, 0 and up a list entry).
using Slot = std::pair<const QObject*, int>;

// Walks an object tree depth-first and records each visible text under its Slot. A window's title
// goes to -2, the caption of a label, button, group box or action to -1, and each combo box entry
// to its index. A later write to the same slot replaces the earlier one, so one map can gather
// several windows.
void collect(const QObject* object, std::map<Slot, QString>& texts) {
  // Only top-level widgets show a title, so only theirs is recorded.
  if (auto* w = qobject_cast<const QWidget*>(object); w && w->isWindow()) texts[{object, -2}] = w->windowTitle();
  if (auto* label = qobject_cast<const QLabel*>(object)) texts[{object, -1}] = label->text();
  // QAbstractButton covers push buttons and check boxes alike, so a check box's caption is read
  // here too.
  if (auto* button = qobject_cast<const QAbstractButton*>(object)) texts[{object, -1}] = button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(object)) texts[{object, -1}] = box->title();
  if (auto* action = qobject_cast<const QAction*>(object)) texts[{object, -1}] = action->text();
  // Each entry gets its own slot, so a later lookup by slot finds the same entry as long as the
  // combo box keeps its order.
  if (auto* combo = qobject_cast<const QComboBox*>(object))
    for (int i = 0; i < combo->count(); ++i) texts[{object, i}] = combo->itemText(i);
  // The recursion reaches menus, actions and widgets only through QObject parenthood, so an object
  // outside a window's child tree is never collected.
  for (const QObject* child : object->children()) collect(child, texts);
}

// Gathers the texts of the program's windows and file dialogs, so that a check can find by marker
// where each key's text shows and then compare what each language puts there.
class Texts : public PanelTest {
 protected:
  // The program's windows (the file dialogs' own controls are the toolkit's).
  QList<QObject*> windows() const {
    // Each entry is walked by collect and checked by untranslatedTexts and richTextLabels, so a
    // window left out of this list goes unchecked by every check below.
    return {
        form.get(),        MainDataModule,     FocusDisplaySettingForm, MulticastSettingForm, TransmissionMonitorForm,
        SourceSettingForm, CaptionSettingForm, LoudmeterForm,           ErrorMessageForm,     VersionInfoForm};
  }
  // Only the title and first filter name of these dialogs are read, in texts(); their own child
  // controls are left out.
  QList<const QFileDialog*> fileDialogs() const {
    return {dm().IniFileOpenDialog.get(), dm().IniFileSaveDialog.get(), dm().VideoClipOpenDialog.get(),
            dm().SoundFileOpenDialog.get()};
  }
  // Merges every window's collected texts with each file dialog's title (slot -2) and filter name
  // (slot 0), all keyed by where the text shows.
  std::map<Slot, QString> texts() const {
    std::map<Slot, QString> all;
    for (const QObject* window : windows()) collect(window, all);
    for (const QFileDialog* dialog : fileDialogs()) {  // title and filter name
      all[{dialog, -2}] = dialog->windowTitle();
      // Keeps the filter's display name, the part before " (", so the pattern list is not
      // compared; value(0) gives an empty text when a dialog has no filters.
      all[{dialog, 0}] = dialog->nameFilters().value(0).section(" (", 0, 0);
    }
    return all;
  }
  // The error window's kind names, one line per kind 1 to 5.
  static QStringList kindNames() {
    // Each error line's kind name is its text up to the first colon.
    QStringList names;
    for (const QString& line : ErrorMessageForm->GetLines()) names << line.section(':', 0, 0);
    return names;
  }
  void addOneErrorPerKind() {
    // One message per kind from 1 to 5 makes every kind name show in at least one line for
    // kindNames() to read; the numbers and text given are not checked.
    for (int kind = 1; kind <= 5; ++kind) ErrorMessageForm->AddErrorMessage(kind, kind, "step");
  }
};

TEST_F(Texts, KeysAreTheLanguageFilesOwnInOrder) {
  // The language object must list exactly the keys of kKeys, in the same order, so a key the
  // program adds without a row here fails.
  start();
  QStringList expected;
  for (const char* key : kKeys) expected << key;
  EXPECT_EQ(expected.size(), 200);
  EXPECT_EQ(form->Language->keys(), expected);
}

TEST_F(Texts, LanguageFileNamingEveryKeyReachesEveryText) {
  QStringList keys;
  for (const char* key : kKeys) keys << key;
  // Writes a language file whose text for each key is a marker made from that key. The loops below
  // take a text starting with '#' and read the rest as the key that set it.
  ASSERT_TRUE(grapheryui_testing::writeMarkerFile(languageFile("xx"), keys));
  start("xx");
  // ShowStatus and one error per kind bring out texts that only appear once the program has used
  // them.
  form->ShowStatus();
  addOneErrorPerKind();
  // Any shown text that is neither a marker nor matched by kFixedTexts is one no key reaches.
  // Joining them into one string prints all of them when the check fails.
  EXPECT_EQ(grapheryui_testing::untranslatedTexts(windows(), kFixedTexts).join("\n").toStdString(), "");

  QSet<QString> reached;
  // Only slots whose text is a marker count as reached.
  for (const auto& [slot, text] : texts())
    if (text.startsWith('#')) reached << text.mid(1);
  // Messages belong to no widget, so each index of the message table is read directly, and its
  // marker shows that the key reached it.
  for (int i = 0; i < kOrrinMessageCount; ++i) reached << orrinpanel::message(i).mid(1);
  for (const QString& name : kindNames()) reached << name.mid(1);
  // Every key must have been seen somewhere: on a widget, in the message table, or as an error
  // kind name.
  for (const char* key : kKeys) EXPECT_TRUE(reached.contains(key)) << key;
  EXPECT_EQ(form->statusText(0), markerOf("DW_STATUSSTOP"));
  // The on/off item has no key of its own. Its caption is empty until opening the operation menu
  // fills it from DW_START.
  EXPECT_EQ(dm().TransmissionOnOffAction->text(), "");  // no key: filled by its update
  open(dm().OperationMenuItem);
  EXPECT_EQ(dm().TransmissionOnOffAction->text(), markerOf("DW_START"));
}

TEST_F(Texts, BothBuiltInSetsGiveEveryKeyedText) {
  QStringList keys;
  for (const char* key : kKeys) keys << key;
  ASSERT_TRUE(grapheryui_testing::writeMarkerFile(languageFile("xx"), keys));
  start("xx");
  addOneErrorPerKind();
  // Maps each key to the slot its marker appeared in. emplace keeps the first slot when one key
  // shows in several places.
  std::map<QString, Slot> slotOf;  // key -> where its text shows
  for (const auto& [slot, text] : texts())
    if (text.startsWith('#')) slotOf.emplace(text.mid(1), slot);

  // Switching language at run time must overwrite every marker: each slot that carried a key must
  // now hold a non-empty text that does not start with '#'.
  for (const char* code : {"ja", "en"}) {
    SCOPED_TRACE(code);
    const bool english = code[0] == 'e';
    form->Language->selectCode(code);
    const std::map<Slot, QString> shown = texts();
    for (const auto& [key, slot] : slotOf) {
      // at() throws if a slot disappeared after the switch, which fails the check instead of
      // reading an empty default.
      const QString text = shown.at(slot);
      EXPECT_FALSE(text.isEmpty() || text.startsWith('#')) << key.toStdString() << ": " << text.toStdString();
    }
    // Texts whose wording is given must match exactly per language. slotOf.at throws for a key
    // whose marker never showed.
    for (const Text& t : kTellingTexts)
      EXPECT_EQ(shown.at(slotOf.at(t.key)), QString::fromUtf8(english ? t.en : t.ja)) << t.key;
    for (int i = 0; i < kOrrinMessageCount; ++i)
      EXPECT_EQ(orrinpanel::message(i), QString::fromUtf8(english ? kMessages[i].en : kMessages[i].ja)) << i;
    // Kind names carry no slot, so they are checked apart: none may still be empty or a marker.
    for (const QString& name : kindNames()) EXPECT_FALSE(name.isEmpty() || name.startsWith('#'));
  }
}

TEST_F(Texts, SingleFileLinesChangeTheirTextOnly) {
  // A language file need not name every key: the lines it has change only their own texts.
  QFile file(languageFile("en"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Three lines: a status text, a combo box entry, and a key the program does not have, which must
  // not stop the other two from loading.
  file.write("DW_STATUSSTOP Halted for now\nmsTransmitRateComboBoxItems6 No limit\nNotAKey whatever\n");
  file.close();
  start("en");
  QComboBox* rates = MulticastSettingForm->TransmitRateComboBox;
  // ShowRate with 5000, a value not in the list, appends it as an entry reading "5000 bps". The
  // expected list below therefore also covers a text the program makes itself.
  MulticastSettingForm->ShowRate(rates, 5000);
  // Selecting English applies the file's lines over the built-in English texts. The six other
  // named rates keep their built-in captions, as the expected list shows.
  form->Language->selectCode("en");
  form->ShowStatus();
  EXPECT_EQ(form->statusText(0), "Halted for now");
  QStringList entries;
  for (int i = 0; i < rates->count(); ++i) entries << rates->itemText(i);
  EXPECT_EQ(entries,
            (QStringList{"100 Kbps", "300 Kbps", "1 Mbps", "10 Mbps", "30 Mbps", "100 Mbps", "No limit", "5000 bps"}));
  // Japanese must come back with its built-in texts, because the file's lines belong to English
  // alone.
  form->Language->selectCode("ja");  // the file is English's alone
  form->ShowStatus();
  EXPECT_EQ(form->statusText(0), "停止中");
  EXPECT_EQ(rates->itemText(6), "無制限");
}

// Markup in a language file shows as it stands: no label reads its text as
// rich text, the lines show verbatim, and no image they name is read.
TEST_F(Texts, MarkupFromALanguageFileShowsAsItStands) {
  using namespace grapheryui_testing;
  QStringList keys;
  for (const char* key : kKeys) keys << key;
  // richMarkerOf wraps each marker in markup, which every window must then show verbatim.
  ASSERT_TRUE(writeMarkerFile(languageFile("xx"), keys, richMarkerOf));
  // Memory is watched from here, so growth during start, the error lines and painting can be
  // checked against kMarkupMemoryBound at the end.
  const MemoryWatch memory(kMarkupMemoryBound);
  start("xx");
  form->ShowStatus();
  addOneErrorPerKind();
  // Painting makes each window lay out its labels, which is when a label that took markup as rich
  // text would render it.
  paintWindows(windows());
  // No label in any window may read its text as rich text; an empty list is the pass.
  EXPECT_EQ(richTextLabels(windows()), QStringList{});
  // The status text, a multicast label, the version label and a volume window label each show
  // their marker with its markup intact.
  EXPECT_EQ(form->statusText(0), richMarkerOf("DW_STATUSSTOP"));
  EXPECT_EQ(MulticastSettingForm->TTLLabel->text(), richMarkerOf("msTTLLabelCaption"));
  EXPECT_EQ(VersionInfoForm->VersionInfoSoftwareNameLabel->text(),
            richMarkerOf("vfVersionInfoSoftwareNameLabelCaption"));
  EXPECT_EQ(LoudmeterForm->DisplayTimeLabel->text(), richMarkerOf("vifDisplayTimeLabelCaption"));
  EXPECT_LT(memory.grown(), kMarkupMemoryBound);
}

TEST_F(Texts, LanguageMenuSwitchesAndTheChoiceIsStored) {
  start();
  const QList<QAction*> items = dm().LanguageMenuItem->actions();
  // The language menu holds exactly two entries, one per built-in set.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "日本語(&J)");
  EXPECT_EQ(items[1]->text(), "&English");
  items[1]->trigger();
  // After the switch, the Japanese entry shows its English caption, so both items are retitled and
  // not only the chosen one.
  EXPECT_EQ(items[0]->text(), "&Japanese");
  EXPECT_EQ(form->windowTitle(), "Varzel Tool (Remote Sender)");
  EXPECT_EQ(dm().OperationMenuItem->title(), "&Operation");
  form->close();
  // The choice is found under SenderRemote/Language in the registry once the form has closed.
  EXPECT_EQ(flat_fake::registry("SenderRemote", "Language"), "en");
}

}  // namespace
