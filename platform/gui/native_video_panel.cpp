#include "native_video_panel.h"

#include <QGuiApplication>
#include <QPalette>

#include <xcb/xcb.h>

namespace platform::gui {
namespace {

// Makes the X server process what Qt has sent so far (the panel's window
// is then known to other display connections).
void syncWithServer() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

NativeVideoPanel::NativeVideoPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NativeWindow);
  // Native ancestors are not needed: the panel's window is a child of the top level's.
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAutoFillBackground(true);
}

WindowHandle NativeVideoPanel::nativeId() {
  const bool created = testAttribute(Qt::WA_WState_Created);
  const auto id = static_cast<WindowHandle>(winId());
  if (!created) syncWithServer();
  return id;
}

void NativeVideoPanel::setColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
}

}  // namespace platform::gui
