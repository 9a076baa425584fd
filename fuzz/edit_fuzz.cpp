// The EDIT controls fed arbitrary key and character messages through the
// queue, as the game's loop takes them (PeekMessageA, TranslateMessage,
// DispatchMessageA), with the focus moving between the boxes.
//
// Byte 0 picks the layout: the input box of vorlindar (765 pixels) or of the
// early edition (770), with or without its border, or a narrow one. Then each
// record is an operation byte and its argument:
//   0  WM_KEYDOWN of a virtual key (with the character the key types)
//   1  WM_CHAR of a byte
//   2  WM_KEYDOWN of a key with an arbitrary character in its lParam
//   3  the focus to the input box, the output box or the main window
//   4  EM_SETSEL over the input box (the selection typing replaces)
//   5  the modifiers held with op 0's keys from now on (Shift, Control, Alt)
//   6  WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR or WM_UNDO to the focused box, or
//      a WM_KEYUP
//   7  the clipboard set to the next bytes of the input (any bytes at all),
//      for the pastes that follow
// Checked after every message: the input box never holds more text than its
// width shows and never a line end; its caret and selection are
// inside its text; the read-only output box never changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/frontend.h"
#include "platform/window_state.h"
#include "platform/testing.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"

#include "fuzz/check.h"

namespace {

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

struct Boxes {
  HWND main;
  HWND input;
  HWND output;
  int width;  // pixels
  bool border;
};

Boxes make_boxes(uint8_t layout) {
  static bool ready = false;
  if (!ready) {
    platform::headless::reset();
    ready = true;
  }
  platform::reset_core();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = main_proc;
  wc.hInstance = platform::headless::instance();
  wc.lpszClassName = "fuzz";
  RegisterClassExA(&wc);
  Boxes b{};
  b.main = CreateWindowExA(WS_EX_CLIENTEDGE, "fuzz", "fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400,
                           nullptr, nullptr, platform::headless::instance(), nullptr);
  static constexpr int kWidths[] = {765, 770, 40, 1};
  b.width = kWidths[layout & 3];
  b.border = (layout & 4) == 0;
  const DWORD style = WS_CHILD | WS_VISIBLE | (b.border ? WS_BORDER : 0);
  b.input = CreateWindowExA(0, "EDIT", "", style, 10, 330, b.width, 18, b.main, nullptr,
                            platform::headless::instance(), nullptr);
  b.output = CreateWindowExA(
      0, "EDIT", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10, 770,
      310, b.main, nullptr, platform::headless::instance(), nullptr);
  CHECK(b.main && b.input && b.output);
  SetWindowTextA(b.output, "[Whistling Wind Tavern, Alcove]\r\nA room.\r\n");
  SetFocus(b.input);
  return b;
}

// The pixels of the system font that fit the box: its width less the two
// pixels its border takes at each side, and never less than a character.
int allowed(const Boxes& b) {
  const int area = b.width - (b.border ? 2 * (platform::kEditBorderPx + 1) : 0);
  return std::max(area, platform::font_metrics(nullptr).char_width);
}

int width_of(std::string_view text) {
  int width = 0;
  for (char c : text) width += platform::font_char_advance(nullptr, static_cast<unsigned char>(c));
  return width;
}

void pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == 1) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Boxes b = make_boxes(data[0]);
  const int limit = allowed(b);
  CHECK(platform::edit_columns(b.input) ==
        std::max(1, limit / platform::font_metrics(nullptr).char_width));
  const std::string output_before(platform::window_text(b.output));
  // Nothing carries over from the previous input.
  unsigned mods = 0;
  platform::headless::set_clipboard("");
  platform::headless::set_clipboard("", platform::Selection::Primary);

  for (size_t at = 1; at + 1 < size; at += 2) {
    const uint8_t op = data[at] % 8;
    const uint8_t arg = data[at + 1];
    switch (op) {
      case 0:
        platform::post_key(arg, platform::char_for_vk(arg), mods);
        break;
      case 1:
        platform::post_input(nullptr, WM_CHAR, arg, platform::key_lparam(arg));
        break;
      case 2:
        platform::post_input(nullptr, WM_KEYDOWN, data[at] >> 3, platform::key_lparam(arg));
        break;
      case 3: {
        const HWND targets[] = {b.input, b.output, b.main};
        SetFocus(targets[arg % 3]);
        break;
      }
      case 4:
        SendMessageA(b.input, EM_SETSEL, static_cast<WPARAM>(static_cast<int8_t>(arg >> 4)),
                     static_cast<LPARAM>(static_cast<int8_t>(arg & 15) - 2));
        break;
      case 5:
        mods = arg & (platform::kModShift | platform::kModControl | platform::kModAlt);
        break;
      case 6: {
        static constexpr UINT kMessages[] = {WM_COPY,  WM_CUT,  WM_PASTE,
                                             WM_CLEAR, WM_UNDO, WM_KEYUP};
        const UINT message = kMessages[arg % std::size(kMessages)];
        platform::post_input(nullptr, message, message == WM_KEYUP ? arg >> 3 : 0, 0);
        break;
      }
      default: {
        const size_t n = std::min<size_t>(arg, size - (at + 2));
        platform::headless::set_clipboard(
            std::string(reinterpret_cast<const char*>(data + at + 2), n));
        at += n;
        break;
      }
    }
    pump();

    const std::string_view text = platform::window_text(b.input);
    CHECK(width_of(text) <= limit);
    // A one-line box holds no line end: a paste gives it its first line.
    for (char c : text) CHECK(c != '\r' && c != '\n');
    CHECK(platform::edit_caret(b.input) <= text.size());
    CHECK(platform::edit_sel_begin(b.input) <= platform::edit_sel_end(b.input));
    CHECK(platform::edit_sel_end(b.input) <= text.size());
    CHECK(platform::window_text(b.output) == output_before);
  }
  return 0;
}
