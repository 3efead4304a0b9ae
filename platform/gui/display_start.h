// The start of a Qt program on an X display that cannot be opened: none is
// set, no server answers at the one named, or its server goes away while
// the program starts. Qt's xcb platform then ends the process by abort()
// (status 134) after lines of its own that speak of reinstalling it.
//
// Made before the application and told once it is made (made()), it holds
// Qt's messages meanwhile. Where Qt gives up the start (its fatal message)
// and no X server takes a connection at the display's name, the messages
// held are dropped and `failed` runs; without one, the program says one
// line naming the display (say()) and ends with status 1. Where a server
// does take one, Qt failed for another cause: its messages go on as they
// came and Qt ends the process as it would have. Once the application is
// made, the messages held go on to the handler installed before, which is
// put back. No check of ours comes before Qt's own connection, so none
// races it.
//
//   platform::gui::DisplayStart start("pellamdesk", argc, argv);
//   QApplication app(argc, argv);
//   start.made();
//
// Only where Qt starts on its xcb platform (the one named by -platform or
// QT_QPA_PLATFORM, else the default); on another it holds nothing.
//
// The thread that makes the application; one at a time per process.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform::gui {

class DisplayStart {
 public:
  DisplayStart(QString program, int argc, char** argv, std::function<void()> failed = {});
  ~DisplayStart();
  DisplayStart(const DisplayStart&) = delete;
  DisplayStart& operator=(const DisplayStart&) = delete;

  // The application is made: the messages held go on, the handler before is back.
  void made();

  // The display Qt opens: its -display argument, else $DISPLAY (empty: none set).
  const QByteArray& display() const { return _display; }
  // Whether an X server takes a connection at `display` (opened and closed
  // again; false for an empty name).
  static bool opens(const QByteArray& display);
  // The line "<program>: cannot open the X display <display> (...); <then>",
  // on standard error and in the log.
  static void say(const QString& program, const QByteArray& display, const char* then);

 private:
  static void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
  // Qt gave up the start.
  void onFatal();

  QString _program;
  QByteArray _display;
  std::function<void()> _failed;
  bool _holding = false;
};

}  // namespace platform::gui
