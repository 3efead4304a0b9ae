// The receiver programs' command history in the Operation menu: 20
// entries, each kind named by a message of the current language, and
// replay entries for the settings files read and written.
//
// GUI thread only.
#pragma once

#include "vzCommandHistory.h"

class TReceiverMainForm;

class PellamCommandHistory : public vzCommandHistory {
 public:
  static constexpr int kCapacity = 20;

  PellamCommandHistory(QAction* beginMarker, QAction* endMarker, TReceiverMainForm& mainForm);

  // Kinds 0 to 7: "DW_SHOW" to "DW_WRITEINIFILE" of the current language;
  // any other kind (and -1) has no text.
  QString getKindText(int kind) override;

  // An entry that reads (kind 6) or writes (kind 7) the settings file
  // `path` again, as the dialog's command does: a failure says so in its
  // box, and only a success puts an entry on top.
  void addReadIniFile(const QString& path);
  void addWriteIniFile(const QString& path);

 private:
  void onReadIniFile(Action& sender);
  void onWriteIniFile(Action& sender);

  TReceiverMainForm& _mainForm;
};
