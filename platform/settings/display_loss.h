// X display connections that break (the X server ended, a logout, a closed
// remote desktop) without ending the process from a stray thread. Xlib's
// default I/O error handler calls exit() on whichever thread meets the
// break first, while the program's other threads go on: exit handlers that
// wait for them (an engine's lock) may then wait for ever.
//
// Our own connections (a video window's, the pointer's, a geometry query's)
// are guarded: on a break their owner notes it, the log says so once, and
// the calling thread returns; Xlib then fails every call on that connection
// at once. The program ends by its own road (a Qt program's when
// its own connection breaks). A connection nobody guarded (Qt's) keeps the
// handler installed before ours.
//
// Guarding takes Xlib's own calls, made by whoever opened the connection,
// with an exit handler of its own that releases the display (Xlib leaves it
// locked to the thread that met the break, and every other thread's call on
// it would wait for ever) and then calls broken():
//
//   platform::display::guard(display);
//   platform::display::replaced(XSetIOErrorHandler(&platform::display::ioErrorHandler));
//   XSetIOErrorExitHandler(display, &onBroken, &lost);
//   ...
//   XCloseDisplay(display);
//   platform::display::unguard(display);
//
// One state for the process in the shared runtime, whichever library or
// plug-in guards; without Xlib's headers. Any thread.
#pragma once

struct _XDisplay;

namespace platform::display {

using IoErrorHandler = int (*)(_XDisplay*);

// The process's Xlib I/O error handler: returns for a guarded connection
// (its exit handler runs next), hands any other to the handler it replaced.
int ioErrorHandler(_XDisplay* display);
// Notes what installing ioErrorHandler replaced; ioErrorHandler itself is
// no handler to hand on to.
void replaced(IoErrorHandler previous);

// What a guarded connection's exit handler calls once it released the
// display: says once in the log that a display connection broke.
void broken();

void guard(_XDisplay* display);
void unguard(_XDisplay* display);

}  // namespace platform::display
