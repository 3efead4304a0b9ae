/*
 * Fills the receiver's language object with its texts, each under a key with a built-in Japanese
 * and English value. The texts are window titles, action captions, dialog labels, combo-box item
 * lists, the shared forms' texts, the version caption and the message table. The compile-time flag
 * kPellamPanel picks the remote or local build and changes the main title, the version texts and
 * which messages exist. Because message positions differ between the two builds, each message
 * index is kept in a DW_ member as addMessage returns it, and callers ask by member. Nothing is
 * applied here; the bound widgets and setters take their text only when a language is applied
 * later.
 */
#include "PellamLanguage.h"

#include "TErrorMessageForm.h"
#include "TLoudmeterForm.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TPointerSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TReceiverMainForm.h"
#include "TVersionInfoForm.h"
#include "pellam_build.h"

#include <QComboBox>
#include <QLabel>

// The data module is dereferenced at once to hand its language menu to the base, so it must exist
// before construction. Every window pointer read below is used unchecked, so each must already
// exist too.
PellamLanguage::PellamLanguage(TReceiverMainForm& form, const QString& programPath)
    : ProgramLanguage(form.MainDataModule->LanguageMenuItem, programPath) {
  AddMainTexts(form);
  AddDialogTexts(form);
  TLoudmeterForm::addTexts(*this, form.LoudmeterForm.get());
  TErrorMessageForm::addTexts(*this, form.ErrorMessageForm.get());
  // Only the branch for the current build is compiled. The remote build's version caption names
  // the remote receiver in both languages.
  if constexpr (kPellamPanel)
    TVersionInfoForm::addTexts(*this, form.VersionInfoForm.get(), "Varzel ソフトウェア v1.0 (受信の遠隔制御)",
                               "Varzel Software v1.0 (Remote Receiver)");
  else
    TVersionInfoForm::addTexts(*this, form.VersionInfoForm.get(), "Varzel ソフトウェア v1.0 (受信)",
                               "Varzel Software v1.0 (Receiver)");
  AddMessages();
}

void PellamLanguage::AddMainTexts(TReceiverMainForm& form) {
  // The Japanese titles put an ideographic space between the name and the parenthesised suffix.
  // The English titles use an ordinary space.
  if constexpr (kPellamPanel)
    addWindowTitle("ReceiverMainFormCaption", "Varzel　（受信の遠隔制御）", "Varzel Tool (Remote Receiver)", &form);
  else
    addWindowTitle("ReceiverMainFormCaption", "Varzel　（受信）", "Varzel Tool (Receiver)", &form);

  TMainDataModule& dm = *form.MainDataModule;
  using M = TMainDataModule;
  // Each entry pairs a data-module action member with its Japanese and English caption. An
  // ampersand before a letter marks that letter as the access key, and a doubled ampersand would
  // show one ampersand. Several entries repeat the same texts, such as the three "Pointer of
  // Detail Settings" items and the two "Update" buttons.
  const ActionText<M> actions[] = {
      {&M::OperationAction, "操作(&O)", "&Operation"},
      {&M::ReceiveOnOffAction, "", ""},  // no key: its Update gives the caption
      {&M::PointerTransmissionOnAction, "ポインタ情報の送信(&P)", "&Pointer Transmission On"},
      {&M::RaiseOnAction, "挙手を有効にする(&R)", "&Raise On"},
      {&M::DrawLocusOnAction, "軌跡描画を有効にする(&L)", "Draw Lo&cus On"},
      {&M::ReadIniFileAction, "設定の読込み(&O)", "&Load Setting File"},
      {&M::WriteIniFileAction, "設定の保存(&W)", "&Save Setting File"},
      {&M::ExitRemoteAction, "遠隔の受信を終了(&Q)", "&Quit Remote Receiver"},
      {&M::ExitAction, "終了(&X)", "E&xit"},
      {&M::ShowAction, "表示(&S)", "&Display"},
      {&M::FitVideoToWindowAction, "ビデオをウィンドウに合わせる(&F)", "&Fit Video to Window"},
      {&M::KeepVideoAspectAction, "縦横比を保つ(&K)", "&Keep Video Aspect"},
      {&M::OriginalVideoSizeAction, "ビデオの元のサイズ(&O)", "&Original Video Size"},
      {&M::FitWindowToVideoAction, "ウィンドウをビデオに合わせる(&W)", "Fit &Window to Video"},
      {&M::LoudmeterShowAction, "音量(&V)...", "&Volume..."},
      {&M::OptionAction, "オプション(&P)", "O&ption"},
      {&M::PointerAction, "ポインタ(&P)", "&Pointer"},
      {&M::PointerAutoConfigOnAction, "ポインタ形状自動設定(&A)", "Pointer &Automatic Setup"},
      {&M::GeneralPointerAction, "通常のポインタ形状(&G)", "&General Pointer Shape"},
      {&M::GeneralPointerNoneAction, "なし(&N)", "&None"},
      {&M::GeneralPointerStandardAction, "標準(&S)", "&Standard"},
      {&M::GeneralPointerArrowAction, "矢(&A)", "&Arrow"},
      {&M::GeneralPointerCircleAction, "円(&C)", "&Circle"},
      {&M::GeneralPointerRectangleAction, "四角(&R)", "&Rectangle"},
      {&M::GeneralPointerTargetAction, "照準(&T)", "&Target"},
      {&M::GeneralPointerStarAction, "星(&B)", "Sta&r"},
      {&M::GeneralPointerDetailAction, "詳細設定で指定したポインタ形状(&D)", "Pointer of &Detail Settings"},
      {&M::RaisePointerAction, "挙手時のポインタ形状(&R)", "&Raise Pointer Shape"},
      {&M::RaisePointer1Action, "ぱー(&P)", "&Paper"},
      {&M::RaisePointer2Action, "ちょき(&T)", "&Scissors"},
      {&M::RaisePointer3Action, "ぐー(&G)", "&Fist"},
      {&M::RaisePointerDetailAction, "詳細設定で指定したポインタ形状(&D)", "Pointer of &Detail Settings"},
      {&M::LocusPointerAction, "軌跡描画時のポインタ形状(&L)", "Draw-&Locus Pointer Shape"},
      {&M::LocusPointer1Action, "鉛筆(&P)", "&Pencil"},
      {&M::LocusPointer2Action, "万年筆(&T)", "&Fountain Pen"},
      {&M::LocusPointer3Action, "毛筆(&B)", "&Brush"},
      {&M::LocusPointerDetailAction, "詳細設定で指定したポインタ形状(&D)", "Pointer of &Detail Settings"},
      {&M::PointerSettingAction, "ポインタの詳細設定(&S)...", "Pointer &Settings..."},
      {&M::MulticastAction, "マルチキャスト(&M)", "&Multicast"},
      {&M::MulticastSettingAction, "マルチキャストの設定(&S)...", "Multicast &Settings..."},
      {&M::ReceiveMonitorShowAction, "受信モニタ(&R)...", "&Receive Monitor..."},
      {&M::LanguageAction, "言語・Lang.(&L)", "&Language"},
      {&M::HelpAction, "ヘルプ(&H)", "&Help"},
      {&M::VersionInfoAction, "バージョン情報(&A)...", "&About..."},
      {&M::PointerCoordinateDesktopWindowAction, "デスクトップ全体", "Whole Desktop"},
      {&M::PointerCoordinateVideoWindowAction, "ビデオウィンドウ", "Video Window"},
      {&M::PointerColorChooseAction, "...", "..."},
      {&M::SynchronizeSenderAddressOnAction, "送信側のアドレス設定に同期する", "Synchronize with Sender Address"},
      {&M::CreateIPv6AddressAction, "IPv6アドレス生成", "Create IPv6"},
      {&M::CreateIPv4AddressAction, "IPv4アドレス生成", "Create IPv4"},
      {&M::AddressUpdateAction, "更新", "Update"},
      {&M::TTLUpdateAction, "更新", "Update"},
      {&M::AddRejectionAddressAction, "追加", "Add"},
      {&M::RemoveRejectionAddressAction, "削除", "Remove"},
      {&M::VersionInfoOKAction, "OK", "OK"},
  };
  addActionTexts(dm, actions);  // no remote exit in Pellamdesk
  // The file dialogs take their texts through setters that write Filter or Title, not through a
  // widget. The lambdas capture the data module by reference, so it must outlive this object for
  // as long as a language can be applied. Both filters keep the same "description|pattern" shape
  // in either language.
  addText("mdmIniFileOpenDialogFilter", "設定ファイル|*.ini", "Setting File|*.ini",
          [&dm](const QString& s) { dm.IniFileOpenDialog.Filter = s; });
  addText("mdmIniFileOpenDialogTitle", "設定を読込む", "Load Setting File",
          [&dm](const QString& s) { dm.IniFileOpenDialog.Title = s; });
  addText("mdmIniFileSaveDialogFilter", "設定ファイル|*.ini", "Setting File|*.ini",
          [&dm](const QString& s) { dm.IniFileSaveDialog.Filter = s; });
  addText("mdmIniFileSaveDialogTitle", "設定を保存", "Save Setting File",
          [&dm](const QString& s) { dm.IniFileSaveDialog.Title = s; });
}

void PellamLanguage::AddDialogTexts(TReceiverMainForm& form) {
  // Each dialog's texts are bound to its own title, labels and group boxes, and its pointer is
  // used without a null check.
  TPointerSettingForm* ps = form.PointerSettingForm.get();
  addWindowTitle("psCaption", "ポインタの設定", "Pointer Settings", ps);
  addText("psPointerCoordinateGroupBoxCaption", "ポインタの座標", "Pointer Coordinate", ps->PointerCoordinateGroupBox);
  addText("psPointerSettingGroupBoxCaption", "ポインタの詳細設定", "Pointer Detail Settings",
          ps->PointerSettingGroupBox);
  // The Japanese and English lists pair by position, seven entries each. An item therefore has the
  // same index whichever language is shown, which keeps a selection meaningful across a language
  // change.
  addItems("psPointerSelectionComboBoxItems", ps->PointerSelectionComboBox,
           {"通常", "軌跡描画 （左ボタン）", "挙手1 （左ボタン）", "挙手2 （右ボタン）", "挙手3 （ホイール）",
            "挙手4 （サイドボタン1）", "挙手5 （サイドボタン2）"},
           {"General", "Draw Locus (Left Button)", "Raise1 (Left Button)", "Raise2 (Right Button)",
            "Raise3 (Wheel)", "Raise4 (Side Button1)", "Raise5 (Side Button2)"});
  addText("psPointerShapeLabelCaption", "形状", "Shape", ps->PointerShapeLabel);
  // Both lists again have the same length, twelve here, so a pointer shape's index does not depend
  // on the language.
  addItems("psPointerShapeComboBoxItems", ps->PointerShapeComboBox,
           {"標準", "矢", "円", "四角", "照準", "星", "鉛筆", "万年筆", "毛筆", "挙手1", "挙手2", "挙手3"},
           {"Standard", "Arrow", "Circle", "Rectangle", "Target", "Star", "Pencil", "Fountain Pen", "Brush", "Rase1",
            "Rase2", "Rase3"});
  addText("psPointerPhraseLabelCaption", "フレーズ", "Phrase", ps->PointerPhraseLabel);
  addText("psPointerColorLabelCaption", "色", "Color", ps->PointerColorLabel);

  TMulticastSettingForm* ms = form.MulticastSettingForm.get();
  addWindowTitle("msCaption", "マルチキャストの設定", "Multicast Settings", ms);
  addText("msAddressGroupBoxCaption", "マルチキャストアドレス", "Multicast Address", ms->AddressGroupBox);
  // TTL stays the same text in both languages but still gets its own key.
  addText("msTTLLabelCaption", "TTL", "TTL", ms->TTLLabel);
  addText("msRejectionAddressGroupBoxCaption", "受信拒否IPアドレス", "Rejection IP Address",
          ms->RejectionAddressGroupBox);
  addText("msCurrentAddressLabelCaption", "現在受信中のIPアドレス", "Receive IP Address", ms->CurrentAddressLabel);
  addText("msMulticastDetectLabelCaption", "検出", "Detected", ms->MulticastDetectLabel);

  // The receive monitor gets its title and its row and column labels here; its numbers are set
  // elsewhere.
  TReceiveMonitorForm* rm = form.ReceiveMonitorForm.get();
  addWindowTitle("rmCaption", "受信モニタ", "Receive Monitor", rm);
  addText("rmReceiveRateLabelCaption", "受信レート (Kbps)", "Receive Rate (Kbps)", rm->ReceiveRateLabel);
  addText("rmFrameRateLabelCaption", "フレームレート", "Frame Rate", rm->FrameRateLabel);
  addText("rmDropPacketLabelCaption", "損失パケット数", "Dropped Packets", rm->DropPacketLabel);
  addText("rmDropFrameLabelCaption", "損失フレーム数", "Dropped Frames", rm->DropFrameLabel);
  addText("rmPacketSizeLabelCaption", "パケットサイズ", "Packet Size", rm->PacketSizeLabel);
  addText("rmReceiveRateVideoMainLabelCaption", "ビデオ（メイン）", "Video (Main)", rm->ReceiveRateVideoMainLabel);
  addText("rmReceiveRateVideoSubLabelCaption", "ビデオ（サブ）", "Video (Sub)", rm->ReceiveRateVideoSubLabel);
  addText("rmReceiveRateAudioLabelCaption", "オーディオ", "Audio", rm->ReceiveRateAudioLabel);
  addText("rmReceiveRateFocusPointerLabelCaption", "フォーカスポインタ", "Focus Pointer",
          rm->ReceiveRateFocusPointerLabel);
  addText("rmReceiveRatePointerLabelCaption", "ポインタ", "Pointer", rm->ReceiveRatePointerLabel);
}

// Each DW_ member keeps the index that addMessage gives its key, because a message's position
// differs between the two builds. Code reads these members rather than fixed numbers.
void PellamLanguage::AddMessages() {
  // Stop and Start both use S as their access key.
  DW_STOP = addMessage("DW_STOP", "停止(&S)", "&Stop");
  DW_START = addMessage("DW_START", "実行(&S)", "&Start");
  DW_STATUSRECEIVE = addMessage("DW_STATUSRECEIVE", "受信中", "Receiving");
  DW_STATUSSTANDBY = addMessage("DW_STATUSSTANDBY", "待機中", "No Data Received");
  DW_STATUSSTOP = addMessage("DW_STATUSSTOP", "停止中", "Stopped");
  DW_STATUSFAILEDCONFIG = addMessage("DW_STATUSFAILEDCONFIG", "構成に失敗しました", "Failed to Configuration");
  DW_STATUSVIDEO = addMessage("DW_STATUSVIDEO", "ビデオ", "Video");
  DW_STATUSAUDIO = addMessage("DW_STATUSAUDIO", "オーディオ", "Audio");
  DW_STATUSFOCUS = addMessage("DW_STATUSFOCUS", "フォーカス", "Focus");
  DW_STATUSNODATA = addMessage("DW_STATUSNODATA", "データなし", "No Data");
  DW_ERROR = addMessage("DW_ERROR", "エラー", "Error");
  // The build flag is passed on, so the base decides which settings-file messages this program
  // gets. These and the other base-class messages are asked for through ProgramLanguage's members,
  // not the ones set here.
  addSettingsFileMessages(kPellamPanel);
  addSettingNotAppliedMessage();
  // These eight are the command history's kind names. Their order must match its kinds 0 to 7,
  // with 6 for reading and 7 for writing a settings file.
  DW_SHOW = addMessage("DW_SHOW", "表示", "Show");
  DW_POINTER = addMessage("DW_POINTER", "ポインタ", "Pointer");
  DW_GENERALPOINTER = addMessage("DW_GENERALPOINTER", "通常のポインタ形状", "General Pointer Shape");
  DW_RAISEPOINTER = addMessage("DW_RAISEPOINTER", "挙手時のポインタ形状", "Raise Pointer Shape");
  DW_LOCUSPOINTER = addMessage("DW_LOCUSPOINTER", "軌跡描画時のポインタ形状", "Draw Locus Pointer Shape");
  DW_MULTICAST = addMessage("DW_MULTICAST", "マルチキャスト", "Multicast");
  DW_READINIFILE = addMessage("DW_READINIFILE", "設定の読込み", "Load Setting");
  DW_WRITEINIFILE = addMessage("DW_WRITEINIFILE", "設定の保存", "Save Setting");
  addListChangedMessage();
  // Only the local build, Pellamdesk, registers the busy-engine message.
  if constexpr (!kPellamPanel) addEngineBusyMessage();
  addFileCauseMessages();
}
