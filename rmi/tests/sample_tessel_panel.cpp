// A stand-in GUI program built with varzel_gui_program against the stand-in
// proxy library: it sees the proxy's entries (Initialize without a window,
// Quit) and links the GUI layer.
#include <QApplication>
#include <QLabel>

#include "property_frame.h"
#include "qt_message_box.h"
#include "tessel_flat.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::gui::installPropertyFrame();
  platform::gui::installMessageBoxHandler();
  if (!TesselInitialize()) return 0;
  QLabel label(QString::number(TesselGetNumMediaReceiver()));
  TesselQuit();
  TesselShutdown();
  return 0;
}
