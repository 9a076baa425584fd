// Test-only state of the core (testing.h): the reset between tests and the
// snapshots of one window. No shipped code calls these.
#include <memory>

#include "platform/core/core.h"

namespace platform {

using namespace core;

struct WindowSnapshot {
  WindowText text;
  EditState es;
};

std::shared_ptr<const WindowSnapshot> save_window_state(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return nullptr;
  return std::make_shared<const WindowSnapshot>(WindowSnapshot{w->text, w->es});
}

bool restore_window_state(HWND hwnd, const WindowSnapshot& snapshot) {
  Window* w = find_window(hwnd);
  if (!w) return false;
  // Copy-assigned, so that the window's buffers are reused: a restore costs a
  // copy of the text and its lines, no allocation once they are large enough.
  w->text = snapshot.text;
  w->es = snapshot.es;
  invalidate(*w);
  return true;
}

// Everything in State starts again, the class atoms too (they are 16 bits:
// kept, they would run out after 16384 resets); the handle counters go on,
// so that no handle from before a reset names a window after it.
void reset_core() {
  state() = State{};
}

}  // namespace platform
