#include "PellamCommandHistory.h"

#include "PellamLanguage.h"
#include "TReceiverMainForm.h"
#include "pellam_build.h"

PellamCommandHistory::PellamCommandHistory(QAction* beginMarker, QAction* endMarker, TReceiverMainForm& mainForm)
    : vzCommandHistory(beginMarker, endMarker, kCapacity), _mainForm(mainForm) {}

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

void PellamCommandHistory::onReadIniFile(Action& sender) {
  const QString path = sender.caption();
  PellamReadIniFile(path.toUtf8().constData());
  addReadIniFile(path);
}

void PellamCommandHistory::onWriteIniFile(Action& sender) {
  const QString path = sender.caption();
  PellamWriteIniFile(path.toUtf8().constData());
  addWriteIniFile(path);
}
