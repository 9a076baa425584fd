// Virtual-key codes and the characters of keys, shared by every front end
// that turns its own key events into WM_KEYDOWN.
#include <array>

#include "platform/frontend.h"

namespace platform {

namespace {

struct CharKey {
  unsigned char ch;
  UINT vk;
};

// The key of each character that is not a letter or a digit, on the US
// layout: a punctuation key types the first of its two characters, with
// Shift the second; Shift with a digit types the character above it.
constexpr CharKey kCharKeys[] = {
    {' ', VK_SPACE},      {'\r', VK_RETURN},   {'\n', VK_RETURN},   {8, VK_BACK},
    {127, VK_BACK},       {'\t', VK_TAB},      {27, VK_ESCAPE},     {';', VK_OEM_1},
    {':', VK_OEM_1},      {'=', VK_OEM_PLUS},  {'+', VK_OEM_PLUS},  {',', VK_OEM_COMMA},
    {'<', VK_OEM_COMMA},  {'-', VK_OEM_MINUS}, {'_', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD},
    {'>', VK_OEM_PERIOD}, {'/', VK_OEM_2},     {'?', VK_OEM_2},     {'`', VK_OEM_3},
    {'~', VK_OEM_3},      {'[', VK_OEM_4},     {'{', VK_OEM_4},     {'\\', VK_OEM_5},
    {'|', VK_OEM_5},      {']', VK_OEM_6},     {'}', VK_OEM_6},     {'\'', VK_OEM_7},
    {'"', VK_OEM_7},      {'!', '1'},          {'@', '2'},          {'#', '3'},
    {'$', '4'},           {'%', '5'},          {'^', '6'},          {'&', '7'},
    {'*', '8'},           {'(', '9'},          {')', '0'},
};

// Every byte's key, looked up once per typed byte: the letters, the digits
// and the table above; VK_OEM_8 for the rest (characters of no US key).
constexpr std::array<UINT, 256> kKeyOfByte = [] {
  std::array<UINT, 256> keys{};
  keys.fill(VK_OEM_8);
  for (unsigned ch = 'A'; ch <= 'Z'; ++ch) keys[ch] = keys[ch + 32] = ch;
  for (unsigned ch = '0'; ch <= '9'; ++ch) keys[ch] = ch;
  for (const CharKey& k : kCharKeys) keys[k.ch] = k.vk;
  return keys;
}();

}  // namespace

UINT vk_for_char(unsigned char ch) {
  return kKeyOfByte[ch];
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

int char_with_control(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<int>(vk - 'A' + 1);
  if (vk == VK_RETURN) return '\n';
  return vk == VK_BACK ? 127 : -1;
}

}  // namespace platform
