// The console front end's key decoder: a pure function of the bytes read,
// kept apart from the terminal so that tests and the fuzzer drive it alone.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace platform::console {
struct Key {
  UINT vk;
  int ch;  // the character the key types, -1 for none
  bool operator==(const Key&) const = default;
};

// Bytes to keys, for any chunking of the input:
// - printable bytes (32-126 and 128-255): the key of that character;
// - line feed or carriage return: Enter; a carriage return directly followed
//   by a line feed (in the same chunk or the next) is one Enter;
// - 8 and 127: Backspace; 9: Tab; other control bytes are ignored;
// - 27 starts an escape sequence: ESC [ A/B/C/D arrows, ESC [ H / ESC [ F and
//   ESC O H / ESC O F Home and End, ESC O A-D arrows, ESC [ 1~ and 7~ Home,
//   4~ and 8~ End, 3~ Delete, 5~ and 6~ Page Up/Down, modifiers (";5") taken
//   as the plain key; other complete sequences are swallowed;
// - ESC followed by a byte that starts no sequence is Escape, and that byte
//   is decoded as usual; a sequence broken by a byte that cannot belong to it
//   is dropped and that byte decoded as usual;
// - an ESC (or unfinished sequence) with nothing after it stays pending until
//   more bytes come or flush() is called: then it is Escape, and the bytes
//   after the ESC are typed as ordinary characters.
struct InputDecoder {
  void feed(std::string_view bytes, std::vector<Key>& out);
  void flush(std::vector<Key>& out);
  bool pending() const { return len > 0; }

  static constexpr size_t kMaxSequence = 16;
  unsigned char seq[kMaxSequence] = {};
  size_t len = 0;
  bool overflow = false;  // a sequence longer than kMaxSequence: skipped to its end
  bool after_cr = false;

 private:
  void ground(unsigned char b, std::vector<Key>& out);
  void finish_csi(unsigned char final_byte, std::vector<Key>& out);
};

// How long a lone ESC waits for the rest of a sequence before it counts as
// Escape (nanoseconds).
inline constexpr long long kEscapeWaitNs = 30'000'000;

}  // namespace platform::console
