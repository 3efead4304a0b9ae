// The multi-stream programs' language object: every text of their
// windows, actions and file dialogs with its built-in Japanese and English
// value and its language-file key, and their message table. Tesselpanel has
// 43 texts and 15 messages; Tesseldesk 45 texts and 14 messages (no remote
// exit; an engine-busy message in place of the no-response one and no
// list-changed one; its video selection dialog instead) and
// the texts of its error window, where failed remote requests are listed.
// The program asks for a message by the members below (and those of
// ProgramLanguage: the error title, the settings-file errors, the stream of
// a settings file not added, the unanswered call and the changed list in
// Tesselpanel, the busy engine in Tesseldesk).
//
// GUI thread only.
#pragma once

#include "program_language.h"

class TMultiReceiverMainForm;

class TesselLanguage : public ProgramLanguage {
 public:
  // Registers the texts of every window the main form holds, which must
  // all exist; fills the data module's language menu. Applies nothing.
  explicit TesselLanguage(TMultiReceiverMainForm& form, const QString& programPath = {});

  int DW_RECEIVEVIDEO;
  int DW_STATUSRECEIVE;
  int DW_STATUSSTOP;
  int DW_AREYOUOK;
  int DW_CONFIRM;
  int DW_SOCKETERROR;
  int DW_RECEIVEREXISTERROR;
  int DW_ADDRECEIVERERROR;
  int DW_REMOVERECEIVERERROR;

 private:
  void AddMainTexts(TMultiReceiverMainForm& form);
  void AddDialogTexts(TMultiReceiverMainForm& form);
  void AddMessages();
};
