/*
 * Converts text between code-page bytes, character numbers and UTF-8. One table serves both
 * directions: it is indexed by byte one way and searched by character the other. The whole-string
 * functions chain these lookups with the UTF-8 reader and writer, one character at a time, and
 * keep no state between calls.
 */
#include "platform/code_page.h"

namespace platform {
namespace {

// Windows-1252 characters of the bytes 0x80-0x9F (0 where the code page has
// none); every other byte is its Latin-1 character.
constexpr unsigned short kHighCharacters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

unsigned int unicode_of_byte(unsigned char b) {
  if (b >= 0x80 && b < 0xA0 && kHighCharacters[b - 0x80] != 0) return kHighCharacters[b - 0x80];
  return b;
}

int byte_of_unicode(unsigned int ucs) {
  // U+0080 to U+009F go on to the search, where the zero entries are skipped, so byte 0x81 gives
  // U+0081 but U+0081 gives -1.
  if (ucs < 0x80 || (ucs >= 0xA0 && ucs <= 0xFF)) return static_cast<int>(ucs);
  for (int i = 0; i < 32; ++i)
    if (kHighCharacters[i] != 0 && kHighCharacters[i] == ucs) return 0x80 + i;
  return -1;
}

size_t decode_utf8(std::string_view s, size_t at, unsigned int& ucs) {
  if (at >= s.size()) return 0;
  unsigned char b = static_cast<unsigned char>(s[at]);
  if (b < 0x80) {
    ucs = b;
    return 1;
  }
  size_t extra = 0;
  if (b >= 0xC2 && b <= 0xDF)
    extra = 1;
  else if (b >= 0xE0 && b <= 0xEF)
    extra = 2;
  else if (b >= 0xF0 && b <= 0xF4)
    extra = 3;
  if (extra == 0 || at + extra >= s.size()) return 0;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra bytes.
  // E2 82 AC goes 0x2, 0x82, 0x20AC.
  unsigned int c = b & (0x3Fu >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    unsigned char t = static_cast<unsigned char>(s[at + i]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3Fu);
  }
  static constexpr unsigned int kLeast[] = {0, 0x80, 0x800, 0x10000};
  // The lead byte alone cannot rule these out: E0 80 80 passes the checks above yet yields 0,
  // below the 0x800 that three bytes need.
  if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  ucs = c;
  return extra + 1;
}

// Nothing is validated here: a surrogate would be written as three bytes, so callers must pass
// real characters.
void append_utf8(std::string& out, unsigned int c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8_of_code_page(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char b : text) append_utf8(out, unicode_of_byte(static_cast<unsigned char>(b)));
  return out;
}

std::string code_page_of_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned int ucs = 0;
    size_t n = decode_utf8(utf8, i, ucs);
    if (n == 0) {
      // Skipping one byte, not the whole failed sequence, keeps what follows: E2 41 still yields
      // A.
      ++i;
      continue;
    }
    i += n;
    int b = byte_of_unicode(ucs);
    if (b >= 0) out += static_cast<char>(b);
  }
  return out;
}

}  // namespace platform
