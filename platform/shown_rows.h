// What a front end that draws (x11, web) last showed of an EDIT: its rows in
// view, each with its selection and caret, and its scroll bar, so that only
// what changed is drawn again. The rows come from window_state.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/window_state.h"

namespace platform {

struct ShownRow {
  std::string text;                 // the row's bytes, as the box holds them
  long sel_from = -1, sel_to = -1;  // columns of the selection on this row
  long caret = -1;                  // column of the caret, -1 when not here
};

struct ShownScrollBar {
  int first = -1, count = -1, visible = -1;
  ScrollBarPart pressed = ScrollBarPart::Nowhere;
  bool operator==(const ShownScrollBar&) const = default;
};

struct ShownEdit {
  std::vector<ShownRow> rows;
  ShownScrollBar bar;
};

// Makes `shown` hold the rows in view of `hwnd` (one for a one-line box);
// true when it held another number, and everything is to be drawn again.
bool fit_shown_rows(HWND hwnd, ShownEdit& shown);
// Each row in view that differs from what was shown (every one when `all`)
// goes to `draw` with its number, and is kept as shown.
void update_shown_rows(HWND hwnd, ShownEdit& shown, bool all,
                       const std::function<void(int row, const ShownRow& now)>& draw);
// Whether the scroll bar `bar` (edit_scroll_bar of `hwnd`, read once for the
// draw) differs from what was shown (always when `all`); the bar as it is now
// is kept as shown.
bool update_shown_scroll_bar(HWND hwnd, ShownEdit& shown, const ScrollBarInfo& bar, bool all);

}  // namespace platform
