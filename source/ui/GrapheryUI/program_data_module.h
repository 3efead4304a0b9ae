// What the receiver programs' data modules share (pellam's and tessel's
// TMainDataModule): the settings-file dialogs and their commands, the exit
// commands, the language and help menus with the about box's actions, and
// the menu bar they hang in. Each program adds its own actions and menus
// and calls these where its design places them.
//
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "action.h"
#include "standard_dialogs.h"

class ProgramLanguage;
class QDialog;
class QMenu;
class QMenuBar;
class QWidget;
namespace platform::gui {
class AnswerWatch;
class StatusTimer;
}

class ProgramDataModule : public QObject {
 public:
  using Action = platform::gui::Action;
  using ActionList = platform::gui::ActionList;

  FileDialog IniFileOpenDialog{FileDialog::Kind::Open};
  FileDialog IniFileSaveDialog{FileDialog::Kind::Save};

  QPointer<QMenuBar> MainMenu;  // the main form shows (and holds) it
  QMenu* LanguageMenuItem;
  QMenu* HelpMenuItem;

  Action* ExitRemoteAction = nullptr;  // remote controls only
  Action* ExitAction;

  ActionList* LanguageActionList;
  Action* LanguageAction;
  ActionList* HelpActionList;
  Action* HelpAction;
  ActionList* VersionInfoActionList;
  Action* VersionInfoAction;
  Action* VersionInfoOKAction;

 protected:
  // The settings-file dialogs set up; `mainForm` owns every dialog and
  // `answers` (its watch on the engine's replies), and outlives the module.
  ProgramDataModule(QWidget& mainForm, const platform::gui::AnswerWatch& answers);
  // The menus freed.
  ~ProgramDataModule() override;

  // The exit commands, last in `list`: with `quitRemote` (a remote
  // control), the remote engine's quit, after which `timer` rests a second
  // (its host only sees a quit flag it polls), without holding up the GUI;
  // then the program's own exit, which closes the main form once the
  // item's trigger has returned (closing frees the module and this action).
  void CreateExitActions(ActionList* list, platform::gui::StatusTimer& timer, void (*quitRemote)());
  // The language and help actions; the about box's show and OK, the box
  // looked up when they run (the main form makes it after the module).
  void CreateHelpActions(std::function<QDialog*()> versionInfo);
  void CreateMenuBar();
  // The language and help menus, last in the menu bar.
  void CreateLanguageAndHelpMenus();

  // A settings-file command: the dialog, then SettingsFileRun with the chosen file.
  void SettingsFileCommand(FileDialog& dialog, const ProgramLanguage& language, int failed, QString& unansweredCall,
                           const std::function<bool(const QString& path)>& run, QString* notAppliedSetting = nullptr);
  // A settings-file command on `path`, from its dialog or a history entry:
  // `run`; when it fails, the error `failed`, with the setting the engine
  // did not take (`notAppliedSetting`, where the program hears of one) or
  // else the remote call that went unanswered meanwhile and was not
  // answered since (both cleared before), or else, for a save
  // (DW_WRITEINIFILEERROR), the cause the errno of its failure names: `run`
  // returns false right after its flat entry did. Whether it succeeded.
  bool SettingsFileRun(const QString& path, const ProgramLanguage& language, int failed, QString& unansweredCall,
                       const std::function<bool(const QString& path)>& run, QString* notAppliedSetting = nullptr);
  // The message, and the setting not taken or else the remote call that went
  // unanswered, or else the cause a failed save's errno names (saveCause),
  // when there is one.
  void ShowError(const ProgramLanguage& language, int message, const QString& unansweredCall = {},
                 const QString& notAppliedSetting = {}, int fileError = 0);

  // A submenu of `parent` (the menu bar or a menu) following `action`.
  static QMenu* addSubmenu(QMenuBar* parent, const char* name, Action* action);
  static QMenu* addSubmenu(QMenu* parent, const char* name, Action* action);

 private:
  QWidget& _mainForm;
  const platform::gui::AnswerWatch& _answers;
};
