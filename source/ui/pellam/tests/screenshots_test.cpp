// Pictures of this build's main form, menus and dialogs, in English and
// Japanese, left beside the test binary to be looked at.
#include <QMenu>

#include "TErrorMessageForm.h"
#include "TMulticastSettingForm.h"
#include "TPointerSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "receiver_program.h"
#include "screenshot.h"

namespace pellamui_test {
namespace {

class Screenshots : public ReceiverProgram {
 protected:
  static void save(QWidget* widget, const QString& name) {
    saveScreenshot(widget, qPrintable((kPellamPanel ? "pellampanel_" : "pellamdesk_") + name));
  }
  static void saveMenu(QMenu* menu, const QString& name) {
    emit menu->aboutToShow();
    menu->popup(QPoint(0, 0));
    save(menu, name);
    menu->hide();
  }
  // An engine receiving video and audio, with a few settings to show.
  static void engineState() {
    flat_fake::setResult("PellamGetValid", {1});
    flat_fake::setResult("PellamGetStart", {1});
    flat_fake::setResult("PellamReceiveSenderData", {1});
    flat_fake::setResult("PellamReceiveVideo", {1});
    flat_fake::setResult("PellamReceiveAudio", {1});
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
  void shoot(const QString& suffix) {
    _form->ReceiverTimer.tick();
    save(_form.get(), "main_" + suffix);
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

    _form->PointerSettingForm->show();
    save(_form->PointerSettingForm.get(), "pointersetting_" + suffix);
    _form->PointerSettingForm->hide();
    _form->MulticastSettingForm->show();
    _form->MulticastSettingForm->MulticastSettingTimerTimer();
    save(_form->MulticastSettingForm.get(), "multicastsetting_" + suffix);
    _form->MulticastSettingForm->hide();
    _form->ReceiveMonitorForm->show();
    _form->ReceiveMonitorForm->ReceiveMonitorTimerTimer();
    save(_form->ReceiveMonitorForm.get(), "receivemonitor_" + suffix);
    _form->ReceiveMonitorForm->hide();
    _form->VersionInfoForm->show();
    save(_form->VersionInfoForm.get(), "versioninfo_" + suffix);
    _form->VersionInfoForm->hide();
    _form->ErrorMessageForm->AddErrorMessage(1, 4, "VideoReceiver(Main) ->> VideoRenderer");
    save(_form->ErrorMessageForm.get(), "errormessage_" + suffix);
    _form->ErrorMessageForm->hide();
  }
};

TEST_F(Screenshots, MainFormMenusAndDialogs) {
  engineState();
  start("en");
  shoot("en");
  language().menuItemClick(language().getMenuItem(0));
  shoot("ja");
}

}  // namespace
}  // namespace pellamui_test
