// Pictures of every window of this build (desk or panel) in English and
// Japanese, with a few streams, saved to the test's build folder to be
// looked at.
#include <QComboBox>
#include <QTableWidget>

#include "TAddMediaForm.h"
#include "TErrorMessageForm.h"
#include "TMulticastSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "tessel_program.h"
#include "video_panels.h"

namespace tesselui_test {
namespace {

using Screenshots = TesselProgram;

void save(QWidget* window, const QString& name) {
  window->show();
  QApplication::processEvents();
  const QString path = QString(VZ_TEST_OUTPUT_DIR) + "/" + (kTesselPanel ? "tesselpanel_" : "tesseldesk_") + name + ".png";
  EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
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
      flat_fake::setResult("TesselGetMediaReceiverVideoSize", {160, 120});
      _form->ResizeAllVideoPanels();
      _form->SelectVideoPanel(1);
    }
    _form->MultiReceiverTimer.tick();
    const QString suffix = QString("_") + code;
    save(_form.get(), "main" + suffix);
    _form->show();
    _form->AddMediaForm->MediaMulticastAddressComboBox->setEditText("239.1.1.4");
    save(_form->AddMediaForm.get(), "add" + suffix);
    dm().SelectedIndex = 0;
    _form->ReceiveMonitorForm->show();
    dm().ReceiveMonitorTimerTimer();
    save(_form->ReceiveMonitorForm.get(), "monitor" + suffix);
    save(_form->MulticastSettingForm.get(), "multicast" + suffix);
    save(_form->VersionInfoForm.get(), "about" + suffix);
    if constexpr (!kTesselPanel) {
      save(_form->VideoSelectionForm.get(), "selection" + suffix);
      _form->ErrorMessageForm->AddErrorMessage(1, TMultiReceiverMainForm::kRemoteRequestKind,
                                               message(language().DW_ADDRECEIVERERROR) + " (239.1.1.9)");
      save(_form->ErrorMessageForm.get(), "errors" + suffix);
    }
    _form.reset();
    flat_fake::reset();
  }
}

}  // namespace
}  // namespace tesselui_test
