// The transmission monitor: the rates and frame rates its timer writes,
// and the timer that runs only while the monitor shows.
#include <QLabel>
#include <QTimer>

#include "TTransmissionMonitorForm.h"
#include "late_engine.h"
#include "orrinpanel_fixture.h"

namespace {

using namespace orrinpanel_test;

class Monitor : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    start();
    tm = TransmissionMonitorForm;
  }
  TTransmissionMonitorForm* tm = nullptr;
};

TEST_F(Monitor, RatesInKilobitsAndFramesPerSecond) {
  struct Row {
    std::int64_t rate;
    const char* shown;
  } rows[] = {{1500 * 1024, "1500.000"}, {0, "0.000"}, {123, "0.120"}, {1073741824, "1048576.000"}, {-2048, "-2.000"}};
  for (const Row& row : rows) {
    flat_fake::setResult("OrrinGetAudioSenderTransmissionRate", {row.rate});
    flat_fake::setResult("OrrinGetAudioSenderFrameRate", {47});
    dm().TransmissionMonitorTimerTimer();
    EXPECT_EQ(tm->SendRateAudioValue->text(), row.shown) << row.rate;
    EXPECT_EQ(tm->FrameRateAudioValue->text(), "47");
    EXPECT_EQ(tm->SendRateVideoMainValue->text(), "0.000");
  }
  EXPECT_EQ(calls().size(), 5u * 8u);  // every stream's rate and frame rate each tick
}

// A sender that stops answering: a lost reply is asked again, and one lost
// however often asked leaves every figure as it was (the tick ends there and
// the next goes on from it); once nothing was answered for a while and
// twelve queries went unanswered (the panel's probe asked after each tick),
// every figure shows 0, until the sender answers again. (A lost reply
// showed 0.)
TEST_F(Monitor, ALostReplyKeepsTheFiguresAndAGoneSenderShowsZeros) {
  const char* const entries[] = {
      "OrrinGetVideoSenderMainTransmissionRate", "OrrinGetVideoSenderMainFrameRate",
      "OrrinGetVideoSenderSubTransmissionRate",  "OrrinGetVideoSenderSubFrameRate",
      "OrrinGetAudioSenderTransmissionRate",     "OrrinGetAudioSenderFrameRate",
      "OrrinGetPointerSenderTransmissionRate",   "OrrinGetPointerSenderFrameRate"};
  const QLabel* const labels[] = {tm->SendRateVideoMainValue, tm->FrameRateVideoMainValue, tm->SendRateVideoSubValue,
                                  tm->FrameRateVideoSubValue,  tm->SendRateAudioValue,      tm->FrameRateAudioValue,
                                  tm->SendRatePointerValue,    tm->FrameRatePointerValue};
  const auto answering = [&entries](bool live) {
    for (const char* entry : entries) flat_fake::setResult(entry, {live ? 2048 : 0});
  };
  const auto expectShown = [&labels](bool live, const char* when) {
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(labels[i]->text(), i % 2 == 0 ? (live ? "2.000" : "0.000") : (live ? "2048" : "0")) << when << " " << i;
  };
  answering(true);
  flat_fake::reportCallsAsProxy();
  dm().TransmissionMonitorTimerTimer();
  expectShown(true, "answered");

  answering(false);
  flat_fake::reportCallsAsProxy({}, true);
  flat_fake::clearCalls();
  dm().TransmissionMonitorTimerTimer();
  expectShown(true, "a lost reply");
  // Asked three times, then the probe three times.
  const std::string first = std::string(entries[0]) + "()";
  const Strings tick = {first, first, first, "OrrinGetValid()", "OrrinGetValid()", "OrrinGetValid()"};
  EXPECT_EQ(calls(), tick);

  // As many more unanswered once the silence has passed: gone.
  vz_gui_test::outlastSilence();
  flat_fake::clearCalls();
  dm().TransmissionMonitorTimerTimer();
  expectShown(false, "gone");
  EXPECT_EQ(calls(), tick);

  answering(true);
  flat_fake::reportCallsAsProxy();
  dm().TransmissionMonitorTimerTimer();
  expectShown(true, "answering again");
}

TEST_F(Monitor, TimerRunsOnlyWhileTheMonitorShows) {
  EXPECT_FALSE(dm().TransmissionMonitorTimer->isActive());
  dm().TransmissionMonitorShowAction->trigger();
  EXPECT_TRUE(tm->isVisible());
  EXPECT_TRUE(dm().TransmissionMonitorTimer->isActive());
  EXPECT_EQ(dm().TransmissionMonitorTimer->interval(), 500);
  tm->close();
  EXPECT_FALSE(dm().TransmissionMonitorTimer->isActive());
  EXPECT_EQ(history(), QStringList{"マルチキャスト \"送信モニタ(&T)...\""});
}

}  // namespace
