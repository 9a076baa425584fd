/*
 * Turns the page's key, pointer and wheel events into Win32 virtual keys, messages and wheel
 * deltas. No state is kept here between calls: modifiers and held buttons come in with each event.
 * A key is tried by its name first, then by the character it spells, with the physical code
 * settling most punctuation. Events without a counterpart give a default action or 0.
 */
#include "platform/web/translate.h"

#include <algorithm>
#include <span>

#include "platform/code_page.h"
#include "platform/frontend.h"

namespace platform::web {
namespace {

struct NamedKey {
  std::string_view name;
  UINT vk;
};

// Keys the page names rather than spells, with the virtual key each stands for.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", VK_RETURN},
    {"Escape", VK_ESCAPE},
    {"Esc", VK_ESCAPE},
    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},
    {"Delete", VK_DELETE},
    {"Del", VK_DELETE},
    {"Insert", VK_INSERT},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT},
    {"ArrowUp", VK_UP},
    {"ArrowDown", VK_DOWN},
    {"Left", VK_LEFT},
    {"Right", VK_RIGHT},
    {"Up", VK_UP},
    {"Down", VK_DOWN},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"Shift", VK_SHIFT},
    {"Control", VK_CONTROL},
    {"Alt", VK_MENU},
    {"Meta", VK_LWIN},
    {"OS", VK_LWIN},
    {"CapsLock", VK_CAPITAL},
    {"NumLock", VK_NUMLOCK},
    {"ScrollLock", VK_SCROLL},
    {"Pause", VK_PAUSE},
    {"PrintScreen", VK_SNAPSHOT},
    {"ContextMenu", VK_APPS},
    {"Clear", VK_CLEAR},
};

// Physical keys of punctuation and the keypad, where the character typed
// depends on the layout and Shift: the key's own code, as the unshifted key
// of the X11 window gives it.
constexpr NamedKey kPhysicalKeys[] = {
    {"Space", VK_SPACE},           {"Minus", VK_OEM_MINUS},
    {"Equal", VK_OEM_PLUS},        {"BracketLeft", VK_OEM_4},
    {"BracketRight", VK_OEM_6},    {"Backslash", VK_OEM_5},
    {"Semicolon", VK_OEM_1},       {"Quote", VK_OEM_7},
    {"Backquote", VK_OEM_3},       {"Comma", VK_OEM_COMMA},
    {"Period", VK_OEM_PERIOD},     {"Slash", VK_OEM_2},
    {"IntlBackslash", VK_OEM_102}, {"NumpadMultiply", VK_MULTIPLY},
    {"NumpadAdd", VK_ADD},         {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadDecimal", VK_DECIMAL}, {"NumpadDivide", VK_DIVIDE},
    {"NumpadEnter", VK_RETURN},    {"NumpadComma", VK_SEPARATOR},
};

// No entry maps to virtual key 0, so 0 can mean "not found" and callers can chain one lookup after
// another.
UINT look_up(std::span<const NamedKey> table, std::string_view name) {
  for (const NamedKey& k : table)
    if (k.name == name) return k.vk;
  return 0;
}

// F1-F24 and Numpad0-Numpad9.
UINT numbered_key(std::string_view name, std::string_view prefix, int first, int last, UINT base) {
  // Something must follow the prefix, so a plain "F" is left to be handled as a letter.
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
  int n = 0;
  for (char c : name.substr(prefix.size())) {
    // n is at most 100 when another digit is added, so it never passes 1009 and a long run of
    // digits cannot overflow it.
    if (c < '0' || c > '9' || n > 100) return 0;
    n = n * 10 + (c - '0');
  }
  if (n < first || n > last) return 0;
  // "F5" with first 1 and base VK_F1 gives VK_F1 + 4, which is VK_F5.
  return base + static_cast<UINT>(n - first);
}

// Keys that type nothing: translate_key gives them character -1 without asking char_for_vk.
bool is_navigation(UINT vk) {
  switch (vk) {
    case VK_DELETE:
    case VK_INSERT:
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_CLEAR:
      return true;
    default:
      return false;
  }
}

}  // namespace

KeyAction translate_key(std::string_view key, std::string_view code, unsigned page_modifiers,
                        bool down) {
  KeyAction none;
  bool shift = page_modifiers & kPageShift;
  bool control = page_modifiers & kPageControl;
  bool alt = page_modifiers & kPageAlt;
  bool meta = page_modifiers & kPageMeta;

  UINT vk = look_up(kNamedKeys, key);
  if (vk == 0) vk = numbered_key(key, "F", 1, 24, VK_F1);
  int ch = -1;
  if (vk != 0) {
    ch = is_navigation(vk) ? -1 : platform::char_for_vk(vk);
  } else {
    // A key that spells one character.
    unsigned int ucs = 0;
    size_t n = platform::decode_utf8(key, 0, ucs);
    // The one character must fill all of `key`. "F25" fails the range check above, decodes as one
    // byte of three and ends here.
    if (n == 0 || n != key.size()) return none;  // "Dead", "Process", "Unidentified", ...
    ch = platform::byte_of_unicode(ucs);
    if (ch >= 0 && ch < 32) ch = -1;  // control characters come from named keys only
    // Letters and digits follow the character typed, not the key's position, so a changed layout
    // still gives the letter the player meant.
    if (ch >= 0 &&
        ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')))
      vk = platform::vk_for_char(static_cast<unsigned char>(ch));
    if (vk == 0) vk = numbered_key(code, "Numpad", 0, 9, VK_NUMPAD0);
    // "+" typed on "Equal" becomes VK_OEM_PLUS, the same key as "=", while `ch` still holds the
    // shifted character.
    if (vk == 0) vk = look_up(kPhysicalKeys, code);
    // Last resort for characters on keys outside both tables, such as "!" on "Digit1".
    if (vk == 0 && ch >= 0) vk = platform::vk_for_char(static_cast<unsigned char>(ch));
    if (vk == 0) return none;  // a character the game's code page has nothing for
    // AltGr types characters with Ctrl and Alt held (or AltGraph).
    if ((control && alt) || (page_modifiers & kPageAltGraph)) control = alt = false;
  }
  if (key == "AltGraph") return none;

  KeyAction a;
  a.vk = vk;
  a.modifiers = (shift ? platform::kModShift : 0u) | (control ? platform::kModControl : 0u) |
                (alt ? platform::kModAlt : 0u);
  // With Meta held, presses and releases of other keys are both dropped; only the Meta key itself
  // gets through.
  if (meta && vk != VK_LWIN) return none;
  if (!down) {
    a.kind = KeyAction::Kind::KeyUp;
    return a;
  }
  a.kind = KeyAction::Kind::Key;
  a.ch = ch;
  return a;
}

// `button` counts left, middle, right, but the bits of `buttons` run left, right, middle: a middle
// press comes as button 1 with bit 4. The table follows the first order, the key state the second.
PointerAction translate_pointer(int type, int button, unsigned buttons, unsigned page_modifiers) {
  static constexpr struct {
    UINT down, up;
    WPARAM flag;
  } kButtons[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                  {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                  {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
  PointerAction a;
  a.key_state = ((buttons & 1) ? MK_LBUTTON : 0) | ((buttons & 2) ? MK_RBUTTON : 0) |
                ((buttons & 4) ? MK_MBUTTON : 0) | ((page_modifiers & kPageShift) ? MK_SHIFT : 0) |
                ((page_modifiers & kPageControl) ? MK_CONTROL : 0);
  if (type == kPointerMove) {
    a.message = WM_MOUSEMOVE;
    return a;
  }
  // This check guards the table index below, and the empty action returned also drops the key
  // state gathered so far.
  if ((type != kPointerPress && type != kPointerRelease) || button < 0 || button > 2) return {};
  const auto& b = kButtons[button];
  if (type == kPointerPress) {
    a.message = b.down;
    // Win32 reports the state after the event, so a pressed button's flag is set and a released
    // one's cleared, whatever `buttons` said.
    a.key_state |= b.flag;
  } else {
    a.message = b.up;
    a.key_state &= ~b.flag;
  }
  return a;
}

// The page counts scrolling down as positive and Win32 as negative, hence the minus signs. Modes
// 0, 1 and 2 are pixels, lines and pages; a page counts as one notch, so 3 pages give -360 before
// the clamp.
int translate_wheel(int delta_y, int delta_mode) {
  long long delta = 0;
  switch (delta_mode) {
    case 0:
      delta = -static_cast<long long>(delta_y) * WHEEL_DELTA / kPixelsPerNotch;
      break;
    case 1:
      delta = -static_cast<long long>(delta_y) * WHEEL_DELTA / kLinesPerNotch;
      break;
    case 2:
      delta = -static_cast<long long>(delta_y) * WHEEL_DELTA;
      break;
    default:
      return 0;
  }
  // Clamped while still 64 bits wide, as the product can exceed an int.
  return static_cast<int>(std::clamp<long long>(delta, -kMaxWheelDelta, kMaxWheelDelta));
}

}  // namespace platform::web
