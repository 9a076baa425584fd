/*
 * Keeps a copy of what was last drawn of an EDIT and redraws only what differs from it. Rows must
 * be fitted first, because the row update walks the kept vector and does not ask the control for
 * its height.
 */
#include "platform/shown_rows.h"

namespace platform {

bool fit_shown_rows(HWND hwnd, ShownEdit& shown) {
  const size_t count = is_multiline_edit(hwnd) ? static_cast<size_t>(edit_visible_lines(hwnd)) : 1;
  if (shown.rows.size() == count) return false;
  // A new count discards the old rows, and blank entries may equal an empty row, so the caller
  // must then draw with `all`.
  shown.rows.assign(count, ShownRow{});
  return true;
}

void update_shown_rows(HWND hwnd, ShownEdit& shown, bool all,
                       const std::function<void(int row, const ShownRow& now)>& draw) {
  for (size_t i = 0; i < shown.rows.size(); ++i) {
    const int row = static_cast<int>(i);
    const EditRow r = edit_row(hwnd, row);
    // Compared where they are: a row is copied only when it changed.
    ShownRow& kept = shown.rows[i];
    const bool same = kept.text == r.text && kept.sel_from == r.sel_from &&
                      kept.sel_to == r.sel_to && kept.caret == r.caret;
    if (same && !all) continue;
    if (!same) {
      kept.text.assign(r.text);
      kept.sel_from = r.sel_from;
      kept.sel_to = r.sel_to;
      kept.caret = r.caret;
    }
    draw(row, kept);
  }
}

bool update_shown_scroll_bar(HWND hwnd, ShownEdit& shown, const ScrollBarInfo& bar, bool all) {
  const ShownScrollBar now{edit_first_visible_line(hwnd), edit_line_count(hwnd),
                           edit_visible_lines(hwnd), bar.pressed};
  // Here `all` forces a draw, yet the state is still stored for the next comparison.
  if (!all && now == shown.bar) return false;
  shown.bar = now;
  return true;
}

}  // namespace platform
