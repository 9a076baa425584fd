// What a front end reads of the core's windows to draw them: tree, styles,
// rectangles, texts and the EDIT layout. Nothing here changes state.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "platform/frontend.h"
#include "platform/win32.h"

namespace platform {

// ---------------------------------------------------------------------------
// Reading window state. Invalid handles give empty/zero results.
// ---------------------------------------------------------------------------
struct Rect {
  int x, y, width, height;  // as given to CreateWindowExA (children: parent client)
};
struct LineSpan {
  size_t begin;   // byte offset into the window text
  size_t length;  // bytes shown on this line (line end and break blanks excluded)
};

bool window_exists(HWND hwnd);
// The main window: the first top-level window created that still exists.
HWND main_window();
// Every existing window in creation order; children of one parent likewise.
std::vector<HWND> all_windows();
std::vector<HWND> window_children(HWND parent);
HWND window_parent(HWND hwnd);
std::string_view window_class(HWND hwnd);  // as registered ("EDIT" for edits)
DWORD window_style(HWND hwnd);
DWORD window_ex_style(HWND hwnd);
Rect window_rect(HWND hwnd);
// How far the client area lies inside the window's rectangle on each side
// (the non-client area of frontend.h); the client area is what is left.
struct Insets {
  int left, top, right, bottom;
};
Insets window_nonclient(HWND hwnd);
bool window_visible(HWND hwnd);
// The frame a window draws inside its rectangle (its client area starts that
// far in): kEditBorderPx with WS_BORDER and kClientEdgePx with
// WS_EX_CLIENTEDGE for a child; a top-level window's caption and border are
// the desktop's, so only its client edge counts.
int window_frame_px(HWND hwnd);
// Where a window's client area starts in the main window's client area, the
// space in which front ends feed pointer input (post_pointer); a top-level
// window's is (0, 0).
POINT window_client_origin(HWND hwnd);
// The part of a window its front end draws: a child's whole rectangle; for a
// top-level window its client area with the client edge, since the caption
// and the border around it are the desktop's (or the page's) decoration;
// an EDIT shown at a front end's width (set_edit_display_width) that wide.
// Same position as window_rect.
Rect window_drawn_rect(HWND hwnd);
std::string_view window_text(HWND hwnd);  // valid until the text changes
bool is_edit(HWND hwnd);
bool is_multiline_edit(HWND hwnd);
HFONT window_font(HWND hwnd);  // WM_SETFONT's font, null = default
FontMetrics window_font_metrics(HWND hwnd);
// EDIT layout (0 for other windows): the columns of the font's average
// width in the formatting rectangle (a multi-line box's wrap width with a
// fixed-pitch font), and its lines.
int edit_columns(HWND hwnd);
int edit_visible_lines(HWND hwnd);
// Where an EDIT's text goes (its formatting rectangle, EM_GETRECT) in the
// window's own coordinates, the frame included: front ends draw row r of
// the box at y + r * line height, its characters from x at their advances.
Rect edit_text_rect(HWND hwnd);
// Multi-line EDIT: the wrapped lines (at least one); valid until text/font change.
// Soft wrap (none with ES_AUTOHSCROLL): "\r\n" and a lone "\n" end a line, a
// lone "\r" is an ordinary character; a longer line breaks at its last blank
// (space or tab) at or before column `edit_columns`, that blank and those that
// follow belong to no line; a run without a blank is cut one short of what
// fits, as the system's control cuts it.
// An empty text, and a text ending in a line end, end with an empty line.
std::span<const LineSpan> edit_lines(HWND hwnd);
// The same soft wrap applied to any text at `columns` (a terminal's width):
// the lines a multi-line EDIT of that many columns would show of it, but for
// a run without a blank, cut at the column count (a terminal fills its rows).
void wrap_text(std::string_view text, int columns, std::vector<LineSpan>& lines);
int edit_line_count(HWND hwnd);
// Always within [0, max(0, line count - visible lines)]: EM_LINESCROLL and
// the scroll bar clamp to it, so the last page stays full; SetWindowTextA
// shows the text from line 0 again, as the system's control does.
int edit_first_visible_line(HWND hwnd);
// One-line EDIT: the first column shown. It follows the caret (only a box
// with ES_AUTOHSCROLL holds more than it shows), so the caret is always
// within [first column, first column + edit_columns].
int edit_first_visible_column(HWND hwnd);

// The vertical scroll bar of a multi-line EDIT with WS_VSCROLL, in the
// window's own coordinates: a column kScrollBarPx wide at x inside the
// frame, from top to bottom; an arrow at each end, the track between them
// and the thumb on it (thumb_length 0: disabled, everything fits).
enum class ScrollBarPart { Nowhere, UpArrow, DownArrow, PageUp, PageDown, Thumb };
struct ScrollBarInfo {
  bool shown = false;  // false for any other window
  int x = 0, top = 0, bottom = 0;
  int track_top = 0, track_bottom = 0;
  int thumb_top = 0, thumb_length = 0;
  int max_first_line = 0;
  ScrollBarPart pressed = ScrollBarPart::Nowhere;  // held down by the pointer
};
ScrollBarInfo edit_scroll_bar(HWND hwnd);
// One row of an EDIT as a front end draws it: its bytes, the columns of the
// selection on it [sel_from, sel_to) (both -1: none), and the caret's column
// (-1: not on this row, or the box has not the focus). Multi-line: the
// row-th visible line, empty past the text; the caret belongs to the last
// line that starts at or before it. One-line: row 0, the columns shown from
// edit_first_visible_column. The text is valid until the box's text changes.
struct EditRow {
  std::string_view text;
  long sel_from = -1, sel_to = -1;
  long caret = -1;
};
EditRow edit_row(HWND hwnd, int row);
// Caret and selection as byte offsets (sel_begin <= sel_end; caret is one end).
size_t edit_caret(HWND hwnd);
size_t edit_sel_begin(HWND hwnd);
size_t edit_sel_end(HWND hwnd);
// The selected bytes of an EDIT.
std::string_view edit_selected_text(HWND hwnd);
bool edit_can_undo(HWND hwnd);
bool edit_read_only(HWND hwnd);
// One pointer-sized slot per window for the front end's own record.
void set_window_front_end_data(HWND hwnd, void* data);
void* window_front_end_data(HWND hwnd);

}  // namespace platform
