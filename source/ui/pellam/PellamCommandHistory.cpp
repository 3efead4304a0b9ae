/*
 * Keeps the receiver's Operation-menu command history of up to kCapacity entries. Replay entries
 * added here carry the settings-file path as their caption, and replaying one hands that caption
 * back to the data module's read or write. Each entry's kind number is turned into text through
 * the current language's DW_ messages.
 */
#include "PellamCommandHistory.h"

#include "PellamLanguage.h"
#include "TMainDataModule.h"
#include "TReceiverMainForm.h"
#include "pellam_build.h"

PellamCommandHistory::PellamCommandHistory(QAction* beginMarker, QAction* endMarker, TReceiverMainForm& mainForm)
    : vzCommandHistory(beginMarker, endMarker, kCapacity), _mainForm(mainForm) {}

// Kind indexes the array below in order, so kind 6 gives DW_READINIFILE and kind 7
// DW_WRITEINIFILE, the kinds addReadIniFile and addWriteIniFile pass. Before a language exists,
// every kind gives an empty text.
QString PellamCommandHistory::getKindText(int kind) {
  const PellamLanguage* language = _mainForm.Language.get();
  if (language == nullptr) return {};
  const int messages[] = {language->DW_SHOW,         language->DW_POINTER,  language->DW_GENERALPOINTER,
                          language->DW_RAISEPOINTER, language->DW_LOCUSPOINTER, language->DW_MULTICAST,
                          language->DW_READINIFILE,  language->DW_WRITEINIFILE};
  if (kind < 0 || kind >= static_cast<int>(std::size(messages))) return {};
  return language->getMessage(messages[kind]);
}

void PellamCommandHistory::addReadIniFile(const QString& path) {
  addReplay(path, [this](Action& sender) { onReadIniFile(sender); }, 0, 6);
}

void PellamCommandHistory::addWriteIniFile(const QString& path) {
  addReplay(path, [this](Action& sender) { onWriteIniFile(sender); }, 0, 7);
}

// As the dialog's command does, box and all; the entry may give way to the new one.
void PellamCommandHistory::onReadIniFile(Action& sender) {
  // The entry's caption is the path it was added with. Without a data module the replay does
  // nothing.
  const QString path = sender.caption();
  if (_mainForm.MainDataModule) _mainForm.MainDataModule->ReadIniFile(path);
}

void PellamCommandHistory::onWriteIniFile(Action& sender) {
  const QString path = sender.caption();
  if (_mainForm.MainDataModule) _mainForm.MainDataModule->WriteIniFile(path);
}
