// Saves a window's picture beside the test binary's build folder, to be looked at.
#pragma once

#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline void saveScreenshot(QWidget* widget, const char* name) {
  QCoreApplication::processEvents();
  widget->grab().save(QString(VZ_TEST_OUTPUT_DIR) + "/" + name + ".png");
}
