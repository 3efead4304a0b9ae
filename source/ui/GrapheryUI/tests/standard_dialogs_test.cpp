// The data module's standard dialogs: filter texts as Qt takes them, a file
// chosen or the choice cancelled, a colour chosen in the platform's count.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include "gui_app.h"
#include "standard_dialogs.h"

namespace {

// Each "name|patterns" pair becomes "name (patterns)", with semicolons turned into blanks. A
// trailing name without patterns is dropped, and an empty or pattern-less filter gives no entries.
TEST(NameFilters, PairsOfNameAndPatterns) {
  struct Case {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"設定ファイル|*.ini", {"設定ファイル (*.ini)"}},
      {"Video Clip|*.avi;*.mpg;*.mpeg", {"Video Clip (*.avi *.mpg *.mpeg)"}},
      {"Setting File|*.ini|All|*", {"Setting File (*.ini)", "All (*)"}},
      {"Setting File|*.ini|Cut short", {"Setting File (*.ini)"}},  // a name without patterns
      {"Setting File|", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(nameFiltersOf(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

class StandardDialogs : public vz_gui_test::AppTest {
 protected:
  // A fresh temporary directory for each test, removed with the fixture.
  QTemporaryDir _dir;
};

TEST_F(StandardDialogs, FileDialogKeepsTheChosenFileAndItsSettings) {
  const QString path = _dir.filePath("receiver.ini");
  // Creates the file so that the open dialog can accept it as an existing choice.
  QFile(path).open(QIODevice::WriteOnly);
  FileDialog open(FileDialog::Kind::Open);
  open.Title = "Load Setting File";
  open.Filter = "Setting File|*.ini";
  open.DefaultExt = "ini";
  vz_gui_test::whenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Load Setting File");
    EXPECT_EQ(d->nameFilters(), QStringList{"Setting File (*.ini)"});
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
    d->selectFile(path);
    static_cast<QDialog*>(d)->accept();  // the file dialog's own accept checks the choice
  });
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName, path);

  // Cancelled: nothing chosen, the last choice kept and proposed again.
  vz_gui_test::whenShown<QFileDialog>([&](QFileDialog* d) {
    // The second Execute proposes the file chosen last time.
    EXPECT_EQ(d->selectedFiles(), QStringList{path});
    d->reject();
  });
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.FileName, path);
}

TEST_F(StandardDialogs, SaveDialogAddsTheDefaultExtension) {
  FileDialog save(FileDialog::Kind::Save);
  save.DefaultExt = "ini";
  vz_gui_test::whenShown<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    d->selectFile(_dir.filePath("new"));
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(save.Execute());
  // "new" had no extension, so DefaultExt gives "new.ini".
  EXPECT_EQ(save.FileName, _dir.filePath("new.ini"));
}

TEST_F(StandardDialogs, ColorChooserCountsRedLowest) {
  ColorChooser chooser;
  chooser.Color = 0x30201A;  // R 0x1A, G 0x20, B 0x30
  vz_gui_test::whenShown<QColorDialog>([](QColorDialog* d) {
    EXPECT_EQ(d->currentColor(), QColor(0x1A, 0x20, 0x30));
    d->setCurrentColor(QColor(1, 2, 3));
    d->accept();
  });
  ASSERT_TRUE(chooser.Execute());
  // Red is the lowest byte: 1 + 2*256 + 3*65536 = 197121.
  EXPECT_EQ(chooser.Color, 1 + 2 * 256 + 3 * 65536);

  vz_gui_test::whenShown<QColorDialog>([](QColorDialog* d) {
    d->setCurrentColor(QColor(9, 9, 9));
    d->reject();
  });
  // A rejected dialog returns false and keeps the colour chosen before, not the 9,9,9 set in the
  // dialog.
  EXPECT_FALSE(chooser.Execute());
  EXPECT_EQ(chooser.Color, 1 + 2 * 256 + 3 * 65536);
}

}  // namespace
