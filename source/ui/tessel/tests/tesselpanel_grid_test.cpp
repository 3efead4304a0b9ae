// Tesselpanel's grid and status tick over the fake as a proxy: a row per
// stream of the remote engine, lost replies asked again, the no-response
// text once the engine is gone, forged stream counts, late replies and an end pending
// meanwhile, the selection by clicks, the last column following the
// window's width, and the remote exit.
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "TReceiveMonitorForm.h"
#include "late_engine.h"
#include "tessel_program.h"
#include "tick_walk.h"

namespace tesselui_test {
namespace {

class PanelGrid : public TesselProgram {
 protected:
  QTableWidget& grid() { return *_form->VideoStringGrid; }
  QString cell(int row, int column) {
    const QTableWidgetItem* item = grid().item(row, column);
    return item != nullptr ? item->text() : QString();
  }
  void tick() { ASSERT_TRUE(_form->MultiReceiverTimer.tick()); }
  // Per stream: socket open, receiving, caption.
  void states(std::vector<std::tuple<bool, bool, std::string>> list) {
    _states = std::move(list);
    auto at = [this](const Values& a) { return _states.at(static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)))); };
    flat_fake::setAnswer("TesselGetMediaReceiverSocketOpen", [at](const Values& a) -> Values { return {std::get<0>(at(a))}; });
    flat_fake::setAnswer("TesselGetMediaReceiverStreaming", [at](const Values& a) -> Values { return {std::get<1>(at(a))}; });
    flat_fake::setAnswer("TesselGetMediaReceiverCaption", [at](const Values& a) -> Values { return {std::get<2>(at(a))}; });
  }
  // `count` streams 239.1.1.1, 239.1.1.2, ..., each open and receiving with that caption.
  void receivingStreams(int count, const std::string& caption) {
    std::vector<std::string> listed;
    for (int i = 0; i < count; ++i) listed.push_back("239.1.1." + std::to_string(i + 1));
    streams(listed);
    states(std::vector<std::tuple<bool, bool, std::string>>(static_cast<std::size_t>(count), {true, true, caption}));
  }
  std::vector<std::tuple<bool, bool, std::string>> _states;
};

TEST_F(PanelGrid, ARowPerStreamWithItsAddressCaptionAndState) {
  start("en");
  reportCallsAsProxy();
  streams({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
  states({{false, true, "x"}, {true, true, "Lecture"}, {true, false, "x"}});
  tick();
  ASSERT_EQ(grid().rowCount(), 3);
  const char* rows[3][3] = {{"239.1.1.1", "", "Socket Error"},
                            {"239.1.1.2", "Lecture", "Receiving"},
                            {"239.1.1.3", "", "No Data Received"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(cell(r, c), rows[r][c]) << r << ", " << c;
  EXPECT_EQ(flat_fake::count("TesselGetMediaReceiverCaption"), 1u);
  EXPECT_EQ(_form->StatusText(), "");

  // The list empties: one empty row stays under the header.
  _streams->streams.clear();
  tick();
  ASSERT_EQ(grid().rowCount(), 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(cell(0, c), "");
}

// A desk that does not answer: its count is asked three times, then the
// probe (the count again) three times, and nothing more; the rows and the
// status bar stay as they were (lost replies) until the desk is gone. (The first lost reply put up "There is no response.")
TEST_F(PanelGrid, AnUnansweredCallIsAskedAgainThenEndsTheTickLeavingTheStatus) {
  start("en");
  streams({"239.1.1.1", "239.1.1.2"});
  states({{true, true, "A"}, {true, true, "B"}});
  reportCallsAsProxy();
  tick();
  EXPECT_EQ(cell(1, 1), "B");

  // A silent engine: its count answers 0 and nothing more is asked; the
  // rows stay as they were (a lost reply).
  reportCallsAsProxy({}, true);
  flat_fake::clearCalls();
  _streams->streams.clear();
  tick();
  EXPECT_EQ(_form->StatusText(), "");
  EXPECT_EQ(entries(), std::vector<std::string>(6, "TesselGetNumMediaReceiver")) << "three times, then the probe";
  EXPECT_EQ(grid().rowCount(), 2);

  // It answers again.
  reportCallsAsProxy();
  _streams->streams = {"239.1.1.1"};
  tick();
  EXPECT_EQ(_form->StatusText(), "");
  EXPECT_EQ(cell(0, 0), "239.1.1.1");
}

// A lossy link: of every three calls two go unanswered, yet each query is
// answered within its tries, so the desk is never taken for gone: every
// row shows at each tick, and the status bar never says there is no
// response. (A tick ended at its first lost reply, and the panel took a
// desk that answered one call in three for gone and emptied the grid.)
TEST_F(PanelGrid, AnAnsweringDeskIsNeverGoneOverALossyLink) {
  start("en");
  reportCallsAsProxy();
  streams({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
  states({{true, true, "A"}, {true, true, "B"}, {true, false, ""}});
  tick();
  vz_gui_test::answerOneCallIn(3);
  vz_gui_test::tickThroughTwiceTheSilence([&](int) {
    tick();
    monitorTick();
    ASSERT_EQ(_form->StatusText(), "");
    ASSERT_EQ(grid().rowCount(), 3);
    for (int row = 0; row < 3; ++row) ASSERT_EQ(cell(row, 0), QString("239.1.1.%1").arg(row + 1));
    ASSERT_EQ(cell(1, 1), "B");
  });
}

// A lost reply, whichever call of the tick it was (the call reading what
// the proxy gives then: 0, false, ""), changes nothing the grid and the
// status bar show. (A lost count emptied the grid.)
TEST_F(PanelGrid, ALostReplyLeavesEveryRowAsItWas) {
  start("en");
  reportCallsAsProxy();
  streams({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
  states({{true, true, "A"}, {true, true, "B"}, {true, true, "C"}});
  const auto expectRows = [this] {
    ASSERT_EQ(grid().rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(cell(row, 0), QString("239.1.1.%1").arg(row + 1)) << row;
      EXPECT_EQ(cell(row, 1), QString(QChar('A' + row))) << row;
      EXPECT_EQ(cell(row, 2), "Receiving") << row;
    }
  };
  tick();
  expectRows();
  const struct {
    const char* entry;
    Values lost;
  } lost[] = {
      {"TesselGetNumMediaReceiver", {0}},         {"TesselGetMediaReceiverSocketOpen", {0}},
      {"TesselGetMediaReceiverStreaming", {0}},   {"TesselGetMediaReceiverAddress", {""}},
      {"TesselGetMediaReceiverCaption", {""}},
  };
  for (const auto& call : lost) {
    SCOPED_TRACE(call.entry);
    reportCallsAsProxy({call.entry});
    flat_fake::queueResult(call.entry, call.lost);
    tick();
    EXPECT_EQ(_form->StatusText(), "");
    expectRows();
    reportCallsAsProxy();
    tick();
    EXPECT_EQ(_form->StatusText(), "");
    expectRows();
  }
}

// A desk that stops answering: its rows and the status bar stay over the
// first lost replies; once nothing was answered for a while and twelve
// queries went unanswered (the panel's probe asked after each tick), the grid shows
// its one empty row under the header and the status bar the no-response
// text, until the desk answers again.
TEST_F(PanelGrid, AGoneDeskShowsTheEmptyRowUntilItAnswersAgain) {
  start("en");
  reportCallsAsProxy();
  streams({"239.1.1.1", "239.1.1.2"});
  states({{true, true, "A"}, {true, true, "B"}});
  tick();
  ASSERT_EQ(cell(1, 0), "239.1.1.2");

  reportCallsAsProxy({}, true);
  const std::vector<std::string> listed = _streams->streams;
  _streams->streams.clear();  // an unanswered count reads 0
  tick();
  EXPECT_EQ(_form->StatusText(), "");
  ASSERT_EQ(grid().rowCount(), 2);
  EXPECT_EQ(cell(1, 0), "239.1.1.2");

  // Three calls of the tick and three of the probe more unanswered: gone.
  vz_gui_test::outlastSilence();
  flat_fake::clearCalls();
  tick();
  EXPECT_EQ(entries(), std::vector<std::string>(6, "TesselGetNumMediaReceiver"));
  EXPECT_EQ(_form->StatusText(), "There is no response.");
  ASSERT_EQ(grid().rowCount(), 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(cell(0, c), "") << c;

  reportCallsAsProxy();
  _streams->streams = listed;
  tick();
  EXPECT_EQ(_form->StatusText(), "");
  ASSERT_EQ(grid().rowCount(), 2);
  EXPECT_EQ(cell(0, 0), "239.1.1.1");
  EXPECT_EQ(cell(1, 1), "B");
}

// The receive monitor over a desk that stops answering: the selected
// stream's figures and the totals stay over a lost reply, all read 0 once
// the desk is gone, and live figures come back with its answers. (A lost
// reply zeroed the selected stream's figures; a gone desk kept its totals.)
TEST_F(PanelGrid, TheMonitorKeepsItsFiguresOverALostReplyAndShowsZerosForAGoneDesk) {
  start("en");
  reportCallsAsProxy();
  flat_fake::setResult("TesselGetNumMediaReceiver", {2});
  const char* const figureEntries[] = {"TesselGetMediaReceiverReceiveRate", "TesselGetMediaReceiverFrameRate",
                                       "TesselGetMediaReceiverNumDropPackets", "TesselGetMediaReceiverNumDropFrames",
                                       "TesselGetMediaReceiverPacketSize"};
  // Stream i's figure k: 1024 (k + 1) (i + 1), or 0 as an unanswered call reads.
  const auto answering = [&figureEntries](bool live) {
    flat_fake::setResult("TesselGetMediaReceiverStreaming", {live ? 1 : 0});
    for (int k = 0; k < 5; ++k)
      flat_fake::setAnswer(figureEntries[k], [k, live](const Values& a) -> Values {
        return {live ? 1024 * (k + 1) * (std::get<std::int64_t>(a.at(0)) + 1) : 0};
      });
  };
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  const QLabel* const selected[] = {monitor.ReceiveRateVideoValue, monitor.FrameRateVideoValue,
                                    monitor.DropPacketVideoValue, monitor.DropFrameVideoValue,
                                    monitor.PacketSizeVideoValue};
  const QLabel* const totals[] = {monitor.ReceiveRateVideoAllValue, monitor.FrameRateVideoAllValue,
                                  monitor.DropPacketVideoAllValue, monitor.DropFrameVideoAllValue};
  const auto expectShown = [&](bool live, const char* when) {
    SCOPED_TRACE(when);
    // Stream 1 selected; the totals of both; the rate in kilobits.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(selected[k]->text(), QString::number(live ? (k + 1) * (k == 0 ? 2 : 2048) : 0)) << k;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(totals[k]->text(), QString::number(live ? (k + 1) * (k == 0 ? 3 : 3072) : 0)) << k;
  };
  dm().SelectedIndex = 1;
  answering(true);
  monitorTick();
  expectShown(true, "answered");

  answering(false);
  reportCallsAsProxy({}, true);
  monitorTick();
  expectShown(true, "a lost reply");

  vz_gui_test::outlastSilence();
  monitorTick();
  expectShown(false, "gone");

  answering(true);
  reportCallsAsProxy();
  monitorTick();
  expectShown(true, "answering again");
}

// Stream counts a broken desk, or any host on the group answering first,
// forges: the grid, the receive monitor's totals and the add rule's check
// for a listed address each take at most the desk's 64 streams, and ask
// about no more; a negative count is none. (A tick asks the rows of its
// turn's time, on a busy machine maybe not all: the next goes on.)
TEST_F(PanelGrid, ForgedStreamCountsShowAndAskAtMostTheDesksStreams) {
  start("en");
  reportCallsAsProxy();
  flat_fake::setResult("TesselGetMediaReceiverSocketOpen", {1});
  flat_fake::setResult("TesselGetMediaReceiverStreaming", {1});
  flat_fake::setResult("TesselGetMediaReceiverAddress", {"239.1.1.1"});
  flat_fake::setResult("TesselGetMediaReceiverCaption", {"Lecture"});
  flat_fake::setResult("TesselAddMediaReceiver", {1});
  constexpr int kMost = 64;
  const struct {
    std::int64_t count;
    int streams;
  } rows[] = {{2147483647, kMost}, {1000000, kMost}, {kMost + 1, kMost}, {-1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    flat_fake::setResult("TesselGetNumMediaReceiver", {row.count});
    const auto asked = [](const char* entry) { return static_cast<int>(flat_fake::count(entry)); };

    // The rows asked: each at most once a tick, none beyond the desk's streams.
    const auto askedRowsBelow = [&](const char* entry, int streams) {
      std::set<std::int64_t> seen;
      for (const Call& call : flat_fake::calls(entry)) seen.insert(std::get<std::int64_t>(call.arguments.at(0)));
      EXPECT_EQ(static_cast<int>(seen.size()), asked(entry)) << entry;
      EXPECT_TRUE(seen.empty() || (*seen.begin() >= 0 && *seen.rbegin() < streams)) << entry;
      EXPECT_EQ(seen.empty(), streams == 0) << entry;
    };

    flat_fake::clearCalls();
    tick();
    EXPECT_EQ(grid().rowCount(), std::max(row.streams, 1));
    for (const char* entry : {"TesselGetMediaReceiverSocketOpen", "TesselGetMediaReceiverStreaming",
                              "TesselGetMediaReceiverAddress", "TesselGetMediaReceiverCaption"})
      askedRowsBelow(entry, row.streams);
    for (int t = 1; t < row.streams && cell(grid().rowCount() - 1, 1) != "Lecture"; ++t) tick();
    EXPECT_EQ(cell(grid().rowCount() - 1, 1), row.streams > 0 ? "Lecture" : "");

    flat_fake::clearCalls();
    dm().ReceiveMonitorTimerTimer();
    askedRowsBelow("TesselGetMediaReceiverStreaming", row.streams);
    askedRowsBelow("TesselGetMediaReceiverReceiveRate", row.streams);

    flat_fake::clearCalls();
    EXPECT_TRUE(_form->AddReceiver("239.9.9.9"));
    EXPECT_EQ(asked("TesselGetMediaReceiverAddress"), row.streams);
  }
}

// A desk that answers every call late (90 ms, within the reply wait): a
// status tick asks rows only for its turn's time, so the window is back
// within about that and one row's calls however many streams (64 took
// 23 s); the rows not asked keep what they showed and come first in the
// next tick, until every row has come round. A slower machine asks fewer.
TEST_F(PanelGrid, LateRepliesTakeATurnsTimeAndTheNextTickGoesOn) {
  start("en");
  reportCallsAsProxy();
  constexpr int kStreams = 6;
  receivingStreams(kStreams, "Before");
  // Answered at once: every row shows (a tick asks at least one).
  for (int t = 0; t < kStreams && cell(kStreams - 1, 1) != "Before"; ++t) tick();
  for (int row = 0; row < kStreams; ++row) ASSERT_EQ(cell(row, 1), "Before") << row;

  states(std::vector<std::tuple<bool, bool, std::string>>(kStreams, {true, true, "After"}));
  constexpr std::chrono::milliseconds kLate{90};
  vz_gui_test::answerEveryCallLate(kLate);
  // The calls begun within the turn's time (the count's among them) and a
  // row begun last: socket, streaming, address, caption.
  const int most = static_cast<int>(platform::gui::TickWalk::kPanelBudget / kLate) + 4;
  std::vector<int> asked;  // rows, tick after tick
  for (int t = 0; t < kStreams && static_cast<int>(asked.size()) < kStreams; ++t) {
    flat_fake::clearCalls();
    tick();
    EXPECT_LE(static_cast<int>(flat_fake::calls().size()), most) << t;
    const std::size_t before = asked.size();
    for (const Call& call : flat_fake::calls("TesselGetMediaReceiverSocketOpen"))
      asked.push_back(static_cast<int>(std::get<std::int64_t>(call.arguments.at(0))));
    ASSERT_GT(asked.size(), before) << t;
    for (int row = 0; row < kStreams; ++row) {
      const bool reached = std::find(asked.begin(), asked.end(), row) != asked.end();
      EXPECT_EQ(cell(row, 1), reached ? "After" : "Before") << t << ", " << row;
    }
  }
  // One after another from where the last tick stopped.
  ASSERT_GE(static_cast<int>(asked.size()), kStreams);
  for (std::size_t k = 1; k < asked.size(); ++k) EXPECT_EQ(asked[k], (asked[k - 1] + 1) % kStreams) << k;
}

// Rows the grid has not read yet (a desk answering again after it was gone,
// streams added): a turn that leaves some asks for the next a moment later,
// not a second; not once every row is read. A gone desk is asked again half
// a second later. (After a desk's silence its ten rows came back one tick
// at a time, over up to 14 s at 10 % datagram loss.)
TEST_F(PanelGrid, RowsNotReadYetComeInTurnsAMomentApart) {
  start("en");
  reportCallsAsProxy();
  constexpr int kStreams = 10;
  receivingStreams(kStreams, "A");
  platform::gui::StatusTimer& timer = _form->MultiReceiverTimer;
  const auto restart = [&timer] {
    timer.setEnabled(false);
    timer.setEnabled(true);  // ticked here all the same: nothing turns the event loop
  };
  restart();
  vz_gui_test::answerEveryCallLate(std::chrono::milliseconds(90));
  tick();
  ASSERT_EQ(cell(kStreams - 1, 0), "") << "a turn's time is up before the last row";
  EXPECT_TRUE(timer.soonPending()) << "rows not read yet";

  reportCallsAsProxy();
  for (int t = 0; t < kStreams && cell(kStreams - 1, 0).isEmpty(); ++t) tick();
  ASSERT_EQ(cell(kStreams - 1, 0), "239.1.1.10");
  restart();
  tick();
  EXPECT_FALSE(timer.soonPending()) << "every row read";

  reportCallsAsProxy({}, true);
  tick();
  vz_gui_test::outlastSilence();
  tick();
  ASSERT_EQ(grid().rowCount(), 1) << "gone";
  EXPECT_TRUE(timer.soonPending()) << "a gone desk";
  timer.setEnabled(false);
}

// The receive monitor over a desk that answers every call late: a turn
// asks streams only for its time, and the totals are those of each
// stream's figures last asked, the whole list's once every stream came
// round, though a turn asks only some.
TEST_F(PanelGrid, LateRepliesLeaveTheMonitorsTotalsOfEachStreamsLastFigures) {
  start("en");
  reportCallsAsProxy();
  constexpr int kStreams = 5;
  flat_fake::setResult("TesselGetNumMediaReceiver", {kStreams});
  flat_fake::setResult("TesselGetMediaReceiverStreaming", {1});
  flat_fake::setAnswer("TesselGetMediaReceiverFrameRate",
                       [](const Values& a) -> Values { return {std::get<std::int64_t>(a.at(0)) + 1}; });
  constexpr std::chrono::milliseconds kLate{90};
  vz_gui_test::answerEveryCallLate(kLate);
  // The calls begun within the turn's time and a stream begun last:
  // streaming and its four figures.
  const int most = static_cast<int>(platform::gui::TickWalk::kPanelBudget / kLate) + 5;
  const QLabel& frames = *_form->ReceiveMonitorForm->FrameRateVideoAllValue;
  std::vector<int> asked;
  for (int t = 0; t < kStreams && static_cast<int>(asked.size()) < kStreams; ++t) {
    flat_fake::clearCalls();
    dm().ReceiveMonitorTimerTimer();
    _form->ReceiveMonitorTick.settle();
    EXPECT_LE(static_cast<int>(flat_fake::calls().size()), most) << t;
    for (const Call& call : flat_fake::calls("TesselGetMediaReceiverFrameRate"))
      asked.push_back(static_cast<int>(std::get<std::int64_t>(call.arguments.at(0))));
    int sum = 0;
    for (int i = 0; i < kStreams; ++i) sum += std::find(asked.begin(), asked.end(), i) != asked.end() ? i + 1 : 0;
    EXPECT_EQ(frames.text(), QString::number(sum)) << t;
  }
  ASSERT_GE(static_cast<int>(asked.size()), kStreams);
  // A further turn: the totals stay the whole list's.
  dm().ReceiveMonitorTimerTimer();
  _form->ReceiveMonitorTick.settle();
  EXPECT_EQ(frames.text(), "15");
}

// SIGTERM while a call of a walk over the streams waits for its reply (the
// status tick, the receive monitor, the add rule's check for a listed
// address): the walk stops after at most one more call, so the end's turn
// comes within one reply wait however late the desk answers, and nothing
// is added. (Each walk went on over the 64 streams before.)
TEST_F(PanelGrid, WalksOverTheStreamsStopWithinOneCallOnceAnEndIsPending) {
  start("en");
  flat_fake::setResult("TesselGetNumMediaReceiver", {64});
  flat_fake::setResult("TesselGetMediaReceiverSocketOpen", {1});
  flat_fake::setResult("TesselGetMediaReceiverStreaming", {1});
  flat_fake::setResult("TesselGetMediaReceiverAddress", {"239.1.1.1"});
  flat_fake::setResult("TesselAddMediaReceiver", {1});
  vz_gui_test::expectEachStopsWithinOneCall({
      {"TesselGetMediaReceiverSocketOpen", 1, [this] { tick(); }},
      {"TesselGetMediaReceiverReceiveRate", 1,
       [this] {
         dm().ReceiveMonitorTimerTimer();
         _form->ReceiveMonitorTick.settle();
       }},
      {"TesselGetMediaReceiverAddress", 3,
       [this] {
         EXPECT_FALSE(_form->AddReceiver("239.9.9.9"));
         EXPECT_EQ(flat_fake::count("TesselAddMediaReceiver"), 0u);
       }},
  });
}

// The grid follows the desk's streams within three status ticks, however
// they changed (another control or the desk's own user adding or removing
// one, another stream at an index, the desk replaced by another with other
// streams), and the stream clicked stays selected where it moved while the
// desk lists it, none once it does not; a gone desk shows the empty row,
// and its streams again once it answers. (The selection stayed on the
// row: the monitor and the Delete then spoke of another stream.)
TEST_F(PanelGrid, TheGridAndItsSelectionFollowTheDesksStreams) {
  const struct {
    const char* name;
    std::vector<std::string> shown;
    int clicked;
    std::vector<std::string> desk;  // changed elsewhere; with `gone`, once it answers again
    bool gone;
    int selected;  // the row selected then, -1 none
  } cases[] = {
      {"added", {"239.1.1.1", "239.1.1.2"}, 1, {"239.1.1.1", "239.1.1.2", "239.1.1.3"}, false, 1},
      {"an earlier one removed", {"239.1.1.1", "239.1.1.2", "239.1.1.3"}, 2, {"239.1.1.2", "239.1.1.3"}, false, 1},
      {"the selected one removed", {"239.1.1.1", "239.1.1.2", "239.1.1.3"}, 1, {"239.1.1.1", "239.1.1.3"}, false,
       -1},
      {"another at its index", {"239.1.1.1", "239.1.1.2", "239.1.1.3"}, 1, {"239.1.1.1", "239.1.1.9", "239.1.1.3"},
       false, -1},
      {"the desk replaced", {"239.1.1.1", "239.1.1.2"}, 0, {"239.1.1.7", "239.1.1.8"}, false, -1},
      {"gone and back", {"239.1.1.1", "239.1.1.2"}, 1, {"239.1.1.2", "239.1.1.5"}, true, 0},
  };
  start("en");
  _form->MultiReceiverTimer.setEnabled(false);  // only the test's ticks
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reportCallsAsProxy();
    streams(c.shown);
    states(std::vector<std::tuple<bool, bool, std::string>>(4, {true, true, "A"}));
    tick();
    ASSERT_EQ(grid().rowCount(), static_cast<int>(c.shown.size()));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {},
                      grid().visualRect(grid().model()->index(c.clicked, 0)).center());
    ASSERT_EQ(dm().SelectedIndex, c.clicked);

    if (c.gone) {
      vz_gui_test::tickUntilGone([this] { tick(); });
      ASSERT_EQ(grid().rowCount(), 1);
      EXPECT_EQ(cell(0, 0), "");
      reportCallsAsProxy();
    }
    _streams->streams = c.desk;
    for (int t = 0; t < 3; ++t) tick();
    ASSERT_EQ(grid().rowCount(), static_cast<int>(c.desk.size()));
    for (std::size_t row = 0; row < c.desk.size(); ++row)
      EXPECT_EQ(cell(static_cast<int>(row), 0), QString::fromStdString(c.desk[row])) << row;
    EXPECT_EQ(dm().SelectedIndex, c.selected);
    const QModelIndexList rows = grid().selectionModel()->selectedRows();
    EXPECT_EQ(rows.size(), c.selected >= 0 ? 1 : 0);
    if (c.selected >= 0 && !rows.isEmpty()) {
      EXPECT_EQ(rows.first().row(), c.selected);
      EXPECT_EQ(dm().SelectedAddress, QString::fromStdString(c.desk[static_cast<std::size_t>(c.selected)]));
    }
    // What the monitor's heading names.
    _form->ReceiveMonitorForm->UpdateVideoLabel();
    EXPECT_EQ(_form->ReceiveMonitorForm->ReceiveRateVideoLabel->isEnabled(), c.selected >= 0);
  }
  flat_fake::setOnCall(nullptr);
}

TEST_F(PanelGrid, ClickingARowSelectsItsStream) {
  start("en");
  reportCallsAsProxy();
  QMenu* multicast = dm().MulticastMenuItem;
  open(multicast);
  EXPECT_FALSE(dm().MulticastDeleteMediaAction->isEnabled());
  // The empty row of an empty list selects stream 0.
  QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(grid().model()->index(0, 1)).center());
  EXPECT_EQ(dm().SelectedIndex, 0);
  open(multicast);
  EXPECT_TRUE(dm().MulticastDeleteMediaAction->isEnabled());

  streams({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
  states({{true, true, ""}, {true, true, ""}, {true, true, ""}});
  tick();
  QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(grid().model()->index(2, 0)).center());
  EXPECT_EQ(dm().SelectedIndex, 2);
}

// The delete command takes out the stream the user clicked or nothing:
// the desk carries queued removals out by index at its next tick, so the
// panel asks for one only when the desk answers the clicked row's address
// at its index just before, else a box says why and the grid is read
// again; a second Delete of a stream the desk may not have removed yet is
// asked for again (the desk holds the removal of a stream once). (The row's
// index went to the desk unchecked: with a row the desk no longer held
// there, another stream went. The second Delete was dropped unsaid.)
TEST_F(PanelGrid, DeleteTakesTheClickedStreamOrNothing) {
  const char* const changed = "The list has changed. It was read again: choose again.";
  const struct {
    const char* name;
    std::vector<std::string> desk;  // at the Delete; the grid showed 239.1.1.1 to .3
    const char* lost;               // a reply lost after the click ("" none)
    bool asked;                     // a removal of row 1 asked for
    std::vector<std::string> after;
    const char* box;  // after the question, "" none
  } cases[] = {
      {"as listed", {"239.1.1.1", "239.1.1.2", "239.1.1.3"}, "", true, {"239.1.1.1", "239.1.1.3"}, ""},
      {"removed elsewhere before it", {"239.1.1.2", "239.1.1.3"}, "", false, {"239.1.1.2", "239.1.1.3"}, changed},
      {"the grid kept over a lost reply", {"239.1.1.1", "239.1.1.3"}, "TesselGetNumMediaReceiver", false,
       {"239.1.1.1", "239.1.1.3"}, changed},
      {"the check lost", {"239.1.1.1", "239.1.1.2", "239.1.1.3"}, "TesselGetMediaReceiverAddress", false,
       {"239.1.1.1", "239.1.1.2", "239.1.1.3"},
       "Deletion of video reception went wrong.\nThere is no response. (getMediaReceiverAddress)"},
  };
  start("en");
  _form->MultiReceiverTimer.setEnabled(false);  // only the test's ticks
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reportCallsAsProxy();
    streams({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
    states({{true, true, ""}, {true, true, ""}, {true, true, ""}});
    tick();
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(grid().model()->index(1, 0)).center());
    _streams->streams = c.desk;
    if (std::string(c.lost) == "TesselGetNumMediaReceiver") {
      reportCallsAsProxy({c.lost});
      flat_fake::queueResult(c.lost, {0});
      tick();
      reportCallsAsProxy();
    } else if (*c.lost != '\0') {
      reportCallsAsProxy({c.lost});
      flat_fake::queueResult(c.lost, {""});
    }
    flat_fake::clearCalls();
    {
      BoxAnswers boxes({QMessageBox::Yes});
      dm().MulticastDeleteMediaAction->execute();
      QStringList expected{"Are you OK?"};
      if (*c.box != '\0') expected << c.box;
      EXPECT_EQ(boxes.texts, expected);
    }
    reportCallsAsProxy();
    EXPECT_EQ(flat_fake::count("TesselRemoveMediaReceiver"), c.asked ? 1u : 0u);
    EXPECT_EQ(_streams->streams, c.after);
    EXPECT_EQ(dm().SelectedIndex, -1);
    tick();
    ASSERT_EQ(grid().rowCount(), static_cast<int>(c.after.size()));
    for (std::size_t row = 0; row < c.after.size(); ++row)
      EXPECT_EQ(cell(static_cast<int>(row), 0), QString::fromStdString(c.after[row])) << row;
  }

  // The desk has not carried the removal out yet when the user deletes the
  // row again: asked again.
  streams({"239.1.1.4", "239.1.1.5", "239.1.1.6"});
  states({{true, true, ""}, {true, true, ""}, {true, true, ""}});
  flat_fake::setAnswer("TesselRemoveMediaReceiver", [](const Values&) -> Values { return {1}; });  // queued
  tick();
  flat_fake::clearCalls();
  for (int round = 0; round < 2; ++round) {
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(grid().model()->index(1, 0)).center());
    BoxAnswers boxes({QMessageBox::Yes});
    dm().MulticastDeleteMediaAction->execute();
    EXPECT_EQ(boxes.texts, QStringList{"Are you OK?"}) << round;
  }
  EXPECT_EQ(flat_fake::count("TesselRemoveMediaReceiver"), 2u);
  flat_fake::setOnCall(nullptr);
}

// The desk behind the proxy as the panel meets it over a lossy link: an add
// or removal request is queued (a removal holding the stream at its index),
// or lost on its way, or refused, or its reply lost after it was queued, in
// the turn `fates` gives (answered once they run out); carryOut() is the
// desk's tick.
class LossyDesk {
 public:
  // GoneRefused: another hand removed the stream just before, and the desk
  // refuses the removal of what its check found.
  enum class Fate { Answered, ReplyLost, RequestLost, Refused, ReplyLostCarriedOut, GoneRefused };
  LossyDesk(FakeStreams& fake, std::vector<Fate> fates) : _fake(fake), _fates(std::move(fates)) {
    flat_fake::setAnswer("TesselRemoveMediaReceiver", [this](const Values& arguments) {
      const auto i = static_cast<std::size_t>(std::get<std::int64_t>(arguments.at(0)));
      if (!_fates.empty() && _fates.front() == Fate::GoneRefused && i < _fake.streams.size())
        _fake.streams.erase(_fake.streams.begin() + static_cast<std::ptrdiff_t>(i));
      return request([this, i] {
        if (i < _fake.streams.size()) _removals.push_back(_fake.streams[i]);
      });
    });
    flat_fake::setAnswer("TesselAddMediaReceiver", [this](const Values& arguments) {
      const std::string address = std::get<std::string>(arguments.at(0));
      return request([this, address] { _adds.push_back(address); });
    });
    flat_fake::setOnCall([this](const std::string& entry) {
      const bool request = entry == "TesselRemoveMediaReceiver" || entry == "TesselAddMediaReceiver";
      flat_fake::reportAsProxy(entry, !gone && !(request && _replyLost));
    });
  }
  ~LossyDesk() {
    flat_fake::setOnCall(nullptr);
    flat_fake::setAnswer("TesselRemoveMediaReceiver", nullptr);
    flat_fake::setAnswer("TesselAddMediaReceiver", nullptr);
  }
  // Removals first, each of its stream while listed, then adds.
  void carryOut() {
    for (const std::string& address : _removals)
      if (const auto at = std::find(_fake.streams.begin(), _fake.streams.end(), address); at != _fake.streams.end())
        _fake.streams.erase(at);
    for (const std::string& address : _adds)
      if (std::find(_fake.streams.begin(), _fake.streams.end(), address) == _fake.streams.end())
        _fake.streams.push_back(address);
    _removals.clear();
    _adds.clear();
  }
  // Started again with the same list: what was queued is gone.
  void restart() {
    _removals.clear();
    _adds.clear();
  }
  // Nothing answers any more; a count read so gives none.
  void goAway() {
    gone = true;
    _fake.streams.clear();
  }
  bool gone = false;

 private:
  Values request(const std::function<void()>& queue) {
    const Fate fate = _fates.empty() ? Fate::Answered : _fates.front();
    if (!_fates.empty()) _fates.erase(_fates.begin());
    _replyLost = fate == Fate::ReplyLost || fate == Fate::RequestLost || fate == Fate::ReplyLostCarriedOut;
    if (fate == Fate::Refused || fate == Fate::GoneRefused) return {0};
    if (fate != Fate::RequestLost) queue();
    if (fate == Fate::ReplyLostCarriedOut) carryOut();
    return {_replyLost ? 0 : 1};
  }

  FakeStreams& _fake;
  std::vector<Fate> _fates;
  std::vector<std::string> _removals;
  std::vector<std::string> _adds;
  bool _replyLost = false;  // the last request's
};

// A Delete or an Add whose request or reply is lost: the panel asks for a
// removal again while the desk shows the stream at the row's index, for an
// add while the desk's list lacks it (the desk holds either once), and says
// either failed only when the desk's list, read again, shows it did not
// act: at once for a request the desk refused, else once the desk had time
// to carry it out, or once the desk is gone. A removal the desk refused as
// the stream went meanwhile says nothing. (A lost reply always told a
// failure, though the desk had queued the request and then carried it out.
// A lost add was never asked again, and told failed 10 s on. A refused
// removal of a stream gone meanwhile told a failure.)
TEST_F(PanelGrid, ARequestWhoseReplyIsLostIsToldFailedOnlyWhenTheDeskDidNotAct) {
  using Fate = LossyDesk::Fate;
  const QString deleteFailed = "Deletion of video reception went wrong.";
  const QString addFailed = "The addition of video reception went wrong.";
  const struct {
    const char* name;
    bool add;  // else Delete of the second row
    std::vector<Fate> fates;
    unsigned requests;     // sent to the desk
    QString boxNow;        // by the command, "" none
    bool deskGoes;         // the desk stops answering after the command
    QString boxLater;      // by the desk's list once the desk carried its queue out, at the latest once time is up
    bool changed;          // the desk removed or added the stream
  } cases[] = {
      {"delete answered", false, {}, 1, "", false, "", true},
      {"delete: reply lost, then answered", false, {Fate::ReplyLost}, 2, "", false, "", true},
      {"delete: request lost, then answered", false, {Fate::RequestLost}, 2, "", false, "", true},
      // Carried out before the panel looks again: the stream at the row's
      // index is another, which is not asked for.
      {"delete: carried out before the reply's loss is known", false, {Fate::ReplyLostCarriedOut}, 1, "", false, "",
       true},
      {"delete: every reply lost", false, {Fate::ReplyLost, Fate::ReplyLost, Fate::ReplyLost}, 3, "", false, "", true},
      {"delete: every request lost", false, {Fate::RequestLost, Fate::RequestLost, Fate::RequestLost}, 3, "", false,
       deleteFailed, false},
      {"delete refused", false, {Fate::Refused}, 1, deleteFailed, false, "", false},
      {"delete refused, the stream gone meanwhile", false, {Fate::GoneRefused}, 1, "", false, "", true},
      {"delete: every request lost, the desk gone", false,
       {Fate::RequestLost, Fate::RequestLost, Fate::RequestLost}, 3, "", true,
       deleteFailed + "\nThere is no response. (getNumMediaReceiver)", false},
      {"add answered", true, {}, 1, "", false, "", true},
      {"add: reply lost", true, {Fate::ReplyLost}, 2, "", false, "", true},
      {"add: carried out before the reply's loss is known", true, {Fate::ReplyLostCarriedOut}, 1, "", false, "", true},
      {"add: request lost", true, {Fate::RequestLost}, 2, "", false, "", true},
      {"add: every request lost", true, {Fate::RequestLost, Fate::RequestLost, Fate::RequestLost}, 3, "", false,
       addFailed, false},
      {"add: request lost, the desk gone", true, {Fate::RequestLost}, 2, "", true,
       addFailed + "\nThere is no response. (getNumMediaReceiver)", false},
      {"add refused", true, {Fate::Refused}, 1, addFailed, false, "", false},
  };
  start("en");
  _form->MultiReceiverTimer.setEnabled(false);  // only the test's ticks
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Groups of the round's own: the panel does not ask twice for a stream
    // the desk holds a removal of.
    const auto address = [round = ++round](int n) { return "239.1." + std::to_string(round) + "." + std::to_string(n); };
    const std::vector<std::string> before = {address(1), address(2), address(3)};
    reportCallsAsProxy();
    streams(before);
    states({{true, true, ""}, {true, true, ""}, {true, true, ""}, {true, true, ""}});  // the last once added
    tick();
    LossyDesk desk(*_streams, c.fates);
    flat_fake::clearCalls();
    {
      BoxAnswers boxes({QMessageBox::Yes});
      QStringList expected;
      if (c.add) {
        _form->AddReceiver(QString::fromStdString(address(9)));
      } else {
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(grid().model()->index(1, 0)).center());
        dm().MulticastDeleteMediaAction->execute();
        expected << "Are you OK?";
      }
      if (!c.boxNow.isEmpty()) expected << c.boxNow;
      EXPECT_EQ(boxes.texts, expected);
    }
    EXPECT_EQ(flat_fake::count(c.add ? "TesselAddMediaReceiver" : "TesselRemoveMediaReceiver"), c.requests);
    desk.carryOut();
    if (c.deskGoes) {
      desk.goAway();
      vz_gui_test::outlastSilence();
    }
    {
      BoxAnswers boxes({});
      tick();
      _form->SettleOutcomes(std::chrono::steady_clock::now() + TMultiReceiverMainForm::kRequestPending);
      EXPECT_EQ(boxes.texts, c.boxLater.isEmpty() ? QStringList() : QStringList{c.boxLater});
    }
    std::vector<std::string> after = before;
    if (c.changed && c.add) after.push_back(address(9));
    if (c.changed && !c.add) after.erase(after.begin() + 1);
    if (!c.deskGoes) {
      EXPECT_EQ(_streams->streams, after);
    }
  }
  flat_fake::setOnCall(nullptr);
}

// Every Delete and Add the user confirms is carried out or told failed,
// also one the desk answered as queued: a desk started again before its
// tick carried it out shows it undone, and 10 s on a box says it failed; a
// Delete given again meanwhile, or of a stream another control added back,
// is asked for. (The second Delete within 10 s was dropped unsaid, and the
// first said nothing.)
TEST_F(PanelGrid, EveryConfirmedRequestIsCarriedOutOrToldFailed) {
  const QString deleteFailed = "Deletion of video reception went wrong.";
  const QString addFailed = "The addition of video reception went wrong.";
  enum Step { Delete, Add, CarryOut, Restart, AddBack, Tick };
  const struct {
    const char* name;
    std::vector<Step> steps;  // a Delete deletes the last row, an Add adds group 9
    unsigned requests;        // asked of the desk
    QString box;              // once time is up, "" none
    std::vector<int> after;   // the groups the desk lists
  } cases[] = {
      {"delete queued, the desk started again without it", {Delete, Restart, Tick}, 1, deleteFailed, {1, 2, 3}},
      {"delete queued, the desk started again without it, deleted again", {Delete, Restart, Tick, Delete, CarryOut},
       2, "", {1, 2}},
      {"delete carried out, the stream added back, deleted again", {Delete, CarryOut, AddBack, Tick, Delete, CarryOut},
       2, "", {1, 2}},
      {"add queued, the desk started again without it", {Add, Restart, Tick}, 1, addFailed, {1, 2, 3}},
      {"add queued, carried out", {Add, Tick, CarryOut}, 1, "", {1, 2, 3, 9}},
  };
  start("en");
  _form->MultiReceiverTimer.setEnabled(false);  // only the test's ticks
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto address = [round = ++round](int n) {
      return "239.2." + std::to_string(round) + "." + std::to_string(n);
    };
    reportCallsAsProxy();
    streams({address(1), address(2), address(3)});
    states(std::vector<std::tuple<bool, bool, std::string>>(4, {true, true, ""}));
    tick();
    LossyDesk desk(*_streams, {});
    flat_fake::clearCalls();
    {
      BoxAnswers boxes({QMessageBox::Yes, QMessageBox::Yes});
      for (const Step step : c.steps) {
        switch (step) {
          case Delete:
            QTest::mouseClick(grid().viewport(), Qt::LeftButton, {},
                              grid().visualRect(grid().model()->index(grid().rowCount() - 1, 0)).center());
            dm().MulticastDeleteMediaAction->execute();
            break;
          case Add:
            EXPECT_TRUE(_form->AddReceiver(QString::fromStdString(address(9))));
            break;
          case CarryOut:
            desk.carryOut();
            break;
          case Restart:
            desk.restart();
            break;
          case AddBack:
            _streams->streams.push_back(address(3));
            break;
          case Tick:
            tick();
            break;
        }
      }
      tick();
      EXPECT_EQ(boxes.texts, QStringList(std::count(c.steps.begin(), c.steps.end(), Delete), "Are you OK?"));
    }
    EXPECT_EQ(flat_fake::count("TesselRemoveMediaReceiver") + flat_fake::count("TesselAddMediaReceiver"), c.requests);
    {
      BoxAnswers boxes({});
      _form->SettleOutcomes(std::chrono::steady_clock::now() + TMultiReceiverMainForm::kRequestPending);
      EXPECT_EQ(boxes.texts, c.box.isEmpty() ? QStringList() : QStringList{c.box});
    }
    std::vector<std::string> after;
    for (int n : c.after) after.push_back(address(n));
    EXPECT_EQ(_streams->streams, after);
  }
  flat_fake::setOnCall(nullptr);
}

// The add rule's duplicate test goes by the desk's list as it stands: a
// reading of it that went unanswered adds nothing and the box names the
// operation. (A lost reply read as no stream there, and the listed group was
// asked for a second time.)
TEST_F(PanelGrid, AnAddWhoseListReadGoesUnansweredAddsNothing) {
  const char* const entries[] = {"TesselGetNumMediaReceiver", "TesselGetMediaReceiverAddress"};
  start("en");
  _form->MultiReceiverTimer.setEnabled(false);
  for (const char* lost : entries) {
    SCOPED_TRACE(lost);
    streams({"239.1.1.2", "239.1.1.1"});
    reportCallsAsProxy({lost});
    flat_fake::queueResult(lost, std::string(lost) == entries[0] ? Values{0} : Values{""});
    flat_fake::clearCalls();
    BoxSeen box;
    answerNextBox(box);
    EXPECT_FALSE(_form->AddReceiver("239.1.1.2"));
    EXPECT_EQ(box.text, QString("The addition of video reception went wrong.\nThere is no response. (%1)")
                            .arg(flat_fake::remoteCall(lost)->operation));
    EXPECT_EQ(flat_fake::count("TesselAddMediaReceiver"), 0u);
  }
  flat_fake::setOnCall(nullptr);
}

TEST_F(PanelGrid, TheLastColumnTakesTheRestOfTheWidth) {
  start("en");
  _form->resize(700, 325);
  EXPECT_EQ(grid().columnWidth(2), 700 - 128 - 193);
  _form->resize(300, 325);  // no room left: unchanged
  EXPECT_EQ(grid().columnWidth(2), 700 - 128 - 193);
}

TEST_F(PanelGrid, RemoteExitSendsQuitAndRestsTheTimerForASecond) {
  start("en");
  reportCallsAsProxy();
  dm().ExitRemoteAction->execute();
  EXPECT_EQ(entries(), std::vector<std::string>{"TesselQuit"});
  EXPECT_FALSE(_form->MultiReceiverTimer.enabled());
  EXPECT_TRUE(_form->isVisible());  // the GUI goes on meanwhile
  EXPECT_TRUE(QTest::qWaitFor([&] { return _form->MultiReceiverTimer.enabled(); }, 3000));
}

}  // namespace
}  // namespace tesselui_test
