// What the page hands the web front end, turned into the core's input: key
// events as the browser describes them, and pasted text. Plain C++, with no
// browser in sight, so that it can be tested and fuzzed natively.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

namespace web {

// Modifier bits of a page key event (KeyboardEvent's shiftKey, ctrlKey,
// altKey, metaKey and getModifierState("AltGraph")).
inline constexpr unsigned kPageShift = 1;
inline constexpr unsigned kPageControl = 2;
inline constexpr unsigned kPageAlt = 4;
inline constexpr unsigned kPageMeta = 8;
inline constexpr unsigned kPageAltGraph = 16;

struct KeyAction {
  enum class Kind { None, Key, KeyUp, SysKey, SysKeyUp };
  Kind kind = Kind::None;
  UINT vk = 0;
  int ch = -1;             // the character the key types (0-255), -1 for none
  unsigned modifiers = 0;  // platform::kModShift | kModControl, for the message
  bool operator==(const KeyAction&) const = default;
};

// One key event of the page: `key` and `code` are KeyboardEvent.key and .code
// (UTF-8), `page_modifiers` the kPage* bits, `down` keydown or keyup. Decided
// as the X11 window decides for its keys:
// - the virtual key comes from the named key ("Enter", "ArrowLeft", ...), or
//   from the letter or digit typed, or from the physical key (`code`) for
//   punctuation, or from the character;
// - a single character in `key` types its Windows-1252 byte; characters the
//   code page lacks type nothing, and a key with neither a virtual key nor a
//   byte is no key at all (None);
// - navigation keys type nothing; Ctrl with a letter types that letter's
//   control character (Ctrl+C is 3), Ctrl with any other key nothing; Ctrl
//   with Alt (or AltGraph) typing a character is AltGr typing it;
// - Ctrl pressed alone, dead keys, composition and unknown keys are None;
//   Alt combinations are system keys (SysKey), typing nothing; keys held with
//   Meta belong to the browser and the desktop (None).
KeyAction translate_key(std::string_view key, std::string_view code, unsigned page_modifiers,
                        bool down);

// UTF-8 text (a paste, a key) in Windows-1252: characters the code page lacks
// and malformed sequences are dropped, a lone "\n" or "\r" and "\r\n" all
// become "\r\n", as a pasted line end is in a Windows box.
std::string cp1252_of_utf8(std::string_view utf8);

}  // namespace web
