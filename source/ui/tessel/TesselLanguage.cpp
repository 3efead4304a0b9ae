/*
 * Builds the language object shared by both programs. Each text is registered under a key with its
 * Japanese and English value and a target: a widget, an action, or a setter lambda for values that
 * are not widgets. The constructor registers in a fixed order: main window and data module, then
 * the dialogs, then the build-specific windows, then the message table. The first key registered,
 * the main caption, is the first one keys() returns. Where the desk and the panel differ, the
 * choice is made at compile time through kTesselPanel.
 */
#include "TesselLanguage.h"

#include <QGroupBox>
#include <QLabel>

#include "TAddMediaForm.h"
#include "TErrorMessageForm.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TMultiReceiverMainForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "tessel_build.h"

TesselLanguage::TesselLanguage(TMultiReceiverMainForm& form, const QString& programPath)
    : ProgramLanguage(form.MainDataModule->LanguageMenuItem, programPath) {
  AddMainTexts(form);
  AddDialogTexts(form);
  // The panel has no error window, so only the desk registers its texts and the caption of its
  // remote-request kind. The two builds also differ in the version window's software name.
  if constexpr (kTesselPanel) {
    TVersionInfoForm::addTexts(*this, form.VersionInfoForm.get(), "Varzel v1.0 (遠隔制御)", "Varzel v1.0 (Remote)");
  } else {
    TErrorMessageForm* errors = form.ErrorMessageForm.get();
    TErrorMessageForm::addTexts(*this, errors);
    // The lambda keeps a raw pointer to the error window, so that window must outlive every later
    // apply of this object.
    addText("emf_T_REMOTE_REQUEST", "遠隔からの要求", "Remote Request", [errors](const QString& s) {
      errors->SetKindName(TMultiReceiverMainForm::kRemoteRequestKind, s);
    });
    TVersionInfoForm::addTexts(*this, form.VersionInfoForm.get(), "Varzel v1.0", "Varzel v1.0");
  }
  // Messages come last; each addMessage returns the index that the DW_ members keep for later
  // lookups.
  AddMessages();
}

void TesselLanguage::AddMainTexts(TMultiReceiverMainForm& form) {
  if constexpr (kTesselPanel)
    addWindowTitle("MultiReceiverMainFormCaption", "Varzel（遠隔制御）", "Varzel (Remote)", &form);
  else
    addWindowTitle("MultiReceiverMainFormCaption", "Varzel", "Varzel", &form);

  TMainDataModule& dm = *form.MainDataModule;
  using M = TMainDataModule;
  // The two tables are registered with the menu item's caption between them, so that key follows
  // the File and Display keys in the key order.
  const ActionText<M> fileActions[] = {
      {&M::FileAction, "ファイル(&F)", "&File"},
      {&M::ReadIniFileAction, "設定の読込み(&O)", "&Load Settings"},
      {&M::WriteIniFileAction, "設定の保存(&W)", "&Save Settings"},
      {&M::ExitRemoteAction, "遠隔終了(&I)", "Remote Ex&it"},
      {&M::ExitAction, "終了(&X)", "&Exit"},
      {&M::ShowAction, "表示(&V)", "&Display"},
  };
  const ActionText<M> actions[] = {
      {&M::ShowOriginalVideoSizeAction, "ビデオを受信サイズで表示(&O)", "&Original Video Size"},
      {&M::ShowMinVideoSizeAction, "ビデオを縮小して表示(&M)", "&Minimize Video Size"},
      {&M::MulticastAction, "マルチキャスト(&M)", "&Multicast"},
      {&M::MulticastAddMediaAction, "ビデオ受信の追加(&A)", "&Add Video"},
      {&M::MulticastDeleteMediaAction, "ビデオ受信の削除(&D)", "&Remove Video"},
      {&M::MulticastShowReceiveMonitorAction, "受信モニタの表示(&R)", "Receive &Monitor"},
      {&M::AddMediaOKAction, "実行", "OK"},
      {&M::AddMediaCancelAction, "キャンセル", "Cancel"},
      {&M::MulticastRemoteSettingAction, "遠隔制御の詳細設定(&E)", "R&emote Control Settings"},
      {&M::LanguageAction, "言語・Lang(&L)", "&Language"},
      {&M::HelpAction, "ヘルプ(&H)", "&Help"},
      {&M::VersionInfoAction, "バージョン情報(&V)", "&Version Info."},
      {&M::CreateIPv6AddressAction, "自動生成(IPv6)", "Generate(IPv6)"},
      {&M::CreateIPv4AddressAction, "自動生成(IPv4)", "Generate(IPv4)"},
      {&M::AddressUpdateAction, "更新", "Update"},
      {&M::TTLUpdateAction, "更新", "Update"},
      {&M::VersionInfoOKAction, "OK", "OK"},
  };
  addActionTexts(dm, fileActions);  // no remote exit in Tesseldesk
  // The menu item's own caption; its action's stays.
  addText("mdmShowVideoSelectionPanelCaption", "ビデオ選択パネルの表示(&V)", "&Video Selection Panel",
          dm.ShowVideoSelectionPanel);
  addActionTexts(dm, actions);

  // The file dialogs are plain fields rather than widgets, so their filter and title are set
  // through lambdas that capture these pointers.
  FileDialog* open = &dm.IniFileOpenDialog;
  FileDialog* save = &dm.IniFileSaveDialog;
  addText("mdmIniFileOpenDialogFilter", "設定ファイル|*.ini", "Setting File|*.ini",
          [open](const QString& s) { open->Filter = s; });
  addText("mdmIniFileSaveDialogFilter", "設定ファイル|*.ini", "Setting File|*.ini",
          [save](const QString& s) { save->Filter = s; });
  addText("mdmIniFileOpenDialogTitle", "設定を読込む", "Load Settings", [open](const QString& s) { open->Title = s; });
  addText("mdmIniFileSaveDialogTitle", "設定を保存", "Save Settings", [save](const QString& s) { save->Title = s; });
}

void TesselLanguage::AddDialogTexts(TMultiReceiverMainForm& form) {
  TAddMediaForm* amf = form.AddMediaForm.get();
  addWindowTitle("amfCaption", "ビデオ受信の追加", "Add Video", amf);
  addText("amfMediaMulticastAddressLabelCaption", "受信するマルチキャストアドレス", "Multicast Address",
          amf->MediaMulticastAddressLabel);

  // The panel build has no video selection window, so its three keys exist only when the form
  // holds one.
  if (TVideoSelectionForm* vsf = form.VideoSelectionForm.get()) {
    addWindowTitle("vsfCaption", "ビデオの選択", "Select Video", vsf);
    addText("vsfSelectCaptionGroupBoxCaption", "受信したキャプションから選択", "Select using a Caption",
            vsf->SelectCaptionGroupBox);
    addText("vsfSelectAddressGroupBoxCaption", "受信したアドレスから選択", "Select using a Address",
            vsf->SelectAddressGroupBox);
  }

  TReceiveMonitorForm* rmf = form.ReceiveMonitorForm.get();
  // The monitor's title is the same in both languages but still gets a key, so a language file can
  // change it.
  addWindowTitle("rmfCaption", "Receiver Monitor", "Receiver Monitor", rmf);
  addText("rmfReceiveRateLabelCaption", "ビットレート (kbit/s)", "Bit Rate (kbit/s)", rmf->ReceiveRateLabel);
  addText("rmfFrameRateLabelCaption", "サンプルレート (sample/s)", "Sample Rate (sample/s)", rmf->FrameRateLabel);
  addText("rmfDropPacketLabelCaption", "ドロップパケット数", "Number of Missing Packets", rmf->DropPacketLabel);
  addText("rmfDropFrameLabelCaption", "ドロップサンプル数", "Number of Missing Samples", rmf->DropFrameLabel);
  addText("rmfPacketSizeLabelCaption", "パケットサイズ (byte)", "Packet Size", rmf->PacketSizeLabel);
  addText("rmfReceiveRateVideoAllLabelCaption", "受信ビデオ合計", "Video(Total)", rmf->ReceiveRateVideoAllLabel);
  // The heading of the selected stream follows the language at once.
  addAfterApply([rmf] { rmf->UpdateVideoLabel(); });

  TMulticastSettingForm* ms = form.MulticastSettingForm.get();
  addWindowTitle("msCaption", "マルチキャストの詳細設定", "Settings of Multicast", ms);
  addText("msAddressGroupBoxCaption", "マルチキャストIPアドレス", "Multicast IP Address", ms->AddressGroupBox);
  addText("msTTLLabelCaption", "最大ホップカウント", "Max. Hop Count", ms->TTLLabel);
}

// Messages are looked up by index, so the order of the addMessage calls fixes each DW_ value.
// Putting the shared helpers after these keeps the indices above stable.
void TesselLanguage::AddMessages() {
  DW_RECEIVEVIDEO = addMessage("DW_RECEIVEVIDEO", "受信ビデオ:", "Video:");
  DW_STATUSRECEIVE = addMessage("DW_STATUSRECEIVE", "受信中", "Receiving");
  DW_STATUSSTOP = addMessage("DW_STATUSSTOP", "停止中", "No Data Received");
  DW_AREYOUOK = addMessage("DW_AREYOUOK", "本当によろしいですか？", "Are you OK?");
  DW_CONFIRM = addMessage("DW_CONFIRM", "削除", "Delete");
  DW_ERROR = addMessage("DW_ERROR", "エラー", "Error");
  DW_SOCKETERROR = addMessage("DW_SOCKETERROR", "ソケットエラー", "Socket Error");
  DW_RECEIVEREXISTERROR =
      addMessage("DW_RECEIVEREXISTERROR", "そのアドレスは既に存在しています。", "Address is already exist.");
  DW_ADDRECEIVERERROR = addMessage("DW_ADDRECEIVERERROR", "ビデオ受信の追加に失敗しました。",
                                   "The addition of video reception went wrong.");
  DW_REMOVERECEIVERERROR =
      addMessage("DW_REMOVERECEIVERERROR", "ビデオ受信の削除に失敗しました。", "Deletion of video reception went wrong.");
  // Only the panel has a stream list that can change on the remote side, so only it gets the
  // list-changed message.
  if constexpr (kTesselPanel) addListChangedMessage();
  // The flag tells the shared helper which program its settings-file messages are for.
  addSettingsFileMessages(kTesselPanel);
  addSettingNotAppliedMessage();
  // Only the desk runs a local engine, so only it gets the engine-busy message.
  if constexpr (!kTesselPanel) addEngineBusyMessage();
  addFileCauseMessages();
}
