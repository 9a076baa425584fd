// The X11 front end: a real window on a Linux desktop, drawn with Xlib, Xft and
// fontconfig. This file holds its lifecycle, its windows and its hooks; the
// rest is one file per concern beside it (x11.h names them).
//
// Implemented features:
//  [X] Windows: every window of the core is an X window, a top-level one a
//      frame of its own with the caption of its text, a child an X subwindow
//      of its parent at its client position; the window manager's close and
//      ping; a window destroyed from outside closes the game.
//  [X] Drawing (draw.cpp): the EDIT boxes as the core lays them out (wrapped
//      lines, first visible line and column, selection, caret, scroll bar with
//      its pressed part), the sunken client edge, the borders; only what
//      changed (the core's marks, shown_rows.h), at the next empty queue.
//  [X] Keyboard (input.cpp): keys as WM_KEYDOWN/WM_KEYUP with the character
//      they type in the code page, Alt as system keys, dead keys through an
//      input method, the key state with each message; keys typed through a
//      keymap that changes for them and back (keymap.cpp).
//  [X] Pointer (input.cpp): the buttons, moves with the left button held and
//      the wheel, posted in the main window's client area; the core routes
//      them, and its EDIT does the rest (caret, double click, drag, scroll
//      bar, context menu, the middle button's paste of PRIMARY).
//  [X] Clipboard (selection.cpp): CLIPBOARD and PRIMARY served and pasted.
//  [X] MessageBoxA (message_box.cpp) and the EDIT's context menu with its
//      access keys (menu.cpp, answered by the core's menu_answer), on one
//      popup loop (popup.cpp).
// Missing features:
//  [ ] INCR selection transfers (refused both ways: no line the game reads
//      is that long).
//  [X] The window's icon for the window manager (_NET_WM_ICON, from the
//      game's icon; window_icon.inc) and a window class per program.
//  [ ] A blinking caret, resizing the boxes with the window.
//
// Decisions of ours, where the game asks nothing precise:
// - Window size: CreateWindowExA's size (800 by 400 for the game) is the
//   outer rectangle, frame and caption included, as on the system; the core
//   answers GetClientRect with what the system's classic frame leaves
//   (window_nonclient). The X window is that client area and its client edge
//   (792 by 373 for the game), placed at the position given, through
//   WM_NORMAL_HINTS: the caption and the sizing border are the window
//   manager's, drawn around it as for every X client, so that the window
//   looks like its desktop's and no caption is drawn twice. WS_EX_CLIENTEDGE
//   is a 2-pixel sunken edge drawn inside; the client area, to which children
//   are relative, starts inside that edge (window_frame_px).
// - Text is in the 8-bit ANSI code page (Windows-1252): bytes are drawn as
//   their 1252 characters, and typed characters outside that set type nothing.
// - Fonts: the cell metrics are the core's (frontend.h); we ask fontconfig for
//   the requested face ("Courier New" gives the metric-compatible Liberation
//   Mono) at the largest pixel size whose glyphs fit that cell, and put every
//   character at its cell, so what is drawn is exactly the core's line model.
//   The default font is the system's "monospace" at the default cell.
// - Drawing is deferred to the poll at the next empty queue, as WM_PAINT is:
//   a command that writes twenty pieces draws once. Each visible line is
//   compared with what is on the screen and only the lines that differ are
//   drawn again.
// - X is asked for input every 100 microseconds while Xlib's queue is
//   empty (the clock is read every 16th idle pass), and everything queued
//   is taken at once: an idle pass with nothing new costs a count and a test
//   of memory, no system call.
// - A lost connection to the server ends the program (status 1, a line on
//   standard error), since no window is left to play in or to close.
// - The caret is steady (not blinking), a 1-pixel bar, shown in the EDIT that
//   has the focus. A selection stays highlighted when its box loses the focus
//   (the loop moves the focus after every key, and the player still wants to
//   see what Ctrl+C will copy).
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/code_page.h"
#include "platform/session_signals.h"
#include "platform/standard_output.h"
#include "platform/x11/x11.h"

namespace platform::x11 {

Driver driver;

namespace {

// How often X is asked for input when nothing is waiting on our side, and
// how many idle passes go by between two readings of the clock (a pass is
// well under a microsecond): an idle pass costs a count, and a key waits at
// most about this long before it is read.
constexpr int64_t kPollIntervalNs = 100'000;
constexpr unsigned kPassesPerClockRead = 16;

int ignore_x_error(Display*, XErrorEvent*) {
  // Requests on a window destroyed from outside fail; the core still holds
  // the window until the game destroys it, and nothing else can go wrong in
  // a way we could mend here.
  return 0;
}

// The server went away (killed, or its connection cut): the player can no
// longer see or close the window, and a script must not take it for a
// player's close. The game ends here: what it wrote is flushed, no final
// read waits for a key, and the status says that something failed. Xlib
// allows no X call from here, and would end the program itself on return.
int lost_display(Display* dpy) {
  // The keymap watcher's own connection (keymap.cpp) ends only its thread.
  // One still being opened has no handler of its own yet, and Xlib would
  // end the program on return without a word: it is opened on the game's
  // thread, so the display is taken as lost here.
  if (is_keymap_watch_display(dpy)) return 0;
  std::fflush(stdout);
  std::fprintf(stderr, "%s: lost the connection to the X display %s\n", message_prefix(),
               DisplayString(dpy));
  finish_standard_output();
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace

XWin* rec(HWND hwnd) {
  return static_cast<XWin*>(window_front_end_data(hwnd));
}

bool usable() {
  return driver.dpy != nullptr;
}

void set_title(::Window xid, std::string_view title) {
  std::string latin1(title);
  XStoreName(driver.dpy, xid, latin1.c_str());
  std::string utf8 = utf8_of_code_page(title);
  XChangeProperty(driver.dpy, xid, driver.net_wm_name, driver.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
}

void set_top_level_properties(::Window xid, int x, int y, int width, int height, bool fixed) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    hints->flags = USPosition | PPosition | USSize | PSize;
    hints->x = x;
    hints->y = y;
    hints->width = width;
    hints->height = height;
    if (fixed) {
      hints->flags |= PMinSize | PMaxSize;
      hints->min_width = hints->max_width = width;
      hints->min_height = hints->max_height = height;
    }
    XSetWMNormalHints(driver.dpy, xid, hints);
    XFree(hints);
  }
  XWMHints* wm = XAllocWMHints();
  if (wm) {
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(driver.dpy, xid, wm);
    XFree(wm);
  }
  // One window class per program, so that a desktop keeps the early
  // edition's windows apart from the game's and matches each to its menu
  // entry (StartupWMClass): the instance is the name the program was started
  // by, as ICCCM asks, and the class that name with a capital.
  XClassHint* cls = XAllocClassHint();
  if (cls) {
#ifdef __GLIBC__
    std::string name = program_invocation_short_name;
#else
    std::string name = "vorlindar";
#endif
    std::string klass = name;
    if (!klass.empty()) klass[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(klass[0])));
    cls->res_name = name.data();
    cls->res_class = klass.data();
    XSetClassHint(driver.dpy, xid, cls);
    XFree(cls);
  }
  static const unsigned long kWindowIcon[] = {
#include "platform/x11/window_icon.inc"
  };
  XChangeProperty(driver.dpy, xid, XInternAtom(driver.dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(kWindowIcon),
                  static_cast<int>(sizeof kWindowIcon / sizeof kWindowIcon[0]));
  Atom protocols[] = {driver.wm_delete, driver.net_wm_ping};
  XSetWMProtocols(driver.dpy, xid, protocols, 2);
  // _NET_WM_PID names a process on the machine that WM_CLIENT_MACHINE names.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    char* list[] = {host};
    XTextProperty machine;
    if (XStringListToTextProperty(list, 1, &machine)) {
      XSetWMClientMachine(driver.dpy, xid, &machine);
      XFree(machine.value);
    }
  }
  long pid = static_cast<long>(getpid());
  XChangeProperty(driver.dpy, xid, driver.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
}

namespace {

void bind_input_context(::Window xid) {
  if (!driver.xim || driver.xic) return;
  driver.xic = XCreateIC(driver.xim, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                         XNClientWindow, xid, XNFocusWindow, xid, nullptr);
  if (driver.xic) driver.xic_window = xid;
}

void on_window_created(HWND hwnd) {
  if (!usable()) return;
  Rect r = window_drawn_rect(hwnd);
  HWND parent = window_parent(hwnd);
  XWin* parent_rec = parent ? rec(parent) : nullptr;
  if (parent && !parent_rec) return;
  auto w = std::make_unique<XWin>();
  w->hwnd = hwnd;
  w->top_level = parent == nullptr;
  w->width = std::max(1, r.width);
  w->height = std::max(1, r.height);
  bool read_only = is_edit(hwnd) && (window_style(hwnd) & ES_READONLY);
  XSetWindowAttributes a{};
  a.background_pixel = driver.colors[read_only ? kFace : kWindow].pixel;
  a.border_pixel = 0;
  a.colormap = driver.colormap;
  a.bit_gravity = NorthWestGravity;
  a.event_mask = kEventMask;
  unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask;
  ::Window parent_xid = RootWindow(driver.dpy, driver.screen);
  int x = r.x, y = r.y;
  if (parent_rec) {
    parent_xid = parent_rec->xid;
    x += window_frame_px(parent);
    y += window_frame_px(parent);
    // Children take no keyboard events of their own: keys reach the frame,
    // which hands them to the window with the core's focus.
    a.event_mask &= ~(KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    a.do_not_propagate_mask = 0;
  }
  w->xid = XCreateWindow(driver.dpy, parent_xid, x, y, static_cast<unsigned>(w->width),
                         static_cast<unsigned>(w->height), 0, driver.depth, InputOutput,
                         driver.visual, mask, &a);
  if (!w->xid) return;
  w->draw = XftDrawCreate(driver.dpy, w->xid, driver.visual, driver.colormap);
  if (w->top_level) {
    set_top_level_properties(w->xid, r.x, r.y, w->width, w->height, false);
    w->title = window_text(hwnd);
    set_title(w->xid, w->title);
    bind_input_context(w->xid);
  } else if (window_visible(hwnd)) {
    XMapWindow(driver.dpy, w->xid);
  }
  driver.by_xid[w->xid] = hwnd;
  set_window_front_end_data(hwnd, w.release());
}

void on_window_destroyed(HWND hwnd) {
  XWin* w = rec(hwnd);
  if (!w) return;
  set_window_front_end_data(hwnd, nullptr);
  if (usable()) {
    if (w->draw) XftDrawDestroy(w->draw);
    if (driver.xic && driver.xic_window == w->xid) {
      XDestroyIC(driver.xic);
      driver.xic = nullptr;
      driver.xic_window = 0;
    }
    if (!w->gone) XDestroyWindow(driver.dpy, w->xid);
    XFlush(driver.dpy);
  }
  driver.by_xid.erase(w->xid);
  delete w;
}

void on_window_shown(HWND hwnd, bool visible) {
  XWin* w = rec(hwnd);
  if (!w || w->gone || !usable()) return;
  if (visible) {
    XMapWindow(driver.dpy, w->xid);
    // A parent mapped after its children shows them as well.
    for (HWND child : window_children(hwnd))
      if (XWin* c = rec(child); c && window_visible(child)) XMapWindow(driver.dpy, c->xid);
  } else {
    XUnmapWindow(driver.dpy, w->xid);
  }
  XFlush(driver.dpy);
  // Once the window is up, so that its start is not held up by a second
  // connection: no key reaches a window before it shows.
  if (visible && w->top_level) start_keymap_watch();
}

bool x11_open() {
  if (driver.dpy) return true;
  driver = Driver{};
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  driver.dpy = dpy;
  XSetErrorHandler(ignore_x_error);
  XSetIOErrorHandler(lost_display);
  driver.screen = DefaultScreen(dpy);
  driver.visual = DefaultVisual(dpy, driver.screen);
  driver.colormap = DefaultColormap(dpy, driver.screen);
  driver.depth = DefaultDepth(dpy, driver.screen);
  allocate_colors();
  driver.gc = XCreateGC(dpy, RootWindow(dpy, driver.screen), 0, nullptr);
  driver.wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  driver.wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  driver.net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
  driver.utf8_string = XInternAtom(dpy, "UTF8_STRING", False);
  driver.net_wm_ping = XInternAtom(dpy, "_NET_WM_PING", False);
  driver.net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
  driver.net_wm_window_type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
  driver.net_wm_type_dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  driver.net_wm_state = XInternAtom(dpy, "_NET_WM_STATE", False);
  driver.net_wm_state_above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
  driver.clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  driver.targets = XInternAtom(dpy, "TARGETS", False);
  driver.incr = XInternAtom(dpy, "INCR", False);
  driver.text_atom = XInternAtom(dpy, "TEXT", False);
  driver.paste_property = XInternAtom(dpy, "VORLINDAR_PASTE", False);
  // Never mapped: it owns our selections and receives what others send.
  driver.selection_window =
      XCreateSimpleWindow(dpy, RootWindow(dpy, driver.screen), -10, -10, 1, 1, 0, 0, 0);
  // Held keys repeat as presses alone, as the system's WM_KEYDOWN repeats do.
  XkbSetDetectableAutoRepeat(dpy, True, nullptr);
  // Composed characters (dead keys) come through an input method when one
  // opens; the program's locale is left alone, since the game's number
  // formatting depends on it.
  XSetLocaleModifiers("");
  driver.xim = XOpenIM(dpy, nullptr, nullptr, nullptr);
  driver.system_font = load_system_font();
  // SIGINT, SIGTERM and SIGHUP close the window as the console's do, and the
  // teardown runs (session_signals.h).
  platform::begin_session_signals(STDIN_FILENO, platform::SessionHooks{});
  return true;
}

void x11_close() {
  if (!driver.dpy) return;
  platform::end_session_signals();
  stop_keymap_watch();
  for (HWND hwnd : all_windows()) {
    if (XWin* w = rec(hwnd)) {
      set_window_front_end_data(hwnd, nullptr);
      if (w->draw) XftDrawDestroy(w->draw);
      delete w;
    }
  }
  if (driver.xic) XDestroyIC(driver.xic);
  if (driver.xim) XCloseIM(driver.xim);
  close_fonts();
  XFreeGC(driver.dpy, driver.gc);
  XCloseDisplay(driver.dpy);
  driver = Driver{};
}

void x11_poll() {
  platform::act_on_session_signals();
  if (!usable()) return;
  // Xlib's own queue first (XQLength asks nothing of the server); the
  // connection is read only when the queue is empty, since Xlib reads
  // nothing while it holds events.
  if (XQLength(driver.dpy) == 0 && ++driver.idle_passes % kPassesPerClockRead == 0) {
    const int64_t now = monotonic_ns();
    // Reads what the server has sent (and sends what we hold).
    if (now - driver.last_check_ns >= kPollIntervalNs) {
      driver.last_check_ns = now;
      XPending(driver.dpy);
    }
  }
  if (XQLength(driver.dpy) > 0) drain_events();
}

}  // namespace

// extern: the build's table of front ends (front_end_table.cpp) points at it.
extern const FrontEnd kFrontEnd{
    .name = "x11",
    .run = {.open = x11_open, .close = x11_close, .poll = x11_poll, .paint = draw_dirty},
    .windows = {.created = on_window_created,
                .destroyed = on_window_destroyed,
                .shown = on_window_shown},
    .clipboard = {.set = set_selection, .request = request_paste, .has_text = clipboard_has_text},
    .popups = {.message_box = show_message_box, .track_menu = track_menu},
};

Counts counts() {
  if (!usable()) return Counts{};
  Counts c = driver.counts;
  c.requests = NextRequest(driver.dpy);
  return c;
}

}  // namespace platform::x11
