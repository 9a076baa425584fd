// What a front end reads of the core's windows to draw them (window_state.h):
// the tree, styles, rectangles and texts. The EDIT's layout is answered by
// the EDIT itself.
#include <algorithm>

#include "platform/core/core.h"

namespace platform {

using namespace core;

bool window_exists(HWND hwnd) {
  return find_window(hwnd) != nullptr;
}

// The answer is cached: the scan runs only after main_window_stale was set, by a parentless window
// being created or starting to go, or by any window being freed. The lowest sequence wins, so with
// parentless windows 3 and 7 the answer is 3, then 7 once 3 is being destroyed, and null when none
// is left.
HWND main_window() {
  State& c = state();
  if (!c.main_window_stale) return c.main_window;
  const Window* best = nullptr;
  for (auto& [id, w] : c.windows) {
    // A window still has its record while WM_DESTROY runs, so the flag is what keeps it from being
    // chosen then.
    if (w->parent || w->destroying) continue;
    if (!best || w->sequence < best->sequence) best = w.get();
  }
  c.main_window = best ? handle_of(*best) : nullptr;
  c.main_window_stale = false;
  return c.main_window;
}

// Oldest first. Handles are returned, not pointers, so a caller may destroy windows while walking
// the list and look each one up again.
std::vector<HWND> all_windows() {
  std::vector<const Window*> ws;
  for (auto& [id, w] : state().windows) ws.push_back(w.get());
  std::sort(ws.begin(), ws.end(), [](auto a, auto b) { return a->sequence < b->sequence; });
  std::vector<HWND> out;
  for (auto w : ws) out.push_back(handle_of(*w));
  return out;
}

std::vector<HWND> window_children(HWND parent) {
  Window* w = find_window(parent);
  return w ? w->children : std::vector<HWND>{};
}

HWND window_parent(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->parent : nullptr;
}
std::string_view window_class(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? std::string_view(w->class_name) : std::string_view();
}
DWORD window_style(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->style : 0;
}
DWORD window_ex_style(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->ex_style : 0;
}
Rect window_rect(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->rect : Rect{};
}
Insets window_nonclient(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? nonclient_of(*w) : Insets{};
}
// Tells the window's own style bit only; a hidden parent does not change the answer.
bool window_visible(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && (w->style & WS_VISIBLE);
}
int window_frame_px(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? frame_px(*w) : 0;
}
// A top-level window loses its caption, menu bar and outer frame here but keeps its client edge:
// with insets of 6 at each side and an edge of 2, a width of 300 becomes 300 - 4 - 4 = 292. The
// position stays as it was.
Rect window_drawn_rect(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return Rect{};
  Rect r = w->rect;
  r.width = shown_width(*w);
  if (w->parent) return r;
  const Insets nc = nonclient_of(*w);
  const int edge = frame_px(*w);
  r.width = std::max(1, r.width - (nc.left - edge) - (nc.right - edge));
  r.height = std::max(1, r.height - (nc.top - edge) - (nc.bottom - edge));
  return r;
}
POINT window_client_origin(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? client_origin(*w) : POINT{0, 0};
}
// The view points into the window's own text, so it must not be kept across a text change or the
// window's end.
std::string_view window_text(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? std::string_view(w->text) : std::string_view();
}
bool is_edit(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit;
}
bool is_multiline_edit(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit && w->es.multiline;
}
HFONT window_font(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->es.font : nullptr;
}
FontMetrics window_font_metrics(HWND hwnd) {
  return metrics_of(window_font(hwnd));
}
// Only the pointer is stored. It can still be read in the destroyed() notification, which
// free_window makes before erasing the record.
void set_window_front_end_data(HWND hwnd, void* data) {
  if (Window* w = find_window(hwnd)) w->front_end_data = data;
}
void* window_front_end_data(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->front_end_data : nullptr;
}

}  // namespace platform
