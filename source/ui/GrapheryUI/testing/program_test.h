// A GUI program of this build started over the recording fake: its main
// form `Form` (made by Form::create from the program's path, holding its
// MainDataModule and Language) with every window, shown off screen, with
// its language files in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "action.h"
#include "flat_fake.h"
#include "gui_app.h"

namespace vz_gui_test {

template <class Form>
class ProgramTest : public AppTest {
 protected:
  // `program`: the executable's name; `guiSection`: the registry section
  // that holds the program's "Language".
  ProgramTest(const char* program, const char* guiSection) : _program(program), _guiSection(guiSection) {}

  void SetUp() override {
    AppTest::SetUp();
    flat_fake::reset();
    ASSERT_TRUE(_dir.isValid());
    _programPath = _dir.filePath(_program);
  }
  void TearDown() override {
    _form.reset();
    flat_fake::reset();
    AppTest::TearDown();
  }

  // Starts the program in `language` ("" for none stored), shows its main
  // form and forgets the start's calls.
  Form& start(const char* language = "en") {
    if (*language != '\0') flat_fake::setRegistry(_guiSection, "Language", language);
    _form = Form::create(_programPath);
    EXPECT_NE(_form, nullptr);
    created(*_form);
    _form->show();
    QApplication::processEvents();
    flat_fake::clearCalls();
    return *_form;
  }
  // What the tests change in the form before it shows.
  virtual void created(Form&) {}

  auto& dm() { return *_form->MainDataModule; }
  auto& language() { return *_form->Language; }
  QString message(int index) { return language().getMessage(index); }
  // The action named `name` of any of the data module's lists, or null.
  platform::gui::Action* action(const QString& name) {
    return dm().template findChild<platform::gui::Action*>(name, Qt::FindChildrenRecursively);
  }
  // What opening `menu` does: its actions' Updates, then its own action.
  static void open(QMenu* menu) { emit menu->aboutToShow(); }

  QTemporaryDir _dir;
  QString _programPath;
  std::unique_ptr<Form> _form;

 private:
  const char* _program;
  const char* _guiSection;
};

}  // namespace vz_gui_test
