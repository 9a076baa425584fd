// Our layer, driven through the headless front end: keys are fed as a front
// end feeds them (the character each key types, the modifiers held), and the
// queue is emptied through PeekMessageA, TranslateMessage and DispatchMessageA.
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/headless/headless.h"
#include "tests/conformance/driver.h"

void driver_start() {
  platform::headless::reset();
  platform::headless::set_message_boxes_to_stderr(false);
}

HINSTANCE driver_instance() {
  return platform::headless::instance();
}

void driver_activate(HWND) {
  driver_settle();
}

void driver_key(UINT vk, unsigned modifiers) {
  unsigned mods = ((modifiers & kShift) ? platform::kModShift : 0) |
                  ((modifiers & kCtrl) ? platform::kModControl : 0);
  platform::headless::press_chord(vk, mods);
  // Released, modifiers and all, as the Windows driver's keys are: a key
  // message sent after it finds no Shift or Ctrl held.
  platform::post_key_up(vk, 0);
}

// As the X11 window feeds a key: with the modifiers X had before it.
void driver_key_event(UINT vk, bool down) {
  static unsigned held = 0;
  const unsigned bit = vk == VK_SHIFT     ? platform::kModShift
                       : vk == VK_CONTROL ? platform::kModControl
                       : vk == VK_MENU    ? platform::kModAlt
                                          : 0;
  platform::post_desktop_key(vk, down ? platform::char_for_vk(vk) : -1, held, down);
  held = down ? held | bit : held & ~bit;
  driver_settle();
}

void driver_type(char ch) {
  unsigned char b = static_cast<unsigned char>(ch);
  platform::post_key(platform::vk_for_char(b), b);
}

// As a front end reports them to the menu: each key with the character it
// types alone.
void driver_menu_keys(const std::string& vks) {
  std::vector<platform::MenuInput> inputs;
  for (char c : vks) {
    const UINT vk = static_cast<unsigned char>(c);
    inputs.push_back(
        {.kind = platform::MenuInput::Kind::Key, .vk = vk, .ch = platform::char_for_vk(vk)});
  }
  platform::headless::answer_menu_inputs(std::move(inputs));
}

// The pointer as a front end feeds it: points of the main window's client
// area, with the buttons and modifier keys held after each event.
namespace {
WPARAM held_keys(unsigned modifiers) {
  return ((modifiers & kShift) ? MK_SHIFT : 0) | ((modifiers & kCtrl) ? MK_CONTROL : 0);
}
}  // namespace

void driver_pointer_click(HWND, int x, int y, unsigned modifiers, int clicks) {
  const WPARAM held = held_keys(modifiers);
  platform::post_pointer(WM_MOUSEMOVE, x, y, held);
  for (int i = 0; i < clicks; ++i) {
    platform::post_pointer(WM_LBUTTONDOWN, x, y, held | MK_LBUTTON);
    platform::post_pointer(WM_LBUTTONUP, x, y, held);
  }
}

void driver_pointer_drag(HWND, int x0, int y0, int x1, int y1) {
  platform::post_pointer(WM_MOUSEMOVE, x0, y0, 0);
  platform::post_pointer(WM_LBUTTONDOWN, x0, y0, MK_LBUTTON);
  for (int i = 1; i <= 4; ++i)
    platform::post_pointer(WM_MOUSEMOVE, x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4,
                           MK_LBUTTON);
  platform::post_pointer(WM_LBUTTONUP, x1, y1, 0);
}

void driver_wheel(HWND, int x, int y, int delta) {
  platform::post_pointer(WM_MOUSEMOVE, x, y, 0);
  platform::post_wheel(x, y, delta, 0);
}

void driver_settle() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void driver_set_clipboard(const std::string& text) {
  platform::headless::set_clipboard(text);
}

// The layer hands copies out with "\n" line ends, as the desktops take them;
// the system's clipboard holds "\r\n".
std::string driver_clipboard() {
  std::string out;
  for (char c : platform::headless::clipboard()) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
