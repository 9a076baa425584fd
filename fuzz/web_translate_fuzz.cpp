// The web front end's translation of what a page can deliver: any key and
// code strings with any modifiers, pressed or let go, and any pasted bytes.
//
// Byte 0 holds the modifier bits and the press flag; the rest is the key,
// then (after the first zero byte) the code. The whole input is also taken
// as a paste. Checked: a key message carries a real virtual key and a byte or
// -1; only a press types; the modifiers are the core's own; a paste is no
// longer in the code page than it was, and plain ASCII comes through
// unchanged. The first bytes are also taken as a pointer event and a wheel
// turn (check_pointer).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/code_page.h"
#include "platform/frontend.h"
#include "platform/web/translate.h"

namespace {

using Kind = platform::web::KeyAction::Kind;

void check_key(std::string_view key, std::string_view code, unsigned mods, bool down) {
  platform::web::KeyAction a = platform::web::translate_key(key, code, mods, down);
  if (a.kind == Kind::None) return;
  CHECK(a.vk > 0 && a.vk < 0xFF);
  CHECK(a.ch >= -1 && a.ch <= 255);
  CHECK((a.modifiers & ~(platform::kModShift | platform::kModControl | platform::kModAlt)) == 0);
  if (a.kind != Kind::Key) CHECK(a.ch == -1);
  if (!down) CHECK(a.kind == Kind::KeyUp);
  if (a.ch >= 32)
    CHECK(a.vk == platform::vk_for_char(static_cast<unsigned char>(a.ch)) || code.size() > 0 ||
          a.vk == VK_SPACE);
}

void check_paste(std::string_view bytes) {
  std::string out = platform::code_page_of_utf8(bytes);
  CHECK(out.size() <= bytes.size());
  bool plain = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) plain = false;
  if (plain) CHECK(out == bytes);
}

// The first bytes again as a pointer event and a wheel turn: whatever the
// page says, the message is one of the pointer's or none, the flags are MK_*
// ones, and a wheel delta fits the message's 16 bits.
void check_pointer(const uint8_t* data, size_t size) {
  if (size < 8) return;
  int type = static_cast<int8_t>(data[1]), button = static_cast<int8_t>(data[2]);
  unsigned buttons = data[3], mods = data[0] & 0x1F;
  platform::web::PointerAction a = platform::web::translate_pointer(type, button, buttons, mods);
  CHECK(a.message == 0 || a.message == WM_MOUSEMOVE ||
        (a.message >= WM_LBUTTONDOWN && a.message <= WM_MBUTTONUP));
  CHECK((a.key_state &
         ~static_cast<WPARAM>(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL)) == 0);
  if (a.message == 0) CHECK(a.key_state == 0);
  int32_t delta_y = 0;
  for (int i = 0; i < 4; ++i)
    delta_y = static_cast<int32_t>(static_cast<uint32_t>(delta_y) << 8 | data[4 + i]);
  int delta = platform::web::translate_wheel(delta_y, data[1] & 3);
  CHECK(delta >= -platform::web::kMaxWheelDelta && delta <= platform::web::kMaxWheelDelta);
  CHECK(static_cast<short>(delta) == delta);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  unsigned mods = data[0] & 0x1F;
  bool down = (data[0] & 0x80) == 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t zero = rest.find('\0');
  std::string_view key = rest.substr(0, zero);
  std::string_view code =
      zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);
  check_key(key, code, mods, down);
  check_paste(rest);
  check_pointer(data, size);
  return 0;
}
