// Virtual-key codes and the characters of keys, shared by every front end
// that turns its own key events into WM_KEYDOWN.
#include "platform/frontend.h"

namespace platform {

UINT vk_for_char(unsigned char ch) {
  if (ch >= 'a' && ch <= 'z') return ch - 32;
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return ch;
  switch (ch) {
    case ' ':
      return VK_SPACE;
    case '\r':
    case '\n':
      return VK_RETURN;
    case 8:
    case 127:
      return VK_BACK;
    case '\t':
      return VK_TAB;
    case 27:
      return VK_ESCAPE;
    case ';':
    case ':':
      return VK_OEM_1;
    case '=':
    case '+':
      return VK_OEM_PLUS;
    case ',':
    case '<':
      return VK_OEM_COMMA;
    case '-':
    case '_':
      return VK_OEM_MINUS;
    case '.':
    case '>':
      return VK_OEM_PERIOD;
    case '/':
    case '?':
      return VK_OEM_2;
    case '`':
    case '~':
      return VK_OEM_3;
    case '[':
    case '{':
      return VK_OEM_4;
    case '\\':
    case '|':
      return VK_OEM_5;
    case ']':
    case '}':
      return VK_OEM_6;
    case '\'':
    case '"':
      return VK_OEM_7;
    case '!':
      return '1';
    case '@':
      return '2';
    case '#':
      return '3';
    case '$':
      return '4';
    case '%':
      return '5';
    case '^':
      return '6';
    case '&':
      return '7';
    case '*':
      return '8';
    case '(':
      return '9';
    case ')':
      return '0';
    default:
      return VK_OEM_8;
  }
}

int char_for_vk(UINT vk) {
  switch (vk) {
    case VK_RETURN:
      return '\r';
    case VK_ESCAPE:
      return 27;
    case VK_BACK:
      return 8;
    case VK_TAB:
      return '\t';
    case VK_SPACE:
      return ' ';
    default:
      break;
  }
  if (vk >= 'A' && vk <= 'Z') return static_cast<int>(vk) + 32;
  if (vk >= '0' && vk <= '9') return static_cast<int>(vk);
  return -1;
}

int char_with_control(UINT vk, int ch) {
  if (vk == VK_BACK) return 127;
  return ch >= 32 ? -1 : ch;
}

}  // namespace platform
