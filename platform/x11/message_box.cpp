// MessageBoxA: a dialog of our own with the caption, the text, the error icon
// and an OK button, on top, owned by the main window; it holds the caller
// until Enter, Escape, Space, OK or its close button (popup.cpp). Its text
// is in the system's proportional message font, as the system's box writes
// it, not in the boxes' cells.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/x11.h"

namespace platform::x11 {
namespace {

constexpr int kBoxMargin = 12;
constexpr int kIconPx = 32;
constexpr int kButtonW = 75, kButtonH = 23;

// The text's font: the system's message font, or the default font's cells
// where no proportional face opens.
struct TextFont {
  // Null selects the cell font. width_of and draw_line_of both branch on it, so text is measured
  // in the font it is drawn in.
  XftFont* xft = nullptr;
  int line_height = 0;
  int ascent = 0;
};

TextFont text_font() {
  if (XftFont* f = dialog_font()) return TextFont{f, f->ascent + f->descent, f->ascent};
  const Font& cells = default_font();
  return TextFont{nullptr, cells.cell.line_height, cells.baseline};
}

int width_of(const TextFont& font, std::string_view text) {
  if (font.xft) return text_width(font.xft, text);
  // Cells are of equal width and each byte takes one: 10 bytes at 8 pixels make 80.
  return static_cast<int>(text.size()) * default_font().cell.char_width;
}

// Callers give the top of the line; both drawing calls take a baseline, so the ascent is added
// here.
void draw_line_of(XWin& w, const TextFont& font, int x, int top, std::string_view text) {
  if (font.xft)
    draw_text(w.draw, font.xft, kText, x, top + font.ascent, text);
  else
    draw_cells(w.draw, default_font(), kText, x, top + font.ascent, text);
}

// Computed once before the window exists, then read by both draw_box and in_button, so that the
// area that takes clicks is the one drawn.
struct BoxLayout {
  TextFont font;
  std::vector<std::string> lines;
  bool icon = false;
  int width = 0, height = 0;
  int text_x = 0, text_y = 0;
  int strip_y = 0;  // the grey strip with the button
  int button_x = 0, button_y = 0;
};

BoxLayout layout_box(const char* text, UINT type) {
  BoxLayout b;
  std::string current;
  // A null text is laid out as an empty one.
  for (const char* p = text ? text : ""; *p; ++p) {
    // Dropped so that "\r\n" and "\n" both end a line once.
    if (*p == '\r') continue;
    if (*p == '\n') {
      b.lines.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  // A final newline adds no empty line: "a\n" gives one line, "a\n\nb" three. An empty text still
  // gives one, so the box keeps a line's height.
  if (!current.empty() || b.lines.empty()) b.lines.push_back(current);
  // The icon is a number within these four bits, not a flag: the warning icon, 0x30, contains the
  // error icon's 0x10, so the whole field is compared.
  b.icon = (type & 0xF0) == MB_ICONERROR;
  b.font = text_font();
  int longest = 0;
  for (const std::string& l : b.lines) longest = std::max(longest, width_of(b.font, l));
  int screen_w = DisplayWidth(driver.dpy, driver.screen);
  // With the icon the text starts at 12 + 32 + 12 = 56, without it at 12.
  b.text_x = kBoxMargin + (b.icon ? kIconPx + kBoxMargin : 0);
  b.text_y = kBoxMargin + 8;
  int text_h = static_cast<int>(b.lines.size()) * b.font.line_height;
  // With the icon and a longest line of 300 this is 56 + 300 + 24 = 380. The inner max keeps the
  // upper bound from falling below 220 on a narrow screen, which std::clamp does not allow.
  b.width = std::clamp(b.text_x + longest + 2 * kBoxMargin, 220, std::max(220, screen_w - 40));
  // The taller of text and icon decides: one 16-pixel line beside the icon gives 20 + 32 + 20 =
  // 72, and the height below becomes 72 + 23 + 22 = 117.
  b.strip_y = b.text_y + std::max(text_h, b.icon ? kIconPx : 0) + kBoxMargin + 8;
  b.height = b.strip_y + kButtonH + 2 * 11;
  b.button_x = b.width - kBoxMargin - kButtonW;
  b.button_y = b.strip_y + 11;
  return b;
}

// Repaints the whole box, backgrounds first because the rest lies on top of them. pressed changes
// only the button's fill.
void draw_box(XWin& w, const BoxLayout& b, bool pressed) {
  fill(w, kWindow, 0, 0, b.width, b.strip_y);
  fill(w, kFace, 0, b.strip_y, b.width, b.height - b.strip_y);
  if (b.icon) {
    XSetForeground(driver.dpy, driver.gc, driver.colors[kError].pixel);
    // Xlib measures arcs in 64ths of a degree, so this is a full circle.
    XFillArc(driver.dpy, w.xid, driver.gc, kBoxMargin, b.text_y, kIconPx, kIconPx, 0, 360 * 64);
    XSetForeground(driver.dpy, driver.gc, driver.colors[kWindow].pixel);
    XSetLineAttributes(driver.dpy, driver.gc, 3, LineSolid, CapRound, JoinRound);
    int x0 = kBoxMargin + 10, y0 = b.text_y + 10, x1 = kBoxMargin + kIconPx - 10,
        y1 = b.text_y + kIconPx - 10;
    XDrawLine(driver.dpy, w.xid, driver.gc, x0, y0, x1, y1);
    XDrawLine(driver.dpy, w.xid, driver.gc, x0, y1, x1, y0);
  }
  for (size_t i = 0; i < b.lines.size(); ++i)
    draw_line_of(w, b.font, b.text_x, b.text_y + static_cast<int>(i) * b.font.line_height,
                 b.lines[i]);
  fill(w, pressed ? kThumb : kButton, b.button_x, b.button_y, kButtonW, kButtonH);
  frame_rect(w, kButtonEdge, b.button_x, b.button_y, kButtonW, kButtonH);
  // A second frame one pixel inside the first makes the edge two pixels thick.
  frame_rect(w, kButtonEdge, b.button_x + 1, b.button_y + 1, kButtonW - 2, kButtonH - 2);
  int label_x = b.button_x + (kButtonW - width_of(b.font, "OK")) / 2;
  int label_y = b.button_y + (kButtonH - b.font.line_height) / 2;
  draw_line_of(w, b.font, label_x, label_y, "OK");
}

// The right and bottom bounds are excluded: a button at x 293 takes 293 to 367.
bool in_button(const BoxLayout& b, int x, int y) {
  return x >= b.button_x && x < b.button_x + kButtonW && y >= b.button_y &&
         y < b.button_y + kButtonH;
}

}  // namespace

// Lays the box out, creates and describes its window, then stays in run_popup until a handler
// returns true. With OK as the only button, the result is IDOK on every path.
int show_message_box(HWND owner, const char* text, const char* caption, UINT type) {
  if (!usable()) {
    // With no usable display the message goes to stderr and the caller is not held.
    write_message_box_block(stderr, text, caption);
    return IDOK;
  }
  BoxLayout b = layout_box(text, type);
  // A box larger than the screen starts at its top left corner instead of off it.
  int sx = std::max(0, (DisplayWidth(driver.dpy, driver.screen) - b.width) / 2);
  int sy = std::max(0, (DisplayHeight(driver.dpy, driver.screen) - b.height) / 2);
  XSetWindowAttributes a{};
  a.background_pixel = driver.colors[kWindow].pixel;
  a.event_mask = kEventMask & ~Button1MotionMask;
  XWin box = create_popup(sx, sy, b.width, b.height, a, CWBackPixel | CWEventMask);
  set_top_level_properties(box.xid, sx, sy, b.width, b.height, true);
  set_title(box.xid, caption ? caption : "Error");
  // The type and state are set before the window is mapped, when the window manager reads them.
  // Format 32 data is passed as longs, which is what an Atom is.
  XChangeProperty(driver.dpy, box.xid, driver.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&driver.net_wm_type_dialog), 1);
  if (type & MB_TOPMOST)
    XChangeProperty(driver.dpy, box.xid, driver.net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&driver.net_wm_state_above), 1);
  HWND owner_top = owner ? owner : main_window();
  // A destroyed owner has no valid id to name in the hint, so the box then goes without one.
  if (XWin* o = owner_top ? rec(owner_top) : nullptr; o && !o->gone)
    XSetTransientForHint(driver.dpy, box.xid, o->xid);
  XMapRaised(driver.dpy, box.xid);
  XFlush(driver.dpy);

  bool pressed = false;
  run_popup(box, false, [&](XEvent& ev) {
    switch (ev.type) {
      case MapNotify:
        // Without a window manager nobody else gives the box the keyboard.
        XSetInputFocus(driver.dpy, box.xid, RevertToParent, CurrentTime);
        return false;
      case Expose:
        if (ev.xexpose.count == 0) draw_box(box, b, pressed);
        return false;
      case KeyPress: {
        KeySym sym = XLookupKeysym(&ev.xkey, 0);
        // Symbols are the unshifted ones, so the modifiers held make no difference.
        return sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space;
      }
      case ButtonPress:
        // A press only arms the button; the box closes on the release.
        if (ev.xbutton.button == Button1 && in_button(b, ev.xbutton.x, ev.xbutton.y)) {
          pressed = true;
          draw_box(box, b, pressed);
        }
        return false;
      case ButtonRelease:
        if (ev.xbutton.button != Button1 || !pressed) return false;
        pressed = false;
        // Releasing outside the button cancels the click: pressed is already false, so the redraw
        // shows the button raised again.
        if (in_button(b, ev.xbutton.x, ev.xbutton.y)) return true;
        draw_box(box, b, pressed);
        return false;
      case ClientMessage:
        // Of the window manager's messages only the close request ends the box.
        return ev.xclient.message_type == driver.wm_protocols &&
               static_cast<Atom>(ev.xclient.data.l[0]) == driver.wm_delete;
      default:
        return false;
    }
  });
  return IDOK;
}

}  // namespace platform::x11
