// Tesselpanel's grid and status tick over the fake as a proxy: a row per
// stream of the remote engine, the no-response text when a call goes
// unanswered, forged stream counts, the selection by clicks, the last
// column following the window's width, and the remote exit.
#include <QTableWidget>
#include <QTest>

#include <algorithm>

#include "tessel_program.h"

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

TEST_F(PanelGrid, AnUnansweredCallEndsTheTickWithTheNoResponseText) {
  start("en");
  streams({"239.1.1.1", "239.1.1.2"});
  states({{true, true, "A"}, {true, true, "B"}});
  reportCallsAsProxy();
  tick();
  EXPECT_EQ(cell(1, 1), "B");

  // A silent engine: its count answers 0 and nothing more is asked.
  reportCallsAsProxy({}, true);
  flat_fake::clearCalls();
  _streams->streams.clear();
  tick();
  EXPECT_EQ(_form->StatusText(), "There is no response.");
  EXPECT_EQ(entries(), std::vector<std::string>{"TesselGetNumMediaReceiver"});
  EXPECT_EQ(grid().rowCount(), 1);

  // It answers again.
  reportCallsAsProxy();
  _streams->streams = {"239.1.1.1"};
  tick();
  EXPECT_EQ(_form->StatusText(), "");
  EXPECT_EQ(cell(0, 0), "239.1.1.1");
}

// Stream counts a broken desk, or any host on the group answering first,
// forges: the grid, the receive monitor's totals and the add rule's check
// for a listed address each take at most the desk's 64 streams, and ask
// about no more; a negative count is none.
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

    flat_fake::clearCalls();
    tick();
    EXPECT_EQ(grid().rowCount(), std::max(row.streams, 1));
    EXPECT_EQ(cell(grid().rowCount() - 1, 1), row.streams > 0 ? "Lecture" : "");
    for (const char* entry : {"TesselGetMediaReceiverSocketOpen", "TesselGetMediaReceiverStreaming",
                              "TesselGetMediaReceiverAddress", "TesselGetMediaReceiverCaption"})
      EXPECT_EQ(asked(entry), row.streams) << entry;

    flat_fake::clearCalls();
    dm().ReceiveMonitorTimerTimer();
    EXPECT_EQ(asked("TesselGetMediaReceiverStreaming"), row.streams);
    EXPECT_EQ(asked("TesselGetMediaReceiverReceiveRate"), row.streams);

    flat_fake::clearCalls();
    EXPECT_TRUE(_form->AddReceiver("239.9.9.9"));
    EXPECT_EQ(asked("TesselGetMediaReceiverAddress"), row.streams);
  }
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
