// The context menu of an EDIT: the items the core hands us, drawn as the
// system's popup menu, beside the pointer, with the access keys underlined.
// It holds the caller until the player chooses (a click, Enter or an access
// key) or dismisses it (Escape, Alt, a click outside): menu_answer decides
// (popup.cpp holds the loop).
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
  m.width = static_cast<int>(longest) * default_font().cell.char_width + 2 * kMenuPadX + 16;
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
  const Font& font = default_font();
  for (size_t i = 0; i < m.items.size(); ++i) {
    const MenuItem& item = m.items[i];
    int top = m.tops[i];
    if (item.separator) {
      fill(w, kShadow, 1 + kMenuPadX / 2, top + kMenuSeparatorH / 2, m.width - 2 - kMenuPadX, 1);
      continue;
    }
    // A greyed item lit by the arrows keeps its grey text on the highlight.
    bool lit = static_cast<int>(i) == hover;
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

// A key pressed in the menu, as the core's menu takes it: the character is
// the key's own (access keys do not depend on Shift).
MenuInput menu_key(XKeyEvent& ev) {
  const KeySym sym = XLookupKeysym(&ev, 0);
  const bool typed = sym >= 0x20 && sym <= 0xFF;
  return {.kind = MenuInput::Kind::Key,
          .vk = vk_for_keysym(sym),
          .ch = typed ? static_cast<int>(sym) : -1,
          .alt = (ev.state & Mod1Mask) != 0,
          .ctrl = (ev.state & ControlMask) != 0};
}

}  // namespace

UINT track_menu(HWND, std::span<const MenuItem> items, int at_x, int at_y) {
  if (!usable() || items.empty()) return 0;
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
  // The core answers what the player does; this only draws its answer.
  auto answer = [&](const MenuInput& input) {
    const MenuAnswer a = menu_answer(items, hover, input);
    if (a.action != MenuAction::Highlight) {
      chosen = a.id;
      return true;
    }
    if (a.item != hover) {
      hover = a.item;
      draw_menu(menu, m, hover);
    }
    return false;
  };
  run_popup(menu, true, [&](XEvent& ev) {
    switch (ev.type) {
      case Expose:
        if (ev.xexpose.count == 0) draw_menu(menu, m, hover);
        return false;
      case MotionNotify:
        return answer(
            {.kind = MenuInput::Kind::Over, .item = menu_item_at(m, ev.xmotion.x, ev.xmotion.y)});
      case ButtonPress: {
        const bool outside = ev.xbutton.x < 0 || ev.xbutton.y < 0 || ev.xbutton.x >= m.width ||
                             ev.xbutton.y >= m.height;
        return outside && answer({.kind = MenuInput::Kind::PressOutside});
      }
      case ButtonRelease:
        return answer({.kind = MenuInput::Kind::Release,
                       .item = menu_item_at(m, ev.xbutton.x, ev.xbutton.y)});
      case KeyPress:
        return answer(menu_key(ev.xkey));
      default:
        return false;
    }
  });
  return chosen;
}

}  // namespace platform::x11
