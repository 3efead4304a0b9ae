// The start of every GUI program and the centring of its windows.
//
// A program's main() only says what differs:
//
//   int main(int argc, char** argv) {
//     return RunGuiProgram(argc, argv, {"orrinpanel", {}, [] {
//       return TSenderMainForm::create();  // null when OrrinInitialize failed
//     }, [] { return drawProgramIcon(QColor(0, 96, 160), 'S'); }});
//   }
//
// RunGuiProgram makes the application (on the xcb platform where an X
// display is, so video windows embed by window id), installs the Qt
// message-box handler and property frame for the whole process (boxes and
// property pages raised inside the engine libraries included), creates the main form, whose constructor
// creates, centres and binds every other window, shows it and runs the
// event loop until the main form has closed; then it frees the main form
// (whose destructor shuts its engine library down). A null main form ends
// the program at once, before any window shows. An exception that escapes
// the main form's creation or an event handler is shown in a message box
// and ends the program. SIGTERM, SIGINT and SIGHUP end it as the main
// form's Exit does (its close), modal windows and boxes closed first; one
// that comes while the main form is made ends the program once it is made.
// `--help` (or -h) prints the program's usage and ends it with 0 before
// anything starts. An X display that cannot be opened (none set, no server
// at the one named, a server gone while the program starts) ends it with 1
// and one line naming the display (platform/gui display_start.h).
// A display that goes away ends it at once with 1, the main form closed and
// freed as Exit does (platform/gui display_end.h); one that goes while the
// main form is made ends it with 1 before anything is saved. The result is
// 0, but where the display went away (1) or the main form was not made and
// nothing was thrown: its engine did not start, and the result is the
// design's `notStarted` (a desk's 1).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

struct GuiProgramDesign {
  QString name;  // the program's name: application name, caption of the exception box
  QIcon icon;    // every window's icon
  std::function<std::unique_ptr<QWidget>()> createMainForm;
  // Draws every window's icon in place of `icon` once the application
  // exists (a pixmap cannot be made before it).
  std::function<QPixmap()> drawIcon = {};
  // The exit code when no main form was made (its engine did not start),
  // said on standard error unless 0.
  int notStarted = 0;
  // What `--help` says of the program, below its usage line (lines ending in
  // a line end).
  QString about = {};
};

int RunGuiProgram(int argc, char** argv, const GuiProgramDesign& design);
// What `--help` prints: the usage line, `about`, and what every program
// shares (its display, its end).
QString GuiProgramUsage(const GuiProgramDesign& design);

// Places `control` in the middle of the desktop (the primary screen); no
// change without one.
void CenterOnDesktop(QWidget* control);
// Grows `window` to the size its contents need (its layout's size hint, a
// main window's menu bar whole) where that is larger than its size, never
// shrinking it; a window of fixed size stays fixed at the new size.
void GrowToContents(QWidget* window);
// The width a main window needs to show its menu bar and its status bar
// whole (a menu bar hides behind "»" what its width does not hold).
int BarsWidth(const QWidget* window);
// The width `label` needs to show the widest of `texts` whole, frame and
// margins included.
int WidthForTexts(const QLabel* label, const QStringList& texts);
// The top-left corner of a window of `size` centred on `desktop`: half the
// room on each side, rounded toward zero (negative when the window is larger).
QPoint CenteredPosition(QSize size, QRect desktop);
