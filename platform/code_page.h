// The game's text is in the ANSI code page, Windows-1252. Front ends that
// meet a Unicode world (X's selections and keys, the web page) turn it into
// characters and UTF-8 and back here, with one decoder for all of them that
// takes only well-formed UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The character a byte stands for. The five bytes the code page leaves
// without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control
// of their value, as Windows maps them.
unsigned int unicode_of_byte(unsigned char b);
// The byte that stands for a character; -1 when the code page has none
// (controls 0x80-0x9F included: nothing typed or pasted becomes one).
int byte_of_unicode(unsigned int ucs);
// A control character (below U+0020, U+007F to U+009F): nothing is drawn
// for it.
inline bool is_control_char(unsigned int ucs) {
  return ucs < 0x20 || (ucs >= 0x7F && ucs < 0xA0);
}

// One UTF-8 sequence at `at` of `s`: its length, and the character in `ucs`;
// 0 when it is malformed (overlong, a surrogate, above U+10FFFF, cut short,
// or a stray continuation byte), and `ucs` is left alone.
size_t decode_utf8(std::string_view s, size_t at, unsigned int& ucs);
void append_utf8(std::string& out, unsigned int ucs);

// Text in the code page, as UTF-8.
std::string utf8_of_code_page(std::string_view text);
// UTF-8 in the code page: malformed sequences (a byte at a time) and the
// characters the code page has no byte for are dropped.
std::string code_page_of_utf8(std::string_view utf8);

}  // namespace platform
