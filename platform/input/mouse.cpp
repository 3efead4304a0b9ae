/*
 * Picks the mice: the installed lister's, else the X11 pointer when X11Mouse::open gives one.
 */
#include "mouse.h"

#include <mutex>

#include "x11_mouse.h"

namespace platform::input {
namespace {

std::mutex listerMutex;
MouseLister installedLister;  // guarded by listerMutex

}  // namespace

std::vector<std::unique_ptr<Mouse>> attachedMice() {
  MouseLister lister;
  {
    std::lock_guard lock(listerMutex);
    // The lister is copied under the lock and called outside it, so a lister may itself call
    // setMouseLister.
    lister = installedLister;
  }
  if (lister) return lister();
  std::vector<std::unique_ptr<Mouse>> mice;
  if (auto mouse = X11Mouse::open()) mice.push_back(std::move(mouse));
  return mice;
}

MouseLister setMouseLister(MouseLister lister) {
  std::lock_guard lock(listerMutex);
  std::swap(lister, installedLister);
  return lister;
}

}  // namespace platform::input
