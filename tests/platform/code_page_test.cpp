// The code page module the front ends share: Windows-1252 bytes to
// characters and back, and the one UTF-8 decoder.
#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"

namespace {

TEST(CodePage, BytesAndCharacters) {
  struct Case {
    unsigned char byte;
    unsigned int ucs;
  };
  // The bytes sit at the edges of the ranges: up to 0x7F and from 0xA0 a byte is its own
  // character, and between them Windows-1252 has its own. 0x81 has none and comes out as itself,
  // though the way back gives -1.
  for (Case c : {Case{'A', 'A'}, Case{'\n', '\n'}, Case{0x7F, 0x7F}, Case{0x80, 0x20AC},
                 Case{0x81, 0x81}, Case{0x8A, 0x0160}, Case{0x9F, 0x0178}, Case{0xA0, 0xA0},
                 Case{0xE9, 0xE9}, Case{0xFF, 0xFF}})
    EXPECT_EQ(platform::unicode_of_byte(c.byte), c.ucs) << int(c.byte);
  EXPECT_EQ(platform::byte_of_unicode(0x20AC), 0x80);
  EXPECT_EQ(platform::byte_of_unicode(0x0178), 0x9F);
  EXPECT_EQ(platform::byte_of_unicode(0xFF), 0xFF);
  EXPECT_EQ(platform::byte_of_unicode(0x81),
            -1);  // a byte the code page leaves without a character
  // One past the last byte value: cut to eight bits it would pass for byte 0.
  EXPECT_EQ(platform::byte_of_unicode(0x100), -1);
  // Every byte with a character comes back from it, through UTF-8 too.
  for (int b = 0; b < 256; ++b) {
    unsigned int ucs = platform::unicode_of_byte(static_cast<unsigned char>(b));
    bool c1 = b >= 0x80 && b < 0xA0;
    // Byte 0x81, for one, gives 0x81, for which byte_of_unicode returns -1, so the round trip
    // below would fail.
    if (c1 && ucs == static_cast<unsigned int>(b)) continue;  // no character of its own
    EXPECT_EQ(platform::byte_of_unicode(ucs), b);
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(platform::code_page_of_utf8(platform::utf8_of_code_page(one)), one) << b;
  }
  // The argument is a character, not a byte: 0x9F is a control here, while the euro sign, byte
  // 0x80, is not.
  EXPECT_TRUE(platform::is_control_char(0x1F) && platform::is_control_char(0x7F) &&
              platform::is_control_char(0x9F));
  EXPECT_FALSE(platform::is_control_char(' ') || platform::is_control_char(0xA0) ||
               platform::is_control_char(0x20AC));
}

TEST(CodePage, OneUtf8SequenceAtATime) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t length;
    unsigned int ucs;
  };
  // Length 0 means refused. Decoded blindly, both overlong forms would give 0x2F, the surrogate
  // 0xD800, and F4 90 80 80 would give 0x110000, one past the highest character.
  const Case cases[] = {
      {"ASCII", "a", 1, 'a'},
      {"two bytes", "\xC3\xA9", 2, 0xE9},
      {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"the highest character", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"overlong", "\xC0\xAF", 0, 0},
      {"overlong in three", "\xE0\x80\xAF", 0, 0},
      {"a surrogate", "\xED\xA0\x80", 0, 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"cut short", "\xE2\x82", 0, 0},
      {"a stray continuation", "\x80", 0, 0},
      {"a continuation missing", "\xC3(", 0, 0},
      {"nothing", "", 0, 0},
  };
  for (const Case& c : cases) {
    // Zeroed for each case, so a refused sequence that left a half-built value here would fail.
    unsigned int ucs = 0;
    EXPECT_EQ(platform::decode_utf8(c.bytes, 0, ucs), c.length) << c.what;
    EXPECT_EQ(ucs, c.ucs) << c.what;
  }
}

TEST(CodePage, Utf8InAndOut) {
  EXPECT_EQ(platform::utf8_of_code_page("Caf\xe9 \x80 5%\r\n"), "Caf\xc3\xa9 \xe2\x82\xac 5%\r\n");
  struct Case {
    std::string utf8, code_page;
  };
  // Broken sequences vanish but the bytes that cut them stay: in the second case C3 goes and "("
  // remains, E2 82 ends at C0, and the final C3 is unfinished.
  for (const Case& c :
       {Case{"Caf\xc3\xa9 \xe2\x82\xac \xe2\x9c\x93!\r\n", "Caf\xe9 \x80 !\r\n"},
        Case{std::string("a\xc3(b\xe2\x82\xc0\xaf\xf0\x9f\x98\x80z\xc3", 14), "a(bz"},
        Case{"\xe4\xb8\xadx", "x"}, Case{"", ""}})
    EXPECT_EQ(platform::code_page_of_utf8(c.utf8), c.code_page) << c.utf8;
}

}  // namespace
