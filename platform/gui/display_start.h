// The start of a Qt program on an X display that cannot be opened: none is
// set, no server answers at the one named, or its server goes away while
// the program starts. Qt's xcb platform then ends the process by abort()
// (status 134) after lines of its own that speak of reinstalling it, or,
// where the server went between its connection and the connection's setup,
// by a segmentation fault.
//
// Made before the application and told once it is made (made()), it holds
// Qt's messages meanwhile. Where Qt gives up the start (its fatal message,
// or a segmentation fault while the application is made) and no X server
// takes a connection at the display's name, the messages held are dropped
// and the program says one line naming the display (say()) and ends with
// status 1, or, `Fallback::WithoutDisplay`, starts again without $DISPLAY (the same
// program and arguments). Where a server does take one, Qt failed for
// another cause: its messages go on as they came and the process ends as it
// would have. Once the application is made, the messages held go on to the
// handler installed before, which is put back. No check of ours comes
// before Qt's own connection, so none races it.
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

#include <string>
#include <vector>

namespace platform::gui {

class DisplayStart {
 public:
  enum class Fallback { End, WithoutDisplay };

  DisplayStart(QString program, int argc, char** argv, Fallback fallback = Fallback::End);
  ~DisplayStart();
  DisplayStart(const DisplayStart&) = delete;
  DisplayStart& operator=(const DisplayStart&) = delete;

  // The application is made: the messages held go on, the handlers before are back.
  void made();

  // The display Qt opens: its -display argument, else $DISPLAY (empty: none set).
  const QByteArray& display() const { return _display; }
  // Whether an X server takes a connection at `display` (opened and closed
  // again; false for an empty name).
  static bool opens(const QByteArray& display);
  // The line "<program>: cannot open the X display <display> (...); <then>".
  static std::string line(const QString& program, const QByteArray& display, const char* then);
  // The line on standard error and in the log.
  static void say(const QString& program, const QByteArray& display, const char* then);

 private:
  // The line without the program's name and the line end: the log's.
  static std::string reason(const QByteArray& display, const char* then);
  static void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
  static void onCrash(int signal);
  // Qt gave up: the line, then the program again without a display or the end.
  [[noreturn]] void fallBack() const;

  QString _program;
  QByteArray _display;
  Fallback _fallback;
  const char* _then = "ending";  // what the program does instead
  bool _holding = false;
  // Made before Qt starts, for a crash's handler (which may not allocate):
  std::string _line;    // what fallBack() says
  std::string _socket;  // the socket of the display's server on this machine; empty for another kind
  std::vector<std::string> _again;        // the arguments, for the start again
  std::vector<std::string> _environment;  // the environment without $DISPLAY, for it too
  std::vector<char*> _againArgv, _againEnvp;
};

}  // namespace platform::gui
