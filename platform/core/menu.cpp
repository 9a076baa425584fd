// The logic of every menu a front end shows for the core: what a key or the
// pointer does to it, answered once here so that the front ends only draw
// the items and report what the player did (frontend.h, menu_answer).
#include <string>

#include "platform/frontend.h"

namespace platform {
namespace {

// The access key a label marks ('&' before it; "&&" is a '&'), 0 when none.
unsigned char access_key(const char* label) {
  int at = -1;
  std::string text = menu_label_text(label, &at);
  if (at < 0) return 0;
  unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(at)]);
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool usable(std::span<const MenuItem> items, int i) {
  return i >= 0 && static_cast<size_t>(i) < items.size() &&
         !items[static_cast<size_t>(i)].separator && items[static_cast<size_t>(i)].enabled;
}

// The item a key goes to: the one whose access key is `ch` (letters without
// regard to case), greyed or not, the first of several after `from`; -1:
// none. `count` tells how many items share the key.
int item_for_key(std::span<const MenuItem> items, unsigned char ch, int from, int& count) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch - 'A' + 'a');
  const int n = static_cast<int>(items.size());
  int found = -1;
  count = 0;
  for (int k = 1; k <= n && ch != 0; ++k) {
    int i = ((from + k) % n + n) % n;
    const MenuItem& item = items[static_cast<size_t>(i)];
    if (item.separator || !item.label || access_key(item.label) != ch) continue;
    if (found < 0) found = i;
    ++count;
  }
  return found;
}

// The next item after `from` going by `step` (1 down, -1 up), round the
// ends; -1 when there is none. The arrows pass over separators only: a
// greyed item lights up as the system's menus light it, and chooses nothing.
int next_item(std::span<const MenuItem> items, int from, int step) {
  const int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (!items[static_cast<size_t>(i)].separator) return i;
  }
  return -1;
}

MenuAnswer highlight(int item) {
  return {MenuAction::Highlight, item, 0};
}
MenuAnswer dismiss() {
  return {MenuAction::Dismiss, -1, 0};
}
// A greyed item chooses nothing: the menu stays, or ends when `ends`.
MenuAnswer choose(std::span<const MenuItem> items, int item, int highlighted, bool ends) {
  if (usable(items, item)) return {MenuAction::Choose, item, items[static_cast<size_t>(item)].id};
  return ends ? dismiss() : highlight(highlighted);
}

MenuAnswer key_answer(std::span<const MenuItem> items, int highlighted, const MenuInput& in) {
  // Alt and F10 are the keys of the menu bar: the system's popup menu ends
  // with them, and so does a key pressed with Alt held.
  if (in.vk == VK_ESCAPE || in.vk == VK_MENU || in.vk == VK_F10 || in.alt) return dismiss();
  if (in.vk == VK_UP || in.vk == VK_DOWN) {
    const int step = in.vk == VK_DOWN ? 1 : -1;
    const int from = highlighted >= 0 ? highlighted : (step > 0 ? -1 : 0);
    const int next = next_item(items, from, step);
    return highlight(next >= 0 ? next : highlighted);
  }
  // Enter, and Space as the system's menus take it, choose the lit item; on
  // a greyed one, or with none lit, the menu ends with nothing.
  if (in.vk == VK_RETURN || in.vk == VK_SPACE) return choose(items, highlighted, highlighted, true);
  const int ch = in.ctrl ? char_with_control(in.vk) : in.ch;
  if (ch <= ' ' || ch > 0xFF) return highlight(highlighted);
  // An access key: the item that has it alone is chosen (a greyed one ends
  // the menu with nothing); a key that several items share moves the
  // highlight among them.
  int count = 0;
  const int at = item_for_key(items, static_cast<unsigned char>(ch), highlighted, count);
  if (at < 0) return highlight(highlighted);
  return count == 1 ? choose(items, at, highlighted, true) : highlight(at);
}

}  // namespace

std::string menu_label_text(const char* label, int* underlined) {
  std::string out;
  if (underlined) *underlined = -1;
  for (const char* p = label ? label : ""; *p; ++p) {
    if (*p == '&' && p[1] != '\0') {
      ++p;
      if (*p != '&' && underlined && *underlined < 0) *underlined = static_cast<int>(out.size());
    }
    out += *p;
  }
  return out;
}

MenuAnswer menu_answer(std::span<const MenuItem> items, int highlighted, const MenuInput& in) {
  if (highlighted < 0 || static_cast<size_t>(highlighted) >= items.size() ||
      items[static_cast<size_t>(highlighted)].separator)
    highlighted = -1;
  switch (in.kind) {
    case MenuInput::Kind::Key:
      return key_answer(items, highlighted, in);
    case MenuInput::Kind::Over:
      // Only what can be chosen lights up.
      return highlight(usable(items, in.item) ? in.item : -1);
    case MenuInput::Kind::Release:
      return choose(items, in.item, highlighted, false);
    case MenuInput::Kind::PressOutside:
      return dismiss();
  }
  return highlight(highlighted);
}

}  // namespace platform
