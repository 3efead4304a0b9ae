/*
 * The data module behind a program's main form: it makes named action lists and actions, and the
 * menu bar with its language and help submenus. It also runs settings-file commands and reports
 * their failures in one error box. CreateHelpActions must come before CreateLanguageAndHelpMenus,
 * which also needs CreateMenuBar to have made MainMenu. A settings command goes from the file
 * dialog to SettingsFileRun. That runs the caller's function and, when it returns false, builds
 * the error text from the failed message, the unanswered call, the setting not applied and errno.
 */
#include "program_data_module.h"

#include <cerrno>

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "answer_watch.h"
#include "dialog_fields.h"
#include "menu_span.h"
#include "program_language.h"
#include "status_timer.h"

namespace {

// This works for both QMenuBar and QMenu, since each has addMenu. The new menu is parented to
// parent, which frees it, and bindSubmenu ties it to action.
template <class Parent>
QMenu* submenu(Parent* parent, const char* name, platform::gui::Action* action) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  parent->addMenu(menu);
  platform::gui::bindSubmenu(menu, action);
  return menu;
}

}  // namespace

ProgramDataModule::ProgramDataModule(QWidget& mainForm, const platform::gui::AnswerWatch& answers)
    : QObject(nullptr), _mainForm(mainForm), _answers(answers) {
  setObjectName("MainDataModule");
  setUpSettingsFileDialogs(IniFileOpenDialog, IniFileSaveDialog);
}

// CreateMenuBar makes MainMenu without a parent, so the module deletes it; deleting a null pointer
// does nothing.
ProgramDataModule::~ProgramDataModule() { delete MainMenu.data(); }

QMenu* ProgramDataModule::addSubmenu(QMenuBar* parent, const char* name, Action* action) {
  return submenu(parent, name, action);
}

QMenu* ProgramDataModule::addSubmenu(QMenu* parent, const char* name, Action* action) {
  return submenu(parent, name, action);
}

void ProgramDataModule::CreateExitActions(ActionList* list, platform::gui::StatusTimer& timer, void (*quitRemote)()) {
  // ExitRemoteAction is added only when a quitRemote function is given.
  if (quitRemote != nullptr) {
    ExitRemoteAction = list->add("ExitRemoteAction");
    // timer is captured by reference, so it must outlive the action.
    ExitRemoteAction->setOnExecute([&timer, quitRemote](Action&) {
      quitRemote();
      timer.restFor(1000);
    });
  }
  ExitAction = list->add("ExitAction");
  // closeWhenReturned closes the form only after any nested event loop, such as a modal dialog's,
  // has returned, so the dialog's caller does not lose the form beneath it.
  ExitAction->setOnExecute([form = &_mainForm](Action&) { platform::gui::closeWhenReturned(form); });
}

void ProgramDataModule::CreateHelpActions(std::function<QDialog*()> versionInfo) {
  LanguageActionList = new ActionList("LanguageActionList", this);
  LanguageAction = LanguageActionList->add("LanguageAction");
  HelpActionList = new ActionList("HelpActionList", this);
  HelpAction = HelpActionList->add("HelpAction");
  VersionInfoActionList = new ActionList("VersionInfoActionList", this);
  VersionInfoAction = VersionInfoActionList->add("VersionInfoAction");
  // versionInfo is called on each run, so the dialog can be made after these actions. exec shows
  // it modally, and accept from the OK action ends that exec.
  VersionInfoAction->setOnExecute([versionInfo](Action&) { versionInfo()->exec(); });
  VersionInfoOKAction = VersionInfoActionList->add("VersionInfoOKAction");
  VersionInfoOKAction->setOnExecute([versionInfo](Action&) { versionInfo()->accept(); });
}

void ProgramDataModule::CreateMenuBar() {
  MainMenu = new QMenuBar;
  MainMenu->setObjectName("MainMenu");
}

void ProgramDataModule::CreateLanguageAndHelpMenus() {
  LanguageMenuItem = addSubmenu(MainMenu.data(), "LanguageMenuItem", LanguageAction);
  HelpMenuItem = addSubmenu(MainMenu.data(), "HelpMenuItem", HelpAction);
  HelpMenuItem->addAction(VersionInfoAction);
}

void ProgramDataModule::SettingsFileCommand(FileDialog& dialog, const ProgramLanguage& language, int failed,
                                            QString& unansweredCall,
                                            const std::function<bool(const QString& path)>& run,
                                            QString* notAppliedSetting) {
  // A cancelled dialog runs nothing, and the success flag of SettingsFileRun is dropped here.
  if (dialog.Execute(&_mainForm)) SettingsFileRun(dialog.FileName, language, failed, unansweredCall, run, notAppliedSetting);
}

bool ProgramDataModule::SettingsFileRun(const QString& path, const ProgramLanguage& language, int failed,
                                        QString& unansweredCall, const std::function<bool(const QString& path)>& run,
                                        QString* notAppliedSetting) {
  // These are cleared before the run, so only what this run leaves is reported, not a previous
  // command's values.
  unansweredCall.clear();
  if (notAppliedSetting != nullptr) notAppliedSetting->clear();
  // errno is zeroed so that a save which fails without setting it gives saveCause 0, which means
  // no cause line.
  errno = 0;
  if (run(path)) return true;
  // A save's entry says in errno what made it fail.
  const int error = failed == language.DW_WRITEINIFILEERROR ? errno : 0;
  // A reply lost on the way and asked again is no cause: only one that
  // stayed unanswered is.
  ShowError(language, failed, _answers.answered() ? QString() : unansweredCall,
            notAppliedSetting != nullptr ? *notAppliedSetting : QString(), error);
  // For example, a failed save whose entry left a nonzero errno, with no call or setting, shows
  // the failed message, a line break, then the not-written text with the system's words in
  // brackets.
  return false;
}

// The message id is shown through getMessage; fileError is only nonzero for a save, as
// SettingsFileRun passes it.
void ProgramDataModule::ShowError(const ProgramLanguage& language, int message, const QString& unansweredCall,
                                  const QString& notAppliedSetting, int fileError) {
  // Only a program told of a setting not taken (a value its engine refused, or
  // one a remote engine did not hold) names it.
  const QString notApplied =
      notAppliedSetting.isEmpty() ? QString() : language.getMessage(language.DW_SETTINGNOTAPPLIED);
  // The box has the DW_ERROR title and an Ok button only, and is parented to the main form so that
  // it is modal over it.
  showMessage(QMessageBox::Critical, language.getMessage(language.DW_ERROR),
              withSettingNotApplied(language.getMessage(message), notApplied, notAppliedSetting,
                                    language.getMessage(language.DW_REMOTEINVOKETIMEOUT), unansweredCall,
                                    saveCause(fileError, language.getMessage(language.DW_FILENOTTEXT),
                                              language.getMessage(language.DW_FILENOTWRITTEN))),
              QMessageBox::Ok, &_mainForm);
}
