// Pictures of this build's main form, menus and windows, in English and
// Japanese, left beside the test binary to be looked at; every window opens
// at its design size (larger where its contents need it) and cuts none of
// its texts.
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "TErrorMessageForm.h"
#include "TLoudmeterForm.h"
#include "TMulticastSettingForm.h"
#include "TPointerSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "receiver_program.h"
#include "screenshot.h"

namespace pellamui_test {
namespace {

// Each shoot adds one error message numbered by `errors`, so the error window holds 1 after the
// first language and 2 after the second.
class Screenshots : public ReceiverProgram {
 protected:
  // The build's name prefixes the file name, so the desk and panel builds leave separate pictures
  // beside the binary.
  static void save(QWidget* widget, const QString& name) {
    saveScreenshot(widget, qPrintable((kPellamPanel ? "pellampanel_" : "pellamdesk_") + name));
  }
  // The menu emits aboutToShow first so that its items read the fake engine's state before the
  // picture is taken; it is hidden afterwards so the next menu is shot alone.
  static void saveMenu(QMenu* menu, const QString& name) {
    emit menu->aboutToShow();
    menu->popup(QPoint(0, 0));
    save(menu, name);
    menu->hide();
  }
  // An engine receiving video and audio, with a few settings to show.
  static void engineState() {
    // The fake returns these results to every matching library call; both tests set them before
    // start, so the form's first reads already see them.
    flat_fake::setResult("PellamGetValid", {1});
    flat_fake::setResult("PellamGetStart", {1});
    flat_fake::setResult("PellamReceiveSenderData", {1});
    flat_fake::setResult("PellamReceiveVideo", {1});
    flat_fake::setResult("PellamReceiveAudio", {1});
    flat_fake::setResult("PellamReceivePointerFocus", {1});
    flat_fake::setResult("PellamGetPointerTransmissionOn", {1});
    flat_fake::setResult("PellamGetRaiseOn", {1});
    flat_fake::setResult("PellamGetGeneralPointer", {5});
    flat_fake::setResult("PellamGetRaisePointer", {9});
    flat_fake::setResult("PellamGetPointer", {9});
    flat_fake::setResult("PellamGetPointerPhrase", {"Kestova"});
    flat_fake::setResult("PellamGetPointerColor", {0xFFAA55});
    flat_fake::setResult("PellamGetPointerCoordinate", {1});
    flat_fake::setResult("PellamGetKeepVideoAspect", {1});
    flat_fake::setResult("PellamGetAddress", {"234.5.6.7"});
    flat_fake::setResult("PellamGetTimeToLive", {1});
    flat_fake::setResult("PellamGetNumRejectionAddress", {2});
    flat_fake::setResult("PellamGetRejectionAddress", {"192.168.10.21"});
    flat_fake::setResult("PellamWasDetectedMulticast", {1});
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"192.168.10.34"});
    flat_fake::setResult("PellamGetVideoReceiverMainReceiveRate", {1536000});
    flat_fake::setResult("PellamGetVideoReceiverMainFrameRate", {30});
    flat_fake::setResult("PellamGetAudioReceiverReceiveRate", {128000});
    flat_fake::setResult("PellamGetVideoReceiverMainPacketSize", {1400});
  }
  // `opened`: every window is at the size it opened with (a window grown
  // for another language's texts stays as large).
  void shoot(const QString& suffix, bool opened = true) {
    // The tick runs first and waits for its answer, so the status bar shows the engine state
    // above. The two actions then set the pointer and fit choices that the menus below show
    // checked.
    tick();
    dm().GeneralPointerStarAction->trigger();
    dm().FitVideoToWindowAction->trigger();
    saveMenu(dm().OperationMenuItem, "menu_operation_" + suffix);
    saveMenu(dm().ShowMenuItem, "menu_show_" + suffix);
    saveMenu(dm().OptionMenuItem, "menu_option_" + suffix);
    saveMenu(dm().PointerMenuItem, "menu_pointer_" + suffix);
    saveMenu(dm().GeneralPointerMenuItem, "menu_generalpointer_" + suffix);
    saveMenu(dm().RaisePointerMenuItem, "menu_raisepointer_" + suffix);
    saveMenu(dm().LocusPointerMenuItem, "menu_locuspointer_" + suffix);
    saveMenu(dm().MulticastMenuItem, "menu_multicast_" + suffix);
    saveMenu(dm().LanguageMenuItem, "menu_language_" + suffix);
    saveMenu(dm().HelpMenuItem, "menu_help_" + suffix);

    // The settings and monitor windows run one timer tick by hand, and settle waits for the
    // monitor's answer, so their fields hold the fake's figures when shot.
    _form->MulticastSettingForm->show();
    _form->MulticastSettingForm->MulticastSettingTimerTimer();
    _form->ReceiveMonitorForm->show();
    _form->ReceiveMonitorForm->ReceiveMonitorTimerTimer();
    _form->ReceiveMonitorForm->Tick.settle();
    _form->ErrorMessageForm->AddErrorMessage(errors, 4, "VideoReceiver(Main) ->> VideoRenderer");
    // The error window is hidden again once it is filled; the loop below shoots it with the
    // others.
    _form->ErrorMessageForm->hide();
    // The panel build's main form has no video area, so its design height is just the menu bar
    // plus the status bar.
    const int panelHeight = _form->menuBar()->sizeHint().height() + _form->statusBar()->sizeHint().height();
    const struct {
      QWidget* window;
      const char* name;
      QSize design;
    } windows[] = {
        {_form.get(), "main_", kPellamPanel ? QSize(466, panelHeight) : QSize(366, 344)},
        {_form->PointerSettingForm.get(), "pointersetting_", {353, 225}},
        {_form->MulticastSettingForm.get(), "multicastsetting_", {338, 314}},
        {_form->ReceiveMonitorForm.get(), "receivemonitor_", {729, 163}},
        {_form->LoudmeterForm.get(), "volume_", {426, 285}},
        {_form->VersionInfoForm.get(), "versioninfo_", {345, 166}},
        {_form->ErrorMessageForm.get(), "errormessage_", {285, 244}},
    };
    // The faults of every window are gathered and compared at the end, so one run reports every
    // window whose texts are cut.
    QStringList faults;
    for (const auto& w : windows) {
      faults << shootAndMeasure(w.window, (kPellamPanel ? "pellampanel_" : "pellamdesk_") + (w.name + suffix));
      if (opened) {
        // The design size grows to the size hint in each direction: a design of 353 x 225 with a
        // hint of 360 x 200 expects 360 x 225.
        EXPECT_EQ(w.window->size(), w.design.expandedTo(w.window->sizeHint())) << w.name << suffix.toStdString();
      }
      w.window->hide();
    }
    EXPECT_EQ(faults.join("\n").toStdString(), "");
    // The counter moves on so the next shoot adds the next error number.
    ++errors;
  }
  int errors = 1;
};

TEST_F(Screenshots, MainFormMenusAndDialogs) {
  engineState();
  start("en");
  shoot("en");
  // The second round of shots, suffixed ja, comes after clicking language menu item 0.
  language().menuItemClick(language().getMenuItem(0));
  shoot("ja");
}

// Windows shown once in Japanese fit the English texts.
TEST_F(Screenshots, AfterAChangeToEnglish) {
  engineState();
  start("ja");
  shoot("ja_first");
  language().menuItemClick(language().getMenuItem(1));
  // After the change the size check is skipped, because windows grown for the first language's
  // texts keep their size.
  shoot("changed_to_en", false);
}

}  // namespace
}  // namespace pellamui_test
