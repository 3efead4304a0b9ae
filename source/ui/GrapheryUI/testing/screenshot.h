// Saves a window's picture beside the test binary's build folder, to be looked at.
#pragma once

#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "text_fit.h"

inline void saveScreenshot(QWidget* widget, const char* name) {
  QCoreApplication::processEvents();
  widget->grab().save(QString(VZ_TEST_OUTPUT_DIR) + "/" + name + ".png");
}

// Shows `window` as it opens, saves its picture and answers the texts it
// cuts (text_fit.h), each led by `name`; the window stays shown.
inline QStringList shootAndMeasure(QWidget* window, const QString& name) {
  window->show();
  saveScreenshot(window, qPrintable(name));
  QStringList faults;
  for (const QString& fault : grapheryui_testing::cutTexts(window)) faults << name + " " + fault;
  return faults;
}
