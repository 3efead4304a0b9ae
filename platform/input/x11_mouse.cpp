#include "x11_mouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <atomic>
#include <cstdlib>

#include "display_loss.h"

namespace platform::input {
namespace {

// X11 buttons 8 to 12 become buttons 3 to 7.
constexpr int kFirstExtraButton = 8;
constexpr int kExtraButtons = 5;

}  // namespace

struct X11Mouse::Impl {
  Display* display = nullptr;
  Window root = 0;
  int xiOpcode = -1;  // -1: no XInput2
  int pointer = 0;    // XInput2 id of the master pointer
  std::int32_t wheel = 0;  // raw wheel movement not yet reported
  std::atomic<bool> lost{false};  // the connection broke (set by Xlib's exit handler)

  ~Impl() {
    if (!display) return;
    XCloseDisplay(display);
    platform::display::unguard(display);
  }

  // A break of the connection ends nothing (display_loss.h): calls fail from then on.
  void guard() {
    platform::display::guard(display);
    platform::display::replaced(XSetIOErrorHandler(&platform::display::ioErrorHandler));
    XSetIOErrorExitHandler(display, &onBroken, this);
  }
  // Xlib's exit handler, on the thread that met the break; Xlib leaves the
  // display locked to that thread, and the other threads' calls would wait.
  static void onBroken(Display* broken, void* self) {
    XUnlockDisplay(broken);
    static_cast<Impl*>(self)->lost = true;
    platform::display::broken();
  }

  // Counts the wheel notches among the raw events queued so far. Smooth-scrolling
  // devices report them too: the server adds raw button events (flagged as
  // emulated) for each whole step of their scroll axis.
  void takeEvents() {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      XGenericEventCookie* cookie = &event.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != xiOpcode || !XGetEventData(display, cookie)) continue;
      if (cookie->evtype == XI_RawButtonPress) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        if (raw->detail == 4) wheel += kWheelNotch;
        else if (raw->detail == 5) wheel -= kWheelNotch;
      }
      XFreeEventData(display, cookie);
    }
  }

  // The master pointer: this client's, else the first one the server lists.
  int masterPointer() const {
    int id = 0;
    if (XIGetClientPointer(display, None, &id) && id > 0) return id;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllMasterDevices, &count);
    id = 0;
    for (int i = 0; i < count && id == 0; ++i)
      if (devices[i].use == XIMasterPointer) id = devices[i].deviceid;
    if (devices) XIFreeDeviceInfo(devices);
    return id;
  }

  // Buttons 8 to 12 of the master pointer as bits 3 to 7.
  std::uint8_t extraButtons() const {
    Window rootReturn = 0, child = 0;
    double rootX = 0, rootY = 0, x = 0, y = 0;
    XIButtonState buttons{};
    XIModifierState modifiers{};
    XIGroupState group{};
    XIQueryPointer(display, pointer, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons, &modifiers, &group);
    std::uint8_t bits = 0;
    for (int i = 0; i < kExtraButtons; ++i) {
      const int button = kFirstExtraButton + i;
      if (button < buttons.mask_len * 8 && XIMaskIsSet(buttons.mask, button)) bits |= static_cast<std::uint8_t>(8 << i);
    }
    XFree(buttons.mask);
    return bits;
  }
};

X11Mouse::X11Mouse(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
X11Mouse::~X11Mouse() = default;

std::unique_ptr<X11Mouse> X11Mouse::open(const char* display, std::string* error) {
  const char* name = display ? display : std::getenv("DISPLAY");
  if (!name || !*name) {
    if (error) *error = "no pointer device: no display (DISPLAY is not set)";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(name);
  if (!impl->display) {
    if (error) *error = std::string("no pointer device: cannot open display ") + name;
    return nullptr;
  }
  impl->guard();
  // Xlib takes its socket now, or finds the connection broken already: a
  // first request that had to take it would get no room on a broken one.
  XFlush(impl->display);
  if (impl->lost) {
    if (error) *error = std::string("no pointer device: display ") + name + " went away";
    return nullptr;
  }
  impl->root = DefaultRootWindow(impl->display);

  int opcode = 0, firstEvent = 0, firstError = 0;
  int major = 2, minor = 2;
  if (XQueryExtension(impl->display, "XInputExtension", &opcode, &firstEvent, &firstError) &&
      XIQueryVersion(impl->display, &major, &minor) == Success && major >= 2 &&
      (impl->pointer = impl->masterPointer()) > 0) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    if (XISelectEvents(impl->display, impl->root, &mask, 1) == Success) impl->xiOpcode = opcode;
    XSync(impl->display, False);
  }
  return std::unique_ptr<X11Mouse>(new X11Mouse(std::move(impl)));
}

bool X11Mouse::poll(MouseState& state) {
  Impl& m = *_impl;
  if (m.lost) return false;
  Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  // False: the pointer is on another screen of the display.
  if (!XQueryPointer(m.display, m.root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask)) return false;
  std::uint8_t buttons = 0;
  if (mask & Button1Mask) buttons |= 1;
  if (mask & Button3Mask) buttons |= 2;
  if (mask & Button2Mask) buttons |= 4;
  if (m.xiOpcode >= 0) {
    buttons |= m.extraButtons();
    m.takeEvents();
  }
  state.x = rootX;
  state.y = rootY;
  state.buttons = buttons;
  state.wheel = m.wheel;
  m.wheel = 0;
  return true;
}

ScreenSize X11Mouse::screenSize() {
  if (_impl->lost) return {};
  Window rootReturn = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(_impl->display, _impl->root, &rootReturn, &x, &y, &width, &height, &border, &depth)) return {};
  return {static_cast<int>(width), static_cast<int>(height)};
}

bool X11Mouse::hasWheel() const { return _impl->xiOpcode >= 0; }

}  // namespace platform::input
