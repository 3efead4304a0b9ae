/*
 * Registers every text of the sender panel's windows with the language object. In order, it
 * registers the main window's caption, the data module's action captions and file-dialog texts
 * from tables, and each settings form's labels, group boxes and combo lists. Next come the texts
 * that the loudmeter, error and version forms register themselves, and last the message table.
 * Each registration pairs a built-in Japanese and English value with a language-file key, if one
 * is given. Messages are added in table order and checked against the returned indices, so callers
 * can ask for a message by its position through orrinpanel::message.
 */
#include "OrrinLanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <cassert>

#include "TCaptionSettingForm.h"
#include "program_language.h"
#include "TErrorMessageForm.h"
#include "TFocusDisplaySettingForm.h"
#include "TLoudmeterForm.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TSenderMainForm.h"
#include "TSourceSettingForm.h"
#include "TTransmissionMonitorForm.h"
#include "TVersionInfoForm.h"
#include "orrinpanel_forms.h"

namespace {

// One built-in text pair, with the name that its key or its action lookup is built from.
struct Text {
  const char* name;  // the action's, control's or message's name
  // Both values are UTF-8 literals, converted with QString::fromUtf8 at registration.
  const char* ja;
  const char* en;
};

// The data module's actions, key "mdm" + name + "Caption", in key order.
constexpr Text kActionTexts[] = {
    {"OperationAction", "操作(&O)", "&Operation"},
    {"ReadIniFileAction", "設定の読込み(&L)...", "&Load Setting..."},
    {"WriteIniFileAction", "現在の設定を保存(&S)...", "&Save Setting..."},
    {"ExitRemoteAction", "送信プログラムを終了(&R)", "Exit &Remote Sender"},
    {"ExitAction", "終了(&X)", "E&xit"},
    {"ShowAction", "表示(&S)", "&Display"},
    {"FocusDisplayNoneAction", "フォーカス表示なし(&N)", "&Normal"},
    {"FocusDisplayPartialZoomAction", "部分映像のズーミング(&Z)", "&Partial Zooming"},
    {"FocusDisplayBulgelensAction", "非線形ズーミング(&L)", "Non-&Linar Zooming"},
    {"FocusDisplayImageCompoundAction", "画質の異なる映像合成(&C)", "&Composition of Different Quality Videos"},
    {"FocusDisplaySettingAction", "フォーカス表示の詳細設定(&D)...", "Focus Display &Settings..."},
    {"FitVideoToWindowAction", "ウィンドウに合わせて表示(&W)", "Fit Video to &Window"},
    {"KeepVideoAspectAction", "縦横比を保持(&A)", "Keep &Aspect Ratio"},
    {"OriginalVideoSizeAction", "元のサイズで表示(&O)", "&Original Size"},
    {"FitWindowToVideoAction", "ウィンドウをビデオに合わせる(&F)", "&Fit Window to Video"},
    {"LoudmeterShowAction", "音量(&V)...", "&Volume..."},
    {"OptionAction", "オプション(&P)", "&Option"},
    {"ResolutionAction", "解像度(&R)", "&Resolution"},
    {"ResolutionSQCIFAction", "SQCIF (128x96)", "SQCIF (128x96)"},
    {"ResolutionQCIFAction", "QCIF (176x144)", "QCIF (176x144)"},
    {"ResolutionCIFAction", "CIF (352x288)", "CIF (352x288)"},
    {"Resolution160x120Action", "160x120", "160x120"},
    {"Resolution320x240Action", "320x240", "320x240"},
    {"Resolution360x240Action", "360x240", "360x240"},
    {"Resolution640x480Action", "640x480", "640x480"},
    {"Resolution720x480Action", "720x480", "720x480"},
    {"Resolution800x600Action", "800x600", "800x600"},
    {"Resolution1024x768Action", "1024x768", "1024x768"},
    {"Resolution1280x1024Action", "1280x1024", "1280x1024"},
    {"Resolution1600x1200Action", "1600x1200", "1600x1200"},
    {"ResolutionHDTV720pAction", "HDTV 720p", "HDTV 720p"},
    {"ResolutionHDTV1080iAction", "HDTV 1080i", "HDTV 1080i"},
    {"ResolutionSDTV480pAction", "SDTV 480p", "SDTV 480p"},
    {"ResolutionSDTV480iAction", "SDTV 480i", "SDTV 480i"},
    {"ResolutionSourceResolutionAction", "ソースの解像度", "&Original Resolution"},
    {"MulticastAction", "マルチキャスト(&M)", "&Multicast"},
    {"VideoTransmissionOnAction", "ビデオを送信(&V)", "Send &Video"},
    {"AudioTransmissionOnAction", "オーディオを送信(&A)", "Send &Audio"},
    {"FocusTransmissionOnAction", "フォーカス映像を送信(&F)", "Send &Focus Video"},
    {"TransmissionRateAction", "最大総送信レート(&R)", "Transmission &Rate"},
    {"TransmissionRate100KbpsAction", "100 Kbps", "100 Kbps"},
    {"TransmissionRate300KbpsAction", "300 Kbps", "300 Kbps"},
    {"TransmissionRate1MbpsAction", "1 Mbps", "1 Mbps"},
    {"TransmissionRate10MbpsAction", "10 Mbps", "10 Mbps"},
    {"TransmissionRate30MbpsAction", "30 Mbps", "30 Mbps"},
    {"TransmissionRate100MbpsAction", "100 Mbps", "100 Mbps"},
    {"TransmissionRate1000MbpsAction", "無制限(&I)", "Unl&imited"},
    {"TransmissionCountAction", "重複送信回数(&C)", "Number of Re&petitions"},
    {"TransmissionCount1Action", "&1回", "&1"},
    {"TransmissionCount2Action", "&2回", "&2"},
    {"TransmissionCount3Action", "&3回", "&3"},
    {"TransmissionCount4Action", "&4回", "&4"},
    {"MulticastSettingAction", "マルチキャストの詳細設定(&D)...", "Multicast &Settings..."},
    {"TransmissionMonitorShowAction", "送信モニタ(&T)...", "&Transmission Monitor..."},
    {"SourceAction", "ソース(&S)", "&Source"},
    {"VideoSourceAction", "ビデオソース(&V)", "&Video Source"},
    {"VideoClipInsertAction", "ビデオクリップを挿入(&I)...", "&Insert Video Clip..."},
    {"AudioSourceAction", "オーディオソース(&A)", "&Audio Source"},
    {"SoundFileInsertAction", "サウンドファイルを挿入(&I)...", "&Insert Sound File..."},
    {"CaptionSettingAction", "キャプションの設定(&C)...", "&Caption..."},
    {"SourceSettingAction", "ソースの詳細設定(&D)...", "Source &Settings..."},
    {"EncoderAction", "エンコーダ(&E)", "&Encoder"},
    {"VideoEncoderAction", "ビデオエンコーダ(&V)", "&Video Encoder"},
    {"AudioEncoderAction", "オーディオエンコーダ(&A)", "&Audio Encoder"},
    {"RecommendEncoderShowAction", "推奨のみ表示(&R)", "Show &Recommended"},
    {"RequireEncoderShowAction", "非推奨以外表示(&Q)", "Show Re&quired"},
    {"AllEncoderShowAction", "全て表示(&A)", "Show &All"},
    {"LanguageAction", "言語・Lang(&L)", "&Language"},
    {"HelpAction", "ヘルプ(&H)", "&Help"},
    {"VersionInfoAction", "バージョン情報(&A)...", "&About..."},
    {"ShowFocusFrameAction", "フォーカス枠を表示する", "Show Focus Frame"},
    {"FocusCoordinateDesktopWindowAction", "デスクトップ", "Desktop"},
    {"FocusCoordinateVideoWindowAction", "ビデオウィンドウ", "Video Window"},
    {"CreateIPv6AddressAction", "IPv6アドレス生成", "Create IPv6"},
    {"CreateIPv4AddressAction", "IPv4アドレス生成", "Create IPv4"},
    {"AddressUpdateAction", "更新", "Update"},
    {"TTLUpdateAction", "更新", "Update"},
    {"PacketSizeUpdateAction", "更新", "Update"},
    {"VideoSourcePropertyAction", "設定...", "Property..."},
    {"AudioSourcePropertyAction", "設定...", "Property..."},
    {"DirectVideoModeAction", "ソースフォーマットのまま送信", "Raw Format Transmission"},
    {"DVInterleavedModeAction", "DV Interleaved（Video&&Audio）をそのまま送信する", "DV Interleaved (Video&&Audio)"},
    {"CaptionOffAction", "無効", "Disable"},
    {"CaptionSettingOKAction", "OK", "OK"},
    {"CaptionSettingCancelAction", "キャンセル", "Cancel"},
    {"VersionInfoOKAction", "OK", "OK"},
};

// The file dialogs: key "mdm" + name + "Filter" / "Title".
struct DialogTexts {
  // A pointer to the data module's member that holds the dialog, applied with ->* to the data
  // module in use.
  std::unique_ptr<QFileDialog> TMainDataModule::*dialog;
  // Forms both of the dialog's keys, for example "mdmIniFileOpenDialogFilter" and
  // "mdmIniFileOpenDialogTitle".
  const char* name;
  // One string such as "Setting File|*.ini", which FileDialogFilters turns into the dialog's name
  // filters. The name field of this pair and of the title stays empty, since the keys come from
  // the dialog's name.
  Text filter;
  Text title;
};
const DialogTexts kDialogTexts[] = {
    {&TMainDataModule::IniFileOpenDialog,
     "IniFileOpenDialog",
     {"", "設定ファイル|*.ini", "Setting File|*.ini"},
     {"", "設定ファイルを読込む", "Load Setting File"}},
    {&TMainDataModule::IniFileSaveDialog,
     "IniFileSaveDialog",
     {"", "設定ファイル|*.ini", "Setting File|*.ini"},
     {"", "現在の設定を保存", "Save Current Setting"}},
    {&TMainDataModule::VideoClipOpenDialog,
     "VideoClipOpenDialog",
     {"", "ビデオクリップ|*.avi;*.mpg;*.mpeg", "Video Clip|*.avi;*.mpg;*.mpeg"},
     {"", "ビデオクリップを読込む", "Load Video Clip"}},
    {&TMainDataModule::SoundFileOpenDialog,
     "SoundFileOpenDialog",
     {"", "サウンドファイル|*.wav;*.mp3", "Sound File|*.wav;*.mp3"},
     {"", "サウンドファイルを読込む", "Load Sound File"}},
};

// The message table, in OrrinMessage order.
constexpr Text kMessages[] = {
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
    {"DW_LISTCHANGED", kListChangedJa, kListChangedEn},
    {"DW_FILENOTTEXT", kFileNotTextJa, kFileNotTextEn},
    {"DW_FILENOTWRITTEN", kFileNotWrittenJa, kFileNotWrittenEn},
};
// A row added or removed without the matching change to kOrrinMessageCount stops the build.
// getKindText in the command history reaches rows DW_SHOW to DW_AUDIOENCODER as DW_SHOW + kind, so
// those fourteen rows keep the kinds' order 0 to 13.
static_assert(std::size(kMessages) == kOrrinMessageCount);

// Joins the key parts: key("mdm", "ExitAction", "Caption") gives "mdmExitActionCaption".
QString key(const char* prefix, const char* name, const char* property) { return QString(prefix) + name + property; }

}  // namespace

// The base constructor has already found the languages and built the menu. This one only registers
// texts and applies no language.
OrrinLanguage::OrrinLanguage(QMenu* languageMenu, const QString& programPath) : vzLanguage(languageMenu, programPath) {
  // The data module and every form used below are used without a null check, so all of them must
  // exist before this constructor runs.
  TMainDataModule* dm = MainDataModule;
  addWindowTitle("SenderMainFormCaption", "Varzel（送信の遠隔制御）", "Varzel Tool (Remote Sender)", SenderMainForm);

  // Each row's action is looked up by its name in the data module, and its key is "mdm" + name +
  // "Caption".
  for (const Text& t : kActionTexts) {
    platform::gui::Action* action = dm->findAction(t.name);
    // Only debug builds stop on a name the data module does not know.
    assert(action != nullptr && "a text for an action the data module lacks");
    addText(key("mdm", t.name, "Caption"), QString::fromUtf8(t.ja), QString::fromUtf8(t.en), action);
  }
  for (const DialogTexts& d : kDialogTexts) {
    // Picks the row's dialog through the member pointer; the setters below keep this raw pointer.
    QFileDialog* dialog = (dm->*d.dialog).get();
    // Filter and title are separate texts, each with its own key.
    addText(key("mdm", d.name, "Filter"), QString::fromUtf8(d.filter.ja), QString::fromUtf8(d.filter.en),
            [dialog](const QString& s) { dialog->setNameFilters(TMainDataModule::FileDialogFilters(s)); });
    addText(key("mdm", d.name, "Title"), QString::fromUtf8(d.title.ja), QString::fromUtf8(d.title.en),
            [dialog](const QString& s) { dialog->setWindowTitle(s); });
  }
  // The start/stop caption has no key: its update sets it from the messages.
  addText({}, {}, {}, dm->TransmissionOnOffAction);

  // The focus display form's keys start with "fds".
  TFocusDisplaySettingForm* fds = FocusDisplaySettingForm;
  addWindowTitle("fdsCaption", "フォーカス表示の詳細設定", "Focus Display Settings", fds);
  addText("fdsFocusCoordinateGroupBoxCaption", "フォーカス位置の座標系", "Coordinate System of Focus",
          fds->FocusCoordinateGroupBox);
  addText("fdsPartialZoomGroupBoxCaption", "部分映像のズーミング", "Partial Zooming", fds->PartialZoomGroupBox);
  addText("fdsPartialZoomOutputResolutionLabelCaption", "表示解像度", "Display Resolution",
          fds->PartialZoomOutputResolutionLabel);
  addText("fdsPartialZoomSourceResolutionLabelCaption", "部分映像の解像度", "Partial Video Resolution",
          fds->PartialZoomSourceResolutionLabel);
  addText("fdsBulgelensGroupBoxCaption", "非線形ズーミング", "Non-Linear Zooming", fds->BulgelensGroupBox);
  addText("fdsBulgelensResolutionLabelCaption", "表示解像度", "Display Resolution", fds->BulgelensResolutionLabel);
  addText("fdsBulgelensMaskSizeLabelCaption", "マスクサイズ", "Mask Size", fds->BulgelensMaskSizeLabel);
  addText("fdsBulgelensMaskWidthLabelCaption", "幅：", "Width:", fds->BulgelensMaskWidthLabel);
  addText("fdsBulgelensMaskHeightLabelCaption", "高さ：", "Height:", fds->BulgelensMaskHeightLabel);
  addText("fdsBulgelensMaskLabelCaption", "マスク形状", "Mask Shape", fds->BulgelensMaskLabel);
  // Keys "fdsBulgelensMaskComboBoxItems0" and "...Items1". Each built-in set refills the list and
  // keeps the selected position where it still exists.
  addItems("fdsBulgelensMaskComboBoxItems", fds->BulgelensMaskComboBox, {"矩形", "楕円"}, {"Rectangle", "Oval"});
  addText("fdsImageCompoundGroupBoxCaption", "低／高解像度の合成", "Composition of Low/High Resolution",
          fds->ImageCompoundGroupBox);
  addText("fdsImageCompoundBaseResolutionLabelCaption", "ベース画像の解像度", "Base Image Resolution",
          fds->ImageCompoundBaseResolutionLabel);
  addText("fdsImageCompoundAddResolutionLabelCaption", "付加画像の解像度", "Additional Image Resolution",
          fds->ImageCompoundAddResolutionLabel);
  addText("fdsImageCompoundMaskLabelCaption", "マスク形状", "Mask Shape", fds->ImageCompoundMaskLabel);
  // Three entries in both languages, so keys ...Items0 to ...Items2.
  addItems("fdsImageCompoundMaskComboBoxItems", fds->ImageCompoundMaskComboBox, {"矩形", "楕円", "市松模様"},
           {"Rectangle", "Oval", "Checker"});
  addText("fdsImageCompoundBlendingLabelCaption", "合成方式", "Blending Method", fds->ImageCompoundBlendingLabel);
  // Keys "fdsImageCompoundBlendingComboBoxItems0" and "...Items1".
  addItems("fdsImageCompoundBlendingComboBoxItems", fds->ImageCompoundBlendingComboBox, {"単純", "曖昧"},
           {"Simple", "Blending"});

  // The multicast settings form's keys start with "ms".
  TMulticastSettingForm* ms = MulticastSettingForm;
  addWindowTitle("msCaption", "マルチキャストの詳細設定", "Multicast Settings", ms);
  addText("msAddressGroupBoxCaption", "マルチキャストIPアドレス", "Multicast IP Address", ms->AddressGroupBox);
  addText("msTTLLabelCaption", "ホップカウント", "Hop Count", ms->TTLLabel);
  addText("msPacketSizeLabelCaption", "パケットサイズ", "Packet Size", ms->PacketSizeLabel);
  addText("msTransmitCountLabelCaption", "重複転送回数", "Number of Repetitions", ms->TransmitCountLabel);
  // Four entries, keys ...Items0 to ...Items3; a language change keeps the chosen count at the
  // same position.
  addItems("msTransmitCountComboBoxItems", ms->TransmitCountComboBox, {"1回", "2回", "3回", "4回"},
           {"1 time", "2 times", "3 times", "4 times"});
  // Five entries, keys "msTargetTransmitRateComboBoxItems0" to "...Items4".
  addItems("msTargetTransmitRateComboBoxItems", ms->TargetTransmitRateComboBox,
           {"ビデオ送信(メイン/コンテキスト)", "ビデオ送信(フォーカス)", "オーディオ送信", "フォーカス情報送信",
            "ステータス/制御情報送信"},
           {"Video Transmission(Main or Context)", "Video Transmission(Focus)", "Audio Transmission",
            "Focus Information Transmission", "Status/Control Information Transmission"});
  addText("msTransmitRateGroupBoxCaption", "転送速度", "Transmission Rate", ms->TransmitRateGroupBox);
  // Only entry 6 of this list is a registered text. addItem's setter replaces it when the box has
  // more than six entries, appends it when the box has exactly six, and leaves a shorter list
  // alone.
  addItem("msTransmitRateComboBoxItems6", ms->TransmitRateComboBox, 6, "無制限", "Unlimited");
  addText("msMulticastDetectLabelCaption", "受信検出", "Detected", ms->MulticastDetectLabel);

  // The transmission monitor's keys start with "tm".
  TTransmissionMonitorForm* tm = TransmissionMonitorForm;
  addWindowTitle("tmCaption", "送信モニタ", "Transmission Monitor", tm);
  addText("tmSendRateLabelCaption", "送信レート (kbit/sec)", "Send Rate (kbit/sec)", tm->SendRateLabel);
  addText("tmFrameRateLabelCaption", "フレームレート (fr/sec)", "Frame Rate (fr/sec)", tm->FrameRateLabel);
  addText("tmSendRateVideoMainLabelCaption", "ビデオ（メイン）", "Video (Main)", tm->SendRateVideoMainLabel);
  addText("tmSendRateVideoSubLabelCaption", "ビデオ（サブ）", "Video (Sub)", tm->SendRateVideoSubLabel);
  addText("tmSendRateAudioLabelCaption", "オーディオ", "Audio", tm->SendRateAudioLabel);
  addText("tmSendRatePointerLabelCaption", "フォーカス情報", "Focus Information", tm->SendRatePointerLabel);

  // The source settings form's keys start with "ss".
  TSourceSettingForm* ss = SourceSettingForm;
  addWindowTitle("ssCaption", "ソースの詳細設定", "Source Settings", ss);
  addText("ssVideoSourceGroupBoxCaption", "ビデオソース", "Video Source", ss->VideoSourceGroupBox);
  addText("ssVideoSourcePropertyLabelCaption", "プロパティ", "Property", ss->VideoSourcePropertyLabel);
  addText("ssAudioSourceGroupBoxCaption", "オーディオソース", "Audio Source", ss->AudioSourceGroupBox);
  addText("ssAudioSourcePropertyLabelCaption", "プロパティ", "Property", ss->AudioSourcePropertyLabel);

  // The caption settings form's keys start with "csf".
  TCaptionSettingForm* csf = CaptionSettingForm;
  addWindowTitle("csfCaption", "キャプションの設定", "Caption Settings", csf);
  addText("csfCaptionLabelCaption", "キャプション(全角20文字以内)", "Caption(within 62 characters)", csf->CaptionLabel);

  // These forms register their own texts on this object, so theirs follow the texts above in the
  // built-in order.
  TLoudmeterForm::addTexts(*this, LoudmeterForm);
  TErrorMessageForm::addTexts(*this, ErrorMessageForm);
  // The version form gets its product line as a built-in Japanese and English pair, like the other
  // texts.
  TVersionInfoForm::addTexts(*this, VersionInfoForm, "Varzel ソフトウェア v1.0 (送信の遠隔制御)",
                             "Varzel Software v1.0 (Remote Sender)");

  // Messages come after every text; their built-in values are also applied in a separate pass that
  // runs after the texts.
  for (std::size_t i = 0; i < std::size(kMessages); ++i) {
    // The attribute keeps release builds, where the assert is removed, free of an unused-variable
    // warning.
    [[maybe_unused]] const int index =
        addMessage(kMessages[i].name, QString::fromUtf8(kMessages[i].ja), QString::fromUtf8(kMessages[i].en));
    // A failure means the table positions no longer match the indices addMessage returns, which
    // would shift every message asked for by index.
    assert(index == static_cast<int>(i) && "messages in OrrinMessage order");
  }
}

namespace orrinpanel {

// Returns an empty string while the main form or its language object does not exist, for example
// during startup. Otherwise it returns a copy of the current language's message.
QString message(int index) {
  return SenderMainForm != nullptr && SenderMainForm->Language ? SenderMainForm->Language->getMessage(index)
                                                               : QString();
}

}  // namespace orrinpanel
