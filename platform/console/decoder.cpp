// The console's key decoder: bytes of standard input to key presses. The
// sequences it reads are listed in decoder.h.
#include "platform/console/decoder.h"

#include <algorithm>

#include "platform/frontend.h"

namespace platform::console {

namespace {
constexpr Key kEnter{VK_RETURN, '\r'};
constexpr Key kEscape{VK_ESCAPE, 27};
constexpr Key kBackspace{VK_BACK, 8};
constexpr Key kTab{VK_TAB, '\t'};
constexpr Key plain(UINT vk) {
  return Key{vk, -1};
}
Key char_key(unsigned char b) {
  return Key{platform::vk_for_char(b), b};
}

// The final letters that ESC [ and ESC O share for the cursor keys; 0 for any
// other letter, which is dropped.
UINT cursor_letter_key(unsigned char letter) {
  switch (letter) {
    case 'A':
      return VK_UP;
    case 'B':
      return VK_DOWN;
    case 'C':
      return VK_RIGHT;
    case 'D':
      return VK_LEFT;
    case 'H':
      return VK_HOME;
    case 'F':
      return VK_END;
    default:
      return 0;
  }
}

// The keys of ESC [ n ~.
UINT tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return VK_HOME;
    case 4:
    case 8:
      return VK_END;
    case 3:
      return VK_DELETE;
    case 5:
      return VK_PRIOR;
    case 6:
      return VK_NEXT;
    default:
      return 0;
  }
}

}  // namespace

void InputDecoder::emit(Key key, std::vector<Key>& out) {
  key.alt = alt;
  alt = false;
  out.push_back(key);
}

// A byte of UTF-8 (128-255): collected until its character is whole, then
// typed as that character's byte in the code page. Alt, if any, waits for the
// whole character.
void InputDecoder::utf8_byte(unsigned char b, std::vector<Key>& out) {
  if (text_len > 0 && (b & 0xC0) != 0x80) text_len = 0;  // broken off: dropped
  if (text_len == 0) {
    text_need = b >= 0xC2 && b <= 0xDF   ? 2
                : b >= 0xE0 && b <= 0xEF ? 3
                : b >= 0xF0 && b <= 0xF4 ? 4
                                         : 0;
    if (text_need == 0) {  // a stray continuation byte, or no lead byte of UTF-8
      alt = false;
      return;
    }
  }
  text[text_len++] = b;
  if (text_len < text_need) return;
  unsigned int ucs = 0;
  size_t n = platform::decode_utf8(std::string_view(reinterpret_cast<const char*>(text), text_len),
                                   0, ucs);
  text_len = 0;
  int byte = n == text_need ? platform::byte_of_unicode(ucs) : -1;
  if (byte >= 0x80)
    emit(char_key(static_cast<unsigned char>(byte)), out);
  else
    alt = false;  // malformed, or no such character in the code page
}

void InputDecoder::ground(unsigned char b, std::vector<Key>& out) {
  bool was_cr = after_cr;
  after_cr = false;
  if (b >= 0x80 && utf8) {
    utf8_byte(b, out);
    return;
  }
  // A byte below 0x80 ends any unfinished UTF-8 sequence.
  text_len = 0;
  if (b == 27) {
    seq[0] = b;
    len = 1;
    overflow = false;
    alt = false;
  } else if (b == '\r') {
    emit(kEnter, out);
    after_cr = true;
  } else if (b == '\n') {
    if (!was_cr)
      emit(kEnter, out);
    else
      alt = false;
  } else if (b == 8 || b == 127) {
    emit(kBackspace, out);
  } else if (b == '\t') {
    emit(kTab, out);
  } else if (b >= 32) {
    emit(char_key(b), out);
  } else if (b >= 1 && b <= 26) {
    emit(Key{static_cast<UINT>('A' + b - 1), -1, false, true}, out);
  } else {
    alt = false;
  }
}

void InputDecoder::finish_csi(unsigned char final_byte, std::vector<Key>& out) {
  // The first two parameters: the key number and the modifiers.
  int params[2] = {-1, -1};
  size_t which = 0;
  for (size_t i = 2; i < len && which < 2; ++i) {
    if (seq[i] == ';') {
      ++which;
    } else if (seq[i] >= '0' && seq[i] <= '9') {
      int& p = params[which];
      p = (p < 0 ? 0 : std::min(p, 9999) * 10) + (seq[i] - '0');  // no key is higher
    }
  }
  alt = params[1] >= 1 && ((params[1] - 1) & 2) != 0;
  const bool ctrl = params[1] >= 1 && ((params[1] - 1) & 4) != 0;
  UINT vk = 0;
  if (final_byte == '~')
    vk = overflow ? 0 : tilde_key(params[0]);
  else
    vk = cursor_letter_key(final_byte);
  if (vk)
    emit(Key{vk, -1, false, ctrl}, out);
  else
    alt = false;
}

void InputDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (len == 0) {
      ground(b, out);
    } else if (len == 1) {
      if (b == '[' || b == 'O') {
        seq[len++] = b;
      } else if (b == 27) {
        emit(kEscape, out);  // and the second ESC is pending in its place
      } else {
        len = 0;
        alt = true;
        ground(b, out);
      }
    } else if (seq[1] == '[') {
      if (b >= 0x20 && b <= 0x3F) {  // parameters and intermediates
        if (len < kMaxSequence)
          seq[len++] = b;
        else
          overflow = true;
      } else if (b >= 0x40 && b <= 0x7E) {
        finish_csi(b, out);
        len = 0;
      } else {
        len = 0;
        ground(b, out);
      }
    } else {  // ESC O
      len = 0;
      if (b >= 0x40 && b <= 0x7E) {
        if (UINT vk = cursor_letter_key(b)) emit(plain(vk), out);
      } else {
        ground(b, out);
      }
    }
  }
}

void InputDecoder::flush(std::vector<Key>& out) {
  text_len = 0;
  if (len == 0) return;
  size_t n = len;
  len = 0;
  if (n == 1) {
    emit(kEscape, out);
    return;
  }
  // "ESC [" or "ESC O" that went no further: Alt with that letter, and what
  // followed (no ESC among it) typed as it stands.
  alt = true;
  ground(seq[1], out);
  for (size_t i = 2; i < n; ++i) ground(seq[i], out);
}

}  // namespace platform::console

namespace platform::console {

long long escape_wait_ns(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return kEscapeWaitNs;
  long long ms = 0;
  for (const char* p = escdelay; *p; ++p) {
    if (*p < '0' || *p > '9') return kEscapeWaitNs;
    ms = ms * 10 + (*p - '0');
    if (ms > 10000) return kEscapeWaitNs;
  }
  return ms * 1'000'000;
}

}  // namespace platform::console
