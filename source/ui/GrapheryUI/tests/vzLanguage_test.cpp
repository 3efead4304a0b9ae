// Language objects: the language list from the files beside the program,
// menu captions from name lines, built-in sets, key-by-key overrides, and
// the marker file that catches a text without a key.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "TErrorMessageForm.h"
#include "TLoudmeterForm.h"
#include "TVersionInfoForm.h"
#include "gui_app.h"
#include "language_markers.h"
#include "log_capture.h"
#include "vzLanguage.h"

namespace {

// A program with a window, an action, a label, a list, a text without key and two messages.
class TestLanguage : public vzLanguage {
 public:
  TestLanguage(QMenu* menu, const QString& programPath, QWidget* window, QAction* exit, QLabel* label,
               QComboBox* combo)
      : vzLanguage(menu, programPath) {
    addWindowTitle("TestMainFormCaption", "テスト", "Test", window);
    addText("mdmExitActionCaption", "終了(&X)", "E&xit", exit);
    addText("", "未設定", "unset", [this](const QString& s) { keyless = s; });
    addText("tfLabelCaption", "ラベル", "Label", label);
    addItems("tfComboBoxItems", combo, {"一", "二", "三"}, {"One", "Two", "Three"});
    DW_STOP = addMessage("DW_STOP", "停止(&S)", "&Stop");
    DW_ERROR = addMessage("DW_ERROR", "エラー", "Error");
    addAfterApply([this] { ++applied; });
  }
  int DW_STOP = -1;
  int DW_ERROR = -1;
  QString keyless;
  int applied = 0;
};

class Language : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    _menu = std::make_unique<QMenu>();
    _window = std::make_unique<QWidget>();
    _exit = new QAction(_window.get());
    _label = new QLabel(_window.get());
    _combo = new QComboBox(_window.get());
  }
  void TearDown() override {
    _language.reset();
    _window.reset();
    _menu.reset();
  }
  void write(const QString& name, const QByteArray& content) {
    QFile f(_dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  TestLanguage& make(const QString& program = {}) {
    _language = std::make_unique<TestLanguage>(_menu.get(), program.isEmpty() ? _dir.filePath("orrinpanel") : program,
                                               _window.get(), _exit, _label, _combo);
    return *_language;
  }
  QStringList menuCaptions() const {
    QStringList list;
    for (QAction* item : _menu->actions()) list << item->text();
    return list;
  }
  QStringList comboEntries() const {
    QStringList list;
    for (int i = 0; i < _combo->count(); ++i) list << _combo->itemText(i);
    return list;
  }

  QTemporaryDir _dir;
  std::unique_ptr<QMenu> _menu;
  std::unique_ptr<QWidget> _window;
  QAction* _exit = nullptr;
  QLabel* _label = nullptr;
  QComboBox* _combo = nullptr;
  std::unique_ptr<TestLanguage> _language;
};

TEST_F(Language, WithoutFilesOffersTheTwoBuiltInLanguages) {
  TestLanguage& l = make();
  EXPECT_EQ(l.getCount(), 2);
  EXPECT_EQ(menuCaptions(), (QStringList{"Language: 0", "Language: 1"}));
  EXPECT_EQ(l.getMessage(l.DW_STOP), "");  // nothing applied yet
  EXPECT_EQ(l.getCode(0), "ja");

  l.selectCode("ja");
  EXPECT_EQ(menuCaptions(), (QStringList{"日本語(&J)", "&English"}));
  EXPECT_EQ(_window->windowTitle(), "テスト");
  EXPECT_EQ(l.getMessage(l.DW_STOP), "停止(&S)");
  EXPECT_EQ(l.keyless, "未設定");
  EXPECT_EQ(comboEntries(), (QStringList{"一", "二", "三"}));
  EXPECT_TRUE(_menu->actions()[0]->isChecked());

  _menu->actions()[1]->trigger();
  EXPECT_EQ(menuCaptions(), (QStringList{"&Japanese", "&English"}));
  EXPECT_EQ(l.getCurrentCode(), "en");
  EXPECT_EQ(_exit->text(), "E&xit");
  EXPECT_EQ(l.getMessage(l.DW_ERROR), "Error");
  EXPECT_FALSE(_menu->actions()[0]->isChecked());
  EXPECT_TRUE(_menu->actions()[1]->isChecked());
  EXPECT_EQ(l.applied, 2);  // the hooks run after every apply, with or without a file
}

TEST_F(Language, ThirdLanguageComesWithItsNamesAndStartsFromEnglish) {
  write("orrinpanel_fr.lng",
        "NotationName ja フランス語(&F)\nNotationName en &French\nNotationName fr &Français\n"
        "TestMainFormCaption Essai\nDW_STOP &Arrêt\n");
  TestLanguage& l = make();
  ASSERT_EQ(l.getCount(), 3);
  EXPECT_EQ(l.getCode(2), "fr");

  l.selectCode("ja");
  EXPECT_EQ(menuCaptions(), (QStringList{"日本語(&J)", "&English", "フランス語(&F)"}));
  l.selectCode("en");
  EXPECT_EQ(menuCaptions(), (QStringList{"&Japanese", "&English", "&French"}));
  l.selectCode("fr");
  EXPECT_EQ(menuCaptions(), (QStringList{"<ja>", "<en>", "&Français"}));
  EXPECT_EQ(_window->windowTitle(), "Essai");
  EXPECT_EQ(l.getMessage(l.DW_STOP), "&Arrêt");
  EXPECT_EQ(_exit->text(), "E&xit");  // not in the file: English
  EXPECT_EQ(l.getMessage(l.DW_ERROR), "Error");
}

TEST_F(Language, BuiltInLanguageFileNamesItsThirdLanguage) {
  write("orrinpanel_fr.lng", "NotationName fr &Français\n");
  write("orrinpanel_ja.lng", "NotationName fr &Japonais\n");
  TestLanguage& l = make();
  l.selectCode("fr");
  EXPECT_EQ(menuCaptions(), (QStringList{"&Japonais", "<en>", "&Français"}));
}

TEST_F(Language, FileLinesSetTheirKeysAsTheyStand) {
  write("orrinpanel_en.lng",
        "  \t TestMainFormCaption   Title with  blanks  \n"
        "tfLabelCaption\n"
        "mdmexitactioncaption lower case is another key\n"
        "NotationName en ignored\n"
        "A heading line that names no key\n"
        "DW_STOP first\r\n"
        "DW_STOP second\r\n"
        "tfComboBoxItems1 Deux\n"
        "tfComboBoxItems7 out of the list\n");
  TestLanguage& l = make();
  l.selectCode("EN");  // compared without regard to case
  EXPECT_EQ(l.getCurrentCode(), "en");
  EXPECT_EQ(_window->windowTitle(), "Title with  blanks  ");
  EXPECT_EQ(_label->text(), "");
  EXPECT_EQ(_exit->text(), "E&xit");
  EXPECT_EQ(l.getMessage(l.DW_STOP), "second");
  EXPECT_EQ(comboEntries(), (QStringList{"One", "Deux", "Three"}));
  EXPECT_EQ(menuCaptions()[1], "ignored");  // a name line counts when the list is built, not as a key
}

// Markup from a file is shown as it stands: no image is loaded, no markup
// drawn, whatever a label would guess of its text.
TEST_F(Language, MarkupFromAFileIsShownAsItStands) {
  const QString markup = "<img src=\"/dev/zero\"><b>bold</b>";
  write("orrinpanel_en.lng", "tfLabelCaption " + markup.toUtf8() + "\n");
  TestLanguage& l = make();
  l.selectCode("en");
  EXPECT_EQ(_label->text(), markup);
  EXPECT_EQ(_label->textFormat(), Qt::PlainText);
  _window->resize(400, 100);
  _label->resize(380, 40);
  EXPECT_FALSE(_label->grab().isNull());
  EXPECT_LT(_label->sizeHint().height(), 100);  // one line of text, no picture
}

// Qt's own texts (the standard buttons of its boxes and dialogs) follow the
// language chosen, in a window shown before the change too; a language Qt
// has no texts for leaves them English, and the log says so once.
TEST_F(Language, QtsOwnTextsFollowTheLanguage) {
  write("orrinpanel_xx.lng", "");
  make();
  QDialogButtonBox shown(QDialogButtonBox::Yes | QDialogButtonBox::No);
  shown.show();
  const auto shownTexts = [&shown] {
    QCoreApplication::processEvents();  // the language change reaches the windows
    return QStringList{shown.button(QDialogButtonBox::Yes)->text(), shown.button(QDialogButtonBox::No)->text()};
  };
  const auto newBoxYes = [] {
    QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
  };
  const QStringList japanese{"はい(&Y)", "いいえ(&N)"};
  const QStringList english{"&Yes", "&No"};
  LogCapture log;
  const struct {
    int language;  // 0 "ja", 1 "en", 2 "xx"
    const QStringList& buttons;
    std::size_t logLines;
  } cases[] = {{0, japanese, 0}, {2, english, 1}, {0, japanese, 0}, {2, english, 0}, {1, english, 0}, {0, japanese, 0}};
  for (const auto& c : cases) {
    _menu->actions()[c.language]->trigger();
    EXPECT_EQ(shownTexts(), c.buttons) << c.language;
    EXPECT_EQ(newBoxYes(), c.buttons[0]) << c.language;
    EXPECT_EQ(log.lines().size(), c.logLines) << c.language;
  }
  _language.reset();  // Qt's texts go back to its English
  EXPECT_EQ(shownTexts(), english);
}

TEST_F(Language, JapaneseFileChangesOneJapaneseText) {
  write("orrinpanel_ja.lng", "DW_ERROR 失敗\n");
  TestLanguage& l = make();
  l.selectCode("ja");
  EXPECT_EQ(l.getMessage(l.DW_ERROR), "失敗");
  EXPECT_EQ(l.getMessage(l.DW_STOP), "停止(&S)");
  l.selectCode("en");
  EXPECT_EQ(l.getMessage(l.DW_ERROR), "Error");
}

TEST_F(Language, CodePage932FileIsDecoded) {
  write("orrinpanel_ja.lng", "DW_ERROR \x92\xE2\x8E\x7E\x92\x86\r\n");  // 停止中
  TestLanguage& l = make();
  l.selectCode("ja");
  EXPECT_EQ(l.getMessage(l.DW_ERROR), "停止中");
}

TEST_F(Language, UnknownCodeSelectsNothing) {
  TestLanguage& l = make();
  l.selectCode("de");
  EXPECT_EQ(l.getCurrentIndex(), 0);
  EXPECT_EQ(l.applied, 0);
  EXPECT_EQ(_window->windowTitle(), "");
  EXPECT_EQ(menuCaptions()[0], "Language: 0");
}

TEST_F(Language, CodesComeFromTheProgramsOwnFileNames) {
  write("orrinpanel_fr_old.lng", "DW_STOP old\n");
  write("orrinpanel_fr.lng", "DW_STOP new\n");
  write("orrinpanel_EN.lng", "DW_STOP listed already\n");
  write("orrinpanel_.lng", "DW_STOP no code\n");
  write("pellamdesk_de.lng", "DW_STOP another program\n");
  write("orrinpanel_it.txt", "DW_STOP not a language file\n");
  TestLanguage& l = make();
  ASSERT_EQ(l.getCount(), 3);
  l.selectCode("fr");
  EXPECT_EQ(l.getMessage(l.DW_STOP), "new");
}

TEST_F(Language, FolderWithADotKeepsItsName) {
  ASSERT_TRUE(QDir(_dir.path()).mkpath("v1.2"));
  write("v1.2/orrinpanel_fr.lng", "DW_STOP Arrêt\n");
  TestLanguage& l = make(_dir.filePath("v1.2/orrinpanel"));
  ASSERT_EQ(l.getCount(), 3);
  EXPECT_EQ(l.languageFilePath("fr"), _dir.filePath("v1.2/orrinpanel_fr.lng"));
  l.selectCode("fr");
  EXPECT_EQ(l.getMessage(l.DW_STOP), "Arrêt");
}

TEST_F(Language, ChangedFileTakesEffectAtTheNextChoice) {
  write("orrinpanel_en.lng", "DW_STOP one\n");
  TestLanguage& l = make();
  l.selectCode("en");
  write("orrinpanel_en.lng", "DW_STOP two\n");
  EXPECT_EQ(l.getMessage(l.DW_STOP), "one");
  _menu->actions()[1]->trigger();  // the current language chosen again
  EXPECT_EQ(l.getMessage(l.DW_STOP), "two");
}

// Every text of the shared windows has a key: a file that sets every key to
// a marker leaves no other text behind.
TEST_F(Language, MarkerFileReachesEveryTextOfTheSharedWindows) {
  TLoudmeterForm loudmeter;
  TErrorMessageForm errors;
  TVersionInfoForm about({"SenderRemoteIconImage", "SenderRemoteIconBorderPanel", QPixmap(64, 64)});
  auto registerAll = [&](vzLanguage& l) {
    TLoudmeterForm::addTexts(l, &loudmeter);
    TErrorMessageForm::addTexts(l, &errors);
    TVersionInfoForm::addTexts(l, &about, "Varzel ソフトウェア v1.0", "Varzel Software v1.0");
  };
  {
    vzLanguage keysOnly(_menu.get(), _dir.filePath("orrinpanel"));
    registerAll(keysOnly);
    ASSERT_TRUE(grapheryui_testing::writeMarkerFile(keysOnly.languageFilePath("xx"), keysOnly.keys()));
  }
  vzLanguage l(_menu.get(), _dir.filePath("orrinpanel"));
  registerAll(l);
  l.selectCode("xx");
  errors.AddErrorMessage(1, 3, "Influx ->> Renderer");
  EXPECT_EQ(errors.GetLines(), QStringList{"#emf_T_WRONG_MEDIATYPE:\tInflux ->> Renderer"});
  // "L", "R" and the about box's OK (the program's OK action gives it) carry no key.
  const QRegularExpression fixed("^(L|R|OK)$");
  EXPECT_EQ(grapheryui_testing::untranslatedTexts({&loudmeter, &errors, &about}, fixed), QStringList{});
  // A text without a key shows.
  (new QLabel("design text", &about))->setObjectName("ForgottenLabel");
  EXPECT_EQ(grapheryui_testing::untranslatedTexts({&about}, fixed), QStringList{"ForgottenLabel: design text"});
  EXPECT_EQ(loudmeter.DisplayTimeComboBox->currentIndex(), 3);
}

}  // namespace
