// The data module's actions bound to the dialogs' controls, and the timers
// that fill the status bar, the transmission monitor and the multicast
// detection label. None of these actions makes a command-history entry.
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "TCaptionSettingForm.h"
#include "TFocusDisplaySettingForm.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TSenderMainForm.h"
#include "TSourceSettingForm.h"
#include "TTransmissionMonitorForm.h"
#include "TVersionInfoForm.h"
#include "data_module_parts.h"
#include "dialog_fields.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"
#include "panel_numbers.h"
#include "tick_walk.h"

using namespace orrinpanel::data_module;
using orrinpanel::fromFlat;
using orrinpanel::toFlat;

// Each of the five dialog action lists is created and then pushed onto _lists before any of its
// actions is added. Every handler looks up its form pointer when it runs, not when it is built, so
// a form made or destroyed later is seen, and a null form makes the handler do nothing.
void TMainDataModule::createDialogActions() {
  FocusDisplaySettingActionList = new ActionList("FocusDisplaySettingActionList", this);
  _lists.push_back(FocusDisplaySettingActionList);
  // The flag is read back from the engine and inverted, so the toggle follows the sender's current
  // state rather than a cached copy. The video window is then recomputed, as after the direct and
  // DV mode toggles below.
  ShowFocusFrameAction = addAction(FocusDisplaySettingActionList, "ShowFocusFrameAction", [](Action&) {
    OrrinSetFocusFrameVisible(!OrrinGetFocusFrameVisible());
    OrrinComputeVideoWindow();
  });
  // Each coordinate action sends one fixed value without comparing it to the current one, so
  // clicking the item already in effect sends it again.
  FocusCoordinateDesktopWindowAction =
      addAction(FocusDisplaySettingActionList, "FocusCoordinateDesktopWindowAction",
                [](Action&) { OrrinSetFocusCoordinate(flat::CoordinateDesktopWindow); });
  FocusCoordinateVideoWindowAction = addAction(FocusDisplaySettingActionList, "FocusCoordinateVideoWindowAction",
                                               [](Action&) { OrrinSetFocusCoordinate(flat::CoordinateVideoWindow); });

  MulticastSettingActionList = new ActionList("MulticastSettingActionList", this);
  _lists.push_back(MulticastSettingActionList);
  // A new group address drawn by the engine; writing it into the edit runs
  // the edit's own handler (the detector follows it).
  auto createAddress = [this](const char* (*create)()) {
    // createAddress wraps an engine function that returns a new address string and turns it into a
    // click handler, so the IPv4 and IPv6 actions share one body.
    return [this, create](Action&) {
      TMulticastSettingForm* form = MulticastSettingForm;
      if (form == nullptr) return;
      form->AddressEdit->setText(fromFlat(create()));
      // The flag is raised after the text is written because AddressUpdateAction's update needs
      // both a non-empty text and this flag. updateAll then reruns that test so the apply button
      // enables at once.
      form->AddressChanged = true;
      MulticastSettingActionList->updateAll();
    };
  };
  CreateIPv6AddressAction =
      addAction(MulticastSettingActionList, "CreateIPv6AddressAction", createAddress(&OrrinCreateIPv6Address));
  CreateIPv4AddressAction =
      addAction(MulticastSettingActionList, "CreateIPv4AddressAction", createAddress(&OrrinCreateIPv4Address));
  AddressUpdateAction = addAction(
      MulticastSettingActionList, "AddressUpdateAction",
      [this](Action&) {
        TMulticastSettingForm* form = MulticastSettingForm;
        // If acceptGroup rejects the text, the edit keeps it and AddressChanged stays set, so the
        // apply button stays enabled for another try.
        if (form == nullptr || !acceptGroup(form->AddressEdit, form->AddressEdit->text())) return;
        // The QByteArray from toFlat is a temporary that lives until the end of this full
        // expression, so constData stays valid for the whole engine call.
        OrrinSetAddress(toFlat(form->AddressEdit->text()).constData());
        form->AddressChanged = false;
        MulticastSettingActionList->updateAll();
      },
      [](Action& a) {
        const TMulticastSettingForm* form = MulticastSettingForm;
        // After a successful apply AddressChanged is false, so the button stays grey until the
        // next edit or generated address.
        a.setEnabled(form != nullptr && !form->AddressEdit->text().isEmpty() && form->AddressChanged);
      });
  // A typed number's apply button: the leading number of the edit, brought
  // into the range the engine accepts, is sent; the change flag clears.
  auto addNumberUpdate = [this](const char* name, QLineEdit* TMulticastSettingForm::*edit,
                                bool TMulticastSettingForm::*changed, long long low, long long high,
                                void (*send)(int)) {
    // The edit and its change flag are passed as member pointers, so TTL and packet size share one
    // handler body and one update test.
    return addAction(
        MulticastSettingActionList, name,
        [this, edit, changed, low, high, send](Action&) {
          TMulticastSettingForm* form = MulticastSettingForm;
          if (form == nullptr) return;
          // A number above high is sent as high, and one below low is sent as low. The flag clears
          // even when the sent value differs from the text, and the edit is not rewritten.
          send(orrinpanel::clampedTo(orrinpanel::leadingInteger((form->*edit)->text()), low, high));
          form->*changed = false;
          MulticastSettingActionList->updateAll();
        },
        [changed](Action& a) { a.setEnabled(MulticastSettingForm != nullptr && MulticastSettingForm->*changed); });
  };
  // The lower bound of 0 keeps negative numbers out of the cast to unsigned long.
  TTLUpdateAction =
      addNumberUpdate("TTLUpdateAction", &TMulticastSettingForm::TTLEdit, &TMulticastSettingForm::TTLChanged, 0,
                      orrinpanel::kMaxTimeToLive, [](int ttl) { OrrinSetTimeToLive(static_cast<unsigned long>(ttl)); });
  // Packet size is bounded by kMinPacketSize and kMaxPacketSize before the cast to unsigned.
  PacketSizeUpdateAction =
      addNumberUpdate("PacketSizeUpdateAction", &TMulticastSettingForm::PacketSizeEdit,
                      &TMulticastSettingForm::PacketSizeChanged, orrinpanel::kMinPacketSize, orrinpanel::kMaxPacketSize,
                      [](int size) { OrrinSetPacketSize(static_cast<unsigned>(size)); });

  SourceSettingActionList = new ActionList("SourceSettingActionList", this);
  _lists.push_back(SourceSettingActionList);
  // A property page of the sender's source cannot open on this machine.
  VideoSourcePropertyAction =
      addAction(SourceSettingActionList, "VideoSourcePropertyAction", {}, [](Action& a) { a.setEnabled(false); });
  // The empty {} handler makes a click do nothing, and the update disables the action on every
  // pass.
  AudioSourcePropertyAction =
      addAction(SourceSettingActionList, "AudioSourcePropertyAction", {}, [](Action& a) { a.setEnabled(false); });
  // Only direct mode makes the source dialog reload, so its controls show the new mode while the
  // dialog is open.
  DirectVideoModeAction = addAction(SourceSettingActionList, "DirectVideoModeAction", [](Action&) {
    OrrinSetDirectVideoModeOn(!OrrinGetDirectVideoModeOn());
    OrrinComputeVideoWindow();
    if (SourceSettingForm != nullptr) SourceSettingForm->LoadSettings();
  });
  DVInterleavedModeAction = addAction(SourceSettingActionList, "DVInterleavedModeAction", [](Action&) {
    OrrinSetDVInterleavedModeOn(!OrrinGetDVInterleavedModeOn());
    OrrinComputeVideoWindow();
  });

  CaptionSettingActionList = new ActionList("CaptionSettingActionList", this);
  _lists.push_back(CaptionSettingActionList);
  // ApplyCaption may put the text at the front of CaptionHistory, so the history menu is rebuilt
  // before the dialog closes. The update enables OK only while the form reports Modified.
  CaptionSettingOKAction = addAction(
      CaptionSettingActionList, "CaptionSettingOKAction",
      [this](Action&) {
        TCaptionSettingForm* form = CaptionSettingForm;
        if (form == nullptr) return;
        ApplyCaption(form->CaptionEdit->text());
        UpdateCaptionHistoryMenu();
        form->close();
      },
      [](Action& a) { a.setEnabled(CaptionSettingForm != nullptr && CaptionSettingForm->Modified); });
  CaptionSettingCancelAction = addAction(CaptionSettingActionList, "CaptionSettingCancelAction", [](Action&) {
    if (CaptionSettingForm != nullptr) CaptionSettingForm->close();
  });
  // The toggle changes only the form's CaptionOff flag, and only while the dialog is shown;
  // ApplyCaption reads that flag on OK. Setting Modified and calling updateAll enables the OK
  // button.
  CaptionOffAction = addAction(CaptionSettingActionList, "CaptionOffAction", [this](Action&) {
    TCaptionSettingForm* form = CaptionSettingForm;
    if (form == nullptr || !form->Shown) return;
    form->CaptionOff = !form->CaptionOff;
    form->Modified = true;
    CaptionSettingActionList->updateAll();
  });

  VersionInfoActionList = new ActionList("VersionInfoActionList", this);
  _lists.push_back(VersionInfoActionList);
  VersionInfoOKAction = addAction(VersionInfoActionList, "VersionInfoOKAction", [](Action&) {
    if (VersionInfoForm != nullptr) VersionInfoForm->close();
  });
}

// Without the main form nothing runs, so the dialogs are not refreshed either. The status bar is
// filled first on each tick.
void TMainDataModule::SenderTimerTimer() {
  if (SenderMainForm == nullptr) return;
  SenderMainForm->ShowStatus();
  // An open dialog's lists follow the sender's at each tick, and the values
  // it shows none of are asked again.
  if (SourceSettingForm != nullptr) SourceSettingForm->FollowPages();
  // The caption and focus dialogs refresh only while Shown, but the source dialog's pages are
  // followed whenever its form exists.
  if (CaptionSettingForm != nullptr && CaptionSettingForm->Shown) CaptionSettingForm->FillWaitingFields();
  if (FocusDisplaySettingForm != nullptr && FocusDisplaySettingForm->Shown)
    FocusDisplaySettingForm->FillWaitingFields();
}

void TMainDataModule::TransmissionMonitorTimerTimer() {
  TTransmissionMonitorForm* form = TransmissionMonitorForm;
  if (form == nullptr) return;
  // Each row pairs an engine getter with the label member that shows its value.
  struct Figure {
    int (*get)();
    QLabel* TTransmissionMonitorForm::*value;
    bool rate;  // bits per second, shown as kilobits; else frames per second
  };
  // There are eight rows, a rate and a frame rate for each of main video, sub video, audio and
  // pointer. The turn resumes by index, so reordering rows changes which figure a resumed turn
  // starts from.
  static constexpr Figure kFigures[] = {
      {&OrrinGetVideoSenderMainTransmissionRate, &TTransmissionMonitorForm::SendRateVideoMainValue, true},
      {&OrrinGetVideoSenderMainFrameRate, &TTransmissionMonitorForm::FrameRateVideoMainValue, false},
      {&OrrinGetVideoSenderSubTransmissionRate, &TTransmissionMonitorForm::SendRateVideoSubValue, true},
      {&OrrinGetVideoSenderSubFrameRate, &TTransmissionMonitorForm::FrameRateVideoSubValue, false},
      {&OrrinGetAudioSenderTransmissionRate, &TTransmissionMonitorForm::SendRateAudioValue, true},
      {&OrrinGetAudioSenderFrameRate, &TTransmissionMonitorForm::FrameRateAudioValue, false},
      {&OrrinGetPointerSenderTransmissionRate, &TTransmissionMonitorForm::SendRatePointerValue, true},
      {&OrrinGetPointerSenderFrameRate, &TTransmissionMonitorForm::FrameRatePointerValue, false},
  };
  // Rates are divided by 1024 and printed with three decimals, for example 2048 shows "2.000" and
  // 1536 shows "1.500". Frame rates print as plain integers, and the kilobits value is unused for
  // them.
  const auto show = [form](const Figure& figure, int value) {
    const float kilobits = static_cast<float>(value) / 1024.0f;
    (form->*figure.value)
        ->setText(figure.rate ? QString::asprintf("%5.3f", static_cast<double>(kilobits)) : QString::number(value));
  };
  // A lost reply is asked again within the tick's time; the call that stays
  // unanswered ends the turn, every figure as it was, and the next turn
  // goes on from it. A gone sender's figures all show 0.
  const auto begun = platform::gui::TickWalk::Clock::now();
  // Every ask in this tick gets the same deadline, begun plus kPanelBudget, so later figures have
  // less of the budget left. The lambda returns true to go on to the next index and false to stop
  // the turn.
  _monitorFigures.turn(static_cast<int>(std::size(kFigures)), begun, [&](int i) {
    const int value = orrinpanel::ask(kFigures[i].get, begun + platform::gui::TickWalk::kPanelBudget);
    if (orrinpanel::goOnAsking()) {
      show(kFigures[i], value);
      return true;
    }
    // For a gone sender, all eight labels are set to 0, including those already written earlier in
    // this tick.
    if (orrinpanel::senderGone())
      for (const Figure& figure : kFigures) show(figure, 0);
    return false;
  });
}

void TMainDataModule::MulticastDetectionTimerTimer() {
  TMulticastSettingForm* form = MulticastSettingForm;
  if (form == nullptr) return;
  // Values the sender left unanswered first; the sign stays while it does not answer.
  if (!form->FillWaitingFields()) {
    // The label is hidden only for a gone sender; a merely unanswered fill leaves it as it was.
    if (orrinpanel::senderGone()) form->MulticastDetectLabel->hide();
    return;
  }
  const QString& address = form->DetectionAddress;
  // hide() returns void, so this both hides the label and leaves the function when there is no
  // address to test.
  if (address.isEmpty()) return form->MulticastDetectLabel->hide();
  // The flat copy is held in a named variable because the lambda captures it by reference and ask
  // calls that lambda.
  const QByteArray flat = toFlat(address);
  // The answer is used only if lastCallAnswered confirms it; otherwise detected is ignored.
  const bool detected = orrinpanel::ask([&flat] { return OrrinWasDetectedMulticast(flat.constData()); });
  if (orrinpanel::lastCallAnswered())
    form->MulticastDetectLabel->setVisible(detected);
  else if (orrinpanel::senderGone())  // a lost reply leaves the sign as it was
    form->MulticastDetectLabel->hide();
}
