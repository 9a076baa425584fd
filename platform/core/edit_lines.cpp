// The line model of the EDIT control: the columns and lines of its client
// area, the soft wrap of a multi-line box, wrapping again after a change, and
// the lines taken off the start of a long log without wrapping the rest.
#include <algorithm>
#include <cstring>

#include "platform/core/core.h"
#include "platform/core/edit.h"

namespace platform::core {

int columns_of(const Window& w) {
  FontMetrics m = metrics_of(w.es.font);
  int width = w.rect.width - 2 * frame_px(w) - 2 * kEditMarginPx;
  if (w.style & WS_VSCROLL) width -= kScrollBarPx;
  return std::max(1, width / std::max(1, m.char_width));
}

int visible_lines_of(const Window& w) {
  FontMetrics m = metrics_of(w.es.font);
  int height = w.rect.height - 2 * frame_px(w);
  return std::max(1, height / std::max(1, m.line_height));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}

namespace {

// Soft wrap of a multi-line EDIT without ES_AUTOHSCROLL, from byte `from`
// (which must start a line) to the end of the text.
//
// Hard line ends are "\r\n" and a lone "\n"; a lone "\r" is an ordinary
// character. A hard line longer than the column count is broken at the last
// blank (space or tab) at or before column `columns` (so a line holds at most
// `columns` characters); the blank and the blanks that follow it belong to no
// line. A run without such a blank is cut at exactly `columns` characters. An
// empty text, and a text ending in a line end, end with an empty line. With
// ES_AUTOHSCROLL nothing is soft-wrapped.
template <typename Lines>
void wrap_lines(std::string_view t, size_t cols, bool wrap, Lines& lines, size_t from) {
  const size_t n = t.size();
  size_t pos = from;
  for (;;) {
    // Find the end of the hard line.
    const void* nl = std::memchr(t.data() + pos, '\n', n - pos);
    size_t hard_end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - t.data()) : n;
    size_t content_end = hard_end;
    if (nl && content_end > pos && t[content_end - 1] == '\r') --content_end;
    while (wrap && content_end - pos > cols) {
      size_t brk = std::string::npos;
      for (size_t i = pos + cols; i > pos; --i) {
        if (is_blank(t[i])) {
          brk = i;
          break;
        }
      }
      size_t next;
      if (brk == std::string::npos) {
        lines.push_back({pos, cols});
        next = pos + cols;
      } else {
        lines.push_back({pos, brk - pos});
        next = brk;
        while (next < content_end && is_blank(t[next])) ++next;
      }
      pos = next;
    }
    lines.push_back({pos, content_end - pos});
    if (!nl) return;
    pos = hard_end + 1;
  }
}

void wrap_from(const Window& w, LineModel& lines, size_t from) {
  wrap_lines(std::string_view(w.text), static_cast<size_t>(columns_of(w)),
             !(w.style & ES_AUTOHSCROLL), lines, from);
}

}  // namespace

void rewrap_all(Window& w) {
  if (!w.es.multiline) return;
  w.es.lines.clear();
  wrap_from(w, w.es.lines, 0);
}

// Re-wraps only what may have changed when the first `prefix` bytes are as
// before. A greedy break looks at most one line ahead, so the line holding the
// first changed byte and the line before it are redone; everything earlier
// stays.
void rewrap_tail(Window& w, size_t prefix) {
  if (!w.es.multiline) return;
  auto& lines = w.es.lines;
  if (lines.empty() || prefix == 0) {
    rewrap_all(w);
    return;
  }
  // Last line that begins at or before the first changed byte.
  size_t keep = lines.begun_by(prefix);  // lines [0, keep) begin <= prefix
  keep = keep >= 2 ? keep - 2 : 0;
  // Restart at a line that begins a hard line or is a soft continuation: both
  // are valid starts for wrap_from, since it only needs a line boundary.
  size_t from = keep < lines.size() ? lines[keep].begin : 0;
  if (keep == 0) from = 0;
  lines.resize(keep);
  wrap_from(w, lines, from);
}

int max_first_line(const Window& w) {
  int count = static_cast<int>(w.es.lines.size());
  return std::max(0, count - visible_lines_of(w));
}

// Takes the first `n` bytes off the line model when they were whole hard
// lines: the lines after a hard line end wrap the same whatever came before
// it, so they are only moved, not wrapped again. False when the cut is not at
// the start of a line of the model.
bool drop_leading_lines(Window& w, size_t n) {
  LineModel& lines = w.es.lines;
  const size_t dropped = lines.begun_before(n);
  if (dropped >= lines.size() || lines[dropped].begin != n) return false;
  lines.drop_front(dropped, n);
  return true;
}

// The wrapped line of a multi-line box that holds an offset.
size_t line_of(const Window& w, size_t at) {
  const size_t begun = w.es.lines.begun_by(at);
  return begun == 0 ? 0 : begun - 1;
}

void set_first_line(Window& w, int line) {
  line = std::clamp(line, 0, max_first_line(w));
  if (line == w.es.first_line) return;
  w.es.first_line = line;
  fe()->scroll_changed(handle_of(w));
}

// The view of a multi-line box follows the caret that a key moved.
void scroll_to_caret(Window& w) {
  if (!w.es.multiline || w.es.lines.empty()) return;
  int line = static_cast<int>(line_of(w, w.es.caret));
  int visible = visible_lines_of(w);
  if (line < w.es.first_line)
    set_first_line(w, line);
  else if (line >= w.es.first_line + visible)
    set_first_line(w, line - visible + 1);
}

}  // namespace platform::core

namespace platform {

void wrap_text(std::string_view text, int columns, std::vector<LineSpan>& lines) {
  lines.clear();
  core::wrap_lines(text, static_cast<size_t>(std::max(1, columns)), true, lines, 0);
}

}  // namespace platform
