// The line model of the EDIT control: the columns and lines of its client
// area, the soft wrap of a multi-line box, wrapping again after a change, and
// the lines taken off the start of a long log without wrapping the rest.
#include <algorithm>
#include <cstring>

#include "platform/core/core.h"
#include "platform/core/edit.h"

namespace platform::core {

RECT text_rect(const Window& w) {
  return text_rect_at(w, shown_width(w));
}

RECT text_rect_at(const Window& w, int width) {
  const FontMetrics m = metrics_of(w.es.font);
  const int lh = std::max(1, m.line_height);
  const Insets ins = nonclient_of(w);
  const int client_w = std::max(0, width - ins.left - ins.right);
  const int client_h = std::max(0, w.rect.height - ins.top - ins.bottom);
  RECT r = w.es.multiline && w.es.has_rect ? w.es.rect : RECT{0, 0, client_w, client_h};
  // The frame the control draws inside its client area: a lone WS_BORDER
  // two pixels in at the sides, and above and below when a line and those
  // pixels fit; a client edge one more.
  const int side = (w.ex_style & WS_EX_CLIENTEDGE)       ? 1
                   : (w.parent && (w.style & WS_BORDER)) ? kEditBorderPx + 1
                                                         : 0;
  r.left += side;
  r.right -= side;
  if (r.bottom - r.top >= lh + 2 * side) {
    r.top += side;
    r.bottom -= side;
  }
  r.left += w.es.left_margin;
  r.right -= w.es.right_margin;
  // Never narrower than a character, never lower than a line; a multi-line
  // box's holds whole lines, as far as its client area goes.
  if (r.right < r.left + m.char_width) r.right = r.left + m.char_width;
  const int lines = w.es.multiline ? std::max(1, static_cast<int>(r.bottom - r.top) / lh) : 1;
  const int bottom = static_cast<int>(r.top) + lines * lh;
  r.bottom = w.es.multiline && bottom > client_h && client_h > r.top ? client_h : bottom;
  return r;
}

int drawn_frame_px(const Window& w) {
  return frame_px(w) - nonclient_of(w).left;
}

int advance_of(const Window& w, char c) {
  return font_char_advance(w.es.font,
                           static_cast<unsigned char>(w.es.password ? w.es.password : c));
}

int width_of(const Window& w, size_t from, size_t to) {
  if (const Font* f = font_of(w.es.font))
    return static_cast<int>(to - from) * f->metrics.char_width;
  int width = 0;
  for (size_t i = from; i < to; ++i) width += advance_of(w, w.text[i]);
  return width;
}

namespace {
// fitting in the box's font, looked up by the caller (null: the system font).
size_t fitting_in(const Window& w, const Font* font, size_t from, size_t to, int width) {
  if (font) {
    const int cw = std::max(1, font->metrics.char_width);
    return std::min(to - from, static_cast<size_t>(std::max(0, width) / cw));
  }
  size_t i = from;
  for (int x = 0; i < to; ++i) {
    x += advance_of(w, w.text[i]);
    if (x > width) break;
  }
  return i - from;
}
}  // namespace

size_t fitting(const Window& w, size_t from, size_t to, int width) {
  return fitting_in(w, font_of(w.es.font), from, to, width);
}

size_t char_near(const Window& w, size_t begin, size_t length, int x) {
  size_t i = 0;
  for (int at = 0; i < length; ++i) {
    const int advance = advance_of(w, w.text[begin + i]);
    if (2 * x < 2 * at + advance) break;
    at += advance;
  }
  return i;
}

int columns_of(const Window& w) {
  const RECT r = text_rect(w);
  return std::max(
      1, static_cast<int>(r.right - r.left) / std::max(1, metrics_of(w.es.font).char_width));
}

int visible_lines_of(const Window& w) {
  const RECT r = text_rect(w);
  return std::max(
      1, static_cast<int>(r.bottom - r.top) / std::max(1, metrics_of(w.es.font).line_height));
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
// character. A hard line longer than the characters that fit the formatting
// rectangle's width (`cols`, at least one) is broken at the last blank (space
// or tab) at or before column `cols` (so a line holds at most `cols`
// characters); the blank and the blanks that follow it belong to no line. A
// run without such a blank is cut one short of `cols` (at least one) with
// `short_cut`, as the system's control cuts it, at `cols` without. An empty
// text, and a text ending in a line end, end with an empty line. With
// ES_AUTOHSCROLL nothing is soft-wrapped. `fit(pos, end)` says how many of
// the bytes [pos, end) fit a line: `cols`. `ask(pos, cols, end)` may choose
// the break itself (a program's word break procedure): the length of the
// line from `pos`, or 0 for the rule above.
template <typename Lines, typename Fit, typename Ask>
void wrap_lines(std::string_view t, Fit fit, Ask ask, bool short_cut, bool wrap, Lines& lines,
                size_t from) {
  const size_t n = t.size();
  size_t pos = from;
  for (;;) {
    // Find the end of the hard line.
    const void* nl = std::memchr(t.data() + pos, '\n', n - pos);
    size_t hard_end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - t.data()) : n;
    size_t content_end = hard_end;
    if (nl && content_end > pos && t[content_end - 1] == '\r') --content_end;
    for (size_t cols;
         wrap && content_end - pos > (cols = std::max<size_t>(1, fit(pos, content_end)));) {
      if (const size_t asked = ask(pos, cols, content_end)) {
        lines.push_back({pos, asked});
        pos += asked;
        continue;
      }
      size_t brk = std::string::npos;
      for (size_t i = pos + cols; i > pos; --i) {
        if (is_blank(t[i])) {
          brk = i;
          break;
        }
      }
      size_t next;
      if (brk == std::string::npos) {
        // A word longer than the line leaves the line's last place free,
        // as the system's control cuts it.
        const size_t cut = short_cut ? std::max<size_t>(1, cols - 1) : cols;
        lines.push_back({pos, cut});
        next = pos + cut;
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

// No break chosen: the built-in rule.
size_t no_break(size_t, size_t, size_t) {
  return 0;
}

// A program's word break procedure chooses where a line too long for the
// box breaks, as the system's control asks it: WB_LEFT from the first
// character that does not fit, on a copy of the hard line from the line's
// start. Its answer, when inside the line, is the line's length (blanks
// after it begin the next line); an answer past what fits is asked about
// again as far as it goes; none (0) cuts the line one short of the width,
// blanks or not, the procedure knowing the words.
size_t asked_line_break(const Window& w, size_t pos, size_t cols, size_t end) {
  std::string line(std::string_view(w.text).substr(pos, end - pos));
  int length = static_cast<int>(line.size());
  for (int tries = 0; tries < 8; ++tries) {
    const int at = w.es.word_break(line.data(), static_cast<int>(cols), length, WB_LEFT);
    if (at <= 0) break;
    if (static_cast<size_t>(at) <= cols) return static_cast<size_t>(at);
    if (at >= length) break;  // no nearer answer: the line is cut
    length = at;
  }
  return std::max<size_t>(1, cols - 1);
}

template <typename Lines>
void wrap_from(const Window& w, int width, Lines& lines, size_t from) {
  const std::string_view text(w.text);
  // Looked up once, not once a line.
  const Font* font = font_of(w.es.font);
  const auto fit = [&](size_t pos, size_t end) { return fitting_in(w, font, pos, end, width); };
  // A rectangle no wider than a character (EM_SETRECT may give less than
  // none: it is shown a character wide) breaks no line, as the system's.
  const bool wrap = !(w.style & ES_AUTOHSCROLL) && width > metrics_of(w.es.font).char_width;
  const auto ask = [&](size_t pos, size_t cols, size_t end) {
    return w.es.word_break ? asked_line_break(w, pos, cols, end) : 0;
  };
  wrap_lines(text, fit, ask, true, wrap, lines, from);
}

void wrap_from(const Window& w, LineModel& lines, size_t from) {
  const RECT r = text_rect(w);
  wrap_from(w, static_cast<int>(r.right - r.left), lines, from);
}

}  // namespace

void wrap_at_own_width(const Window& w, std::vector<LineSpan>& lines) {
  lines.clear();
  if (!w.es.multiline) return;
  const RECT r = text_rect_at(w, w.rect.width);
  wrap_from(w, static_cast<int>(r.right - r.left), lines, 0);
}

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

bool set_first_line(Window& w, int line) {
  line = std::clamp(line, 0, max_first_line(w));
  if (line == w.es.first_line) return true;
  w.es.first_line = line;
  const HWND hwnd = handle_of(w);
  invalidate(w);
  notify(w, EN_VSCROLL);
  return find_window(hwnd) != nullptr;
}

// The view of a multi-line box follows the caret that a key moved.
bool scroll_to_caret(Window& w) {
  if (!w.es.multiline || w.es.lines.empty()) return true;
  int line = static_cast<int>(line_of(w, w.es.caret));
  int visible = visible_lines_of(w);
  if (line < w.es.first_line) return set_first_line(w, line);
  if (line >= w.es.first_line + visible) return set_first_line(w, line - visible + 1);
  return true;
}

}  // namespace platform::core

namespace platform {

void wrap_text(std::string_view text, int columns, std::vector<LineSpan>& lines) {
  lines.clear();
  const size_t cols = static_cast<size_t>(std::max(1, columns));
  core::wrap_lines(
      text, [&](size_t pos, size_t end) { return std::min(end - pos, cols); }, core::no_break,
      false, true, lines, 0);
}

}  // namespace platform
