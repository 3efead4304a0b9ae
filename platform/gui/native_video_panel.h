// A panel with its own native window, into which an engine renders video:
// the program hands nativeId() to the engine, whose video renderer adopts
// its own X11 window as a child of it (platform/devices). The panel paints
// only its background colour; the video window lies above it.
//
// GUI thread only. Needs the xcb platform to embed anything; on other
// platforms (offscreen tests) nativeId() is whatever Qt answers, which an
// engine's renderer refuses as an owner and then renders off screen.
#pragma once

#include <QWidget>

#include "message_box.h"

namespace platform::gui {

class NativeVideoPanel : public QWidget {
 public:
  explicit NativeVideoPanel(QWidget* parent = nullptr);

  // The X11 window id of the panel, created on first call and known to the
  // X server when this returns (another display connection may use it at once).
  WindowHandle nativeId();
  void setColor(const QColor& color);
};

}  // namespace platform::gui
