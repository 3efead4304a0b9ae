// Pictures of every window of this build (desk or panel) in English and
// Japanese, with a few streams, saved to the test's build folder to be
// looked at; every window opens at its design size (larger where its
// contents need it) and cuts none of its texts.
#include <QComboBox>
#include <QTableWidget>

#include "TAddMediaForm.h"
#include "TErrorMessageForm.h"
#include "TMulticastSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "tessel_program.h"
#include "screenshot.h"
#include "video_panels.h"

namespace tesselui_test {
namespace {

using Screenshots = TesselProgram;

// Shows `window` as it opens: at least its design size, larger only as far
// as its contents need, with every text whole.
void check(QWidget* window, const QString& name, QSize design, QStringList& faults) {
  faults << shootAndMeasure(window, (kTesselPanel ? "tesselpanel_" : "tesseldesk_") + name);
  EXPECT_EQ(window->size(), design.expandedTo(window->sizeHint())) << name.toStdString();
  window->hide();
}

TEST_F(Screenshots, EveryWindowInBothLanguages) {
  for (const char* code : {"en", "ja"}) {
    start(code);
    streams({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
    flat_fake::setResult("TesselGetMediaReceiverSocketOpen", {1});
    flat_fake::setAnswer("TesselGetMediaReceiverStreaming", [](const Values& a) -> Values {
      return {std::get<std::int64_t>(a.at(0)) != 1};
    });
    flat_fake::setResult("TesselGetMediaReceiverCaption", {"Lecture hall"});
    flat_fake::setResult("TesselGetMediaReceiverReceiveRate", {1200000});
    flat_fake::setResult("TesselGetMediaReceiverFrameRate", {25});
    flat_fake::setResult("TesselGetMediaReceiverPacketSize", {1400});
    flat_fake::setResult("TesselGetAddress", {"234.5.6.7"});
    flat_fake::setResult("TesselGetTimeToLive", {1});
    if constexpr (!kTesselPanel) {
      for (const std::string& address : _streams->streams) _form->CreateVideoPanel(QString::fromStdString(address));
      // A 320 x 240 stream and two of 160 x 120.
      flat_fake::setAnswer("TesselGetMediaReceiverVideoSize", [](const Values& a) -> Values {
        return std::get<std::int64_t>(a.at(0)) == 0 ? Values{320, 240} : Values{160, 120};
      });
      _form->ResizeAllVideoPanels();
      _form->SelectVideoPanel(1);
    }
    _form->MultiReceiverTimer.tick();
    _form->MultiReceiverTick.settle();
    const QString suffix = QString("_") + code;
    _form->AddMediaForm->MediaMulticastAddressComboBox->setEditText("239.1.1.4");
    dm().SelectedIndex = 0;
    _form->ReceiveMonitorForm->show();
    dm().ReceiveMonitorTimerTimer();
    _form->ReceiveMonitorTick.settle();
    QStringList faults;
    // The desk grows to show its panels whole.
    EXPECT_GE(_form->width(), 493);
    EXPECT_GE(_form->height(), 325);
    check(_form.get(), "main" + suffix, kTesselPanel ? QSize(493, 325) : _form->size(), faults);
    check(_form->AddMediaForm.get(), "add" + suffix, {403, 81}, faults);
    check(_form->ReceiveMonitorForm.get(), "monitor" + suffix, {376, 166}, faults);
    check(_form->MulticastSettingForm.get(), "multicast" + suffix, {338, 142}, faults);
    check(_form->VersionInfoForm.get(), "about" + suffix, {345, 159}, faults);
    if constexpr (!kTesselPanel) {
      check(_form->VideoSelectionForm.get(), "selection" + suffix, {380, 268}, faults);
      _form->ErrorMessageForm->AddErrorMessage(1, TMultiReceiverMainForm::kRemoteRequestKind,
                                               message(language().DW_ADDRECEIVERERROR) + " (239.1.1.9)");
      check(_form->ErrorMessageForm.get(), "errors" + suffix, {285, 244}, faults);
    }
    EXPECT_EQ(faults.join("\n").toStdString(), "");
    _form.reset();
    flat_fake::reset();
  }
}

}  // namespace
}  // namespace tesselui_test
