/*
 * Fills the shared part of a receiver program's language object. Each add call registers one
 * message with its built-in Japanese and English texts and stores the index that addMessage
 * returns in the matching DW_ field. Callers later pass that field to getMessage, which returns
 * the empty text until the first apply has run.
 */
#include "program_language.h"

ProgramLanguage::ProgramLanguage(QMenu* languageMenu, const QString& programPath)
    : vzLanguage(languageMenu, programPath) {
  // The after-apply hook sets the flag on every apply and nothing clears it, so once a language is
  // selected its messages stay readable.
  addAfterApply([this] { _applied = true; });
}

const QString& ProgramLanguage::getMessage(int index) const {
  // A function-local static, so the returned reference stays valid after the call returns.
  static const QString kNone;
  return _applied ? vzLanguage::getMessage(index) : kNone;
}

void ProgramLanguage::addActionText(platform::gui::Action& action, const char* ja, const char* en) {
  // With both built-in texts empty the key is null; otherwise an action named "ExitAction" gets
  // the key "mdmExitActionCaption".
  const QString key = ja[0] == '\0' && en[0] == '\0' ? QString() : "mdm" + action.objectName() + "Caption";
  addText(key, QString::fromUtf8(ja), QString::fromUtf8(en), &action);
}

void ProgramLanguage::addSettingsFileMessages(bool remote) {
  DW_READINIFILEERROR = addMessage("DW_READINIFILEERROR", "設定の読込みに失敗しました。", "Failed to Load setting.");
  DW_WRITEINIFILEERROR = addMessage("DW_WRITEINIFILEERROR", "設定の保存に失敗しました。", "Failed to Save setting.");
  // Outside a remote control the field keeps -1.
  if (remote) DW_REMOTEINVOKETIMEOUT = addMessage("DW_REMOTEINVOKETIMEOUT", "応答がありません。", "There is no response.");
}

void ProgramLanguage::addSettingNotAppliedMessage() {
  DW_SETTINGNOTAPPLIED =
      addMessage("DW_SETTINGNOTAPPLIED", "設定が反映されませんでした。", "The setting was not applied.");
}

void ProgramLanguage::addListChangedMessage() {
  DW_LISTCHANGED = addMessage("DW_LISTCHANGED", kListChangedJa, kListChangedEn);
}

void ProgramLanguage::addFileCauseMessages() {
  DW_FILENOTTEXT = addMessage("DW_FILENOTTEXT", kFileNotTextJa, kFileNotTextEn);
  DW_FILENOTWRITTEN = addMessage("DW_FILENOTWRITTEN", kFileNotWrittenJa, kFileNotWrittenEn);
}

void ProgramLanguage::addEngineBusyMessage() { DW_ENGINEBUSY = addMessage("DW_ENGINEBUSY", "エンジン処理中", "Engine busy"); }
