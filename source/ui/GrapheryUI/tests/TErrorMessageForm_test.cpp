// The error window: only new failure counts make lines, the window shows
// itself for them, and its lines follow the language.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>

#include "TErrorMessageForm.h"
#include "gui_app.h"
#include "screenshot.h"
#include "vzLanguage.h"

namespace {

// Each test gets a new form, built after the base fixture's SetUp.
class ErrorWindow : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    _form = std::make_unique<TErrorMessageForm>();
  }
  void TearDown() override { _form.reset(); }
  std::unique_ptr<TErrorMessageForm> _form;
};

// The first argument is the failure count. Repeating a count that was already taken adds nothing;
// only a new count adds a line.
TEST_F(ErrorWindow, TakesEachFailureCountOnceAndShowsItself) {
  _form->SetKindName(2, "Not Supported Encoder");
  // The form stays hidden until its first message.
  EXPECT_FALSE(_form->isVisible());
  _form->AddErrorMessage(1, 2, "Encoder ->> Outflux");
  EXPECT_TRUE(_form->isVisible());
  _form->AddErrorMessage(1, 2, "Encoder ->> Outflux");
  _form->AddErrorMessage(1, 2, "Encoder ->> Outflux");
  // Count 2 is the second failure of this run. It adds a plain second line; a repeat count appears
  // only from the third on.
  _form->AddErrorMessage(2, 2, "Encoder ->> Outflux");
  EXPECT_EQ(_form->GetLines(), (QStringList{"Not Supported Encoder:\tEncoder ->> Outflux",
                                            "Not Supported Encoder:\tEncoder ->> Outflux"}));
}

// Kind 0 has no name, so its line starts with ":". Kinds 12 and -1 are refused outright.
TEST_F(ErrorWindow, KindsOutsideTheTableAreIgnored) {
  _form->AddErrorMessage(1, 0, "step");
  EXPECT_EQ(_form->GetLines(), QStringList{":\tstep"});  // category 0 has no name
  _form->AddErrorMessage(2, 12, "x");
  _form->AddErrorMessage(3, -1, "x");
  // Refused messages do not move the last count.
  EXPECT_EQ(_form->GetLastCount(), 1);
  EXPECT_EQ(_form->GetLines().size(), 1);
  // Naming kind 10 must leave kind 9 unnamed.
  _form->SetKindName(10, "ignored");
  _form->AddErrorMessage(4, 9, "nine");
  EXPECT_EQ(_form->GetLines().last(), ":\tnine");
}

// Closing hides the form without clearing it. The next new count shows the form again with the
// earlier lines still there.
TEST_F(ErrorWindow, ClosedWindowShowsAgainWithEveryLine) {
  _form->AddErrorMessage(1, 1, "a");
  _form->close();
  _form->AddErrorMessage(2, 1, "b");
  EXPECT_TRUE(_form->isVisible());
  EXPECT_EQ(_form->GetLines(), (QStringList{":\ta", ":\tb"}));
}

// A peer's flood of refused requests: the window keeps the latest lines.
TEST_F(ErrorWindow, KeepsTheLatestLines) {
  const QString address(1000, 'a');
  // Each of the kMaxLines + 300 messages is distinct because of its number prefix. The oldest 300
  // are dropped, so the first line kept is message total - kMaxLines + 1 = 301.
  const int total = TErrorMessageForm::kMaxLines + 300;
  for (int i = 1; i <= total; ++i) _form->AddErrorMessage(i, 5, QString::number(i) + address);
  const QStringList lines = _form->GetLines();
  ASSERT_EQ(lines.size(), TErrorMessageForm::kMaxLines);
  EXPECT_EQ(lines.first(), ":\t" + QString::number(total - TErrorMessageForm::kMaxLines + 1) + address);
  EXPECT_EQ(lines.last(), ":\t" + QString::number(total) + address);
  // Naming kind 5 afterwards and rebuilding renames every kept line without changing how many are
  // kept.
  _form->SetKindName(5, "Unexpected Error");
  _form->UpdateMessages();
  EXPECT_EQ(_form->GetLines().size(), TErrorMessageForm::kMaxLines);
  EXPECT_EQ(_form->GetLines().last(), "Unexpected Error:\t" + QString::number(total) + address);
}

// A run of one failure takes at most two lines, the second counting the repeats.
TEST_F(ErrorWindow, RepeatsAreCounted) {
  const QString x = QChar(0x00D7);
  struct Case {
    QStringList texts;
    QStringList lines;
  } cases[] = {
      {{"a", "a"}, {":\ta", ":\ta"}},
      {{"a", "a", "a"}, {":\ta", ":\ta (" + x + "2)"}},
      {{"a", "a", "a", "a", "a", "b"}, {":\ta", ":\ta (" + x + "4)", ":\tb"}},
      {{"a", "b", "a", "a", "a"}, {":\ta", ":\tb", ":\ta", ":\ta (" + x + "2)"}},
  };
  // Each case uses its own form. Rebuilding must give the same lines again.
  for (const Case& c : cases) {
    TErrorMessageForm form;
    int count = 0;
    for (const QString& text : c.texts) form.AddErrorMessage(++count, 1, text);
    EXPECT_EQ(form.GetLines(), c.lines) << c.texts.join(',').toStdString();
    form.UpdateMessages();
    EXPECT_EQ(form.GetLines(), c.lines) << c.texts.join(',').toStdString();
  }
  // Another kind with the same text is no repeat.
  _form->AddErrorMessage(1, 1, "a");
  // Kind 2 with the same text as kind 1 starts a new run.
  _form->AddErrorMessage(2, 2, "a");
  _form->AddErrorMessage(3, 2, "a");
  _form->AddErrorMessage(4, 2, "a");
  EXPECT_EQ(_form->GetLines(), (QStringList{":\ta", ":\ta", ":\ta (" + x + "2)"}));
  // Flooded with one failure, the window holds two lines.
  for (int i = 5; i < 1000; ++i) _form->AddErrorMessage(i, 2, "a");
  EXPECT_EQ(_form->GetLines(), (QStringList{":\ta", ":\ta", ":\ta (" + x + "997)"}));
  saveScreenshot(_form.get(), "error_window_repeats");
}

TEST_F(ErrorWindow, LinesFollowTheLanguage) {
  QTemporaryDir dir;
  QMenu menu;
  vzLanguage language(&menu, dir.filePath("pellamdesk"));
  // Texts are registered before a language is chosen, so the first choice reaches the form.
  TErrorMessageForm::addTexts(language, _form.get());
  language.selectCode("en");
  _form->AddErrorMessage(5, 3, "Influx ->> Video Renderer");
  EXPECT_EQ(_form->GetLines(), QStringList{"Not Supported Media Type:\tInflux ->> Video Renderer"});
  EXPECT_EQ(_form->windowTitle(), "Error Messages");
  // Switching the language rewrites lines that are already shown, not only new ones.
  language.selectCode("ja");
  EXPECT_EQ(_form->GetLines(), QStringList{"未対応のメディアタイプです。:\tInflux ->> Video Renderer"});
  _form->AddErrorMessage(6, 4, "Influx ->> Decoder");
  _form->AddErrorMessage(7, 1, "Capture ->> Smart Tee");
  saveScreenshot(_form.get(), "error_window");
}

}  // namespace
