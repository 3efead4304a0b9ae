// How long Pellampanel's timers hold up its GUI when the engine does not
// answer: the status tick, the receive monitor's tick and the multicast
// dialog's tick, each over the proxy library with no engine on its group.
// Prints each figure beside the proxy's time-out for one call (the anchor:
// a tick that stops at its first unanswered call costs about one).
// Run inside tools/netns-run, where nothing else answers on the group.
#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TReceiverMainForm.h"
#include "bench_usage.h"
#include "gui_program.h"
#include "pellam_flat.h"
#include "pellamproxy_library.h"
#include "temporary_registry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 10;

double meanMs(const std::function<void()>& tick) {
  const auto begin = Clock::now();
  for (int i = 0; i < kRounds; ++i) tick();
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / kRounds;
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: pellamui_bench\n"
                            "Run inside tools/netns-run; the panel's ticks against a receiver that does\n"
                            "not answer, in milliseconds on standard output.\n"))
    return 0;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TemporaryRegistry registry;
  QTemporaryDir dir;
  std::unique_ptr<TReceiverMainForm> form = TReceiverMainForm::create(dir.filePath("pellampanel"));
  if (!form) {
    std::fprintf(stderr, "the proxy library did not start\n");
    return 1;
  }
  form->ReceiverTimer.setEnabled(false);
  TMulticastSettingForm& multicast = *form->MulticastSettingForm;
  multicast.show();  // asks the silent engine for its settings once
  const double status = meanMs([&] { form->ReceiverTimer.tick(); });
  const double monitor = meanMs([&] { form->ReceiveMonitorForm->ReceiveMonitorTimerTimer(); });
  const double detection = meanMs([&] { multicast.MulticastSettingTimerTimer(); });
  multicast.hide();
  const unsigned timeoutMs = pellamproxy::proxy()->getRMIProperty()->getInvokeTimeout();
  std::printf("silent engine, mean of %d ticks (one unanswered call: %u ms)\n", kRounds, timeoutMs);
  std::printf("  status tick          %7.1f ms\n", status);
  std::printf("  receive monitor tick %7.1f ms (25 figures)\n", monitor);
  std::printf("  multicast tick       %7.1f ms\n", detection);
  return 0;
}
