// The EDIT control's view: where its text is drawn. The messages that set or
// ask it (font, margins, formatting rectangle, the place of a character, the
// lines, scrolling) and what the front ends read to draw the box: its rows,
// its caret and selection, its lines and rectangle.
#include <algorithm>
#include <cstring>

#include "platform/core/core.h"
#include "platform/core/edit.h"

namespace platform {
namespace core {

namespace {

// How many of the bytes [from, to) before `to` fit in `width` pixels.
size_t fitting_back(const Window& w, size_t from, size_t to, int width) {
  size_t i = to;
  for (int x = 0; i > from; --i) {
    x += advance_of(w, w.text[i - 1]);
    if (x > width) break;
  }
  return to - i;
}

}  // namespace

// A one-line box shows the caret: the view follows it, as the system's
// control moves it. To the right as little as the caret needs; to the left,
// past the first character shown, by more: the caret then stands a third of
// the width in, or at the first character of the character under that place.
// A pointer dragging the selection past the edge steps it a character at a
// time instead (edit_pointer.cpp).
void follow_caret(Window& w) {
  if (w.es.multiline) return;
  const size_t caret = std::min(w.es.caret, w.text.size());
  const RECT r = text_rect(w);
  const int width = static_cast<int>(r.right - r.left);
  size_t first = static_cast<size_t>(std::max(0, w.es.first_column));
  if (caret < first && !w.es.dragging) {
    first = caret;
    for (int x = 0; first > 0 && x < width / 3;) x += advance_of(w, w.text[--first]);
  }
  first = caret - fitting_back(w, first, caret, width);
  w.es.first_column = static_cast<int>(first);
}


// ---------------------------------------------------------------------------
// The messages, one handler each
// ---------------------------------------------------------------------------

// The layout after a change of the font, margins or rectangle.
void laid_out_again(Window& w) {
  rewrap_all(w);
  w.es.first_line = std::min(w.es.first_line, max_first_line(w));
  follow_caret(w);
  invalidate(w, Repaint::Whole);
}

// A font brings its own margins.
LRESULT wm_set_font(Window& w, WPARAM wparam) {
  w.es.font = reinterpret_cast<HFONT>(wparam);
  w.es.left_margin = w.es.right_margin = font_margin(w.es.font);
  laid_out_again(w);
  return 0;
}

LRESULT wm_get_font(const Window& w) {
  return reinterpret_cast<LRESULT>(w.es.font);
}

LRESULT em_get_margins(const Window& w) {
  return static_cast<LRESULT>(MAKELPARAM(w.es.left_margin, w.es.right_margin));
}

// EC_USEFONTINFO for a margin: the font's own.
LRESULT em_set_margins(Window& w, WPARAM wparam, LPARAM lparam) {
  auto margin = [&](WORD asked) {
    return asked == EC_USEFONTINFO ? font_margin(w.es.font) : static_cast<int>(asked);
  };
  if (wparam & EC_LEFTMARGIN) w.es.left_margin = margin(LOWORD(lparam));
  if (wparam & EC_RIGHTMARGIN) w.es.right_margin = margin(HIWORD(lparam));
  laid_out_again(w);
  return 0;
}

LRESULT em_get_rect(const Window& w, LPARAM lparam) {
  if (lparam) *reinterpret_cast<RECT*>(lparam) = text_rect(w);
  return 0;
}

// EM_SETRECT and EM_SETRECTNP: a one-line box keeps its own.
LRESULT em_set_rect(Window& w, LPARAM lparam) {
  if (!w.es.multiline || !lparam) return 0;
  w.es.rect = *reinterpret_cast<const RECT*>(lparam);
  w.es.has_rect = true;
  laid_out_again(w);
  return 0;
}

// Where a character is drawn (client coordinates, its top left); -1 for
// none (the end of the text is no character). A line end's place is its line's start.
LRESULT em_pos_from_char(const Window& w, WPARAM wparam) {
  const size_t at = static_cast<size_t>(wparam);
  if (static_cast<int>(wparam) < 0 || at >= w.text.size()) return -1;
  const RECT r = text_rect(w);
  int x = 0, y = 0;
  if (w.es.multiline) {
    const size_t line = line_of(w, at);
    const LineSpan l = w.es.lines[line];
    x = at <= l.begin + l.length ? width_of(w, l.begin, at) : 0;
    y = (static_cast<int>(line) - w.es.first_line) * metrics_of(w.es.font).line_height;
  } else {
    const size_t first = static_cast<size_t>(w.es.first_column);
    x = at >= first ? width_of(w, first, at) : -width_of(w, at, first);
  }
  return static_cast<LRESULT>(MAKELPARAM(r.left + x, r.top + y));
}

// The length the line messages give a wrapped line. The system's control
// ends a line broken at blanks after them, where ours leaves them to no line
// (so that no row the front ends draw ends in them): the messages count them
// in, up to the next line's start, as the system's answers do.
namespace {
size_t answered_length(const Window& w, size_t line) {
  const LineSpan l = w.es.lines[line];
  if (line + 1 >= w.es.lines.size()) return l.length;
  const size_t next = w.es.lines[line + 1].begin;
  const size_t end = l.begin + l.length;
  const bool soft = std::memchr(w.text.data() + end, '\n', next - end) == nullptr;
  return soft ? next - l.begin : l.length;
}
}  // namespace

// The character nearest a point of the client area (LOWORD) and its line
// (HIWORD); -1 outside the client area. A wrapped line reaches over the
// blanks it broke at, as the system's does, and past them is the next line;
// a press there keeps the caret on the row pressed (edit_pointer.cpp).
LRESULT em_char_from_pos(const Window& w, LPARAM lparam) {
  const POINT p = point_of(lparam);
  const Insets ins = nonclient_of(w);
  if (p.x < 0 || p.y < 0 || p.x >= shown_width(w) - ins.left - ins.right ||
      p.y >= w.rect.height - ins.top - ins.bottom)
    return -1;
  const RECT r = text_rect(w);
  size_t line = 0, begin = static_cast<size_t>(w.es.first_column), length = w.text.size() - begin;
  if (w.es.multiline) {
    const int lh = std::max(1, metrics_of(w.es.font).line_height);
    const int row = p.y < r.top ? 0 : static_cast<int>(p.y - r.top) / lh;
    line = static_cast<size_t>(
        std::clamp(w.es.first_line + row, 0, static_cast<int>(w.es.lines.size()) - 1));
    begin = w.es.lines[line].begin;
    length = answered_length(w, line);
  }
  const size_t at = begin + char_near(w, begin, length, static_cast<int>(p.x - r.left));
  if (w.es.multiline && line + 1 < w.es.lines.size() && at == w.es.lines[line + 1].begin) ++line;
  return static_cast<LRESULT>(
      MAKELPARAM(std::min<size_t>(at, 0xFFFF), std::min<size_t>(line, 0xFFFF)));
}

// A line into a buffer whose first word is its size: as many bytes as fit,
// with a terminator when there is room; a buffer of 0 gets nothing and the
// answer is the line's length. A one-line box's line is its text whatever
// the number.
LRESULT em_get_line(const Window& w, WPARAM wparam, LPARAM lparam) {
  char* out = reinterpret_cast<char*>(lparam);
  if (!out) return 0;
  size_t begin = 0, length = w.text.size();
  if (w.es.multiline) {
    long line = static_cast<long>(static_cast<int>(wparam));
    if (line < 0) line = static_cast<long>(line_of(w, w.es.caret));
    if (static_cast<size_t>(line) >= w.es.lines.size()) return 0;
    begin = w.es.lines[static_cast<size_t>(line)].begin;
    length = answered_length(w, static_cast<size_t>(line));
  }
  WORD size = 0;
  std::memcpy(&size, out, sizeof size);
  if (size == 0) return static_cast<LRESULT>(length);
  const size_t n = std::min<size_t>(size, length);
  std::memcpy(out, w.text.data() + begin, n);
  if (n < size) out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// By lines or pages; the answer holds the lines scrolled and TRUE, or 0
// when nothing moved.
LRESULT em_scroll(Window& w, WPARAM wparam) {
  if (!w.es.multiline) return 0;
  const int page = visible_lines_of(w);
  int by = 0;
  switch (LOWORD(wparam)) {
    case SB_LINEUP:
      by = -1;
      break;
    case SB_LINEDOWN:
      by = 1;
      break;
    case SB_PAGEUP:
      by = -page;
      break;
    case SB_PAGEDOWN:
      by = page;
      break;
    default:
      return 0;
  }
  // Counted before the move: the parent may destroy the box on EN_VSCROLL.
  const int before = w.es.first_line;
  const int moved = std::clamp(before + by, 0, max_first_line(w)) - before;
  set_first_line(w, before + by);
  return moved ? static_cast<LRESULT>(MAKELPARAM(moved, TRUE)) : 0;
}

// Scrolls by lines, clamped so that the last page stays filled (the last
// line at the bottom) and never above the first line.
LRESULT em_line_scroll(Window& w, LPARAM lparam) {
  if (!w.es.multiline) return FALSE;
  if (w.es.display_width > 0)
    own_line_scroll(w, static_cast<int>(lparam));
  else
    set_first_line(w, w.es.first_line + static_cast<int>(lparam));
  return TRUE;
}

// A one-line box answers its first character shown; a box shown at a front
// end's width, the line its own width shows first.
LRESULT em_get_first_visible_line(const Window& w) {
  if (!w.es.multiline) return w.es.first_column;
  return w.es.display_width > 0 ? own_first_line(w) : w.es.first_line;
}

LRESULT em_get_line_count(const Window& w) {
  return w.es.multiline ? static_cast<LRESULT>(w.es.lines.size()) : 1;
}

// The offset where a line begins; line -1 is the caret's.
LRESULT em_line_index(const Window& w, WPARAM wparam) {
  if (!w.es.multiline) return 0;
  int line = static_cast<int>(wparam);
  if (line == -1) {
    if (w.es.lines.empty()) return -1;
    line = static_cast<int>(line_of(w, w.es.caret));
  }
  if (line < 0 || line >= static_cast<int>(w.es.lines.size())) return -1;
  return static_cast<LRESULT>(w.es.lines[static_cast<size_t>(line)].begin);
}

// The length of the line that holds an offset (a blank skipped at a soft
// break is held by the line before it).
LRESULT em_line_length(const Window& w, WPARAM wparam) {
  if (!w.es.multiline) return static_cast<LRESULT>(w.text.size());
  if (w.es.lines.empty()) return 0;
  return static_cast<LRESULT>(answered_length(w, line_of(w, static_cast<size_t>(wparam))));
}

// The view brought to the caret. A one-line box's view always holds it.
LRESULT em_scroll_caret(Window& w) {
  scroll_to_caret(w);
  return TRUE;
}

}  // namespace core

using namespace core;

// ---------------------------------------------------------------------------
// What the front ends read
// ---------------------------------------------------------------------------

namespace {

// What a front end reads of an EDIT: `read` of its window, or `none` when
// the handle names no EDIT.
template <typename T, typename Read>
T read_edit(HWND hwnd, T none, Read read) {
  const Window* w = find_window(hwnd);
  return w && w->edit ? read(*w) : none;
}

}  // namespace

int edit_columns(HWND hwnd) {
  return read_edit(hwnd, 0, columns_of);
}
int edit_visible_lines(HWND hwnd) {
  return read_edit(hwnd, 0, visible_lines_of);
}
Rect edit_text_rect(HWND hwnd) {
  return read_edit(hwnd, Rect{}, [](const Window& w) {
    const RECT r = text_rect(w);
    const Insets ins = nonclient_of(w);
    return Rect{ins.left + static_cast<int>(r.left), ins.top + static_cast<int>(r.top),
                static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
  });
}
std::span<const LineSpan> edit_lines(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w || !w->edit || !w->es.multiline) return {};
  return w->es.lines.all();
}
int edit_line_count(HWND hwnd) {
  return read_edit(hwnd, 0, [](const Window& w) {
    return w.es.multiline ? static_cast<int>(w.es.lines.size()) : 1;
  });
}
int edit_first_visible_line(HWND hwnd) {
  return read_edit(hwnd, 0, [](const Window& w) { return w.es.first_line; });
}
size_t edit_caret(HWND hwnd) {
  return read_edit(hwnd, size_t{0}, [](const Window& w) { return w.es.caret; });
}
size_t edit_sel_begin(HWND hwnd) {
  return read_edit(hwnd, size_t{0}, sel_begin);
}
size_t edit_sel_end(HWND hwnd) {
  return read_edit(hwnd, size_t{0}, sel_end);
}
int edit_first_visible_column(HWND hwnd) {
  return read_edit(hwnd, 0, [](const Window& w) { return w.es.multiline ? 0 : w.es.first_column; });
}

EditRow edit_row(HWND hwnd, int row) {
  EditRow out;
  Window* w = find_window(hwnd);
  if (!w || !w->edit || row < 0) return out;
  const size_t caret = w->es.caret;
  size_t begin = 0, length = 0;
  bool caret_here = false;
  if (w->es.multiline) {
    const LineModel& lines = w->es.lines;
    const size_t index = static_cast<size_t>(w->es.first_line) + static_cast<size_t>(row);
    if (index >= lines.size()) return out;
    begin = lines[index].begin;
    length = lines[index].length;
    const bool last = index + 1 == lines.size() || lines[index + 1].begin > caret;
    caret_here = last && caret >= begin && caret <= begin + length;
  } else {
    if (row != 0) return out;
    begin = std::min(w->text.size(), static_cast<size_t>(w->es.first_column));
    // What starts inside the formatting rectangle; the last may be cut.
    const RECT r = text_rect(*w);
    const size_t n = w->text.size();
    for (int x = 0; begin + length < n && x < r.right - r.left; ++length)
      x += advance_of(*w, w->text[begin + length]);
    caret_here = caret >= begin;
  }
  out.text = std::string_view(w->text).substr(begin, length);
  if (w->es.password) {
    w->es.shown.assign(length, w->es.password);
    out.text = w->es.shown;
  }
  const size_t sb = sel_begin(*w), se = sel_end(*w);
  if (sb < se && se > begin && sb <= begin + length) {
    const size_t from = std::max(sb, begin), to = std::min(se, begin + length);
    if (to > from) {
      out.sel_from = static_cast<long>(from - begin);
      out.sel_to = static_cast<long>(to - begin);
    }
  }
  if (caret_here && GetFocus() == hwnd) out.caret = static_cast<long>(caret - begin);
  return out;
}

}  // namespace platform
