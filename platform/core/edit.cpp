// The EDIT control: single-line and multi-line, read-only or not, with
// soft wrap, selection, the clipboard messages, one level of undo, the
// pointer (caret placement, word selection, drag with autoscroll, wheel), its
// scroll bar and its context menu. It is a window procedure like any other,
// driven by messages only; front ends only read its state.
#include <algorithm>
#include <cstring>

#include "platform/core/core.h"

namespace platform {
namespace core {
namespace {
// ---------------------------------------------------------------------------
// EDIT layout
// ---------------------------------------------------------------------------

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
void wrap_from(const Window& w, LineModel& lines, size_t from) {
  const std::string_view t = w.text;
  const size_t n = t.size();
  const bool wrap = !(w.style & ES_AUTOHSCROLL);
  const size_t cols = static_cast<size_t>(columns_of(w));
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

}  // namespace

void rewrap_all(Window& w) {
  if (!w.es.multiline) return;
  w.es.lines.clear();
  wrap_from(w, w.es.lines, 0);
}

namespace {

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

void set_first_line(Window& w, int line) {
  line = std::clamp(line, 0, max_first_line(w));
  if (line == w.es.first_line) return;
  w.es.first_line = line;
  if (fe() && fe()->scroll_changed) fe()->scroll_changed(handle_of(w));
}

// A one-line box shows the caret: the view follows it to either side.
void follow_caret(Window& w) {
  if (w.es.multiline) return;
  const int caret = static_cast<int>(std::min<size_t>(w.es.caret, 1 << 30));
  const int columns = columns_of(w);
  if (caret < w.es.first_column) w.es.first_column = caret;
  if (caret > w.es.first_column + columns) w.es.first_column = caret - columns;
}

void caret_moved(Window& w) {
  follow_caret(w);
  if (fe() && fe()->caret_changed) fe()->caret_changed(handle_of(w));
}

size_t edit_limit(const Window& w) {
  if (w.es.limit) return w.es.limit;
  if (!w.es.multiline && !(w.style & ES_AUTOHSCROLL)) return static_cast<size_t>(columns_of(w));
  return kDefaultEditLimit;
}

// Length of the shared start of two texts, compared a block at a time with
// memcmp (which runs at memory speed) before the last block byte by byte.
size_t common_prefix(const char* a, const char* b, size_t n) {
  size_t i = 0;
  while (i + 4096 <= n && std::memcmp(a + i, b + i, 4096) == 0) i += 4096;
  while (i + 64 <= n && std::memcmp(a + i, b + i, 64) == 0) i += 64;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

// Replaces the text of any window. For a multi-line EDIT only the part after
// the shared prefix is copied and re-wrapped, so setting a long history plus a
// new piece costs one comparison pass and the copy of the piece.
void replace_text(Window& w, const char* text) {
  if (!text) text = "";
  size_t len = std::strlen(text);
  size_t prefix = common_prefix(w.text.data(), text, std::min(len, w.text.size()));
  w.text.resize(prefix);
  w.text.append(text + prefix, len - prefix);
  if (w.edit) {
    w.es.caret = w.es.anchor = 0;
    // New text empties the undo buffer, as the system's control does.
    w.es.can_undo = false;
    w.es.undo_text.clear();
    w.es.undo_text.shrink_to_fit();
    w.es.dragging = false;
    follow_caret(w);
    if (w.es.multiline) {
      rewrap_tail(w, prefix);
      // Setting the text shows it from the top, as the system's control does.
      w.es.first_line = 0;
    }
  }
  if (fe() && fe()->text_changed) fe()->text_changed(handle_of(w), prefix);
  if (w.edit && w.es.multiline && fe() && fe()->scroll_changed) fe()->scroll_changed(handle_of(w));
}

namespace {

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

// The text at [begin, end) replaced by `insert`, at the cost of the changed
// text: the lines from the changed one on are wrapped again, and whole lines
// taken off the start (the oldest lines of a log) are dropped from the model
// without wrapping the rest.
void apply_edit(Window& w, size_t begin, size_t end, std::string_view insert) {
  const bool whole_lines_off_the_start =
      begin == 0 && end > 0 && insert.empty() && w.text[end - 1] == '\n';
  w.text.replace(begin, end - begin, insert);
  if (w.es.multiline) {
    if (!whole_lines_off_the_start || !drop_leading_lines(w, end)) rewrap_tail(w, begin);
    w.es.first_line = std::min(w.es.first_line, max_first_line(w));
  }
  w.es.caret = w.es.anchor = begin + insert.size();
  if (fe() && fe()->text_changed) fe()->text_changed(handle_of(w), begin);
  caret_moved(w);
}

// An edit of the text at [begin, end) by `insert`, undoable. It goes on with
// the last change, as the system's control keeps one, when it only deletes
// next to where that change only deleted, or only inserts at either end of
// what that change put in (so a typed word, a run of Backspace, typing after
// a cut or a paste after typing are one step); anything else starts a new
// change.
void edit_replace(Window& w, size_t begin, size_t end, std::string_view insert) {
  EditState& es = w.es;
  bool joins = false;
  if (es.can_undo) {
    const size_t at = es.undo_at, region_end = es.undo_at + es.undo_length;
    if (insert.empty())
      joins = es.undo_length == 0 && (end == at || begin == at);
    else if (begin == end)
      joins = begin == at || begin == region_end;
  }
  if (!joins) {
    es.undo_text = w.text.str();
    es.can_undo = true;
    es.undo_at = begin;
    es.undo_length = insert.size();
  } else {
    size_t region_end = std::max(es.undo_at + es.undo_length, end);
    es.undo_at = std::min(es.undo_at, begin);
    es.undo_length = region_end - (end - begin) + insert.size() - es.undo_at;
  }
  apply_edit(w, begin, end, insert);
}

size_t sel_begin(const Window& w) {
  return std::min(w.es.caret, w.es.anchor);
}
size_t sel_end(const Window& w) {
  return std::max(w.es.caret, w.es.anchor);
}

std::string_view selected(const Window& w) {
  return std::string_view(w.text).substr(sel_begin(w), sel_end(w) - sel_begin(w));
}

void empty_undo(Window& w) {
  w.es.can_undo = false;
  w.es.undo_text.clear();
}

// The system's control answers an undo with nothing to undo by putting the
// caret at the start, and reports success either way in a one-line box.
bool undo(Window& w) {
  EditState& es = w.es;
  if (es.read_only) return false;
  if (!es.can_undo) {
    if (es.caret != 0 || es.anchor != 0) {
      es.caret = es.anchor = 0;
      caret_moved(w);
    }
    return !es.multiline;
  }
  size_t prefix = common_prefix(w.text.data(), es.undo_text.data(),
                                std::min(w.text.size(), es.undo_text.size()));
  // What comes back replaces the changed bytes; it is selected, and is the
  // change that the next undo takes back.
  size_t kept = w.text.size() - es.undo_length;
  size_t back = es.undo_text.size() - kept;
  w.text.swap(es.undo_text);
  es.undo_length = back;
  es.anchor = std::min(es.undo_at, w.text.size());
  es.caret = std::min(es.undo_at + back, w.text.size());
  if (es.multiline) rewrap_tail(w, prefix);
  if (fe() && fe()->text_changed) fe()->text_changed(handle_of(w), prefix);
  caret_moved(w);
  return true;
}

// Hands a selection to the front end: the clipboard after a copy, the
// primary selection after the player selected.
void offer(const Window& w, Selection which) {
  if (sel_begin(w) == sel_end(w)) return;
  if (fe() && fe()->set_selection) fe()->set_selection(which, selected(w));
}

void copy(const Window& w) {
  offer(w, Selection::Clipboard);
}

void clear_selection(Window& w) {
  if (w.es.read_only || sel_begin(w) == sel_end(w)) return;
  edit_replace(w, sel_begin(w), sel_end(w), {});
}

void cut(Window& w) {
  if (w.es.read_only || sel_begin(w) == sel_end(w)) return;
  copy(w);
  clear_selection(w);
}

// The front end answers with post_paste: during the request, the paste is
// made at once, as WM_PASTE makes it.
void request_paste(Window& w, Selection which) {
  if (w.es.read_only || !fe() || !fe()->request_paste) return;
  State& c = state();
  HWND before = c.answering_paste;
  c.answering_paste = handle_of(w);
  fe()->request_paste(handle_of(w), which);
  c.answering_paste = before;
}

void select_all(Window& w) {
  w.es.anchor = 0;
  w.es.caret = w.text.size();
  w.es.dragging = false;
  caret_moved(w);
  offer(w, Selection::Primary);
}

// The characters of a paste that typing could have put in this box: a
// one-line box takes no line ends, and no box takes other control
// characters; a multi-line box gets its line ends as "\r\n".
std::string accepted_paste(const Window& w, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      if (!w.es.multiline) continue;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
      continue;
    }
    if (c < 32 || c == 127) continue;
    out += static_cast<char>(c);
  }
  return out;
}

void paste_text(Window& w, std::string_view text) {
  if (w.es.read_only) return;
  std::string insert = accepted_paste(w, text);
  size_t b = sel_begin(w), e = sel_end(w);
  size_t kept = w.text.size() - (e - b);
  size_t limit = edit_limit(w);
  size_t room = kept >= limit ? 0 : limit - kept;
  if (insert.size() > room) {
    insert.resize(room);
    // Never half a line end.
    if (!insert.empty() && insert.back() == '\r') insert.pop_back();
  }
  if (insert.empty() && b == e) return;
  // At the caret a paste goes on with the typing there, as a typed text would.
  edit_replace(w, b, e, insert);
}

bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}

// The word a double click selects, as the system's control chooses it: a
// line is made of its leading blanks, then words, each a run of characters
// other than blanks with the blanks that follow it. The press is between two
// characters and goes to the character before it (at the very start, the
// first): the word holding it, or when that is a line end, the last word of
// its line (the whole line when it has none). A press at the start of the
// next line takes that line end too.
void word_at(const Window& w, size_t at, size_t& b, size_t& e) {
  const std::string_view t = w.text;
  const size_t n = t.size();
  const size_t pos = std::min(at, n);
  b = e = pos;
  if (n == 0) return;
  const size_t before = pos > 0 ? pos - 1 : 0;
  size_t line = before, end = before;
  while (line > 0 && t[line - 1] != '\n') --line;
  while (end > line && is_line_end(t[end - 1])) --end;
  while (end < n && !is_line_end(t[end])) ++end;
  const size_t i = std::min(before, end > line ? end - 1 : line);
  size_t j = i;
  while (j > line && is_blank(t[j])) --j;
  if (end == line || is_blank(t[j])) {
    // No word before: the line's leading blanks (or an empty line).
    b = line;
    for (e = line; e < end && is_blank(t[e]);) ++e;
  } else {
    while (j > line && !is_blank(t[j - 1])) --j;
    b = j;
    for (e = j; e < end && !is_blank(t[e]);) ++e;
    while (e < end && is_blank(t[e])) ++e;
  }
  if (pos > end) e = pos;
}

void edit_char(Window& w, unsigned char ch) {
  // The control characters of Ctrl with a letter are the control's own
  // shortcuts; they work in a read-only box too, where they cannot edit.
  switch (ch) {
    case 1:  // Ctrl+A
      select_all(w);
      return;
    case 3:  // Ctrl+C
      copy(w);
      return;
    case 22:  // Ctrl+V
      request_paste(w, Selection::Clipboard);
      return;
    case 24:  // Ctrl+X
      cut(w);
      return;
    case 26:  // Ctrl+Z
      undo(w);
      return;
    default:
      break;
  }
  if (w.es.read_only) return;
  if (ch == 8) {  // Backspace
    size_t b = sel_begin(w), e = sel_end(w);
    const bool one = b == e;
    if (one) {
      if (b == 0) return;
      b = b - 1;
      if (w.es.multiline && b > 0 && w.text[b] == '\n' && w.text[b - 1] == '\r') --b;
    }
    edit_replace(w, b, e, {});
    return;
  }
  std::string_view insert;
  char one = static_cast<char>(ch);
  if (ch == '\r') {
    if (!w.es.multiline) return;  // Enter inserts nothing in a one-line box
    insert = "\r\n";
  } else if (ch < 32 || ch == 127) {
    return;  // Escape, Tab and other controls insert nothing
  } else {
    insert = std::string_view(&one, 1);
  }
  size_t b = sel_begin(w), e = sel_end(w);
  size_t after = w.text.size() - (e - b) + insert.size();
  if (after > edit_limit(w)) return;
  edit_replace(w, b, e, insert);
}

// Where Ctrl with an arrow stops, as the system's control does: the start
// and the end of the text, and the start of every word, a character that is
// no blank (nor line end) after a blank, a line end or a hyphen.
bool word_stop(std::string_view t, size_t i) {
  if (i == 0 || i >= t.size()) return true;
  auto space = [](char c) { return is_blank(c) || is_line_end(c); };
  return !space(t[i]) && (space(t[i - 1]) || t[i - 1] == '-');
}

size_t word_left(std::string_view t, size_t c) {
  if (c == 0) return 0;
  size_t i = c - 1;
  while (!word_stop(t, i)) --i;
  return i;
}

size_t word_right(std::string_view t, size_t c) {
  if (c >= t.size()) return t.size();
  size_t i = c + 1;
  while (!word_stop(t, i)) ++i;
  return i;
}

// One character back or forward; "\r\n" of a multi-line box is one step.
size_t char_left(const Window& w, size_t c) {
  if (c == 0) return 0;
  return c - ((w.es.multiline && c >= 2 && w.text[c - 1] == '\n' && w.text[c - 2] == '\r') ? 2 : 1);
}

size_t char_right(const Window& w, size_t c) {
  const size_t n = w.text.size();
  if (c >= n) return n;
  return c + ((w.es.multiline && c + 1 < n && w.text[c] == '\r' && w.text[c + 1] == '\n') ? 2 : 1);
}

// The wrapped line of a multi-line box that holds an offset.
size_t line_of(const Window& w, size_t at) {
  const size_t begun = w.es.lines.begun_by(at);
  return begun == 0 ? 0 : begun - 1;
}

// The same column `delta` lines away (clamped to the text and to the line's
// length): the font is fixed-pitch, so a column is a place on the screen.
size_t line_move(const Window& w, size_t c, long delta) {
  const auto& lines = w.es.lines;
  if (lines.empty()) return c;
  size_t from = line_of(w, c);
  size_t column = c - lines[from].begin;
  long to = std::clamp(static_cast<long>(from) + delta, 0L, static_cast<long>(lines.size()) - 1);
  const LineSpan& l = lines[static_cast<size_t>(to)];
  return l.begin + std::min(column, l.length);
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

// Delete without a selection: one character, or with Ctrl the rest of the
// line; Shift+Delete without a selection takes the character before the
// caret, as Backspace does.
void delete_key(Window& w, bool shift, bool control) {
  if (w.es.read_only) return;
  const size_t n = w.text.size();
  size_t b = sel_begin(w), e = sel_end(w);
  const bool one = b == e;
  if (one) {
    if (shift) {
      if (b == 0) return;
      b = char_left(w, b);
    } else if (control) {
      if (b >= n) return;
      e = w.es.multiline && !w.es.lines.empty()
              ? std::max(b, w.es.lines[line_of(w, b)].begin + w.es.lines[line_of(w, b)].length)
              : n;
      if (e == b) e = char_right(w, b);  // at a line's end: the line end goes
    } else {
      if (b >= n) return;
      e = char_right(w, b);
    }
  }
  edit_replace(w, b, e, {});
}

void edit_key(Window& w, UINT vk) {
  const unsigned mods = state().key_mods;
  const bool shift = (mods & kModShift) != 0, control = (mods & kModControl) != 0;
  const size_t n = w.text.size();
  const bool lines = w.es.multiline && !w.es.lines.empty();
  size_t c = w.es.caret;
  if (vk == VK_INSERT) {
    if (shift && !control)
      request_paste(w, Selection::Clipboard);
    else if (control && !shift)
      copy(w);
    return;
  }
  if (vk == VK_DELETE) {
    if (shift && control) return;  // the control gives this chord no meaning
    if (shift && w.es.caret != w.es.anchor) {
      cut(w);
      return;
    }
    delete_key(w, shift, control);
    return;
  }
  // A one-line box takes Up and Down as Left and Right.
  if (!w.es.multiline && vk == VK_UP) vk = VK_LEFT;
  if (!w.es.multiline && vk == VK_DOWN) vk = VK_RIGHT;
  // Without Shift a move starts at the caret, whichever end of the selection
  // it is, and the selection goes; with Shift the caret moves alone and the
  // anchor stays, so the selection grows or shrinks from where it began.
  switch (vk) {
    case VK_LEFT:
      c = control ? word_left(w.text, c) : char_left(w, c);
      break;
    case VK_RIGHT:
      c = control ? word_right(w.text, c) : char_right(w, c);
      break;
    case VK_UP:
      c = line_move(w, c, -1);
      break;
    case VK_DOWN:
      c = line_move(w, c, 1);
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (!w.es.multiline) return;
      c = line_move(w, c, vk == VK_NEXT ? visible_lines_of(w) : -visible_lines_of(w));
      break;
    case VK_HOME:
      c = lines && !control ? w.es.lines[line_of(w, c)].begin : 0;
      break;
    case VK_END:
      c = lines && !control ? w.es.lines[line_of(w, c)].begin + w.es.lines[line_of(w, c)].length
                            : n;
      break;
    default:
      return;
  }
  if (shift) {
    if (c == w.es.caret) return;
    w.es.caret = c;
    scroll_to_caret(w);
    caret_moved(w);
    offer(w, Selection::Primary);
    return;
  }
  if (c == w.es.caret && c == w.es.anchor) return;
  w.es.caret = w.es.anchor = c;
  scroll_to_caret(w);
  caret_moved(w);
}

// ---------------------------------------------------------------------------
// The pointer
// ---------------------------------------------------------------------------

// Private timer ids: dragging past the text scrolls, a held scroll bar
// button repeats.
constexpr UINT_PTR kDragTimer = 1;
constexpr UINT_PTR kBarTimer = 2;
constexpr UINT kDragScrollMs = 100;
// Scroll bar timing, as the system's: the first repeat after a pause, then a
// steady rate while the button is held.
constexpr UINT kBarDelayMs = 400;
constexpr UINT kBarRepeatMs = 50;
constexpr int kWheelLines = 3;  // a notch of the wheel
constexpr int kMinThumbPx = 8;

int client_height(const Window& w) {
  return w.rect.height - 2 * frame_px(w);
}

// The caret position under a point of the client area.
size_t offset_at(const Window& w, POINT p) {
  FontMetrics m = metrics_of(w.es.font);
  const int cw = std::max(1, m.char_width);
  const size_t col = static_cast<size_t>(std::max(0, (p.x - kEditMarginPx + cw / 2) / cw));
  if (!w.es.multiline) return std::min(col + static_cast<size_t>(w.es.first_column), w.text.size());
  const auto& lines = w.es.lines;
  if (lines.empty()) return 0;
  const int row = std::max(0, p.y / std::max(1, m.line_height));
  const size_t index = std::min(lines.size() - 1, static_cast<size_t>(w.es.first_line + row));
  return lines[index].begin + std::min(lines[index].length, col);
}

// Dragging to a point: the caret follows it, and past the text the view
// scrolls a line (multi-line) or a column (one-line) towards it.
void drag_to(Window& w, POINT p) {
  size_t at;
  if (w.es.multiline) {
    if (p.y < 0) {
      set_first_line(w, w.es.first_line - 1);
      p.y = 0;
    } else if (p.y >= client_height(w)) {
      set_first_line(w, w.es.first_line + 1);
      p.y = client_height(w) - 1;
    }
    at = offset_at(w, p);
  } else {
    const int columns = columns_of(w);
    const int right = kEditMarginPx + columns * std::max(1, metrics_of(w.es.font).char_width);
    if (p.x < kEditMarginPx && w.es.first_column > 0)
      at = static_cast<size_t>(w.es.first_column - 1);
    else if (p.x >= right)
      at = std::min(w.text.size(), static_cast<size_t>(w.es.first_column + columns + 1));
    else
      at = offset_at(w, p);
  }
  if (at == w.es.caret) return;
  w.es.caret = at;
  caret_moved(w);
}

// A press gives the control the focus before it places the caret; with
// Shift it extends the selection from its anchor. The control holds the
// pointer until the button is let go.
void press(Window& w, POINT p, bool shift) {
  HWND hwnd = handle_of(w);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Window* still = find_window(hwnd);
  if (!still) return;
  EditState& es = still->es;
  es.caret = offset_at(*still, p);
  if (!shift) es.anchor = es.caret;
  es.dragging = true;
  es.drag_at = p;
  caret_moved(*still);
  SetCapture(hwnd);
  SetTimer(hwnd, kDragTimer, kDragScrollMs, nullptr);
}

// A double click selects the word there (word_at) and offers it.
void double_click(Window& w, POINT p) {
  HWND hwnd = handle_of(w);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Window* still = find_window(hwnd);
  if (!still) return;
  size_t b, e;
  word_at(*still, offset_at(*still, p), b, e);
  still->es.anchor = b;
  still->es.caret = e;
  still->es.dragging = false;
  caret_moved(*still);
  offer(*still, Selection::Primary);
}

// The end of a drag offers a selection that is not empty.
void end_drag(Window& w) {
  KillTimer(handle_of(w), kDragTimer);
  if (!w.es.dragging) return;
  w.es.dragging = false;
  offer(w, Selection::Primary);
}

// --- The scroll bar (multi-line boxes with WS_VSCROLL), in window coordinates

bool has_bar(const Window& w) {
  return w.es.multiline && (w.style & WS_VSCROLL);
}

ScrollBarInfo bar_info(const Window& w) {
  ScrollBarInfo b;
  if (!has_bar(w)) return b;
  const int f = frame_px(w);
  b.shown = true;
  b.x = w.rect.width - f - kScrollBarPx;
  b.top = f;
  b.bottom = w.rect.height - f;
  const int arrow = std::min(kScrollBarPx, (b.bottom - b.top) / 2);
  b.track_top = b.top + arrow;
  b.track_bottom = b.bottom - arrow;
  const int count = static_cast<int>(w.es.lines.size()), visible = visible_lines_of(w);
  b.max_first_line = std::max(0, count - visible);
  b.pressed = w.es.bar_part;
  const int track = b.track_bottom - b.track_top;
  if (b.max_first_line == 0 || track < kMinThumbPx) return b;
  b.thumb_length = std::max(
      kMinThumbPx, static_cast<int>(static_cast<long long>(track) * visible / std::max(count, 1)));
  b.thumb_length = std::min(b.thumb_length, track);
  const int first = std::min(w.es.first_line, b.max_first_line);
  b.thumb_top = b.track_top + static_cast<int>(static_cast<long long>(track - b.thumb_length) *
                                               first / b.max_first_line);
  return b;
}

ScrollBarPart bar_part_at(const Window& w, int y) {
  const ScrollBarInfo b = bar_info(w);
  if (y < b.track_top) return ScrollBarPart::UpArrow;
  if (y >= b.track_bottom) return ScrollBarPart::DownArrow;
  if (b.thumb_length == 0) return ScrollBarPart::Nowhere;
  if (y < b.thumb_top) return ScrollBarPart::PageUp;
  if (y >= b.thumb_top + b.thumb_length) return ScrollBarPart::PageDown;
  return ScrollBarPart::Thumb;
}

void set_bar_part(Window& w, ScrollBarPart part) {
  if (w.es.bar_part == part) return;
  w.es.bar_part = part;
  if (fe() && fe()->scroll_changed) fe()->scroll_changed(handle_of(w));
}

void send_scroll(const Window& w, WPARAM code) {
  SendMessageA(handle_of(w), WM_VSCROLL, code, 0);
}

// One step of the held part. Paging stops once the thumb reaches the pointer.
void bar_step(Window& w) {
  switch (w.es.bar_part) {
    case ScrollBarPart::UpArrow:
      send_scroll(w, SB_LINEUP);
      break;
    case ScrollBarPart::DownArrow:
      send_scroll(w, SB_LINEDOWN);
      break;
    case ScrollBarPart::PageUp:
    case ScrollBarPart::PageDown:
      if (bar_part_at(w, w.es.bar_pointer_y) == w.es.bar_part)
        send_scroll(w, w.es.bar_part == ScrollBarPart::PageUp ? SB_PAGEUP : SB_PAGEDOWN);
      break;
    default:
      break;
  }
}

// The line the thumb shows when dragged to a pointer position.
int thumb_line(const Window& w, int y) {
  const ScrollBarInfo b = bar_info(w);
  const int travel = (b.track_bottom - b.track_top) - b.thumb_length;
  if (b.thumb_length == 0 || travel <= 0) return w.es.first_line;
  const int pos = std::clamp(y - w.es.bar_grab - b.track_top, 0, travel);
  return static_cast<int>((static_cast<long long>(pos) * b.max_first_line + travel / 2) / travel);
}

void bar_press(Window& w, int y) {
  const ScrollBarPart part = bar_part_at(w, y);
  if (part == ScrollBarPart::Nowhere) return;
  HWND hwnd = handle_of(w);
  w.es.bar_grab = y - bar_info(w).thumb_top;
  w.es.bar_pointer_y = y;
  set_bar_part(w, part);
  SetCapture(hwnd);
  if (Window* still = find_window(hwnd)) bar_step(*still);
  SetTimer(hwnd, kBarTimer, kBarDelayMs, nullptr);
}

// The thumb dragged to a pointer position: WM_VSCROLL with `code`.
void send_thumb(Window& w, WPARAM code, int y) {
  w.es.bar_track_line = thumb_line(w, y);
  send_scroll(w, MAKEWPARAM(code, std::min(w.es.bar_track_line, 0xFFFF)));
}

void bar_move(Window& w, int y) {
  w.es.bar_pointer_y = y;
  if (w.es.bar_part == ScrollBarPart::Thumb) send_thumb(w, SB_THUMBTRACK, y);
}

void bar_release(Window& w, int y) {
  HWND hwnd = handle_of(w);
  KillTimer(hwnd, kBarTimer);
  if (w.es.bar_part == ScrollBarPart::Thumb) send_thumb(w, SB_THUMBPOSITION, y);
  if (Window* still = find_window(hwnd)) {
    set_bar_part(*still, ScrollBarPart::Nowhere);
    send_scroll(*still, SB_ENDSCROLL);
  }
}

// WM_VSCROLL: what the scroll bar asks for (also sent by programs).
void vscroll(Window& w, WPARAM wparam) {
  const int page = std::max(1, visible_lines_of(w));
  switch (LOWORD(wparam)) {
    case SB_LINEUP:
      set_first_line(w, w.es.first_line - 1);
      break;
    case SB_LINEDOWN:
      set_first_line(w, w.es.first_line + 1);
      break;
    case SB_PAGEUP:
      set_first_line(w, w.es.first_line - page);
      break;
    case SB_PAGEDOWN:
      set_first_line(w, w.es.first_line + page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // While the control drags its own thumb, the whole line number.
      set_first_line(w,
                     w.es.bar_part == ScrollBarPart::Thumb ? w.es.bar_track_line : HIWORD(wparam));
      break;
    case SB_TOP:
      set_first_line(w, 0);
      break;
    case SB_BOTTOM:
      set_first_line(w, max_first_line(w));
      break;
    default:
      break;
  }
}

void wheel(Window& w, int delta) {
  if (!w.es.multiline) return;
  w.es.wheel_rest += delta;
  const int notches = w.es.wheel_rest / WHEEL_DELTA;
  w.es.wheel_rest -= notches * WHEEL_DELTA;
  if (notches) set_first_line(w, w.es.first_line - notches * kWheelLines);
}

// --- The context menu

bool clipboard_has_text() {
  return fe() && fe()->clipboard_has_text && fe()->clipboard_has_text();
}

// The system's menu for an EDIT, with the ids of the messages its items
// send: only what applies is enabled, so that a read-only box offers Copy
// and Select All alone.
void context_menu(Window& w, LPARAM at) {
  HWND hwnd = handle_of(w);
  // The control takes the focus for its menu, as the system's does.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Window* still = find_window(hwnd);
  if (!still) return;
  // From the keyboard (-1): at the top left of the box.
  POINT p = at == -1 ? client_origin(*still) : point_of(at);
  const bool editable = !still->es.read_only;
  const bool selection = sel_begin(*still) != sel_end(*still);
  const size_t length = still->text.size();
  const bool all = sel_begin(*still) == 0 && sel_end(*still) == length;
  const MenuItem items[] = {
      {WM_UNDO, "&Undo", editable && still->es.can_undo, false},
      {0, nullptr, false, true},
      {WM_CUT, "Cu&t", editable && selection, false},
      {WM_COPY, "&Copy", selection, false},
      {WM_PASTE, "&Paste", editable && clipboard_has_text(), false},
      {WM_CLEAR, "&Delete", editable && selection, false},
      {0, nullptr, false, true},
      {EM_SETSEL, "Select &All", length > 0 && !all, false},
  };
  UINT chosen =
      fe() && fe()->track_menu
          ? fe()->track_menu(hwnd, std::span<const MenuItem>(items, std::size(items)), p.x, p.y)
          : 0;
  still = find_window(hwnd);
  if (!still || chosen == 0) return;
  bool enabled = false;
  for (const MenuItem& item : items) enabled = enabled || (item.id == chosen && item.enabled);
  if (!enabled) return;
  if (chosen == EM_SETSEL)
    select_all(*still);  // the player's selection: offered, unlike EM_SETSEL's
  else
    SendMessageA(hwnd, chosen, 0, 0);
}

// The pointer's messages; false for those it leaves to DefWindowProcA.
bool pointer_message(Window& w, UINT msg, WPARAM wparam, LPARAM lparam) {
  const POINT p = point_of(lparam);
  const int f = frame_px(w);
  switch (msg) {
    case WM_LBUTTONDOWN:
      press(w, p, (wparam & MK_SHIFT) != 0);
      return true;
    case WM_LBUTTONDBLCLK:
      double_click(w, p);
      return true;
    case WM_MOUSEMOVE:
      if (w.es.bar_part != ScrollBarPart::Nowhere) {
        bar_move(w, p.y + f);
      } else if (w.es.dragging) {
        w.es.drag_at = p;
        drag_to(w, p);
      }
      return true;
    case WM_LBUTTONUP:
      if (w.es.bar_part != ScrollBarPart::Nowhere) bar_release(w, p.y + f);
      if (Window* still = find_window(handle_of(w))) end_drag(*still);
      if (GetCapture() == handle_of(w)) ReleaseCapture();
      return true;
    case WM_CAPTURECHANGED:
      // Another window took the pointer: whatever the press began ends.
      if (w.es.bar_part != ScrollBarPart::Nowhere) {
        KillTimer(handle_of(w), kBarTimer);
        set_bar_part(w, ScrollBarPart::Nowhere);
      }
      end_drag(w);
      return true;
    case WM_TIMER:
      if (wparam == kDragTimer) {
        if (w.es.dragging)
          drag_to(w, w.es.drag_at);
        else
          KillTimer(handle_of(w), kDragTimer);
      } else if (wparam == kBarTimer) {
        bar_step(w);
        SetTimer(handle_of(w), kBarTimer, kBarRepeatMs, nullptr);
      }
      return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // A second press on the scroll bar is one more press.
      if (wparam != HTVSCROLL || !has_bar(w)) return false;
      bar_press(w, p.y - (client_origin(w).y - f));
      return true;
    case WM_VSCROLL:
      if (!w.es.multiline) return false;
      vscroll(w, wparam);
      return true;
    case WM_MOUSEWHEEL:
      wheel(w, GET_WHEEL_DELTA_WPARAM(wparam));
      return true;
    case WM_CONTEXTMENU:
      context_menu(w, lparam);
      return true;
    default:
      return false;
  }
}

}  // namespace

LRESULT copy_text_out(std::string_view text, WPARAM max_count, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || max_count == 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(max_count) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_SETTEXT:
      replace_text(*w, reinterpret_cast<const char*>(lparam));
      return TRUE;
    case WM_CHAR:
      edit_char(*w, static_cast<unsigned char>(wparam));
      return 0;
    case WM_KEYDOWN:
      edit_key(*w, static_cast<UINT>(wparam));
      return 0;
    case WM_SETFONT:
      w->es.font = reinterpret_cast<HFONT>(wparam);
      rewrap_all(*w);
      w->es.first_line = std::min(w->es.first_line, max_first_line(*w));
      if (fe() && fe()->font_changed) fe()->font_changed(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->es.font);
    case EM_LINESCROLL:
      // Scrolls by lines, clamped so that the last page stays filled (the
      // last line at the bottom) and never above the first line.
      if (w->es.multiline) {
        set_first_line(*w, w->es.first_line + static_cast<int>(lparam));
        return TRUE;
      }
      return FALSE;
    case EM_GETFIRSTVISIBLELINE:
      return w->es.multiline ? w->es.first_line : 0;
    case EM_GETLINECOUNT:
      return w->es.multiline ? static_cast<LRESULT>(w->es.lines.size()) : 1;
    case EM_LINEINDEX: {
      if (!w->es.multiline) return 0;
      int line = static_cast<int>(wparam);
      if (line == -1) {
        line = static_cast<int>(w->es.lines.begun_by(w->es.caret)) - 1;
      }
      if (line < 0 || line >= static_cast<int>(w->es.lines.size())) return -1;
      return static_cast<LRESULT>(w->es.lines[static_cast<size_t>(line)].begin);
    }
    case EM_LINELENGTH: {
      if (!w->es.multiline) return static_cast<LRESULT>(w->text.size());
      size_t at = static_cast<size_t>(wparam);
      const size_t begun = w->es.lines.begun_by(at);
      if (begun == 0) return 0;
      return static_cast<LRESULT>(w->es.lines[begun - 1].length);
    }
    case EM_GETSEL: {
      size_t b = sel_begin(*w), e = sel_end(*w);
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(b);
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(e);
      return static_cast<LRESULT>((std::min<size_t>(b, 0xFFFF)) |
                                  (std::min<size_t>(e, 0xFFFF) << 16));
    }
    case EM_SETSEL: {
      size_t n = w->text.size();
      long long a = static_cast<long long>(static_cast<int>(wparam));
      long long b = static_cast<long long>(static_cast<int>(lparam));
      if (a == -1) {  // -1 removes the selection; other negatives are past the end
        w->es.anchor = w->es.caret;
      } else {
        if (a < 0) a = static_cast<long long>(n);
        if (b < 0) b = static_cast<long long>(n);
        w->es.anchor = std::min(static_cast<size_t>(a), n);
        w->es.caret = std::min(static_cast<size_t>(b), n);
      }
      w->es.dragging = false;
      caret_moved(*w);
      return TRUE;
    }
    case EM_REPLACESEL: {
      // As typing, the box's limit holds: what does not fit is dropped.
      std::string_view insert = lparam ? reinterpret_cast<const char*>(lparam) : "";
      size_t b = sel_begin(*w), e = sel_end(*w);
      size_t kept = w->text.size() - (e - b), limit = edit_limit(*w);
      insert = insert.substr(0, kept >= limit ? 0 : limit - kept);
      // wParam FALSE: the change cannot be undone, and the buffer empties;
      // nothing of the text is kept for an undo, so an append to a long log
      // costs the appended text.
      if (wparam) {
        edit_replace(*w, b, e, insert);
      } else {
        empty_undo(*w);
        apply_edit(*w, b, e, insert);
      }
      return TRUE;
    }
    case WM_COPY:
      copy(*w);
      return 0;
    case WM_CUT:
      cut(*w);
      return 0;
    case WM_CLEAR:
      clear_selection(*w);
      return 0;
    case WM_PASTE:
      request_paste(*w, Selection::Clipboard);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      return undo(*w) ? TRUE : FALSE;
    case EM_CANUNDO:
      return w->es.can_undo && !w->es.read_only ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      empty_undo(*w);
      return 0;
    case EM_LIMITTEXT:
      w->es.limit = wparam ? static_cast<size_t>(wparam) : (w->es.multiline ? 65535 : 0x7FFFFFFE);
      return 0;
    case EM_SETREADONLY:
      w->es.read_only = wparam != 0;
      if (w->es.read_only)
        w->style |= ES_READONLY;
      else
        w->style &= ~static_cast<DWORD>(ES_READONLY);
      return TRUE;
    case EM_SCROLLCARET:
      return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      caret_moved(*w);
      return 0;
    default:
      if (pointer_message(*w, msg, wparam, lparam)) return 0;
      return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

}  // namespace core

using namespace core;

int edit_columns(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? columns_of(*w) : 0;
}
int edit_visible_lines(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? visible_lines_of(*w) : 0;
}
std::span<const LineSpan> edit_lines(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w || !w->edit || !w->es.multiline) return {};
  return w->es.lines.all();
}
int edit_line_count(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w || !w->edit) return 0;
  return w->es.multiline ? static_cast<int>(w->es.lines.size()) : 1;
}
int edit_first_visible_line(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? w->es.first_line : 0;
}
size_t edit_caret(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? w->es.caret : 0;
}
size_t edit_sel_begin(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? sel_begin(*w) : 0;
}
size_t edit_sel_end(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? sel_end(*w) : 0;
}
int edit_first_visible_column(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit && !w->es.multiline ? w->es.first_column : 0;
}

namespace {
Window* edit_window(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? w : nullptr;
}
}  // namespace

ScrollBarInfo edit_scroll_bar(HWND hwnd) {
  Window* w = edit_window(hwnd);
  return w ? bar_info(*w) : ScrollBarInfo{};
}

EditRow edit_row(HWND hwnd, int row) {
  EditRow out;
  Window* w = edit_window(hwnd);
  if (!w || row < 0) return out;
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
    length = std::min(w->text.size() - begin, static_cast<size_t>(columns_of(*w)));
    caret_here = caret >= begin;
  }
  out.text = std::string_view(w->text).substr(begin, length);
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

void core::paste_into(HWND hwnd, std::string_view text) {
  if (Window* w = edit_window(hwnd)) paste_text(*w, text);
}

std::string_view edit_selected_text(HWND hwnd) {
  Window* w = edit_window(hwnd);
  return w ? selected(*w) : std::string_view();
}

bool edit_can_undo(HWND hwnd) {
  Window* w = edit_window(hwnd);
  return w && w->es.can_undo && !w->es.read_only;
}

bool edit_read_only(HWND hwnd) {
  Window* w = edit_window(hwnd);
  return w && w->es.read_only;
}
}  // namespace platform
