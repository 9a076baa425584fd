// The context menu of an EDIT: the items the core hands us, drawn as the
// system's popup menu, beside the pointer, with the access keys underlined.
// It holds the caller until the player chooses (a click, Enter or an access
// key) or dismisses it (Escape, a click outside) (popup.cpp).
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11.h"

namespace platform::x11 {
namespace {

constexpr int kMenuItemH = 22, kMenuSeparatorH = 9, kMenuPadX = 24, kMenuPadY = 3;

struct MenuLayout {
  std::span<const MenuItem> items;
  std::vector<int> tops;  // of each item
  int width = 0, height = 0;
};

MenuLayout layout_menu(std::span<const MenuItem> items) {
  MenuLayout m;
  m.items = items;
  size_t longest = 0;
  int y = kMenuPadY;
  for (const MenuItem& item : items) {
    m.tops.push_back(y);
    y += item.separator ? kMenuSeparatorH : kMenuItemH;
    if (!item.separator) longest = std::max(longest, menu_label_text(item.label).size());
  }
  m.height = y + kMenuPadY;
  m.width = static_cast<int>(longest) * driver.default_font.cell.char_width + 2 * kMenuPadX + 16;
  return m;
}

int menu_item_at(const MenuLayout& m, int x, int y) {
  if (x < 0 || x >= m.width) return -1;
  for (size_t i = 0; i < m.items.size(); ++i) {
    int h = m.items[i].separator ? kMenuSeparatorH : kMenuItemH;
    if (y >= m.tops[i] && y < m.tops[i] + h) return m.items[i].separator ? -1 : static_cast<int>(i);
  }
  return -1;
}

void draw_menu(XWin& w, const MenuLayout& m, int hover) {
  fill(w, kFace, 0, 0, m.width, m.height);
  frame_rect(w, kShadow, 0, 0, m.width, m.height);
  const Font& font = driver.default_font;
  for (size_t i = 0; i < m.items.size(); ++i) {
    const MenuItem& item = m.items[i];
    int top = m.tops[i];
    if (item.separator) {
      fill(w, kShadow, 1 + kMenuPadX / 2, top + kMenuSeparatorH / 2, m.width - 2 - kMenuPadX, 1);
      continue;
    }
    bool lit = static_cast<int>(i) == hover && item.enabled;
    if (lit) fill(w, kHighlight, 2, top, m.width - 4, kMenuItemH);
    ColorId color = !item.enabled ? kGrayText : lit ? kHighlightText : kText;
    int baseline = top + (kMenuItemH - font.cell.line_height) / 2 + font.baseline;
    int underlined = -1;
    draw_cells(w.draw, font, color, kMenuPadX, baseline, menu_label_text(item.label, &underlined));
    // The access key, underlined as the system's menus show it.
    if (underlined >= 0)
      fill(w, color, kMenuPadX + underlined * font.cell.char_width, baseline + 2,
           font.cell.char_width, 1);
  }
}

// The menu's place on the screen: beside the point of the main window's
// client area where it was asked for.
void root_point(int x, int y, int& root_x, int& root_y) {
  root_x = x;
  root_y = y;
  HWND main = main_window();
  XWin* w = main ? rec(main) : nullptr;
  if (!w || w->gone) return;
  int f = window_frame_px(main);
  ::Window child;
  XTranslateCoordinates(driver.dpy, w->xid, RootWindow(driver.dpy, driver.screen), x + f, y + f,
                        &root_x, &root_y, &child);
}

}  // namespace

UINT track_menu(HWND, std::span<const MenuItem> items, int at_x, int at_y) {
  if (!usable() || items.empty()) return 0;
  draw_dirty();
  const MenuLayout m = layout_menu(items);
  int root_x, root_y;
  root_point(at_x, at_y, root_x, root_y);
  int sw = DisplayWidth(driver.dpy, driver.screen), sh = DisplayHeight(driver.dpy, driver.screen);
  // Beside the pointer, kept on the screen.
  int x = std::max(0, std::min(root_x + 1, sw - m.width));
  int y = std::max(0, std::min(root_y + 1, sh - m.height));
  XSetWindowAttributes a{};
  a.background_pixel = driver.colors[kFace].pixel;
  a.override_redirect = True;
  a.save_under = True;
  a.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | StructureNotifyMask;
  XWin menu = create_popup(x, y, m.width, m.height, a,
                           CWBackPixel | CWOverrideRedirect | CWSaveUnder | CWEventMask);
  XMapRaised(driver.dpy, menu.xid);
  // Every press and key comes to the menu while it is up, so that a click
  // outside it can dismiss it.
  XGrabPointer(driver.dpy, menu.xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
  XGrabKeyboard(driver.dpy, menu.xid, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XFlush(driver.dpy);

  int hover = -1;
  UINT chosen = 0;
  // A greyed item chooses nothing; the menu stays unless `ends`.
  auto choose = [&](int i, bool ends) {
    if (i >= 0 && m.items[static_cast<size_t>(i)].enabled) {
      chosen = m.items[static_cast<size_t>(i)].id;
      return true;
    }
    return ends;
  };
  run_popup(menu, true, [&](XEvent& ev) {
    switch (ev.type) {
      case Expose:
        if (ev.xexpose.count == 0) draw_menu(menu, m, hover);
        return false;
      case MotionNotify: {
        int at = menu_item_at(m, ev.xmotion.x, ev.xmotion.y);
        if (at != hover) {
          hover = at;
          draw_menu(menu, m, hover);
        }
        return false;
      }
      case ButtonPress:
        // Outside: dismissed.
        return menu_item_at(m, ev.xbutton.x, ev.xbutton.y) < 0 &&
               (ev.xbutton.x < 0 || ev.xbutton.y < 0 || ev.xbutton.x >= m.width ||
                ev.xbutton.y >= m.height);
      case ButtonRelease:
        return choose(menu_item_at(m, ev.xbutton.x, ev.xbutton.y), false);
      case KeyPress: {
        KeySym sym = XLookupKeysym(&ev.xkey, 0);
        if (sym == XK_Escape) return true;
        if (sym == XK_Down || sym == XK_Up) {
          hover = menu_next_enabled(m.items, hover < 0 ? (sym == XK_Down ? -1 : 0) : hover,
                                    sym == XK_Down ? 1 : -1);
          draw_menu(menu, m, hover);
          return false;
        }
        if (sym == XK_Return || sym == XK_KP_Enter) return choose(hover, false);
        if (sym < 0x20 || sym > 0xFF) return false;
        // An access key: the item that has it alone is chosen (a greyed one
        // ends the menu with nothing), as the system's menu answers it; a key
        // that several items share moves the highlight among them.
        bool only = false;
        int at = menu_item_for_key(items, static_cast<unsigned char>(sym), hover, &only);
        if (at >= 0 && only) return choose(at, true);
        if (at >= 0) {
          hover = at;
          draw_menu(menu, m, hover);
        }
        return false;
      }
      default:
        return false;
    }
  });
  return chosen;
}

}  // namespace platform::x11
