// The volume graph's page in the property frame, on a stand-in filter: the
// series it draws, the display time it hands on, pausing, and a display-time
// index outside the table. Leaves loudplot_page.png in the build folder.
#include "CLoudplotPage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>

#include "page_frame_test.h"

namespace {

using namespace platform::com;

// Answers both interfaces the page needs; reads counts every getVolume call so the pause check can
// see whether the page stops polling.
class FakeLoudplot final : public ComObject<IvzLoudplot, IvzLoudplotDisplay> {
 public:
  HRESULT getNumInputs(int32_t* n) override { return *n = inputs, S_OK; }
  HRESULT getVolume(int32_t index, int16_t levels[2]) override {
    ++reads;
    // With inputs = 3, only indexes 0 and 1 are written; index 2 leaves levels as the caller
    // passed them.
    if (index < 0 || index >= inputs - 1) return S_OK;
    // Levels shift with reads so that successive reads differ: index 0 on read 1 gives -600 - 0 -
    // 53 = -653 left and -1800 + 31 = -1769 right.
    levels[0] = static_cast<int16_t>(-600 - 900 * index - (reads * 53) % 400);
    levels[1] = static_cast<int16_t>(-1800 - 600 * index + (reads * 31) % 500);
    return S_OK;
  }
  HRESULT getEvaluationTime(int32_t* ms) override { return *ms = evaluationTime, S_OK; }
  HRESULT setEvaluationTime(int32_t ms) override { return evaluationTime = ms, S_OK; }
  HRESULT getDisplayTime(int32_t* index) override { return *index = displayTime, S_OK; }
  HRESULT setDisplayTime(int32_t index) override { return displayTime = index, S_OK; }

  int32_t inputs = 3;
  int32_t evaluationTime = 20;
  int32_t displayTime = 0;
  int reads = 0;
};

// Answers IvzLoudplot but not IvzLoudplotDisplay, so SetObjects must refuse it.
class OnlyFirstInterface final : public ComObject<IvzLoudplot> {
 public:
  HRESULT getNumInputs(int32_t*) override { return S_OK; }
  HRESULT getVolume(int32_t, int16_t*) override { return S_OK; }
  HRESULT getEvaluationTime(int32_t*) override { return S_OK; }
  HRESULT setEvaluationTime(int32_t) override { return S_OK; }
};

TEST(LoudplotPage, DisplayTableAndColours) {
  const CLoudplotPage::DisplayTime& slowest = CLoudplotPage::kDisplayTable[0];
  EXPECT_EQ(slowest.timerPeriod, 250);
  EXPECT_EQ(slowest.evaluationTime, 120);
  EXPECT_EQ(slowest.steps, 240);
  // Out-of-table indexes are held at the ends: -1 becomes 0 and 6 becomes 5.
  EXPECT_EQ(CLoudplotPage::tableIndex(-1), 0);
  EXPECT_EQ(CLoudplotPage::tableIndex(6), 5);
  EXPECT_EQ(CLoudplotPage::seriesColor(7), CLoudplotPage::seriesColor(0));
  // A negative index must still give a colour, here one whose red is 255.
  EXPECT_EQ(CLoudplotPage::seriesColor(-1)[0], 255) << "index read unsigned";
}

class LoudplotPageFrame : public audio_page_test::PageFrameTest<CLoudplotPage, CLSID_LoudplotProp, FakeLoudplot> {
 protected:
  // Collects every distinct RGB value in the widget's grab, with alpha masked off, so a test can
  // ask whether a series colour appears anywhere.
  static std::set<QRgb> colours(QWidget* w) {
    const QImage image = w->grab().toImage();
    std::set<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) out.insert(image.pixel(x, y) & 0xFFFFFF);
    return out;
  }
};

TEST_F(LoudplotPageFrame, DrawsOneSeriesPerConnectedInputAndAppliesTheDisplayTime) {
  // Set before the page opens, so the page picks up entry 5 from the filter and writes that
  // entry's evaluation time of 15 back.
  filter()->displayTime = 5;
  vz_gui_test::whenShown<QDialog>([this](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), QString::fromUtf16(u"音量グラフ"));
    EXPECT_EQ(filter()->evaluationTime, 15) << "1 s display";
    auto* list = d->findChild<QComboBox*>("displayTime");
    EXPECT_EQ(list->currentIndex(), 5);
    auto* left = d->findChild<QWidget*>("leftGraph");
    auto* right = d->findChild<QWidget*>("rightGraph");
    ASSERT_TRUE(left && right);
    // Two pairs: the first two colours, once the graph's timer has read
    // them (late on a loaded machine); the free input draws nothing.
    std::set<QRgb> drawn;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          drawn = colours(left);
          return drawn.count(0x7F7FFF) && drawn.count(0x7FFF7F) && colours(right).count(0x7F7FFF);
        },
        10000))
        << "the connected inputs' series were never drawn";
    // The third input, which the fake never writes, must leave its colour 0x7FFFFF out of the left
    // graph.
    EXPECT_FALSE(drawn.count(0x7FFFFF));
    d->grab().save(VZ_TEST_OUTPUT_DIR "/loudplot_page.png");

    // Pausing stops the reads.
    d->findChild<QCheckBox*>("pause")->setChecked(true);
    // The graph timer runs every 15 ms at this display time, so 100 ms covers several ticks that
    // would each have read.
    const int reads = filter()->reads;
    QTest::qWait(100);
    EXPECT_EQ(filter()->reads, reads);
    d->findChild<QCheckBox*>("pause")->setChecked(false);

    auto* apply = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
    EXPECT_FALSE(apply->isEnabled());
    list->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which only user interaction sends, so the test
    // emits it by hand to mark the page changed.
    emit list->activated(0);
    EXPECT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(filter()->displayTime, 0);
    // Apply writes index 0 and that entry's evaluation time of 120.
    EXPECT_EQ(filter()->evaluationTime, 120);
    d->reject();
  });
  EXPECT_EQ(show(), S_OK);
}

TEST_F(LoudplotPageFrame, DisplayTimeOutsideTheTableIsHeldWithinIt) {
  filter()->displayTime = 77;
  vz_gui_test::whenShown<QDialog>([this](QDialog* d) {
    EXPECT_EQ(d->findChild<QComboBox*>("displayTime")->currentIndex(), 5);
    EXPECT_EQ(filter()->evaluationTime, 15);
    // Entry 5's timer period matches its evaluation time of 15 ms.
    EXPECT_EQ(d->findChild<QTimer*>("graphTimer")->interval(), 15);
    d->reject();
  });
  EXPECT_EQ(show(), S_OK);
  // Reopens on the same filter with a negative index, which is held at entry 0.
  filter()->displayTime = -3;
  vz_gui_test::whenShown<QDialog>([this](QDialog* d) {
    EXPECT_EQ(d->findChild<QComboBox*>("displayTime")->currentIndex(), 0);
    EXPECT_EQ(filter()->evaluationTime, 120);
    d->reject();
  });
  EXPECT_EQ(show(), S_OK);
}

TEST_F(LoudplotPageFrame, PageNeedsBothInterfaces) {
  ComPtr<IPropertyPage> page;
  ASSERT_EQ(createInstance<CLoudplotPage>(nullptr, IID_IPropertyPage, page.putVoid()), S_OK);
  ComPtr<IUnknown> half;
  newObject<OnlyFirstInterface>(IID_IUnknown, half.putVoid());
  IUnknown* objects[] = {half.get()};
  EXPECT_EQ(page->SetObjects(1, objects), E_NOINTERFACE);
  // Nothing is attached after the refused object, so there is nothing to release; after a real
  // attach (146) the same call succeeds.
  EXPECT_EQ(page->SetObjects(0, nullptr), E_UNEXPECTED);
  IUnknown* whole[] = {object()};
  EXPECT_EQ(page->SetObjects(1, whole), S_OK);
  EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
}

}  // namespace
