// The marks of what each window's front end draws again (frontend.h): the
// core's stand-in for the system's update regions. A front end learns of a
// change by the mark alone, so that every front end that draws follows the
// same record instead of keeping one of its own from change notifications.
#include <algorithm>
#include <utility>

#include "platform/core/core.h"

namespace platform {

using namespace core;

namespace core {

void invalidate(Window& w, Repaint how) {
  w.repaint = std::max(w.repaint, how);
  state().repaint_pending = true;
}

void invalidate(HWND hwnd, Repaint how) {
  if (Window* w = find_window(hwnd)) invalidate(*w, how);
}

}  // namespace core

void invalidate_window(HWND hwnd, Repaint how) {
  invalidate(hwnd, how);
}

bool take_repaint_pending() {
  return std::exchange(state().repaint_pending, false);
}

Repaint window_repaint(HWND hwnd) {
  const Window* w = find_window(hwnd);
  return w ? w->repaint : Repaint::Clean;
}

void validate_window(HWND hwnd) {
  if (Window* w = find_window(hwnd)) w->repaint = Repaint::Clean;
}

bool draw_marked_windows(bool (*draw)(HWND hwnd, Repaint how)) {
  if (!take_repaint_pending()) return false;
  for (HWND hwnd : all_windows()) {
    const Repaint how = window_repaint(hwnd);
    if (how != Repaint::Clean && draw(hwnd, how)) validate_window(hwnd);
  }
  return true;
}

}  // namespace platform
