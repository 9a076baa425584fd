// Input: X's keys and pointer turned into the core's input messages (the
// queue routes the pointer to the window under it), and the events of the
// core's windows.
//
// A Ctrl key pressed alone is no key message: on the system the loop would
// see it and move the focus to the input box before C arrives, so that Ctrl+C
// could never copy from the output box. Shift and Alt alone are keys as
// before. Ctrl with a key types nothing unless the key gives a control
// character (Ctrl+C is 3), which the EDIT takes as its shortcut.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <string_view>

#include "platform/code_page.h"
#include "platform/x11/x11.h"

namespace platform::x11 {
namespace {

// The virtual-key code of an X key, from its unshifted symbol.
UINT vk_for_keysym(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>('0' + (sym - XK_0));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<UINT>(0x60 + (sym - XK_KP_0));
  if (sym >= XK_F1 && sym <= XK_F24) return static_cast<UINT>(0x70 + (sym - XK_F1));
  switch (sym) {
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_BackSpace:
      return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_space:
    case XK_KP_Space:
      return VK_SPACE;
    case XK_Delete:
    case XK_KP_Delete:
      return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_Prior:
    case XK_KP_Prior:
      return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
      return VK_NEXT;
    case XK_KP_Begin:
      return 0x0C;  // VK_CLEAR
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return VK_MENU;
    case XK_Pause:
      return 0x13;
    case XK_Caps_Lock:
      return 0x14;
    case XK_Print:
      return 0x2C;
    case XK_Super_L:
      return 0x5B;
    case XK_Super_R:
      return 0x5C;
    case XK_Menu:
      return 0x5D;
    case XK_KP_Multiply:
      return 0x6A;
    case XK_KP_Add:
      return 0x6B;
    case XK_KP_Separator:
      return 0x6C;
    case XK_KP_Subtract:
      return 0x6D;
    case XK_KP_Decimal:
      return 0x6E;
    case XK_KP_Divide:
      return 0x6F;
    case XK_Num_Lock:
      return 0x90;
    case XK_Scroll_Lock:
      return 0x91;
    case XK_semicolon:
      return VK_OEM_1;
    case XK_equal:
      return VK_OEM_PLUS;
    case XK_comma:
      return VK_OEM_COMMA;
    case XK_minus:
      return VK_OEM_MINUS;
    case XK_period:
      return VK_OEM_PERIOD;
    case XK_slash:
      return VK_OEM_2;
    case XK_grave:
      return VK_OEM_3;
    case XK_bracketleft:
      return VK_OEM_4;
    case XK_backslash:
      return VK_OEM_5;
    case XK_bracketright:
      return VK_OEM_6;
    case XK_apostrophe:
      return VK_OEM_7;
    case XK_less:
      return 0xE2;  // VK_OEM_102, the extra key of ISO keyboards
    default:
      return 0;
  }
}

// Keys that type no character even when X gives them one (Delete gives 127
// and the keypad's navigation keys give nothing useful).
bool types_nothing(KeySym sym) {
  switch (sym) {
    case XK_Delete:
    case XK_KP_Delete:
    case XK_Insert:
    case XK_KP_Insert:
    case XK_Home:
    case XK_KP_Home:
    case XK_End:
    case XK_KP_End:
    case XK_Left:
    case XK_KP_Left:
    case XK_Right:
    case XK_KP_Right:
    case XK_Up:
    case XK_KP_Up:
    case XK_Down:
    case XK_KP_Down:
    case XK_Prior:
    case XK_KP_Prior:
    case XK_Next:
    case XK_KP_Next:
    case XK_KP_Begin:
      return true;
    default:
      return false;
  }
}

// The character of a keysym (XLookupString knows only Latin-1).
unsigned int char_of_keysym(KeySym sym) {
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
    return static_cast<unsigned>(sym);
  if ((sym & 0xFF000000) == 0x01000000) return static_cast<unsigned>(sym & 0x00FFFFFF);
  if (sym == XK_EuroSign) return 0x20AC;
  return 0;
}

void on_key(XKeyEvent& ev, bool press) {
  KeySym base = XLookupKeysym(&ev, 0);
  char buf[64];
  KeySym sym = NoSymbol;
  int n = 0;
  unsigned int ucs = 0;
  if (press && driver.xic && ev.window == driver.xic_window) {
    Status status = 0;
    n = Xutf8LookupString(driver.xic, &ev, buf, sizeof buf - 1, &sym, &status);
    if (status == XLookupChars || status == XLookupBoth)
      decode_utf8(std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0), 0, ucs);
    if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
  } else {
    n = XLookupString(&ev, buf, sizeof buf - 1, &sym, nullptr);
    ucs = n > 0 ? static_cast<unsigned char>(buf[0]) : char_of_keysym(sym);
  }
  if (sym == NoSymbol) sym = base;
  UINT vk = vk_for_keysym(base);
  int ch = ucs ? byte_of_unicode(ucs) : -1;
  if (types_nothing(sym) || types_nothing(base)) ch = -1;
  if (vk == 0 && ch >= 0) vk = vk_for_char(static_cast<unsigned char>(ch));
  if (vk == 0) return;  // a key the game's code page has nothing for
  // The key state that goes with the message, as GetKeyState would give it.
  set_input_modifiers(((ev.state & ShiftMask) ? kModShift : 0u) |
                      ((ev.state & ControlMask) ? kModControl : 0u));
  if (ev.state & ControlMask) ch = char_with_control(vk, ch);
  if (!press) {
    post_input(nullptr, (ev.state & Mod1Mask) ? WM_SYSKEYUP : WM_KEYUP, vk, key_lparam(-1));
    return;
  }
  if ((ev.state & Mod1Mask) || vk == VK_MENU) {
    // Alt combinations are system keys: they reach no edit as typing.
    post_input(nullptr, WM_SYSKEYDOWN, vk, key_lparam(-1) | (LPARAM(1) << 29));
    return;
  }
  // See the top of the file: Ctrl alone moves no focus.
  if (vk == VK_CONTROL) return;
  post_key(vk, ch);
}

// A point of a window's X window in the main window's client area, where
// the core takes pointer input.
POINT main_point(HWND hwnd, int x, int y) {
  POINT o = window_client_origin(hwnd);
  int f = window_frame_px(hwnd);
  return POINT{o.x - f + x, o.y - f + y};
}

// The keys and buttons held, as MK_* flags, from an X event's state.
WPARAM keys_held(unsigned int state) {
  return ((state & ShiftMask) ? MK_SHIFT : 0) | ((state & ControlMask) ? MK_CONTROL : 0) |
         ((state & Button1Mask) ? MK_LBUTTON : 0) | ((state & Button2Mask) ? MK_MBUTTON : 0) |
         ((state & Button3Mask) ? MK_RBUTTON : 0);
}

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
  if (ev.button == Button4 || ev.button == Button5) {
    post_wheel(p.x, p.y, ev.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, keys_held(ev.state));
    return;
  }
  ButtonMessages b = button_messages(ev.button);
  if (b.down) post_pointer(b.down, p.x, p.y, keys_held(ev.state) | b.flag);
}

void on_button_release(HWND hwnd, XButtonEvent& ev) {
  ButtonMessages b = button_messages(ev.button);
  if (!b.up) return;
  POINT p = main_point(hwnd, ev.x, ev.y);
  post_pointer(b.up, p.x, p.y, keys_held(ev.state) & ~b.flag);
  // The middle button pastes the primary selection at the caret, as X
  // programs do.
  if (ev.button == Button2 && is_edit(hwnd) && !edit_read_only(hwnd))
    request_paste(hwnd, Selection::Primary);
}

void on_motion(HWND hwnd, XMotionEvent& ev) {
  POINT p = main_point(hwnd, ev.x, ev.y);
  post_pointer(WM_MOUSEMOVE, p.x, p.y, keys_held(ev.state));
}

}  // namespace

void request_close(HWND hwnd) {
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
  if (ev.type == MappingNotify) {
    // The keyboard layout changed: look keys up in the new one.
    XRefreshKeyboardMapping(&ev.xmapping);
    return;
  }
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
      if (ev.xexpose.count == 0) mark_full(w);
      break;
    case ConfigureNotify:
      if (w->top_level && (ev.xconfigure.width != w->width || ev.xconfigure.height != w->height)) {
        w->width = ev.xconfigure.width;
        w->height = ev.xconfigure.height;
        mark_full(w);
      }
      break;
    case DestroyNotify:
      if (ev.xdestroywindow.window == w->xid && !w->gone) {
        // Destroyed by another client: the subwindows went with it.
        w->gone = true;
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
  while (usable() && XEventsQueued(driver.dpy, QueuedAlready) > 0) {
    XEvent ev;
    XNextEvent(driver.dpy, &ev);
    if (driver.xic && XFilterEvent(&ev, None)) continue;
    handle_event(ev);
  }
}

}  // namespace platform::x11
