// The receiver programs' language object: every text of their windows,
// actions and file dialogs with its built-in Japanese and English value
// and its language-file key, and their message table. Pellampanel has 140
// keys and 22 messages; Pellamdesk 139 and 22 (no remote exit, no
// no-response message; its engine-busy message last), so a message's index differs between the two:
// the program asks for it by the members below.
//
// GUI thread only.
#pragma once

#include "vzLanguage.h"

class TReceiverMainForm;

class PellamLanguage : public vzLanguage {
 public:
  // Registers the texts of every window the main form holds, which must
  // all exist; fills the data module's language menu. Applies nothing.
  explicit PellamLanguage(TReceiverMainForm& form, const QString& programPath = {});

  // Empty until a language has been applied (selected), also after the
  // built-in Japanese texts gave the windows their design captions.
  const QString& getMessage(int index) const override;

  int DW_STOP;
  int DW_START;
  int DW_STATUSRECEIVE;
  int DW_STATUSSTANDBY;
  int DW_STATUSSTOP;
  int DW_STATUSFAILEDCONFIG;
  int DW_STATUSVIDEO;
  int DW_STATUSAUDIO;
  int DW_STATUSFOCUS;
  int DW_STATUSNODATA;
  int DW_ERROR;
  int DW_READINIFILEERROR;
  int DW_WRITEINIFILEERROR;
  int DW_REMOTEINVOKETIMEOUT = -1;  // Pellampanel only
  int DW_SHOW;
  int DW_POINTER;
  int DW_GENERALPOINTER;
  int DW_RAISEPOINTER;
  int DW_LOCUSPOINTER;
  int DW_MULTICAST;
  int DW_READINIFILE;
  int DW_WRITEINIFILE;
  int DW_ENGINEBUSY = -1;  // Pellamdesk only: a status tick found the engine busy

 private:
  void AddMainTexts(TReceiverMainForm& form);
  void AddDialogTexts(TReceiverMainForm& form);
  void AddMessages();

  bool _applied = false;
};
