// The volume window: the display-time table, what one tick does with the
// levels, the thinned repaint, and the timer that exists only while the
// window shows and stays quiet while paused.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "TGraphWindow.h"
#include "TLoudmeterForm.h"
#include "gui_app.h"
#include "screenshot.h"
#include "vzLanguage.h"

namespace {

// Counts the paints of the graph's drawing area.
class PaintCounter : public QObject {
 public:
  // Returning false lets each paint go on, so counting does not change the drawing.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// The fake getter counts calls, records the evaluation time asked for, and hands back the two
// levels. Levels are in hundredths of a decibel, so -10000 is -100 dB.
class Loudmeter : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    _form = std::make_unique<TLoudmeterForm>();
    _form->OnGetVolume = [this](int* levels, int ms) {
      ++_calls;
      _lastEvaluation = ms;
      levels[0] = _left;
      levels[1] = _right;
    };
  }
  void TearDown() override { _form.reset(); }
  // Graph 0 holds the left level and graph 1 the right level.
  int point(int graph, int i = 0) const { return _form->GraphWindow->GetGraph(graph)->GetPoint(i); }

  std::unique_ptr<TLoudmeterForm> _form;
  int _left = -10000, _right = -10000;
  int _calls = 0;
  int _lastEvaluation = -1;
};

// Each row gives the timer period in ms, the evaluation time in ms, the graph step and the redraw
// divider for one index. Index 5 ticks every 15 ms but evaluates over 30 ms.
TEST_F(Loudmeter, DisplayTimeSetsPacingAndGraph) {
  struct Row {
    int index, period, evaluation, step, divider;
  } rows[] = {{0, 250, 250, 240, 1}, {1, 125, 125, 160, 1}, {2, 62, 62, 161, 1},
              {3, 62, 62, 81, 1},    {4, 30, 30, 67, 2},    {5, 15, 30, 64, 5}};
  EXPECT_EQ(_form->GetDisplayTimeIndex(), 3);
  // Shown first because the timer only exists while the form is shown.
  _form->show();
  for (const Row& r : rows) {
    _form->SetDisplayTimeIndex(r.index);
    _form->ApplyDisplayTime();
    EXPECT_EQ(_form->GetTimer()->GetPeriod(), r.period) << r.index;
    EXPECT_EQ(_form->GetEvaluationTime(), r.evaluation) << r.index;
    EXPECT_EQ(_form->GraphWindow->GetStep(), r.step) << r.index;
    EXPECT_EQ(_form->GetRedrawDivider(), r.divider) << r.index;
  }
  // Indexes outside 0..5 are ignored, so 5 stays.
  _form->SetDisplayTimeIndex(6);
  _form->SetDisplayTimeIndex(-1);
  EXPECT_EQ(_form->GetDisplayTimeIndex(), 5);
}

// Hundredths are cut toward zero, not rounded: -1234 and -1299 both give -12, and -50 gives 0. The
// graph keeps the whole value, while the bars stop at -30 and 0.
TEST_F(Loudmeter, TickTurnsHundredthsIntoWholeDecibels) {
  struct Case {
    int left, right, graphLeft, graphRight, barLeft, barRight;
  } cases[] = {
      {-1234, -1299, -12, -12, -12, -12},
      {-10000, -10000, -100, -100, -30, -30},  // silence: bars at their lower end
      {-50, 450, 0, 4, 0, 0},                  // above 0 dB: bar at its upper end
  };
  _form->SetDisplayTimeIndex(5);
  _form->ApplyDisplayTime();
  for (const Case& c : cases) {
    _left = c.left;
    _right = c.right;
    _form->TimerTick();
    EXPECT_EQ(point(0), c.graphLeft);
    EXPECT_EQ(point(1), c.graphRight);
    EXPECT_EQ(_form->LeftLoudmeter->value(), c.barLeft);
    EXPECT_EQ(_form->RightLoudmeter->value(), c.barRight);
  }
  EXPECT_EQ(_lastEvaluation, 30);  // 1 s display time evaluates over 30 ms
}

TEST_F(Loudmeter, TickWithoutGetterDoesNothing) {
  // With no getter a tick stores no point.
  _form->OnGetVolume = nullptr;
  _form->TimerTick();
  EXPECT_EQ(point(0), TGraph::kEmpty);
}

TEST_F(Loudmeter, ShortDisplayTimesRepaintEveryDividerthTick) {
  _form->show();
  // Waits until the window is exposed, so paints are actually delivered.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(_form.get()));
  PaintCounter counter;
  _form->GraphWindow->GetControl()->installEventFilter(&counter);
  // Divider 5 repaints 2 times in ten ticks, divider 2 repaints 5 times, and divider 1 repaints 10
  // times.
  for (const auto& [index, paints] : {std::pair{5, 2}, std::pair{4, 5}, std::pair{3, 10}}) {
    _form->SetDisplayTimeIndex(index);
    _form->ApplyDisplayTime();
    counter.paints = 0;
    for (int i = 0; i < 10; ++i) _form->TimerTick();  // ten ticks hold exactly 10 / divider multiples
    EXPECT_EQ(counter.paints, paints) << index;
  }
}

TEST_F(Loudmeter, ChangingTheDisplayTimeOrTheSizeEmptiesTheGraphs) {
  _form->show();
  _left = -600;
  _form->TimerTick();
  // The items make index 1 exist, so choosing it goes through the same change as a user's pick.
  _form->DisplayTimeComboBox->addItems({"60", "20", "10", "5", "2", "1"});
  _form->DisplayTimeComboBox->setCurrentIndex(1);  // the user's choice
  EXPECT_EQ(_form->GetDisplayTimeIndex(), 1);
  EXPECT_EQ(point(0), TGraph::kEmpty);
  _form->TimerTick();
  _form->resize(500, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(point(0), TGraph::kEmpty);
  // In 500 x 300 the graph starts at (10, 36), ends 48 from the right (10 + 442) and 25 from the
  // bottom (36 + 239). The right bar ends 7 from the edge.
  EXPECT_EQ(_form->GraphWindow->geometry(), QRect(10, 36, 442, 239));  // anchored on all sides
  EXPECT_EQ(_form->RightLoudmeter->geometry(), QRect(481, 36, 12, 239));
}

TEST_F(Loudmeter, TicksRunOnlyWhileShownAndNotPaused) {
  _form->SetDisplayTimeIndex(5);
  EXPECT_EQ(_form->GetTimer(), nullptr);
  _form->show();
  ASSERT_NE(_form->GetTimer(), nullptr);
  EXPECT_EQ(_form->GetTimer()->GetPeriod(), 15);
  // Waits up to 3 s for three 15 ms ticks.
  EXPECT_TRUE(QTest::qWaitFor([&] { return _calls >= 3; }, 3000));

  _form->close();
  EXPECT_EQ(_form->GetTimer(), nullptr);
  int calls = _calls;
  // 60 ms covers four 15 ms periods, so a live timer would have ticked.
  QTest::qWait(60);
  EXPECT_EQ(_calls, calls) << "no tick after close";

  // Pausing before showing still creates the timer, but it starts paused.
  _form->DisplayPauseCheckBox->setChecked(true);
  _form->show();
  ASSERT_NE(_form->GetTimer(), nullptr);
  EXPECT_TRUE(_form->GetTimer()->GetPaused());
  EXPECT_EQ(point(0), TGraph::kEmpty) << "showing again starts with empty graphs";
  calls = _calls;
  QTest::qWait(60);
  EXPECT_EQ(_calls, calls) << "paused";
  // Unticking pause resumes the calls without showing the form again.
  _form->DisplayPauseCheckBox->setChecked(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return _calls >= calls + 2; }, 3000));
}

TEST_F(Loudmeter, TickThatClosesTheWindowEndsThePacing) {
  _form->SetDisplayTimeIndex(5);
  // The getter closes the form during its own tick. The timer must go away then and tick no more.
  _form->OnGetVolume = [this](int* levels, int) {
    ++_calls;
    levels[0] = levels[1] = 0;
    _form->close();
  };
  _form->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return _calls == 1; }, 3000));
  // 50 ms covers three periods, which is enough to catch a stray tick.
  QTest::qWait(50);
  EXPECT_EQ(_calls, 1);
  EXPECT_EQ(_form->GetTimer(), nullptr);
}

TEST_F(Loudmeter, Screenshot) {
  QTemporaryDir dir;
  QMenu menu;
  vzLanguage language(&menu, dir.filePath("pellampanel"));
  TLoudmeterForm::addTexts(language, _form.get());
  language.selectCode("en");
  _form->show();
  for (int i = 0; i < 70; ++i) {
    _left = static_cast<int>(-1500 + 900 * std::sin(i / 5.0));
    _right = static_cast<int>(-2000 + 700 * std::cos(i / 7.0));
    _form->TimerTick();
  }
  // Drawn once more before grabbing, so the picture holds the last points.
  _form->GraphWindow->Draw();
  saveScreenshot(_form.get(), "volume_window");
}

}  // namespace
