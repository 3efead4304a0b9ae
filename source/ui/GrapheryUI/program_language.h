// What the receiver programs' language objects share (PellamLanguage,
// TesselLanguage): a message table that reads empty until a language has
// been applied (selected), also after the built-in Japanese texts gave the
// windows their design captions; the data module's action captions from a
// table; the messages of the settings-file errors and their causes, the
// unanswered remote call, an engine list changed under a command and the
// busy engine.
//
// GUI thread only.
#pragma once

#include <cstddef>

#include "action.h"
#include "vzLanguage.h"

// The text of DW_LISTCHANGED (the sender panel's table has it too).
inline constexpr char kListChangedJa[] = "一覧が変わりました。読み直しましたので、選び直してください。";
inline constexpr char kListChangedEn[] = "The list has changed. It was read again: choose again.";
// The texts of DW_FILENOTTEXT and DW_FILENOTWRITTEN, the causes of a failed
// save (the sender panel's table has them too).
inline constexpr char kFileNotTextJa[] = "ファイルがテキストではありません。";
inline constexpr char kFileNotTextEn[] = "The file is not a text file.";
inline constexpr char kFileNotWrittenJa[] = "ファイルに書き込めませんでした。";
inline constexpr char kFileNotWrittenEn[] = "The file could not be written.";

class ProgramLanguage : public vzLanguage {
 public:
  // An action's caption: key "mdm" + the action's name + "Caption"; no key
  // where the built-in values are empty (the action's Update gives it).
  template <class Module>
  struct ActionText {
    platform::gui::Action* Module::*action;
    const char* ja;
    const char* en;
  };

  // Empty until a language has been applied (selected).
  const QString& getMessage(int index) const override;

  int DW_ERROR;
  int DW_READINIFILEERROR;
  int DW_WRITEINIFILEERROR;
  int DW_REMOTEINVOKETIMEOUT = -1;  // remote controls only
  int DW_SETTINGNOTAPPLIED = -1;    // programs told which setting of a settings file was not applied
  int DW_LISTCHANGED = -1;          // a command refused: the engine's list no longer held the entry chosen
  int DW_ENGINEBUSY = -1;           // desks only: a status tick found the engine busy
  int DW_FILENOTTEXT = -1;          // a save's cause: the file is no 8-bit text
  int DW_FILENOTWRITTEN = -1;       // a save's cause: the system's, in its words after this

 protected:
  ProgramLanguage(QMenu* languageMenu, const QString& programPath);

  // The captions of `module`'s actions in table order; an action the
  // program lacks (null) is left out.
  template <class Module, std::size_t N>
  void addActionTexts(Module& module, const ActionText<Module> (&texts)[N]) {
    for (const ActionText<Module>& text : texts)
      if (platform::gui::Action* action = module.*text.action) addActionText(*action, text.ja, text.en);
  }
  void addActionText(platform::gui::Action& action, const char* ja, const char* en);
  // The settings-file errors, then in a remote control the unanswered
  // call's message.
  void addSettingsFileMessages(bool remote);
  void addSettingNotAppliedMessage();
  void addListChangedMessage();
  void addEngineBusyMessage();
  // The causes a failed save names, last.
  void addFileCauseMessages();

 private:
  bool _applied = false;
};
