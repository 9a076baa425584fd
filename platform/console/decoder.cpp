// The console's key decoder: bytes of standard input to key presses.
#include "platform/console/decoder.h"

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

}  // namespace

void InputDecoder::ground(unsigned char b, std::vector<Key>& out) {
  bool was_cr = after_cr;
  after_cr = false;
  if (b == 27) {
    seq[0] = b;
    len = 1;
    overflow = false;
  } else if (b == '\r') {
    out.push_back(kEnter);
    after_cr = true;
  } else if (b == '\n') {
    if (!was_cr) out.push_back(kEnter);
  } else if (b == 8 || b == 127) {
    out.push_back(kBackspace);
  } else if (b == '\t') {
    out.push_back(kTab);
  } else if (b >= 32) {
    out.push_back(Key{platform::vk_for_char(b), b});
  }
}

void InputDecoder::finish_csi(unsigned char final_byte, std::vector<Key>& out) {
  // First parameter, up to ';'.
  int first = -1;
  for (size_t i = 2; i < len && seq[i] >= '0' && seq[i] <= '9'; ++i)
    first = (first < 0 ? 0 : std::min(first, 9999) * 10) + (seq[i] - '0');  // no key is higher
  switch (final_byte) {
    case '~':
      if (overflow) break;
      switch (first) {
        case 1:
        case 7:
          out.push_back(plain(VK_HOME));
          break;
        case 4:
        case 8:
          out.push_back(plain(VK_END));
          break;
        case 3:
          out.push_back(plain(VK_DELETE));
          break;
        case 5:
          out.push_back(plain(VK_PRIOR));
          break;
        case 6:
          out.push_back(plain(VK_NEXT));
          break;
        default:
          break;
      }
      break;
    default:
      if (UINT vk = cursor_letter_key(final_byte)) out.push_back(plain(vk));
      break;
  }
}

void InputDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (len == 0) {
      ground(b, out);
    } else if (len == 1) {
      if (b == '[' || b == 'O') {
        seq[len++] = b;
      } else {
        len = 0;
        out.push_back(kEscape);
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
        if (UINT vk = cursor_letter_key(b)) out.push_back(plain(vk));
      } else {
        ground(b, out);
      }
    }
  }
}

void InputDecoder::flush(std::vector<Key>& out) {
  if (len == 0) return;
  size_t n = len;
  len = 0;
  out.push_back(kEscape);
  // What followed the ESC holds no ESC, so it is typed as it stands.
  for (size_t i = 1; i < n; ++i) ground(seq[i], out);
}

}  // namespace platform::console
