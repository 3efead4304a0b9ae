// The receiver programs' language object: every text of their windows,
// actions and file dialogs with its built-in Japanese and English value
// and its language-file key, and their message table. Pellampanel has 142
// keys and 24 messages; Pellamdesk 141 and 24 (no remote exit, no
// no-response message; its engine-busy message last), so a message's index differs between the two:
// the program asks for it by the members below (and those of
// ProgramLanguage: the error title, the settings-file errors, the
// unanswered call in Pellampanel, the busy engine in Pellamdesk).
//
// GUI thread only.
#pragma once

#include "program_language.h"

class TReceiverMainForm;

class PellamLanguage : public ProgramLanguage {
 public:
  // Registers the texts of every window the main form holds, which must
  // all exist; fills the data module's language menu. Applies nothing.
  explicit PellamLanguage(TReceiverMainForm& form, const QString& programPath = {});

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
  int DW_SHOW;
  int DW_POINTER;
  int DW_GENERALPOINTER;
  int DW_RAISEPOINTER;
  int DW_LOCUSPOINTER;
  int DW_MULTICAST;
  int DW_READINIFILE;
  int DW_WRITEINIFILE;

 private:
  void AddMainTexts(TReceiverMainForm& form);
  void AddDialogTexts(TReceiverMainForm& form);
  void AddMessages();
};
