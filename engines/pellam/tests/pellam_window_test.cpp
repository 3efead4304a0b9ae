// The video window in its owner on the virtual display: fitted with and
// without the video's aspect, at its own size, and the owner fitted to the
// video through "ResizeForm" as the local program answers it.
#include <gtest/gtest.h>

#include "receiver_rig.h"
#include "ui_events.h"
#include "vzGraphManager.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

using namespace pellamtest;

namespace {

constexpr unsigned kStatusBar = 20;  // what the local program adds below the video

class VideoWindow : public ReceiverRig {
 protected:
  void SetUp() override {
    ReceiverRig::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(display, owner);
    XSync(display, False);
    sender->setMain(Picture::solid(352, 288, 0, 128, 0));
    sender->start();
    startEngine(3000, static_cast<HWND>(owner));
    show(status(0, group), 352, 288);
  }
  void TearDown() override {
    engine.reset();
    sender.reset();
    if (!display) return;
    XDestroyWindow(display, owner);
    XCloseDisplay(display);
  }

  void resizeOwner(unsigned width, unsigned height) {
    XResizeWindow(display, owner, width, height);
    XSync(display, False);
  }

  struct Placement {
    int x, y;
    unsigned width, height;
    friend bool operator==(const Placement&, const Placement&) = default;
  };
  Placement place() {
    (*engine)->computeVideoWindow();
    Placement p{};
    (*engine)->graphManager()->getVideoWindowPosition(p.x, p.y);
    (*engine)->graphManager()->getVideoWindowSize(p.width, p.height);
    return p;
  }

  // Answers "ResizeForm" as the local program does: the owner becomes the
  // video's size plus the status bar.
  static int fitOwner(const char* event, std::intptr_t datum, void* user) {
    auto* self = static_cast<VideoWindow*>(user);
    if (std::string(event) != engines::kResizeForm) return 0;
    unsigned width = 0, height = 0;
    engines::resizeFormSize(datum, width, height);
    self->resized.emplace_back(width, height);
    self->resizeOwner(width, height + kStatusBar);
    return 0;
  }

  Display* display = nullptr;
  Window owner = 0;
  std::vector<std::pair<unsigned, unsigned>> resized;
};

TEST_F(VideoWindow, FitsTheOwnerByPolicy) {
  Pellam& e = **engine;
  e.setVideoWindowPolicy(0);  // FitToWindow, keeping the aspect
  EXPECT_EQ(place(), (Placement{33, 0, 733, 600}));
  e.setKeepVideoAspect(false);
  EXPECT_EQ(place(), (Placement{0, 0, 800, 600}));
  e.setVideoWindowPolicy(1);  // OriginalSize
  EXPECT_EQ(place(), (Placement{224, 156, 352, 288}));
  resizeOwner(300, 200);
  EXPECT_EQ(place(), (Placement{0, 0, 352, 288})) << "an owner smaller than the video";
  e.setVideoWindowPolicy(7);  // refused: the policy stays
  EXPECT_EQ(e.getVideoWindowPolicy(), 1);
}

TEST_F(VideoWindow, ResizeFormFitsTheOwnerToTheVideo) {
  Pellam& e = **engine;
  e.setCallbackFunction(&VideoWindow::fitOwner, this);
  e.setVideoWindowPolicy(1);
  e.setFitWindowToVideo(true);
  EXPECT_EQ(place(), (Placement{0, static_cast<int>(kStatusBar / 2), 352, 288}));
  ASSERT_FALSE(resized.empty());
  EXPECT_EQ(resized.back(), (std::pair<unsigned, unsigned>{352, 288}));
  e.setFitWindowToVideo(false);
  resized.clear();
  resizeOwner(800, 600);
  EXPECT_EQ(place(), (Placement{224, 156, 352, 288}));
  EXPECT_TRUE(resized.empty());
}

}  // namespace
