// The transmission monitor: the rates and frame rates its timer writes,
// and the timer that runs only while the monitor shows.
#include <QLabel>
#include <QTimer>

#include "TTransmissionMonitorForm.h"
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
