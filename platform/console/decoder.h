// The console front end's key decoder: a pure function of the bytes read,
// kept apart from the terminal so that tests and the fuzzer drive it alone.
//
// Escape sequences read (the forms xterm, the Linux console, rxvt, tmux and
// screen send; "ESC" is byte 27, "m" a modifier parameter, 1 + the sum of
// Shift 1, Alt 2, Ctrl 4):
//   ESC [ A  ESC [ B  ESC [ C  ESC [ D     Up, Down, Right, Left
//   ESC O A  ESC O B  ESC O C  ESC O D     the same in application mode
//   ESC [ H  ESC [ F  ESC O H  ESC O F     Home, End
//   ESC [ 1 ~  ESC [ 7 ~                   Home
//   ESC [ 4 ~  ESC [ 8 ~                   End
//   ESC [ 3 ~                              Delete
//   ESC [ 5 ~  ESC [ 6 ~                   Page Up, Page Down
//   ESC [ 1 ; m A ... ESC [ 1 ; m F        the cursor keys with modifiers
//   ESC [ n ; m ~                          the ~ keys with modifiers
//   ESC c                                  c (any other byte) with Alt
//   ESC                                    alone, nothing after it in time: Escape
// Any other complete ESC [ sequence (function keys, focus and mouse reports)
// is read and dropped. Of the modifiers Alt and Ctrl are kept: Shift with a
// cursor key acts as the plain key.
//
// Escape sequences the front end writes (prompt.cpp), taken from the
// terminal's terminfo entry; the values shown are xterm's:
//   cr    \r          to the start of the line
//   ed    ESC [ J     erase to the end of the screen (el, ESC [ K, where the
//                     entry lacks it)
//   cuu1  ESC [ A     up one line
//   cuf   ESC [ n C   right n columns (cuf1, ESC [ C, repeated without it)
// A terminal whose entry lacks el or cuu1 (TERM=dumb, or no entry at all)
// gets none of them: see prompt.cpp.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/win32.h"

namespace platform::console {
struct Key {
  UINT vk;
  int ch;             // the character the key types, -1 for none
  bool alt = false;   // pressed with Alt held
  bool ctrl = false;  // pressed with Ctrl held (a letter's control byte, or a modifier)
  bool operator==(const Key&) const = default;
};

// Bytes to keys, for any chunking of the input:
// - printable bytes (32-126 and 128-255): the key of that character; in
//   UTF-8 mode, bytes 128-255 are read as UTF-8 and a character is typed as
//   its code-page byte (one the code page lacks, and malformed UTF-8, types
//   nothing);
// - line feed or carriage return: Enter; a carriage return directly followed
//   by a line feed (in the same chunk or the next) is one Enter;
// - 8 and 127: Backspace; 9: Tab; the other control bytes of letters (1-26:
//   Ctrl+A to Ctrl+Z) are that letter's key with Ctrl, typing nothing; the
//   rest (0, 28-31) are ignored;
// - 27 starts an escape sequence (the list above); a sequence broken by a
//   byte that cannot belong to it is dropped and that byte decoded as usual;
// - ESC followed by a byte that starts no sequence is that byte's key with
//   Alt; ESC ESC is Escape, and the second ESC starts anew;
// - an ESC (or unfinished sequence) with nothing after it stays pending until
//   more bytes come or flush() is called: then a lone ESC is Escape, and
//   "ESC [" or "ESC O" with what followed is Alt with that letter and the rest
//   typed as ordinary characters.
struct InputDecoder {
  void feed(std::string_view bytes, std::vector<Key>& out);
  void flush(std::vector<Key>& out);
  bool pending() const { return len > 0 || text_len > 0; }

  bool utf8 = false;  // bytes 128-255 are UTF-8 (a terminal in a UTF-8 locale)

  static constexpr size_t kMaxSequence = 16;
  unsigned char seq[kMaxSequence] = {};
  size_t len = 0;
  bool overflow = false;  // a sequence longer than kMaxSequence: skipped to its end
  bool after_cr = false;
  bool alt = false;  // the key being decoded was preceded by ESC
  // A UTF-8 character read so far, and how long it is.
  unsigned char text[4] = {};
  size_t text_len = 0;
  size_t text_need = 0;

 private:
  void ground(unsigned char b, std::vector<Key>& out);
  void emit(Key key, std::vector<Key>& out);
  void utf8_byte(unsigned char b, std::vector<Key>& out);
  void finish_csi(unsigned char final_byte, std::vector<Key>& out);
};

// How long a lone ESC waits for the rest of a sequence before it counts as
// Escape (nanoseconds): 100 ms, as curses programs wait, so that an arrow
// key split by a slow link (ssh, a serial line) still arrives whole.
inline constexpr long long kEscapeWaitNs = 100'000'000;
// The wait that ESCDELAY (milliseconds, as ncurses reads it) asks for: a
// whole number from 0 to 10000; anything else, or none, gives kEscapeWaitNs.
long long escape_wait_ns(const char* escdelay);

}  // namespace platform::console
