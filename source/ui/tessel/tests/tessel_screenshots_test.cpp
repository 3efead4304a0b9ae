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

class Screenshots : public TesselProgram {
 protected:
  // Three streams, the second without data, and the monitor open.
  void engine() {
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
      // A 320 x 240 stream, one without video yet and one of 160 x 120.
      flat_fake::setAnswer("TesselGetMediaReceiverVideoSize", [](const Values& a) -> Values {
        const std::int64_t i = std::get<std::int64_t>(a.at(0));
        return i == 0 ? Values{320, 240} : i == 1 ? Values{0, 0} : Values{160, 120};
      });
      _form->ResizeAllVideoPanels();
      _form->SelectVideoPanel(1);
    }
    _form->AddMediaForm->MediaMulticastAddressComboBox->setEditText("239.1.1.4");
    dm().SelectedIndex = 0;
    _streams->refused = {"239.1.1.9"};
  }
  // Every window as it stands, each picture named after `suffix`; the texts
  // each cuts. `opened`: every window is at the size it opened with (at
  // least its design size, larger only as far as its contents need).
  QStringList shootAll(const QString& suffix, bool opened) {
    statusTick();
    _form->ReceiveMonitorForm->show();
    monitorTick();
    QStringList faults;
    auto check = [&](QWidget* window, const QString& name, QSize design) {
      faults << shootAndMeasure(window, (kTesselPanel ? "tesselpanel_" : "tesseldesk_") + name + "_" + suffix);
      if (opened) {
        EXPECT_EQ(window->size(), design.expandedTo(window->sizeHint())) << name.toStdString();
      }
      window->hide();
    };
    if constexpr (!kTesselPanel) {
      // A queued add that failed: the status bar tells it.
      _form->AddReceiver("239.1.1.9", TMultiReceiverMainForm::Failure::Report);
      _form->ErrorMessageForm->hide();
    }
    // The desk grows to show its panels whole.
    EXPECT_GE(_form->width(), 493);
    EXPECT_GE(_form->height(), 325);
    check(_form.get(), "main", kTesselPanel ? QSize(493, 325) : _form->size());
    check(_form->AddMediaForm.get(), "add", {403, 81});
    check(_form->ReceiveMonitorForm.get(), "monitor", {376, 166});
    check(_form->MulticastSettingForm.get(), "multicast", {338, 142});
    check(_form->VersionInfoForm.get(), "about", {345, 159});
    if constexpr (!kTesselPanel) {
      check(_form->VideoSelectionForm.get(), "selection", {380, 268});
      check(_form->ErrorMessageForm.get(), "errors", {285, 244});
    }
    return faults;
  }
  void stop() {
    _form.reset();
    flat_fake::reset();
  }
};

TEST_F(Screenshots, EveryWindowInBothLanguages) {
  for (const char* code : {"en", "ja"}) {
    start(code);
    engine();
    EXPECT_EQ(shootAll(code, true).join("\n").toStdString(), "");
    stop();
  }
}

// Windows shown once in one language fit the texts of the other.
TEST_F(Screenshots, EveryWindowAfterALanguageChange) {
  for (int first : {0, 1}) {
    start(first == 0 ? "ja" : "en");
    engine();
    shootAll(first == 0 ? "ja" : "en", true);
    _form->show();
    language().menuItemClick(language().getMenuItem(1 - first));
    EXPECT_EQ(shootAll(first == 0 ? "changed_to_en" : "changed_to_ja", false).join("\n").toStdString(), "");
    stop();
  }
}

}  // namespace
}  // namespace tesselui_test
