// The receive monitor in this build: every figure asked column by column
// and shown in its label, its timer running while it is open; the panel's
// turns over an engine that answers late.
#include <QLabel>
#include <QTimer>

#include <chrono>

#include "TReceiveMonitorForm.h"
#include "late_engine.h"
#include "receiver_program.h"
#include "tick_walk.h"

namespace pellamui_test {
namespace {

const char* const kColumns[] = {"VideoReceiverMain", "VideoReceiverSub", "AudioReceiver", "PointerFocusReceiver",
                                "PointerReceiver"};
const char* const kFigures[] = {"ReceiveRate", "FrameRate", "NumDropPackets", "NumDropFrames", "PacketSize"};

std::string getter(int column, int row) { return std::string("PellamGet") + kColumns[column] + kFigures[row]; }

TEST(ReceiveRate, KilobitsWithThreeDecimals) {
  EXPECT_EQ(TReceiveMonitorForm::RateText(1536), "1.500");
  EXPECT_EQ(TReceiveMonitorForm::RateText(0), "0.000");
  EXPECT_EQ(TReceiveMonitorForm::RateText(10 * 1024 * 1024), "10240.000");
  EXPECT_EQ(TReceiveMonitorForm::RateText(-2048), "-2.000");
}

using ReceiveMonitor = ReceiverProgram;

TEST_F(ReceiveMonitor, TickShowsEveryFigureOfEveryStream) {
  start();
  std::vector<std::string> expected;
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 5; ++row) {
      expected.push_back(getter(column, row));
      flat_fake::setResult(expected.back(), {row == 0 ? 1536 * (column + 1) : 10 * column + row});
    }
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  monitor.ReceiveMonitorTimerTimer();
  monitor.Tick.settle();
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(monitor.findChild<QLabel*>("ReceiveRateVideoMainValue")->text(), "1.500");
  EXPECT_EQ(monitor.findChild<QLabel*>("ReceiveRatePointerValue")->text(), "7.500");
  EXPECT_EQ(monitor.findChild<QLabel*>("FrameRateAudioValue")->text(), "21");
  EXPECT_EQ(monitor.findChild<QLabel*>("DropPacketFocusPointerValue")->text(), "32");
  EXPECT_EQ(monitor.findChild<QLabel*>("DropFrameVideoSubValue")->text(), "13");
  EXPECT_EQ(monitor.findChild<QLabel*>("PacketSizePointerValue")->text(), "44");
  EXPECT_EQ(monitor.Values[4][4]->objectName(), "PacketSizePointerValue");
}

TEST_F(ReceiveMonitor, TimerRunsWhileOpen) {
  start();
  QTimer* timer = dm().ReceiveMonitorTimer;
  EXPECT_EQ(timer->interval(), 500);
  EXPECT_FALSE(timer->isActive());
  dm().ReceiveMonitorShowAction->trigger();
  EXPECT_TRUE(timer->isActive());
  _form->ReceiveMonitorForm->close();
  EXPECT_FALSE(timer->isActive());
}

#ifdef PELLAM_FLAT_PROXY

// A reply lost however often asked (three times) ends the turn there (only
// the probe is asked after it); the figures not asked yet show what they
// showed.
TEST_F(ReceiveMonitor, PanelStopsAtTheCallThatStaysUnansweredAndShowsZeros) {
  start();
  for (int row = 0; row < 5; ++row) flat_fake::setResult(getter(0, row), {1024});
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  reportCallsAsProxy();
  flat_fake::setResult("PellamGetValid", {1});
  _form->ReceiverTimer.tick();  // an answer first: an engine that never answered is asked once
  reportCallsAsProxy({getter(0, 2)});
  flat_fake::clearCalls();
  monitor.ReceiveMonitorTimerTimer();
  monitor.Tick.settle();
  EXPECT_EQ(entries(), (std::vector<std::string>{getter(0, 0), getter(0, 1), getter(0, 2), getter(0, 2), getter(0, 2),
                                                 "PellamGetValid"}))
      << "then the probe, which answers";
  EXPECT_EQ(monitor.Values[0][0]->text(), "1.000");
  EXPECT_EQ(monitor.Values[1][0]->text(), "1024");
  EXPECT_EQ(monitor.Values[2][0]->text(), "0");
  EXPECT_EQ(monitor.Values[3][0]->text(), "0");
  EXPECT_EQ(monitor.Values[0][4]->text(), "0.000");
}

// An engine that stops answering (stopped or killed): a lost reply leaves
// every figure as it was; once nothing was answered for a while and twelve
// queries went unanswered (the panel's probe asked after each tick), every
// figure shows what an unanswered call gives, and the live ones come back with the first answers. (The
// unanswered figure became 0 and the other 24 kept their live values.)
TEST_F(ReceiveMonitor, PanelShowsZerosForAGoneEngineAndKeepsFiguresOverALostReply) {
  start();
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  const auto answering = [](bool live) {
    for (int column = 0; column < 5; ++column)
      for (int row = 0; row < 5; ++row) flat_fake::setResult(getter(column, row), {live ? 1024 * (row + 1) : 0});
  };
  const auto expectAll = [&monitor](bool live, const char* when) {
    for (int column = 0; column < 5; ++column)
      for (int row = 0; row < 5; ++row)
        EXPECT_EQ(monitor.Values[row][column]->text(),
                  row == 0 ? TReceiveMonitorForm::RateText(live ? 1024 : 0) : QString::number(live ? 1024 * (row + 1) : 0))
            << when << " " << getter(column, row);
  };
  const auto tick = [&monitor] {
    flat_fake::clearCalls();
    monitor.ReceiveMonitorTimerTimer();
    monitor.Tick.settle();
  };
  answering(true);
  reportCallsAsProxy();
  tick();
  expectAll(true, "answered");

  // Silent: each call reads 0, as the proxy gives it, and is asked three
  // times, then the probe three times.
  answering(false);
  reportCallsAsProxy({}, true);
  tick();
  expectAll(true, "a lost reply");
  const std::vector<std::string> silentTick = {entries().front(), entries().front(), entries().front(),
                                               "PellamGetValid",  "PellamGetValid",  "PellamGetValid"};
  EXPECT_EQ(entries(), silentTick);

  // As many more unanswered once the silence has passed: gone.
  vz_gui_test::outlastSilence();
  tick();
  expectAll(false, "gone");
  EXPECT_EQ(entries(), silentTick);
  tick();  // gone it stays, one call a tick
  expectAll(false, "still gone");
  EXPECT_EQ(flat_fake::calls().size(), 1u);

  answering(true);
  reportCallsAsProxy();
  tick();
  expectAll(true, "answering again");
}

// An engine that answers every call late (90 ms, within the reply wait): a
// turn asks figures only for its time, so the window is back within about
// that and one call, not after the 25 calls' 2.3 s; the next turn goes on
// from the first figure not asked, the others showing their last values,
// until every figure has come round. A slower machine asks fewer a turn.
TEST_F(ReceiveMonitor, PanelAsksLateFiguresForATurnsTimeAndGoesOnTheNextTurn) {
  start();
  std::vector<std::string> order;  // column by column
  const auto shown = [](int column, int row) {
    return row == 0 ? TReceiveMonitorForm::RateText(1024 * (column + 1)) : QString::number(10 * column + row);
  };
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 5; ++row) {
      order.push_back(getter(column, row));
      flat_fake::setResult(order.back(), {row == 0 ? 1024 * (column + 1) : 10 * column + row});
    }
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  constexpr std::chrono::milliseconds kLate{90};
  vz_gui_test::answerEveryCallLate(kLate);
  // The calls begun within the turn's time, and the one begun last.
  const std::size_t most = static_cast<std::size_t>(platform::gui::TickWalk::kPanelBudget / kLate) + 1;
  std::vector<std::string> asked;
  for (int turn = 0; turn < 25 && asked.size() < order.size(); ++turn) {
    flat_fake::clearCalls();
    monitor.ReceiveMonitorTimerTimer();
    monitor.Tick.settle();
    const std::vector<std::string> calls = entries();
    EXPECT_GE(calls.size(), 1u);
    EXPECT_LE(calls.size(), most) << turn;
    asked.insert(asked.end(), calls.begin(), calls.end());
    for (std::size_t k = asked.size(); k < order.size(); ++k)  // not asked yet
      EXPECT_EQ(monitor.Values[k % 5][k / 5]->text(), k % 5 == 0 ? "0.000" : "0") << order[k];
  }
  ASSERT_GE(asked.size(), order.size());
  asked.resize(order.size());
  EXPECT_EQ(asked, order);
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 5; ++row) EXPECT_EQ(monitor.Values[row][column]->text(), shown(column, row));
}

#endif

}  // namespace
}  // namespace pellamui_test
