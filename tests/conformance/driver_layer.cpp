// Our layer, driven through the headless front end: keys are fed as a front
// end feeds them (the character each key types, the modifiers held), and the
// queue is emptied through PeekMessageA, TranslateMessage and DispatchMessageA.
#include <string>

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
}

void driver_type(char ch) {
  unsigned char b = static_cast<unsigned char>(ch);
  platform::post_key(platform::vk_for_char(b), b);
}

// The pointer reaches the layer through the core's pointer entry, which is
// not there yet: pointer steps are not run here.
bool driver_pointer_click(HWND, int, int, unsigned, int) {
  return false;
}
bool driver_pointer_drag(HWND, int, int, int, int) {
  return false;
}
bool driver_wheel(HWND, int, int, int) {
  return false;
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

std::string driver_clipboard() {
  return platform::headless::clipboard();
}
