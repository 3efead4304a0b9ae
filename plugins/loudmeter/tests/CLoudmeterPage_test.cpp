// The volume indicator's page in the property frame, on a stand-in filter:
// what it shows, what typing an evaluation time makes of it, and Apply.
#include "CLoudmeterPage.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "page_frame_test.h"

namespace {

using namespace platform::com;

// One typed entry and the evaluation time the page should make of it.
struct TextCase {
  const char* typed;
  uint32_t ms;
};

TEST(LoudmeterPage, TypedEvaluationTimeIsKeptWithin1To500) {
  // Empty and non-numeric entries read as 0 and become 1; -5 wraps to a large unsigned value and
  // is capped at 500.
  const TextCase cases[] = {{"0", 1}, {"", 1}, {"abc", 1}, {"20", 20}, {"500", 500},
                            {"501", 500}, {"900", 500}, {"-5", 500}, {"99999999999", 500}};
  for (const TextCase& c : cases) EXPECT_EQ(CLoudmeterPage::evaluationTimeOf(c.typed), c.ms) << c.typed;
}

TEST(LoudmeterPage, BarPositionIsLevelOver100Plus30) {
  // -2999 / 100 truncates to -29, giving 1; -3000 gives exactly 0; 50 truncates to 0, giving 30.
  const std::pair<int16_t, int> cases[] = {{0, 30}, {-602, 24}, {-2999, 1}, {-3000, 0}, {-10000, 0}, {50, 30}};
  for (auto [level, position] : cases) EXPECT_EQ(CLoudmeterPage::barPositionOf(level), position) << level;
}

// Answers a fixed format and fixed levels, so the page's display can be checked against known
// numbers.
class FakeLoudmeter final : public ComObject<IvzLoudmeter> {
 public:
  HRESULT getChannels(int16_t* v) override { return *v = 2, S_OK; }
  HRESULT getBitsPerSample(int16_t* v) override { return *v = 16, S_OK; }
  HRESULT getSamplesPerSec(int32_t* v) override { return *v = 44100, S_OK; }
  HRESULT getVolume(int16_t levels[2]) override {
    levels[0] = 0;
    levels[1] = -1500;
    return S_OK;
  }
  HRESULT getEvaluationTime(uint32_t* ms) override { return *ms = evaluationTime, S_OK; }
  HRESULT setEvaluationTime(uint32_t ms) override { return evaluationTime = ms, S_OK; }
  uint32_t evaluationTime = 0;  // a page timer of 0 ms must not spin
};

using LoudmeterPageFrame = audio_page_test::PageFrameTest<CLoudmeterPage, CLSID_LoudmeterProp, FakeLoudmeter>;

TEST_F(LoudmeterPageFrame, ShowsLevelsAndFormatAndAppliesTheTypedTime) {
  vz_gui_test::whenShown<QDialog>([this](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), QString::fromUtf16(u"音量インジケータ"));
    auto* edit = d->findChild<QLineEdit*>("evaluationTime");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "0");
    // 700 ms lets the 500 ms format timer fire at least once; with a time of 0 the level timer
    // runs every 1 ms.
    QTest::qWait(700);
    EXPECT_EQ(d->findChild<QProgressBar*>("left")->value(), 30);
    // -1500 / 100 + 30 gives 15.
    EXPECT_EQ(d->findChild<QProgressBar*>("right")->value(), 15);
    EXPECT_EQ(d->findChild<QLabel*>("channels")->text(), "2");
    EXPECT_EQ(d->findChild<QLabel*>("bits")->text(), "16");
    EXPECT_EQ(d->findChild<QLabel*>("rate")->text(), "44100");
    edit->clear();
    // Typing emits textEdited, which marks the page dirty and enables Apply; 900 is clamped to 500
    // before it reaches the filter.
    QTest::keyClicks(edit, "900");
    auto* apply = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
    EXPECT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(filter()->evaluationTime, 500u);
    d->grab().save(VZ_TEST_OUTPUT_DIR "/loudmeter_page.png");
    d->reject();
  });
  EXPECT_EQ(show(), S_OK);
}

TEST_F(LoudmeterPageFrame, PageRefusesAnObjectWithoutTheInterface) {
  ComPtr<IPropertyPage> page;
  ASSERT_EQ(createInstance<CLoudmeterPage>(nullptr, IID_IPropertyPage, page.putVoid()), S_OK);
  class Other final : public ComObject<IUnknown> {};
  ComPtr<IUnknown> other;
  newObject<Other>(IID_IUnknown, other.putVoid());
  IUnknown* objects[] = {other.get()};
  // The object lacks IvzLoudmeter, so connect finds no interface and leaves the page without a
  // filter.
  EXPECT_EQ(page->SetObjects(1, objects), E_NOINTERFACE);
  // With no filter held, disconnect answers E_UNEXPECTED.
  EXPECT_EQ(page->SetObjects(0, nullptr), E_UNEXPECTED);
}

}  // namespace
