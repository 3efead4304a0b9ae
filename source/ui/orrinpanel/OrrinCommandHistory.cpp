#include "OrrinCommandHistory.h"

#include "OrrinLanguage.h"
#include "TMainDataModule.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"

OrrinCommandHistory::OrrinCommandHistory(QAction* beginMarker, QAction* endMarker)
    : vzCommandHistory(beginMarker, endMarker, kCapacity) {}

QString OrrinCommandHistory::getKindText(int kind) {
  if (kind < KindShow || kind > KindAudioEncoder) return {};
  return orrinpanel::message(DW_SHOW + kind);
}

void OrrinCommandHistory::addReadIniFile(const QString& path) {
  addReplay(
      path, [this](Action& a) { onReadIniFile(a); }, 0, KindReadIniFile);
}

void OrrinCommandHistory::addWriteIniFile(const QString& path) {
  addReplay(
      path, [this](Action& a) { onWriteIniFile(a); }, 0, KindWriteIniFile);
}

void OrrinCommandHistory::addSelection(int kind, int index, const QString& caption) {
  addReplay(
      caption, [this, kind](Action& a) { onSelection(a, kind); }, index, kind);
}

// As the dialog's command does, box and all.
void OrrinCommandHistory::onReadIniFile(Action& sender) {
  const QString path = sender.caption();  // the entry may give way to the new one
  if (MainDataModule != nullptr) MainDataModule->ReadIniFile(path);
}

void OrrinCommandHistory::onWriteIniFile(Action& sender) {
  const QString path = sender.caption();
  if (MainDataModule != nullptr) MainDataModule->WriteIniFile(path);
}

void OrrinCommandHistory::onSelection(Action& sender, int kind) {
  const int index = sender.tag();
  const QString caption = sender.caption();
  // The index is the engine's as the list stood: it still has to name the entry.
  if (MainDataModule != nullptr && MainDataModule->SelectHistoryEntry(kind, index, caption))
    addSelection(kind, index, caption);
}
