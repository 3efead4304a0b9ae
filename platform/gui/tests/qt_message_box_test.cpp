// The Qt message-box handler: the buttons each set shows, the answer each
// button gives, UTF-8 texts, callers on other threads (also once the
// program ends), and no application.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEventLoop>
#include <QMessageBox>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "gui_app.h"
#include "qt_message_box.h"

namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;
using vz_gui_test::whenShown;

struct BoxCase {
  const char* name;
  MessageBoxButtons buttons;
  QMessageBox::StandardButtons shown;
  QMessageBox::StandardButton click;  // NoButton: close the box instead
  MessageBoxAnswer answer;
};
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class QtMessageBox : public ::testing::TestWithParam<BoxCase> {
 protected:
  void SetUp() override {
    _app = vz_gui_test::makeApplication();
    _previous = platform::gui::installMessageBoxHandler();
  }
  void TearDown() override {
    platform::setMessageBoxHandler(_previous);
    _app.reset();
  }

  // Answers the shown box with the case's button, checking what it shows.
  static void answerWith(const BoxCase& c) {
    whenShown<QMessageBox>([c](QMessageBox* box) {
      EXPECT_EQ(box->text(), QString::fromUtf8("保存できません: ü"));
      EXPECT_EQ(box->windowTitle(), QString::fromUtf8("設定"));
      QMessageBox::StandardButtons shown;
      for (QAbstractButton* b : box->buttons()) shown |= box->standardButton(b);
      EXPECT_EQ(shown, c.shown);
      if (c.click == QMessageBox::NoButton)
        box->close();
      else
        box->button(c.click)->click();
    });
  }

  std::unique_ptr<QApplication> _app;
  platform::MessageBoxHandler _previous;
};

TEST_P(QtMessageBox, ShowsTheSetAndAnswersTheButton) {
  const BoxCase& c = GetParam();
  answerWith(c);
  EXPECT_EQ(platform::messageBox("保存できません: ü", "設定", c.buttons), c.answer);
}

using B = QMessageBox;
INSTANTIATE_TEST_SUITE_P(
    Sets, QtMessageBox,
    ::testing::Values(
        BoxCase{"Ok", MessageBoxButtons::Ok, B::Ok, B::Ok, MessageBoxAnswer::Ok},
        BoxCase{"OkCancel", MessageBoxButtons::OkCancel, B::Ok | B::Cancel, B::Cancel, MessageBoxAnswer::Cancel},
        BoxCase{"AbortRetryIgnore", MessageBoxButtons::AbortRetryIgnore, B::Abort | B::Retry | B::Ignore, B::Retry,
                MessageBoxAnswer::Retry},
        BoxCase{"YesNoCancel", MessageBoxButtons::YesNoCancel, B::Yes | B::No | B::Cancel, B::No,
                MessageBoxAnswer::No},
        BoxCase{"YesNo", MessageBoxButtons::YesNo, B::Yes | B::No, B::Yes, MessageBoxAnswer::Yes},
        BoxCase{"RetryCancel", MessageBoxButtons::RetryCancel, B::Retry | B::Cancel, B::Retry,
                MessageBoxAnswer::Retry},
        BoxCase{"ClosedYesNoCancel", MessageBoxButtons::YesNoCancel, B::Yes | B::No | B::Cancel, B::NoButton,
                MessageBoxAnswer::Cancel},
        BoxCase{"ClosedAbortRetryIgnore", MessageBoxButtons::AbortRetryIgnore, B::Abort | B::Retry | B::Ignore,
                B::NoButton, MessageBoxAnswer::Abort}),
    [](const auto& p) { return std::string(p.param.name); });

class QtMessageBoxThread : public QtMessageBox {};

TEST_F(QtMessageBoxThread, CallerOnAnotherThreadGetsTheAnswer) {
  answerWith({"", MessageBoxButtons::RetryCancel, B::Retry | B::Cancel, B::Cancel, MessageBoxAnswer::Cancel});
  std::atomic<MessageBoxAnswer> answer{MessageBoxAnswer::Ok};
  QEventLoop loop;
  std::thread caller([&] {
    answer = platform::messageBox("保存できません: ü", "設定", MessageBoxButtons::RetryCancel);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  caller.join();
  EXPECT_EQ(answer, MessageBoxAnswer::Cancel);
}

// Once the program ends, a box raised on another thread answers at once as
// closed: the GUI thread, which may be waiting for that thread (a shutdown
// that stops an engine), takes no turn to show it.
TEST_F(QtMessageBoxThread, CallerOnAnotherThreadGetsTheCloseAnswerOnceTheProgramEnds) {
  platform::gui::answerBoxesAsClosed();
  auto answer = std::async(std::launch::async,
                           [] { return platform::messageBox("text", "caption", MessageBoxButtons::RetryCancel); });
  const bool answered = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    QCoreApplication::processEvents();  // lets a box that waits for the GUI thread answer
  platform::gui::answerBoxesAsClosed(false);
  EXPECT_TRUE(answered) << "the caller waited for the GUI thread";
  EXPECT_EQ(answer.get(), MessageBoxAnswer::Cancel);
}

// The box follows the program's language where it has a text: the caption
// "Error", the line that names the registration tool and the buttons; a
// given text stands as it is in every language.
TEST_F(QtMessageBoxThread, FollowsTheLanguageWhereItHasATextAndKeepsTheGivenText) {
  const std::string hint(platform::kRegisterPlugInsHint);
  const std::string text = "The following DirectShow Filter was not found.\n\n・Video Renderer\n\n" + hint;
  const struct {
    const char* language;
    const char* caption;
    const char* hintShown;
    const char* abort;
  } cases[] = {{"ja", "エラー", "プラグインを登録するには varzel-register を実行してください。", "中止(&A)"},
               {"en", "Error", "Run varzel-register to register the plug-ins.", "Abort"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    platform::gui::setMessageBoxLanguage(c.language);
    whenShown<QMessageBox>([&](QMessageBox* box) {
      EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.caption));
      EXPECT_EQ(box->text(), QString::fromUtf8("The following DirectShow Filter was not found.\n\n・Video Renderer\n\n") +
                                 QString::fromUtf8(c.hintShown));
      EXPECT_EQ(box->button(QMessageBox::Abort)->text(), QString::fromUtf8(c.abort));
      box->button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(platform::messageBox(text, "Error", MessageBoxButtons::AbortRetryIgnore), MessageBoxAnswer::Retry);
  }
  platform::gui::setMessageBoxLanguage({});
}

TEST(QtMessageBoxNoApplication, AnswersAsWithoutAHandler) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  const auto previous = platform::gui::installMessageBoxHandler();
  EXPECT_EQ(platform::messageBox("text", "caption", MessageBoxButtons::AbortRetryIgnore), MessageBoxAnswer::Abort);
  platform::setMessageBoxHandler(previous);
}

}  // namespace
