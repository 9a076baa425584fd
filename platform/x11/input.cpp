// Input: X's keys and pointer turned into the core's input messages (the
// queue routes the pointer to the window under it), and the events of the
// core's windows.
//
// Keys go to post_desktop_key, which decides what Ctrl and Alt make of them.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <string_view>

#include "platform/code_page.h"
#include "platform/x11/x11.h"

namespace platform::x11 {
namespace {

// One row of the table below. types_nothing defaults to false, so only the rows that name kNoChar
// have their character dropped in on_key.
struct KeysymKey {
  KeySym sym;
  UINT vk;
  // Keys that type no character even when X gives them one (Delete gives
  // 127, the keypad's navigation keys give nothing useful).
  bool types_nothing = false;
};

// The key of every X symbol that is not a letter, a digit, a keypad digit or
// a function key (vk_for_keysym has those as ranges), by its unshifted symbol.
constexpr bool kNoChar = true;
// Several symbols may share one key code, as the left and right Shift do, but a symbol has one
// row, so the order of rows does not matter. Shifted symbols have no row: on_key looks a key up by
// its base symbol, so the colon is found as XK_semicolon.
constexpr KeysymKey kKeysymKeys[] = {
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Escape, VK_ESCAPE},
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_space, VK_SPACE},
    {XK_KP_Space, VK_SPACE},
    {XK_Delete, VK_DELETE, kNoChar},
    {XK_KP_Delete, VK_DELETE, kNoChar},
    {XK_Insert, VK_INSERT, kNoChar},
    {XK_KP_Insert, VK_INSERT, kNoChar},
    {XK_Home, VK_HOME, kNoChar},
    {XK_KP_Home, VK_HOME, kNoChar},
    {XK_End, VK_END, kNoChar},
    {XK_KP_End, VK_END, kNoChar},
    {XK_Left, VK_LEFT, kNoChar},
    {XK_KP_Left, VK_LEFT, kNoChar},
    {XK_Right, VK_RIGHT, kNoChar},
    {XK_KP_Right, VK_RIGHT, kNoChar},
    {XK_Up, VK_UP, kNoChar},
    {XK_KP_Up, VK_UP, kNoChar},
    {XK_Down, VK_DOWN, kNoChar},
    {XK_KP_Down, VK_DOWN, kNoChar},
    {XK_Prior, VK_PRIOR, kNoChar},
    {XK_KP_Prior, VK_PRIOR, kNoChar},
    {XK_Next, VK_NEXT, kNoChar},
    {XK_KP_Next, VK_NEXT, kNoChar},
    {XK_KP_Begin, VK_CLEAR, kNoChar},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Print, VK_SNAPSHOT},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
    {XK_less, VK_OEM_102},
};

// A plain walk through the table; null means the symbol has no row, and both callers test for
// that.
const KeysymKey* keysym_key(KeySym sym) {
  for (const KeysymKey& k : kKeysymKeys)
    if (k.sym == sym) return &k;
  return nullptr;
}

}  // namespace

// Tries the contiguous ranges first, then the table. Zero means no key is known, and on_key then
// tries to find one from the character.
UINT vk_for_keysym(KeySym sym) {
  // Both cases of a letter give the code of the capital: XK_c is XK_a + 2, so it becomes 'A' + 2,
  // which is 'C'.
  if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>('0' + (sym - XK_0));
  // Only the keypad's digit symbols are a range; its navigation symbols, such as XK_KP_Home, come
  // from the table.
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
  if (sym >= XK_F1 && sym <= XK_F24) return static_cast<UINT>(VK_F1 + (sym - XK_F1));
  const KeysymKey* k = keysym_key(sym);
  return k ? k->vk : 0;
}

namespace {

bool types_nothing(KeySym sym) {
  const KeysymKey* k = keysym_key(sym);
  return k && k->types_nothing;
}

// The character of a keysym (XLookupString knows only Latin-1).
unsigned int char_of_keysym(KeySym sym) {
  // In these two ranges a keysym equals its Latin-1 code, so 0xE9 is é. The control codes between
  // them, 0x7F to 0x9F, are left out.
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
    return static_cast<unsigned>(sym);
  // X writes other Unicode characters as 0x01000000 plus the code point: 0x01000416 gives 0x0416.
  if ((sym & 0xFF000000) == 0x01000000) return static_cast<unsigned>(sym & 0x00FFFFFF);
  // The euro's own keysym lies outside both forms above, so it needs a line to itself.
  if (sym == XK_EuroSign) return 0x20AC;
  return 0;
}

// Works out two things separately: base, the key's unshifted symbol, which picks the key code, and
// sym with ucs, which give the character typed. They come from one of three sources, tried in
// order, and at most one message is posted.
void on_key(XKeyEvent& ev, bool press) {
  KeySym base = NoSymbol;
  char buf[64];
  KeySym sym = NoSymbol;
  int n = 0;
  unsigned int ucs = 0;
  // Asked first, because a key that was rebound for a moment may already have another binding in
  // Xlib's keymap. Presses and releases both go this way.
  if (keysyms_of_changed_key(ev, base, sym)) {
    ucs = char_of_keysym(sym);
  } else if (press && driver.xic && ev.window == driver.xic_window) {
    // The input method is asked about presses only: Xlib leaves the result of Xutf8LookupString
    // undefined for a release.
    base = XLookupKeysym(&ev, 0);
    Status status = 0;
    // When the text does not fit, n is the size needed rather than the bytes written, so buf is
    // decoded only under the two statuses that say it holds characters.
    n = Xutf8LookupString(driver.xic, &ev, buf, sizeof buf - 1, &sym, &status);
    if (status == XLookupChars || status == XLookupBoth)
      decode_utf8(std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0), 0, ucs);
    // Under the other statuses sym was not set to anything meaningful; clearing it lets base stand
    // in below.
    if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
  } else {
    base = XLookupKeysym(&ev, 0);
    n = XLookupString(&ev, buf, sizeof buf - 1, &sym, nullptr);
    // The cast through unsigned char keeps a Latin-1 byte such as 0xE9 from turning negative where
    // char is signed. With no byte returned, the symbol itself is tried.
    ucs = n > 0 ? static_cast<unsigned char>(buf[0]) : char_of_keysym(sym);
  }
  if (sym == NoSymbol) sym = base;
  // Taken from base, so that Shift changes the character and not the key: on a US layout Shift+1
  // gives the key '1' with the character '!'.
  UINT vk = vk_for_keysym(base);
  // A negative ch stands for no character from here on.
  int ch = ucs ? byte_of_unicode(ucs) : -1;
  if (types_nothing(sym) || types_nothing(base)) ch = -1;
  // A layout's own letter, such as é, has neither a range nor a row, so its key is sought from the
  // character it types.
  if (vk == 0 && ch >= 0) vk = vk_for_char(static_cast<unsigned char>(ch));
  if (vk == 0) return;  // a key the game's code page has nothing for
  // The modifiers held, as X had them before the event.
  const unsigned mods = ((ev.state & ShiftMask) ? kModShift : 0u) |
                        ((ev.state & ControlMask) ? kModControl : 0u) |
                        ((ev.state & Mod1Mask) ? kModAlt : 0u);
  // Since the state is the one before the event, pressing Shift arrives without kModShift and
  // releasing it arrives with it.
  post_desktop_key(vk, ch, mods, press);
}

// A point of a window's X window in the main window's client area, where
// the core takes pointer input.
POINT main_point(HWND hwnd, int x, int y) {
  // X counts from the corner of the X window, frame included, while the origin is that of the
  // client area, so the frame is taken off first. With an origin of 100, a frame of 2 and x at 5,
  // the result is 103.
  POINT o = window_client_origin(hwnd);
  int f = window_frame_px(hwnd);
  return POINT{o.x - f + x, o.y - f + y};
}

// The keys and buttons held, as MK_* flags, from an X event's state.
WPARAM keys_held(unsigned int state) {
  // X numbers the middle button 2 and the right one 3, hence the order of the flags.
  return ((state & ShiftMask) ? MK_SHIFT : 0) | ((state & ControlMask) ? MK_CONTROL : 0) |
         ((state & Button1Mask) ? MK_LBUTTON : 0) | ((state & Button2Mask) ? MK_MBUTTON : 0) |
         ((state & Button3Mask) ? MK_RBUTTON : 0);
}

// Zero in down or up marks a button that posts nothing; flag is the button's own bit among the
// MK_* flags.
struct ButtonMessages {
  UINT down, up;
  WPARAM flag;
};

// The messages of the left, middle and right buttons; {0} for others.
ButtonMessages button_messages(unsigned int button) {
  switch (button) {
    case Button1:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON};
    case Button2:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON};
    case Button3:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON};
    default:
      return {0, 0, 0};
  }
}

void on_button_press(HWND hwnd, XButtonEvent& ev) {
  POINT p = main_point(hwnd, ev.x, ev.y);
  // X has no wheel event: a notch arrives as a press and release of button 4 (up) or 5 (down). The
  // press alone does the scrolling.
  if (ev.button == Button4 || ev.button == Button5) {
    post_wheel(p.x, p.y, ev.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, keys_held(ev.state));
    return;
  }
  ButtonMessages b = button_messages(ev.button);
  // The state is from before the press and lacks this button, so its flag is added: a left press
  // with Shift held gives MK_SHIFT | MK_LBUTTON.
  if (b.down) post_pointer(b.down, p.x, p.y, keys_held(ev.state) | b.flag);
}

void on_button_release(HWND hwnd, XButtonEvent& ev) {
  ButtonMessages b = button_messages(ev.button);
  // This also drops the release that follows each wheel notch, as buttons 4 and 5 have no
  // messages.
  if (!b.up) return;
  POINT p = main_point(hwnd, ev.x, ev.y);
  // On a release the state still counts the button as held, so its flag is taken out.
  post_pointer(b.up, p.x, p.y, keys_held(ev.state) & ~b.flag);
}

void on_motion(HWND hwnd, XMotionEvent& ev) {
  POINT p = main_point(hwnd, ev.x, ev.y);
  post_pointer(WM_MOUSEMOVE, p.x, p.y, keys_held(ev.state));
}

}  // namespace

void request_close(HWND hwnd) {
  // While a popup holds the caller the request is only noted; repeated requests fold into the one
  // flag.
  if (driver.in_modal) {
    driver.close_after_modal = true;
    return;
  }
  if (hwnd == main_window())
    post_close();
  else
    post_input(hwnd, WM_CLOSE, 0, 0);
}

void handle_event(XEvent& ev) {
  // Must come before the window lookup, since an XKB event has no window where xany reads one, and
  // must run in queue order, so that the keys after a change use its symbols.
  if (take_keymap_change(ev)) return;
  if (ev.type == MappingNotify) {
    // The keyboard layout changed: look keys up in the new one.
    XRefreshKeyboardMapping(&ev.xmapping);
    return;
  }
  // Selection events are finished here, without needing a window in by_xid. Input times are
  // recorded here too, so they advance even when the event itself is dropped below.
  switch (ev.type) {
    case SelectionRequest:
      answer_selection_request(ev.xselectionrequest);
      return;
    case SelectionClear:
      on_selection_clear(ev.xselectionclear);
      return;
    case SelectionNotify:
      on_selection_notify(ev.xselection);
      return;
    case KeyPress:
    case KeyRelease:
      driver.last_time = ev.xkey.time;
      break;
    case ButtonPress:
    case ButtonRelease:
      driver.last_time = ev.xbutton.time;
      break;
    case MotionNotify:
      driver.last_time = ev.xmotion.time;
      break;
    default:
      break;
  }
  auto it = driver.by_xid.find(ev.xany.window);
  if (it == driver.by_xid.end()) return;
  HWND hwnd = it->second;
  XWin* w = rec(hwnd);
  if (!w) return;
  switch (ev.type) {
    case Expose:
      // count says how many Expose events are still to follow; waiting for zero repaints once for
      // the whole batch.
      if (ev.xexpose.count == 0) invalidate_window(hwnd);
      break;
    case ConfigureNotify:
      // Moves send this event as well, so only a changed size causes a repaint.
      if (w->top_level && (ev.xconfigure.width != w->width || ev.xconfigure.height != w->height)) {
        w->width = ev.xconfigure.width;
        w->height = ev.xconfigure.height;
        invalidate_window(hwnd);
      }
      break;
    case DestroyNotify:
      // The event may be reported to a window about another one, hence the check of the id. The
      // gone flag keeps a repeat from asking to close again.
      if (ev.xdestroywindow.window == w->xid && !w->gone) {
        // Destroyed by another client: the subwindows went with it.
        w->gone = true;
        // Marked at once, so that code testing gone stops using the ids of windows that no longer
        // exist.
        for (HWND child : window_children(hwnd))
          if (XWin* c = rec(child)) c->gone = true;
        if (w->top_level) request_close(hwnd);
      }
      break;
    case ClientMessage:
      if (ev.xclient.message_type == driver.wm_protocols) {
        Atom what = static_cast<Atom>(ev.xclient.data.l[0]);
        if (what == driver.wm_delete) {
          request_close(hwnd);
        } else if (what == driver.net_wm_ping) {
          // The window manager's check that the program still responds: the same event goes back
          // to the root window with only its window field changed. It is answered during a popup
          // too.
          XEvent reply = ev;
          reply.xclient.window = RootWindow(driver.dpy, driver.screen);
          XSendEvent(driver.dpy, reply.xclient.window, False,
                     SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        }
      }
      break;
    case FocusIn:
      if (driver.xic && ev.xfocus.window == driver.xic_window) XSetICFocus(driver.xic);
      break;
    case FocusOut:
      if (driver.xic && ev.xfocus.window == driver.xic_window) XUnsetICFocus(driver.xic);
      break;
    case KeyPress:
    case KeyRelease:
      // While a popup is up, keys and pointer events for the core's windows are dropped, not saved
      // for later.
      if (!driver.in_modal) on_key(ev.xkey, ev.type == KeyPress);
      break;
    case ButtonPress:
      if (!driver.in_modal) on_button_press(hwnd, ev.xbutton);
      break;
    case ButtonRelease:
      if (!driver.in_modal) on_button_release(hwnd, ev.xbutton);
      break;
    case MotionNotify:
      if (!driver.in_modal) on_motion(hwnd, ev.xmotion);
      break;
    default:
      break;
  }
}

void drain_events() {
  // QueuedAlready counts only what Xlib has already read, so XNextEvent has an event waiting and
  // does not block. usable() is asked again before each event, as handling one may change the
  // answer.
  while (usable() && XEventsQueued(driver.dpy, QueuedAlready) > 0) {
    XEvent ev;
    XNextEvent(driver.dpy, &ev);
    // An event the input method takes for composing must go no further, or its key would be typed
    // as well.
    if (driver.xic && XFilterEvent(&ev, None)) continue;
    handle_event(ev);
  }
}

}  // namespace platform::x11
