// The one loop of our popups, the message box and the context menu: each
// holds the loop of its caller while it is up, as the system's modal box and
// menu do. Meanwhile the program's other windows are drawn and selection
// requests answered, but take no input; a close request for the main window
// made meanwhile is honoured after.
#include <poll.h>

#include "platform/x11/x11.h"

namespace platform::x11 {
namespace {

// Waits on the connection rather than in XNextEvent, looking again every
// 100 ms. A server that goes away ends the program from Xlib's I/O error
// handler (x11.cpp). False once the connection is closed.
bool next_event(XEvent& ev) {
  while (usable()) {
    if (XPending(driver.dpy) > 0) {
      XNextEvent(driver.dpy, &ev);
      return true;
    }
    pollfd p{ConnectionNumber(driver.dpy), POLLIN, 0};
    poll(&p, 1, 100);
  }
  return false;
}

}  // namespace

XWin create_popup(int x, int y, int width, int height, XSetWindowAttributes& attributes,
                  unsigned long mask) {
  XWin popup;
  attributes.colormap = driver.colormap;
  popup.xid =
      XCreateWindow(driver.dpy, RootWindow(driver.dpy, driver.screen), x, y,
                    static_cast<unsigned>(width), static_cast<unsigned>(height), 0, driver.depth,
                    InputOutput, driver.visual, mask | CWColormap, &attributes);
  popup.draw = XftDrawCreate(driver.dpy, popup.xid, driver.visual, driver.colormap);
  popup.width = width;
  popup.height = height;
  return popup;
}

void run_popup(XWin& popup, bool grabbed, const std::function<bool(XEvent&)>& on_event) {
  driver.in_modal = true;
  bool done = false;
  XEvent ev;
  while (!done && next_event(ev)) {
    if (driver.xic && XFilterEvent(&ev, None)) continue;
    if (ev.xany.window != popup.xid) {
      handle_event(ev);
      draw_dirty();
      continue;
    }
    if (ev.type == DestroyNotify) {
      popup.gone = true;
      done = true;
    } else {
      done = on_event(ev);
    }
    XFlush(driver.dpy);
  }
  driver.in_modal = false;
  if (usable()) {
    if (grabbed) {
      XUngrabPointer(driver.dpy, CurrentTime);
      XUngrabKeyboard(driver.dpy, CurrentTime);
    }
    XftDrawDestroy(popup.draw);
    if (!popup.gone) XDestroyWindow(driver.dpy, popup.xid);
    XFlush(driver.dpy);
  }
  if (driver.close_after_modal) {
    driver.close_after_modal = false;
    if (HWND main = main_window()) request_close(main);
  }
}

}  // namespace platform::x11
