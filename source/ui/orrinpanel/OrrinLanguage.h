// The sender panel's language object: every text of the program with its
// built-in Japanese and English value and its language-file key, and the
// table of the 32 messages the code asks for by index (OrrinMessage).
//
// Made by the main form after every window and the data module exist (it
// registers their controls), freed by the main form's close before them.
//
// GUI thread only.
#pragma once

#include <QString>

#include "vzLanguage.h"

// Indexes of the message table, in its order.
enum OrrinMessage {
  DW_STOP,
  DW_START,
  DW_STATUSTRANSMIT,
  DW_STATUSSTOP,
  DW_STATUSFAILEDCONFIG,
  DW_STATUSVIDEO,
  DW_STATUSAUDIO,
  DW_STATUSFOCUS,
  DW_STATUSNODATA,
  DW_STATUSPLAYSOUNDFILE,
  DW_ERROR,
  DW_READINIFILEERROR,
  DW_WRITEINIFILEERROR,
  DW_PLAYVIDEOCLIPERROR,
  DW_PLAYSOUNDFILEERROR,
  DW_REMOTEINVOKETIMEOUT,
  DW_SETTINGNOTAPPLIED,
  DW_SHOW,  // the command-history kinds 0 to 13 follow in kind order
  DW_FOCUSDISPLAY,
  DW_MULTICAST,
  DW_SOURCE,
  DW_RESOLUTION,
  DW_TRANSMISSIONRATE,
  DW_TRANSMISSIONCOUNT,
  DW_READINIFILE,
  DW_WRITEINIFILE,
  DW_ENCODER,
  DW_VIDEOSOURCE,
  DW_AUDIOSOURCE,
  DW_VIDEOENCODER,
  DW_AUDIOENCODER,
  DW_LISTCHANGED,
  DW_FILENOTTEXT,     // a save's cause: the file is no 8-bit text
  DW_FILENOTWRITTEN,  // a save's cause: the system's, in its words after this
  kOrrinMessageCount
};

class OrrinLanguage : public vzLanguage {
 public:
  // Registers the texts of the main form, the data module, every dialog,
  // the volume and error windows and the about box (all must exist).
  // `programPath` names the program whose language files are read (the
  // running one when empty).
  explicit OrrinLanguage(QMenu* languageMenu, const QString& programPath = {});
};

namespace orrinpanel {

// Message `index` of the current language; empty while there is no
// language object.
QString message(int index);

}  // namespace orrinpanel
