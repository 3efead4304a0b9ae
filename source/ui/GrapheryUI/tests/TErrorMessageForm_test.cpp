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

class ErrorWindow : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    _form = std::make_unique<TErrorMessageForm>();
  }
  void TearDown() override { _form.reset(); }
  std::unique_ptr<TErrorMessageForm> _form;
};

TEST_F(ErrorWindow, TakesEachFailureCountOnceAndShowsItself) {
  _form->SetKindName(2, "Not Supported Encoder");
  EXPECT_FALSE(_form->isVisible());
  _form->AddErrorMessage(1, 2, "Encoder ->> Outflux");
  EXPECT_TRUE(_form->isVisible());
  _form->AddErrorMessage(1, 2, "Encoder ->> Outflux");
  _form->AddErrorMessage(1, 2, "Encoder ->> Outflux");
  _form->AddErrorMessage(2, 2, "Encoder ->> Outflux");
  EXPECT_EQ(_form->GetLines(), (QStringList{"Not Supported Encoder:\tEncoder ->> Outflux",
                                            "Not Supported Encoder:\tEncoder ->> Outflux"}));
}

TEST_F(ErrorWindow, KindsOutsideTheTableAreIgnored) {
  _form->AddErrorMessage(1, 0, "step");
  EXPECT_EQ(_form->GetLines(), QStringList{":\tstep"});  // category 0 has no name
  _form->AddErrorMessage(2, 12, "x");
  _form->AddErrorMessage(3, -1, "x");
  EXPECT_EQ(_form->GetLastCount(), 1);
  EXPECT_EQ(_form->GetLines().size(), 1);
  _form->SetKindName(10, "ignored");
  _form->AddErrorMessage(4, 9, "nine");
  EXPECT_EQ(_form->GetLines().last(), ":\tnine");
}

TEST_F(ErrorWindow, ClosedWindowShowsAgainWithEveryLine) {
  _form->AddErrorMessage(1, 1, "a");
  _form->close();
  _form->AddErrorMessage(2, 1, "b");
  EXPECT_TRUE(_form->isVisible());
  EXPECT_EQ(_form->GetLines(), (QStringList{":\ta", ":\tb"}));
}

TEST_F(ErrorWindow, LinesFollowTheLanguage) {
  QTemporaryDir dir;
  QMenu menu;
  vzLanguage language(&menu, dir.filePath("pellamdesk"));
  TErrorMessageForm::addTexts(language, _form.get());
  language.selectCode("en");
  _form->AddErrorMessage(5, 3, "Influx ->> Video Renderer");
  EXPECT_EQ(_form->GetLines(), QStringList{"Not Supported Media Type:\tInflux ->> Video Renderer"});
  EXPECT_EQ(_form->windowTitle(), "Error Messages");
  language.selectCode("ja");
  EXPECT_EQ(_form->GetLines(), QStringList{"未対応のメディアタイプです。:\tInflux ->> Video Renderer"});
  _form->AddErrorMessage(6, 4, "Influx ->> Decoder");
  _form->AddErrorMessage(7, 1, "Capture ->> Smart Tee");
  saveScreenshot(_form.get(), "error_window");
}

}  // namespace
