// The native video panel on X: its window id is usable at once by another
// display connection, and the video renderer's window becomes its child.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstdlib>

#include "gui_app.h"
#include "native_video_panel.h"
#include "x11_video_window.h"

namespace {

// The parent of `window` as the server knows it, or 0.
xcb_window_t parentOf(std::uintptr_t window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_window_t parent = 0;
  if (xcb_connection_has_error(c) == 0) {
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(window)), nullptr);
    if (reply != nullptr) parent = reply->parent;
    std::free(reply);
  }
  xcb_disconnect(c);
  return parent;
}

TEST(NativeVideoPanel, RendererWindowBecomesAChildOfThePanel) {
  auto app = vz_gui_test::makeApplication();
  QWidget form;
  form.resize(366, 344);
  auto* panel = new platform::gui::NativeVideoPanel(&form);
  panel->setColor(Qt::darkBlue);
  auto* layout = new QVBoxLayout(&form);
  layout->addWidget(panel);
  // The engine gets the id at its start, before the form shows.
  const platform::WindowHandle id = panel->nativeId();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(panel->nativeId(), id);
  EXPECT_NE(id, static_cast<platform::WindowHandle>(form.winId()));

  auto video = platform::devices::X11VideoWindow::open(160, 120);
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(video->setOwner(id, 10, 10));
  EXPECT_EQ(parentOf(video->id()), id);
  form.show();
  QCoreApplication::processEvents();
  video->setVisible(true);
  EXPECT_EQ(parentOf(video->id()), id);
}

}  // namespace
