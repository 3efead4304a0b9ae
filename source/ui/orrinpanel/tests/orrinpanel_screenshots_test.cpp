// Pictures of the main form, its menus and every window in both built-in
// languages, left beside the test binary to be looked at; every window opens
// at its design size (larger where its contents need it) and cuts none of
// its texts.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include "TCaptionSettingForm.h"
#include "TErrorMessageForm.h"
#include "TFocusDisplaySettingForm.h"
#include "TLoudmeterForm.h"
#include "TMulticastSettingForm.h"
#include "TSourceSettingForm.h"
#include "TTransmissionMonitorForm.h"
#include "TVersionInfoForm.h"
#include "orrinpanel_fixture.h"
#include "screenshot.h"

namespace {

using namespace orrinpanel_test;

class Screenshots : public PanelTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // A running sender with sources, encoders and a failed build step.
  static void engine() {
    flat_fake::setResult("OrrinGetValid", {1});
    flat_fake::setResult("OrrinGetStart", {1});
    flat_fake::setResult("OrrinGetVideoTransmissionOn", {1});
    flat_fake::setResult("OrrinGetAudioTransmissionOn", {1});
    flat_fake::setResult("OrrinGetNumAudioSources", {1});
    flat_fake::setResult("OrrinIsPlaySoundFile", {1});
    flat_fake::setResult("OrrinGetNumVideoSources", {3});
    flat_fake::setResult("OrrinGetVideoSource", {1});
    flat_fake::queueResult("OrrinGetVideoSourceFriendlyName", {"USB Camera (V4L2)"});
    flat_fake::queueResult("OrrinGetVideoSourceFriendlyName", {"ビデオキャプチャ & DV"});
    flat_fake::queueResult("OrrinGetVideoSourceFriendlyName", {""});
    flat_fake::setResult("OrrinGetNumVideoEncoder", {4});
    for (const char* name : {"MPEG-4 Part 2", "H.264", "Motion JPEG", "Raw"})
      flat_fake::queueResult("OrrinGetVideoEncoderFriendlyName", {name});
    for (int priority : {1, 0, 2, 0}) flat_fake::queueResult("OrrinGetVideoEncoderPriority", {priority});
    flat_fake::setResult("OrrinGetVideoEncoder", {3});
    flat_fake::setResult("OrrinGetFocusDisplay", {2});
    flat_fake::setResult("OrrinGetVideoResolution", {6});
    flat_fake::setResult("OrrinGetTransmissionCount", {2});
    for (const char* rate : {"OrrinGetVideoSenderMainMaxTransmissionRate", "OrrinGetVideoSenderSubMaxTransmissionRate",
                             "OrrinGetAudioSenderMaxTransmissionRate", "OrrinGetPointerSenderMaxTransmissionRate",
                             "OrrinGetStatusSenderMaxTransmissionRate"})
      flat_fake::setResult(rate, {10485760});
    flat_fake::setResult("OrrinGetVideoSenderMainMaxTransmissionRate", {100000000});  // no preset
    flat_fake::setResult("OrrinGetAddress", {"239.255.42.7"});
    flat_fake::setResult("OrrinGetTimeToLive", {8});
    flat_fake::setResult("OrrinGetPacketSize", {1400});
    flat_fake::setResult("OrrinGetBulgelensMaskSize", {160, 120});
    flat_fake::setResult("OrrinGetNumVideoSourcePropertyPages", {1});
    flat_fake::setResult("OrrinGetVideoSourcePropertyPageName", {"Source Property Page"});
    flat_fake::setResult("OrrinGetCaption", {"第3回 研究発表会"});
    flat_fake::setResult("OrrinGetCaptionOn", {1});
    flat_fake::setResult("OrrinGetVideoSenderMainTransmissionRate", {1536000});
    flat_fake::setResult("OrrinGetVideoSenderMainFrameRate", {30});
    flat_fake::setResult("OrrinGetAudioSenderTransmissionRate", {131072});
    flat_fake::setResult("OrrinGetAudioSenderFrameRate", {43});
    flat_fake::setRegistry("SenderRemote", "HistoryVideoClip0", "/srv/clips/lecture-01.avi");
    flat_fake::setRegistry("SenderRemote", "HistoryCaptionCount", "2");
    flat_fake::setRegistry("SenderRemote", "HistoryCaption0", "第3回 研究発表会");
    flat_fake::setRegistry("SenderRemote", "HistoryCaption1", "");
  }
  std::string name(const char* what) const { return std::string(what) + "_" + suffix; }
  void shoot(QMenu* menu, const char* what) {
    menu->popup(QPoint(20, 20));
    saveScreenshot(menu, name(what).c_str());
    menu->hide();
  }
  // Shows `window` as it opens: at least its design size, larger only as
  // far as its contents need, with every text whole.
  void shoot(QWidget* window, const char* what, QSize design) {
    faults << shootAndMeasure(window, QString::fromStdString(name(what)));
    // The main form is fixed: its texts' fit is what counts; a window grown
    // for the other language's texts stays as large.
    if (window != form.get() && !changed) {
      EXPECT_EQ(window->size(), design.expandedTo(window->sizeHint())) << what;
    }
    window->hide();
  }
  // Every menu and window of the program as it stands.
  void shootAll();
  QStringList faults;
  std::string suffix = GetParam();
  bool changed = false;  // shot after a language change
};

void Screenshots::shootAll() {
  dm().SenderTimer.tick();
  dm().ResolutionActions[6]->execute();
  dm().FocusDisplayActions[2]->execute();
  shoot(dm().OperationMenuItem, "menu_operation");
  shoot(dm().ShowMenuItem, "menu_show");
  shoot(dm().OptionMenuItem, "menu_option");
  shoot(dm().ResolutionMenuItem, "menu_resolution");
  shoot(dm().MulticastMenuItem, "menu_multicast");
  shoot(dm().TransmissionRateMenuItem, "menu_transmission_rate");
  shoot(dm().SourceMenuItem, "menu_source");
  shoot(dm().VideoSourceMenuItem, "menu_video_source");
  shoot(dm().VideoEncoderMenuItem, "menu_video_encoder");
  shoot(dm().EncoderMenuItem, "menu_encoder");
  shoot(dm().LanguageMenuItem, "menu_language");
  dm().TransmissionMonitorTimerTimer();
  ErrorMessageForm->AddErrorMessage(1, 2, "Video Encoder->Outflux");
  ErrorMessageForm->hide();
  EXPECT_GE(form->width(), 481);
  const struct {
    QWidget* window;
    const char* name;
    QSize design;
  } windows[] = {
      {form.get(), "main_form", form->size()},  // fixed, as wide as its menu bar and status texts need
      {FocusDisplaySettingForm, "dialog_focus_display", {330, 413}},
      {MulticastSettingForm, "dialog_multicast", {336, 256}},
      {TransmissionMonitorForm, "dialog_transmission_monitor", {636, 86}},
      {SourceSettingForm, "dialog_source", {340, 197}},
      {CaptionSettingForm, "dialog_caption", {403, 92}},
      {LoudmeterForm, "window_volume", {426, 285}},
      {VersionInfoForm, "dialog_version", {345, 166}},
      {ErrorMessageForm, "window_error", {285, 244}},
  };
  for (const auto& w : windows) shoot(w.window, w.name, w.design);
  EXPECT_EQ(faults.join("\n").toStdString(), "");
}

TEST_P(Screenshots, MainFormMenusAndDialogs) {
  engine();
  start(GetParam());
  shootAll();
}

// Windows shown once in the other language fit the texts of this one.
TEST_P(Screenshots, AfterALanguageChange) {
  engine();
  const bool japanese = std::string(GetParam()) == "ja";
  start(japanese ? "en" : "ja");
  suffix = japanese ? "en" : "ja";
  shootAll();
  faults.clear();
  form->Language->menuItemClick(form->Language->getMenuItem(japanese ? 0 : 1));
  suffix = std::string("changed_to_") + GetParam();
  changed = true;
  shootAll();
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshots, ::testing::Values("ja", "en"));

}  // namespace
