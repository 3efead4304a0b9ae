// The data module's resolution and multicast menus.
#include <QDialog>
#include <QWidget>

#include "OrrinCommandHistory.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TTransmissionMonitorForm.h"
#include "data_module_parts.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"

using namespace orrinpanel::data_module;
using Kind = OrrinCommandHistory::Kind;

// Binary units: 1 Kbps = 1024 bit/s, 1 Mbps = 1,048,576 bit/s; the last is
// "unlimited", the largest rate the engine takes.
const std::array<int, 7> TMainDataModule::kTransmissionRates = {102400,   307200,    1048576,   10485760,
                                                                31457280, 104857600, 1073741824};

namespace {

// Action names by VideoResolutionEnum.
constexpr const char* kResolutionNames[] = {"ResolutionSQCIFAction",
                                            "ResolutionQCIFAction",
                                            "ResolutionCIFAction",
                                            "Resolution160x120Action",
                                            "Resolution320x240Action",
                                            "Resolution360x240Action",
                                            "Resolution640x480Action",
                                            "Resolution720x480Action",
                                            "Resolution800x600Action",
                                            "Resolution1024x768Action",
                                            "Resolution1280x1024Action",
                                            "Resolution1600x1200Action",
                                            "ResolutionHDTV720pAction",
                                            "ResolutionHDTV1080iAction",
                                            "ResolutionSDTV480pAction",
                                            "ResolutionSDTV480iAction",
                                            "ResolutionSourceResolutionAction"};
// The rate names are indexed like kTransmissionRates; both hold seven entries. For example, index
// 0 is the 100 Kbps item, and 100 × 1024 = 102400.
constexpr const char* kRateNames[] = {"TransmissionRate100KbpsAction", "TransmissionRate300KbpsAction",
                                      "TransmissionRate1MbpsAction",   "TransmissionRate10MbpsAction",
                                      "TransmissionRate30MbpsAction",  "TransmissionRate100MbpsAction",
                                      "TransmissionRate1000MbpsAction"};
// The count names are indexed by count minus one; the menu offers counts 1 to 4.
constexpr const char* kCountNames[] = {"TransmissionCount1Action", "TransmissionCount2Action",
                                       "TransmissionCount3Action", "TransmissionCount4Action"};

}  // namespace

// All option, resolution, rate, count and switch actions go into OptionActionList. Items added
// without a handler, such as OptionAction, act only as submenu headers.
void TMainDataModule::createOptionActions() {
  OptionActionList = new ActionList("OptionActionList", this);
  _lists.push_back(OptionActionList);
  OptionAction = addAction(OptionActionList, "OptionAction");

  ResolutionAction = addAction(OptionActionList, "ResolutionAction");
  // The loop index is the VideoResolutionEnum value sent to the engine and also the index into
  // kResolutionNames. ResolutionActions must therefore hold no more entries than the seventeen
  // names.
  for (int value = 0; value < static_cast<int>(ResolutionActions.size()); ++value) {
    ResolutionActions[value] = addAction(OptionActionList, kResolutionNames[value], [this, value](Action& a) {
      OrrinSetVideoResolution(value);
      OrrinComputeVideoWindow();
      // The history entry is added after the engine calls, whatever they returned.
      CommandHistory->add(&a, Kind::KindResolution);
    });
  }
  // One update handler on the first action refreshes the whole group. For example, if the engine
  // reports 2, only ResolutionCIFAction is checked, and every item is disabled while direct video
  // mode is on.
  ResolutionActions[0]->setOnUpdate([this](Action&) {
    const int current = OrrinGetVideoResolution();
    const bool enabled = !OrrinGetDirectVideoModeOn();
    for (int value = 0; value < static_cast<int>(ResolutionActions.size()); ++value) {
      ResolutionActions[value]->setChecked(current == value);
      ResolutionActions[value]->setEnabled(enabled);
    }
  });

  MulticastAction = addAction(OptionActionList, "MulticastAction");
  // A transmission switch toggles the engine's flag; its item shows it.
  auto addSwitch = [this](const char* name, bool (*get)(), void (*set)(bool)) {
    // addSwitch builds a click handler that inverts the engine flag read back from the engine, and
    // an update handler that checks the item to match that flag.
    return addAction(
        OptionActionList, name,
        [this, get, set](Action& a) {
          set(!get());
          // Switch toggles are recorded with KindNone, unlike the grouped choices, which record
          // their own kinds.
          CommandHistory->add(&a, Kind::KindNone);
        },
        [get](Action& a) { a.setChecked(get()); });
  };
  VideoTransmissionOnAction =
      addSwitch("VideoTransmissionOnAction", &OrrinGetVideoTransmissionOn, &OrrinSetVideoTransmissionOn);
  AudioTransmissionOnAction =
      addSwitch("AudioTransmissionOnAction", &OrrinGetAudioTransmissionOn, &OrrinSetAudioTransmissionOn);
  FocusTransmissionOnAction =
      addSwitch("FocusTransmissionOnAction", &OrrinGetFocusTransmissionOn, &OrrinSetFocusTransmissionOn);
  // Focus transmission gets its own update handler, which also disables the item while the focus
  // display is FocusDisplayNone.
  FocusTransmissionOnAction->setOnUpdate([](Action& a) {
    a.setChecked(OrrinGetFocusTransmissionOn());
    a.setEnabled(OrrinGetFocusDisplay() != flat::FocusDisplayNone);
  });

  TransmissionRateAction = addAction(OptionActionList, "TransmissionRateAction");
  for (std::size_t i = 0; i < kTransmissionRates.size(); ++i) {
    // Each action captures its rate by value, so the handler does not depend on the table index
    // later.
    TransmissionRateActions[i] =
        addAction(OptionActionList, kRateNames[i], [this, rate = kTransmissionRates[i]](Action& a) {
          SetAllMaxTransmissionRates(rate);
          CommandHistory->add(&a, Kind::KindTransmissionRate);
        });
  }
  // As with resolution, one handler on the first rate action updates every rate item.
  TransmissionRateActions[0]->setOnUpdate([this](Action&) { UpdateTransmissionRateChecks(); });

  TransmissionCountAction = addAction(OptionActionList, "TransmissionCountAction");
  // Counts run from 1, so item count-1 sends the count itself, for example the third item sends 3.
  for (unsigned count = 1; count <= TransmissionCountActions.size(); ++count) {
    TransmissionCountActions[count - 1] = addAction(OptionActionList, kCountNames[count - 1], [this, count](Action& a) {
      OrrinSetTransmissionCount(count);
      CommandHistory->add(&a, Kind::KindTransmissionCount);
    });
  }
  TransmissionCountActions[0]->setOnUpdate([this](Action&) {
    const unsigned current = OrrinGetTransmissionCount();
    for (unsigned count = 1; count <= TransmissionCountActions.size(); ++count)
      TransmissionCountActions[count - 1]->setChecked(current == count);
  });

  // exec() is modal, so the history entry is added only after the dialog returns, whatever its
  // result.
  MulticastSettingAction = addAction(OptionActionList, "MulticastSettingAction", [this](Action& a) {
    if (MulticastSettingForm == nullptr) return;
    MulticastSettingForm->exec();
    CommandHistory->add(&a, Kind::KindMulticast);
  });
  // The monitor is shown without blocking and raised if it is already open; it is recorded under
  // KindMulticast.
  TransmissionMonitorShowAction = addAction(OptionActionList, "TransmissionMonitorShowAction", [this](Action& a) {
    if (TransmissionMonitorForm == nullptr) return;
    TransmissionMonitorForm->show();
    TransmissionMonitorForm->raise();
    CommandHistory->add(&a, Kind::KindMulticast);
  });
}

// The same limit goes to all five senders, including the status sender, which has no menu item of
// its own.
void TMainDataModule::SetAllMaxTransmissionRates(int bitsPerSecond) {
  OrrinSetVideoSenderMainMaxTransmissionRate(bitsPerSecond);
  OrrinSetVideoSenderSubMaxTransmissionRate(bitsPerSecond);
  OrrinSetAudioSenderMaxTransmissionRate(bitsPerSecond);
  OrrinSetPointerSenderMaxTransmissionRate(bitsPerSecond);
  OrrinSetStatusSenderMaxTransmissionRate(bitsPerSecond);
}

// All checks are cleared first, so any mismatch leaves the group unchecked. For example, if all
// five senders report 1048576, only the 1 Mbps item is checked. If one sender differs, or the
// shared value is not in the table, no item is checked.
void TMainDataModule::UpdateTransmissionRateChecks() {
  for (Action* action : TransmissionRateActions) action->setChecked(false);
  const int rates[] = {OrrinGetVideoSenderMainMaxTransmissionRate(), OrrinGetVideoSenderSubMaxTransmissionRate(),
                       OrrinGetAudioSenderMaxTransmissionRate(), OrrinGetPointerSenderMaxTransmissionRate(),
                       OrrinGetStatusSenderMaxTransmissionRate()};
  for (int rate : rates)
    if (rate != rates[0]) return;
  for (std::size_t i = 0; i < kTransmissionRates.size(); ++i)
    if (kTransmissionRates[i] == rates[0]) TransmissionRateActions[i]->setChecked(true);
}
