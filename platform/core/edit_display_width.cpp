// A multi-line EDIT shown at a width of the front end's (a page narrower
// than the game's window): laid out and drawn at that width, while the game
// keeps its box. Its rectangle stays the game's, and the view's line numbers
// the game reads and scrolls by (EM_GETFIRSTVISIBLELINE, EM_LINESCROLL) are
// those of the box's own width, the game's count of its lines; the core
// matches the two views by the text at their bottoms, so that a scroll to
// the last line the game counted shows the last line drawn.
#include <algorithm>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/edit.h"

namespace platform {
namespace core {

namespace {

// The line of `lines` that holds an offset.
size_t holding(const std::vector<LineSpan>& lines, size_t at) {
  auto it = std::upper_bound(lines.begin(), lines.end(), at,
                             [](size_t p, const LineSpan& l) { return p < l.begin; });
  return it == lines.begin() ? 0 : static_cast<size_t>(it - lines.begin()) - 1;
}

// Where the bottom row of the view begins.
size_t bottom_row_begin(const Window& w) {
  const size_t rows = w.es.lines.size();
  if (rows == 0) return 0;
  const size_t bottom = static_cast<size_t>(w.es.first_line + visible_lines_of(w) - 1);
  return w.es.lines[std::min(rows - 1, bottom)].begin;
}

// The first line of the box's own view whose bottom row holds the text the
// view shows at its bottom. Both are as high: only the width differs.
int own_first_line(const Window& w, const std::vector<LineSpan>& own) {
  const int visible = visible_lines_of(w);
  const int own_max = std::max(0, static_cast<int>(own.size()) - visible);
  const int bottom = static_cast<int>(holding(own, bottom_row_begin(w)));
  return std::clamp(bottom - visible + 1, 0, own_max);
}

}  // namespace

int own_first_line(const Window& w) {
  std::vector<LineSpan> own;
  wrap_at_own_width(w, own);
  return own_first_line(w, own);
}

// The view that ends with the last line of the own view scrolled by `by`
// lines; the own view's last page is the last page.
bool own_line_scroll(Window& w, int by) {
  if (by == 0) return true;
  std::vector<LineSpan> own;
  wrap_at_own_width(w, own);
  if (own.empty()) return true;
  const int visible = visible_lines_of(w);
  const int own_max = std::max(0, static_cast<int>(own.size()) - visible);
  const long target =
      std::clamp(static_cast<long>(own_first_line(w, own)) + by, 0L, static_cast<long>(own_max));
  const size_t last = std::min(own.size() - 1, static_cast<size_t>(target + visible - 1));
  // By the line's last byte: a line cut without a blank ends where the next
  // begins, which may begin a line of the view too.
  const LineSpan& end_line = own[last];
  const size_t last_byte = end_line.begin + std::max<size_t>(end_line.length, 1) - 1;
  const int bottom = static_cast<int>(line_of(w, last_byte));
  return set_first_line(w, bottom - visible + 1);
}

}  // namespace core

using namespace core;

bool set_edit_display_width(HWND hwnd, int width) {
  Window* w = find_window(hwnd);
  if (!w || !w->edit || !w->es.multiline) return false;
  if (width <= 0 || width == w->rect.width) width = 0;
  if (width == w->es.display_width) return true;
  const bool at_end = w->es.first_line >= max_first_line(*w);
  const size_t bottom = bottom_row_begin(*w);
  w->es.display_width = width;
  rewrap_all(*w);
  const int first = at_end ? max_first_line(*w)
                           : static_cast<int>(line_of(*w, bottom)) - visible_lines_of(*w) + 1;
  // The game is not told: its box and its own lines are as they were. The
  // front end that asked draws the box again.
  w->es.first_line = std::clamp(first, 0, max_first_line(*w));
  return true;
}

}  // namespace platform
