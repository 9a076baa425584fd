// What the page hands the web front end, turned into the core's input: key,
// pointer and wheel events as the browser describes them, and pasted text. Plain C++, with no
// browser in sight, so that it can be tested and fuzzed natively.
#pragma once

#include <string>
#include <string_view>

#include "platform/web/page.h"
#include "platform/win32.h"

namespace platform::web {

// A key pressed (Key) or let go (KeyUp), for post_desktop_key.
struct KeyAction {
  enum class Kind { None, Key, KeyUp };
  Kind kind = Kind::None;
  UINT vk = 0;
  int ch = -1;             // the character the key types (0-255), -1 for none
  unsigned modifiers = 0;  // platform::kModShift | kModControl | kModAlt
  bool operator==(const KeyAction&) const = default;
};

// One key event of the page: `key` and `code` are KeyboardEvent.key and .code
// (UTF-8), `page_modifiers` the PageModifier bits (page.h), `down` keydown or
// keyup. Decided as the X11 window decides for its keys:
// - the virtual key comes from the named key ("Enter", "ArrowLeft", ...), or
//   from the letter or digit typed, or from the physical key (`code`) for
//   punctuation, or from the character;
// - a single character in `key` types its Windows-1252 byte; characters the
//   code page lacks type nothing, and a key with neither a virtual key nor a
//   byte is no key at all (None);
// - navigation keys type nothing; Ctrl with Alt (or AltGraph) typing a
//   character is AltGr typing it, with neither held (what Ctrl alone makes a
//   key type is post_key's rule);
// - dead keys, composition and unknown keys are None; keys held with Meta
//   belong to the browser and the desktop (None). What Ctrl and Alt make of
//   a key, Ctrl or Alt alone among them, is post_desktop_key's rule.
KeyAction translate_key(std::string_view key, std::string_view code, unsigned page_modifiers,
                        bool down);

// One pointer event of the page: `type` kPointerMove, kPointerPress or
// kPointerRelease (page.h); `button` MouseEvent.button (0 left, 1 middle, 2 right)
// for a press or release; `buttons` MouseEvent.buttons (1 left, 2 right, 4
// middle) as held after the event; `page_modifiers` the PageModifier bits. The
// message the core takes (0: none, for the browser's back and forward
// buttons) and the MK_* flags of the keys and buttons held after it: the
// pressed button is held after its press and not after its release, whatever
// the page said.
struct PointerAction {
  UINT message = 0;
  WPARAM key_state = 0;
  bool operator==(const PointerAction&) const = default;
};
PointerAction translate_pointer(int type, int button, unsigned buttons, unsigned page_modifiers);

// A turn of the wheel: WheelEvent.deltaY (positive toward the player) in
// WheelEvent.deltaMode's units (0 pixels, 1 lines, 2 pages) as the core's
// delta, in WHEEL_DELTA units a notch and positive away from the player. A
// notch is what browsers scroll for one (100 pixels, 3 lines, as the system
// scrolls 3 lines a notch); a page counts as one notch. The result is kept
// within kMaxWheelDelta either way, so that it fits the message's 16 bits.
inline constexpr int kPixelsPerNotch = 100;
inline constexpr int kLinesPerNotch = 3;
inline constexpr int kMaxWheelDelta = 100 * WHEEL_DELTA;
int translate_wheel(int delta_y, int delta_mode);

}  // namespace platform::web
