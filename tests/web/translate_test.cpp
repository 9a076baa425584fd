// The page's key events and pastes as the web front end turns them into the
// core's input (natively: the translation is plain C++).
#include "platform/web/translate.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/frontend.h"

namespace {

using platform::web::KeyAction;
using Kind = platform::web::KeyAction::Kind;

struct KeyCase {
  const char* key;
  const char* code;
  unsigned mods;
  bool down;
  KeyAction want;
};

constexpr unsigned kShift = platform::web::kPageShift, kCtrl = platform::web::kPageControl,
                   kAlt = platform::web::kPageAlt;
constexpr unsigned kModShift = platform::kModShift, kModCtrl = platform::kModControl,
                   kModAlt = platform::kModAlt;

const KeyCase kKeyCases[] = {
    {"a", "KeyA", 0, true, {Kind::Key, 'A', 'a', 0}},
    {"A", "KeyA", kShift, true, {Kind::Key, 'A', 'A', kModShift}},
    // The layout's letter decides the key, not the physical position (AZERTY).
    {"a", "KeyQ", 0, true, {Kind::Key, 'A', 'a', 0}},
    {"%", "Digit5", kShift, true, {Kind::Key, '5', '%', kModShift}},
    {"-", "Minus", 0, true, {Kind::Key, VK_OEM_MINUS, '-', 0}},
    {" ", "Space", 0, true, {Kind::Key, VK_SPACE, ' ', 0}},
    {"\xC3\xA9", "Digit2", 0, true, {Kind::Key, VK_OEM_8, 0xE9, 0}},  // é on a French keyboard
    {"\xE2\x82\xAC", "KeyE", kCtrl | kAlt, true, {Kind::Key, VK_OEM_8, 0x80, 0}},  // AltGr+E: €
    {"Enter", "Enter", 0, true, {Kind::Key, VK_RETURN, '\r', 0}},
    {"Enter", "NumpadEnter", 0, true, {Kind::Key, VK_RETURN, '\r', 0}},
    {"Escape", "Escape", 0, true, {Kind::Key, VK_ESCAPE, 27, 0}},
    {"Backspace", "Backspace", 0, true, {Kind::Key, VK_BACK, 8, 0}},
    {"Tab", "Tab", kShift, true, {Kind::Key, VK_TAB, '\t', kModShift}},
    {"ArrowLeft", "ArrowLeft", kShift, true, {Kind::Key, VK_LEFT, -1, kModShift}},
    {"Home", "Numpad7", 0, true, {Kind::Key, VK_HOME, -1, 0}},
    {"Delete", "Delete", 0, true, {Kind::Key, VK_DELETE, -1, 0}},
    {"7", "Numpad7", 0, true, {Kind::Key, '7', '7', 0}},
    {"*", "NumpadMultiply", 0, true, {Kind::Key, VK_MULTIPLY, '*', 0}},
    {"F5", "F5", 0, true, {Kind::Key, VK_F5, -1, 0}},
    // Ctrl goes with the key; post_key makes what it types a control character.
    {"c", "KeyC", kCtrl, true, {Kind::Key, 'C', 'c', kModCtrl}},
    {"a", "KeyA", kCtrl | kShift, true, {Kind::Key, 'A', 'a', kModCtrl | kModShift}},
    {"1", "Digit1", kCtrl, true, {Kind::Key, '1', '1', kModCtrl}},
    {"Shift", "ShiftLeft", kShift, true, {Kind::Key, VK_SHIFT, -1, kModShift}},
    // Ctrl and Alt alone are keys; post_desktop_key decides what they do.
    {"Control", "ControlLeft", kCtrl, true, {Kind::Key, VK_CONTROL, -1, kModCtrl}},
    {"Control", "ControlLeft", 0, false, {Kind::KeyUp, VK_CONTROL, -1, 0}},
    // Alt goes with the key, which keeps its character.
    {"a", "KeyA", kAlt, true, {Kind::Key, 'A', 'a', kModAlt}},
    {"Alt", "AltLeft", kAlt, true, {Kind::Key, VK_MENU, -1, kModAlt}},
    {"Alt", "AltLeft", 0, false, {Kind::KeyUp, VK_MENU, -1, 0}},
    {"a", "KeyA", kAlt, false, {Kind::KeyUp, 'A', -1, kModAlt}},
    {"a", "KeyA", 0, false, {Kind::KeyUp, 'A', -1, 0}},
    {"c", "KeyC", platform::web::kPageMeta, true, {}},
    {"Dead", "BracketLeft", 0, true, {}},
    {"Process", "KeyA", 0, true, {}},
    {"Unidentified", "", 0, true, {}},
    {"AltGraph", "AltRight", platform::web::kPageAltGraph, true, {}},
    {"\xE2\x82\xAC\xE2\x82\xAC", "KeyE", 0, true, {}},  // two characters
    {"\xE4\xB8\xAD", "KeyA", 0, true, {}},              // not in the code page
    {"\xC3", "KeyA", 0, true, {}},                      // cut short
    {"", "", 0, true, {}},
};

TEST(WebTranslate, Keys) {
  for (const KeyCase& c : kKeyCases) {
    KeyAction got = platform::web::translate_key(c.key, c.code, c.mods, c.down);
    EXPECT_EQ(got.kind, c.want.kind) << c.key << " " << c.code << " mods " << c.mods;
    if (c.want.kind == Kind::None) continue;
    EXPECT_EQ(got.vk, c.want.vk) << c.key << " " << c.code;
    EXPECT_EQ(got.ch, c.want.ch) << c.key << " " << c.code;
    EXPECT_EQ(got.modifiers, c.want.modifiers) << c.key << " " << c.code;
  }
}

TEST(WebTranslate, Pointer) {
  using platform::web::kPointerMove, platform::web::kPointerPress, platform::web::kPointerRelease,
      platform::web::PointerAction;
  struct Case {
    int type, button;
    unsigned buttons, mods;
    PointerAction want;
  } cases[] = {
      {kPointerPress, 0, 1, 0, {WM_LBUTTONDOWN, MK_LBUTTON}},
      {kPointerRelease, 0, 0, 0, {WM_LBUTTONUP, 0}},
      {kPointerPress, 1, 4, 0, {WM_MBUTTONDOWN, MK_MBUTTON}},
      {kPointerRelease, 1, 0, 0, {WM_MBUTTONUP, 0}},
      {kPointerPress, 2, 2, 0, {WM_RBUTTONDOWN, MK_RBUTTON}},
      {kPointerRelease, 2, 0, 0, {WM_RBUTTONUP, 0}},
      // The keys held go with every message; other buttons held stay held.
      {kPointerPress,
       0,
       1 | 2,
       kShift | kCtrl,
       {WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL}},
      {kPointerRelease, 2, 1, kShift, {WM_RBUTTONUP, MK_LBUTTON | MK_SHIFT}},
      {kPointerMove, 0, 1, 0, {WM_MOUSEMOVE, MK_LBUTTON}},
      {kPointerMove, 0, 0, kAlt, {WM_MOUSEMOVE, 0}},
      // The pressed button is held after its press and not after its release,
      // whatever the page's buttons say.
      {kPointerPress, 0, 0, 0, {WM_LBUTTONDOWN, MK_LBUTTON}},
      {kPointerRelease, 0, 1, 0, {WM_LBUTTONUP, 0}},
      // The browser's back and forward buttons and unknown kinds are no input.
      {kPointerPress, 3, 8, 0, {}},
      {kPointerRelease, 4, 0, 0, {}},
      {kPointerPress, -1, 0, 0, {}},
      {7, 0, 1, 0, {}},
  };
  for (const Case& c : cases) {
    PointerAction got = platform::web::translate_pointer(c.type, c.button, c.buttons, c.mods);
    EXPECT_EQ(got.message, c.want.message) << c.type << " " << c.button;
    EXPECT_EQ(got.key_state, c.want.key_state) << c.type << " " << c.button;
  }
}

TEST(WebTranslate, Wheel) {
  struct Case {
    int delta_y, mode, want;
  } cases[] = {
      {-100, 0, WHEEL_DELTA},  // one notch away from the player
      {100, 0, -WHEEL_DELTA},
      {-50, 0, WHEEL_DELTA / 2},  // a finer wheel or a touchpad: the core adds them up
      {-3, 1, WHEEL_DELTA},
      {6, 1, -2 * WHEEL_DELTA},
      {-1, 2, WHEEL_DELTA},
      {0, 0, 0},
      {-100, 3, 0},  // no such mode
      {-2000000000, 0, platform::web::kMaxWheelDelta},
      {2000000000, 1, -platform::web::kMaxWheelDelta},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::web::translate_wheel(c.delta_y, c.mode), c.want)
        << c.delta_y << " mode " << c.mode;
}

}  // namespace
