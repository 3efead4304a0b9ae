// Catches texts a window cuts: every text of a shown window (labels, buttons,
// group-box titles, combo-box entries, menu-bar titles, table headings)
// measured with its control's own font against the room the control gives
// it, and every such control that lies partly outside the window or outside
// the parent that clips it (a scroll area's viewport included).
//
//   window->show();
//   EXPECT_EQ(cutTexts(window).join("\n").toStdString(), "");
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace grapheryui_testing {

// One line per fault: "<object name>: <text> needs W x H, has W x H" or
// "<object name>: <text> outside its window".
QStringList cutTexts(QWidget* window);

}  // namespace grapheryui_testing
