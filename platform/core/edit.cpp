// The EDIT control's messages: single-line and multi-line, read-only or not,
// with selection, the keys, the clipboard messages and one level of undo. It
// is a window procedure like any other, driven by messages only; front ends
// only read its state. Its line model is edit_lines.cpp; its view (font,
// margins, rectangle, lines, scrolling, and what front ends read to draw it)
// edit_view.cpp; its pointer, scroll bar and context menu edit_pointer.cpp.
#include <algorithm>
#include <cstring>

#include "platform/core/core.h"
#include "platform/core/edit.h"

namespace platform {
namespace core {

// ---------------------------------------------------------------------------
// The selection and the caret
// ---------------------------------------------------------------------------

size_t sel_begin(const Window& w) {
  return std::min(w.es.caret, w.es.anchor);
}
size_t sel_end(const Window& w) {
  return std::max(w.es.caret, w.es.anchor);
}

namespace {

std::string_view selected(const Window& w) {
  return std::string_view(w.text).substr(sel_begin(w), sel_end(w) - sel_begin(w));
}

// "\r\n" as "\n"; a lone "\r" or "\n" stays.
std::string lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') out += text[i];
  return out;
}

}  // namespace

void caret_moved(Window& w) {
  follow_caret(w);
  invalidate(w);
}

// Hands a selection to the front end: the clipboard after a copy, the
// primary selection after the player selected.
// Other programs take line ends as "\n": the one conversion of a copy.
void offer(const Window& w, Selection which) {
  if (sel_begin(w) == sel_end(w)) return;
  fe()->clipboard.set(which, lf_line_ends(selected(w)));
}

void select_all(Window& w) {
  w.es.anchor = 0;
  w.es.caret = w.text.size();
  w.es.dragging = false;
  caret_moved(w);
  offer(w, Selection::Primary);
}

// The parent may do anything meanwhile; the caller looks the box up again.
void notify(const Window& w, WORD code) {
  if (!w.parent) return;
  SendMessageA(w.parent, WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(reinterpret_cast<uintptr_t>(w.menu)), code),
               static_cast<LPARAM>(reinterpret_cast<intptr_t>(handle_of(w))));
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

namespace {

// After a change of the text, and after an insertion the box refused (the
// system's control says it changed then too): EN_UPDATE before the box is
// drawn again, EN_CHANGE after.
void notify_change(HWND hwnd, bool refused = false) {
  if (Window* w = find_window(hwnd); w && refused) notify(*w, EN_MAXTEXT);
  if (Window* w = find_window(hwnd)) notify(*w, EN_UPDATE);
  if (Window* w = find_window(hwnd)) notify(*w, EN_CHANGE);
}

// The part of an insertion that the box takes in place of [b, e): as much
// as the text limit leaves room for; a one-line box without ES_AUTOHSCROLL
// no more than its width shows, and a multi-line box without ES_AUTOVSCROLL
// no line end beyond its height. `refused`: something was left out.
std::string_view taken(const Window& w, size_t b, size_t e, std::string_view insert,
                       bool& refused) {
  const size_t kept = w.text.size() - (e - b);
  size_t room = kept >= w.es.limit ? 0 : w.es.limit - kept;
  if (!w.es.multiline && !(w.style & ES_AUTOHSCROLL)) {
    const RECT r = text_rect(w);
    int left =
        static_cast<int>(r.right - r.left) - (width_of(w, 0, w.text.size()) - width_of(w, b, e));
    size_t fit = 0;
    while (fit < insert.size() && fit < room) {
      left -= advance_of(w, insert[fit]);
      if (left < 0) break;
      ++fit;
    }
    room = fit;
  }
  if (w.es.multiline && !(w.style & ES_AUTOVSCROLL)) {
    const long ends = static_cast<long>(std::count(insert.begin(), insert.end(), '\n'));
    const std::string_view gone = std::string_view(w.text).substr(b, e - b);
    const long lines = static_cast<long>(w.es.lines.size()) + ends -
                       static_cast<long>(std::count(gone.begin(), gone.end(), '\n'));
    if (ends > 0 && lines > visible_lines_of(w)) room = 0;
  }
  refused = insert.size() > room;
  insert = insert.substr(0, std::min(room, insert.size()));
  // Never half a line end.
  if (refused && !insert.empty() && insert.back() == '\r') insert.remove_suffix(1);
  return insert;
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
  caret_moved(w);  // marks the box to be drawn again
  // The view follows the caret between the two notifications.
  const HWND hwnd = handle_of(w);
  notify(w, EN_UPDATE);
  Window* still = find_window(hwnd);
  if (!still) return;
  if (still->es.multiline && (still->style & ES_AUTOVSCROLL)) scroll_to_caret(*still);
  if ((still = find_window(hwnd))) notify(*still, EN_CHANGE);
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

// The text kept for an undo may be a whole long log: its memory goes too.
void empty_undo(Window& w) {
  w.es.can_undo = false;
  w.es.undo_text.clear();
  w.es.undo_text.shrink_to_fit();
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
    // It tells of a change all the same, without an EN_UPDATE.
    const bool answer = !es.multiline;
    notify(w, EN_CHANGE);
    return answer;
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
  caret_moved(w);  // marks the box to be drawn again
  // The system's control tells of an undo's change twice.
  const HWND hwnd = handle_of(w);
  notify_change(hwnd);
  if (Window* still = find_window(hwnd)) notify(*still, EN_CHANGE);
  return true;
}

void copy(const Window& w) {
  offer(w, Selection::Clipboard);
}

// A box that shows a password character gives its text to no keys.
bool hides_text(const Window& w) {
  return w.es.password != 0;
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

}  // namespace

// The front end answers with post_paste: during the request, the paste is
// made at once, as WM_PASTE makes it.
void request_paste(Window& w, Selection which) {
  if (w.es.read_only) return;
  State& c = state();
  HWND before = c.answering_paste;
  c.answering_paste = handle_of(w);
  fe()->clipboard.request(handle_of(w), which);
  c.answering_paste = before;
}

namespace {

// What a paste puts in this box, as the system's control takes it: a
// one-line box the first line only, a multi-line box every line with "\r\n"
// line ends; control characters as they are.
std::string accepted_paste(const Window& w, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (!w.es.multiline) break;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
      continue;
    }
    out += c;
  }
  return out;
}

void paste_text(Window& w, std::string_view text) {
  if (w.es.read_only) return;
  const std::string accepted = accepted_paste(w, text);
  const size_t b = sel_begin(w), e = sel_end(w);
  bool refused = false;
  const std::string_view insert = taken(w, b, e, accepted, refused);
  if (refused) notify(w, EN_MAXTEXT);
  Window* still = find_window(handle_of(w));
  if (!still || (insert.empty() && b == e)) {
    if (still && refused) notify_change(handle_of(w));
    return;
  }
  // At the caret a paste goes on with the typing there, as a typed text would.
  edit_replace(*still, b, e, insert);
}

void edit_char(Window& w, unsigned char ch) {
  // The control characters of Ctrl with a letter are the control's own
  // shortcuts; they work in a read-only box too, where they cannot edit.
  switch (ch) {
    case 1:  // Ctrl+A
      select_all(w);
      return;
    case 3:  // Ctrl+C
      if (!hides_text(w)) copy(w);
      return;
    case 22:  // Ctrl+V
      request_paste(w, Selection::Clipboard);
      return;
    case 24:  // Ctrl+X
      if (!hides_text(w)) cut(w);
      return;
    case 26:  // Ctrl+Z
      undo(w);
      return;
    default:
      break;
  }
  if (w.es.read_only) return;
  if (ch == 8) {  // Backspace
    // Ctrl+H types it too, and deletes nothing in the system's control.
    if (state().key_mods & kModControl) return;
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
  if (ch == '\r' || ch == '\n') {
    // Enter inserts nothing in a one-line box, nor in a multi-line box in a
    // dialog, which leaves it to the dialog, unless ES_WANTRETURN keeps it;
    // Ctrl+Enter always breaks the line of a multi-line box.
    if (!w.es.multiline || (ch == '\r' && w.es.dialog && !(w.style & ES_WANTRETURN))) return;
    insert = "\r\n";
  } else if (ch == '\t') {
    if (!w.es.multiline || w.es.dialog) return;  // Tab: a multi-line box's own
    insert = std::string_view(&one, 1);
  } else if (ch < 32 || ch == 127) {
    return;  // Escape and other controls insert nothing
  } else {
    insert = std::string_view(&one, 1);
  }
  const size_t b = sel_begin(w), e = sel_end(w);
  bool refused = false;
  insert = taken(w, b, e, insert, refused);
  if (refused) {
    notify_change(handle_of(w), true);
    return;
  }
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

// A program's word break procedure (EM_SETWORDBREAKPROC) is asked where
// the word before or after the caret is, on a copy of the text.
size_t asked_break(const Window& w, size_t c, int action) {
  std::string text = w.text.str();
  const int at =
      w.es.word_break(text.data(), static_cast<int>(c), static_cast<int>(text.size()), action);
  return static_cast<size_t>(std::clamp(at, 0, static_cast<int>(text.size())));
}

size_t word_left(const Window& w, size_t c) {
  if (w.es.word_break) return asked_break(w, c, WB_LEFT);
  const std::string_view t = w.text;
  if (c == 0) return 0;
  size_t i = c - 1;
  while (!word_stop(t, i)) --i;
  return i;
}

size_t word_right(const Window& w, size_t c) {
  if (w.es.word_break) return asked_break(w, c, WB_RIGHT);
  const std::string_view t = w.text;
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
    else if (control && !shift && !hides_text(w))
      copy(w);
    return;
  }
  // In a dialog, Enter asks it for its default button (a multi-line box
  // with ES_WANTRETURN keeps Enter), and in a multi-line box Tab moves to
  // the next control and Escape closes the dialog.
  if (w.es.dialog && w.parent) {
    if (vk == VK_RETURN && !control && (!w.es.multiline || !(w.style & ES_WANTRETURN))) {
      SendMessageA(w.parent, DM_GETDEFID, 0, 0);
      return;
    }
    if (vk == VK_TAB && w.es.multiline) {
      SendMessageA(w.parent, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
      return;
    }
    if (vk == VK_ESCAPE && w.es.multiline) {
      PostMessageA(w.parent, WM_CLOSE, 0, 0);
      return;
    }
  }
  if (vk == VK_DELETE) {
    if (shift && control) return;  // the control gives this chord no meaning
    if (shift && w.es.caret != w.es.anchor) {
      if (!hides_text(w)) cut(w);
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
      c = control ? word_left(w, c) : char_left(w, c);
      break;
    case VK_RIGHT:
      c = control ? word_right(w, c) : char_right(w, c);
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
    if (!scroll_to_caret(w)) return;
    caret_moved(w);
    offer(w, Selection::Primary);
    return;
  }
  if (c == w.es.caret && c == w.es.anchor) return;
  w.es.caret = w.es.anchor = c;
  if (!scroll_to_caret(w)) return;
  caret_moved(w);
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
    empty_undo(w);
    w.es.dragging = false;
    follow_caret(w);
    if (w.es.multiline) {
      rewrap_tail(w, prefix);
      // Setting the text shows it from the top, as the system's control does.
      w.es.first_line = 0;
    }
  }
  invalidate(w);
}

LRESULT copy_text_out(std::string_view text, WPARAM max_count, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || max_count == 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(max_count) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// ---------------------------------------------------------------------------
// The messages, one handler each
// ---------------------------------------------------------------------------

namespace {

// A one-line box tells of the new text; a multi-line box only of its
// scroll bar, twice, when the text is taller than the box.
LRESULT wm_set_text(Window& w, LPARAM lparam) {
  replace_text(w, reinterpret_cast<const char*>(lparam));
  const HWND hwnd = handle_of(w);
  if (!w.es.multiline) {
    notify_change(hwnd);
  } else if (static_cast<int>(w.es.lines.size()) > visible_lines_of(w)) {
    notify(w, EN_VSCROLL);
    if (Window* still = find_window(hwnd)) notify(*still, EN_VSCROLL);
  }
  return TRUE;
}

// WM_CHAR and WM_KEYDOWN: the system's control answers 1 to each.
LRESULT wm_char(Window& w, WPARAM wparam) {
  edit_char(w, static_cast<unsigned char>(wparam));
  return 1;
}

LRESULT wm_key_down(Window& w, WPARAM wparam) {
  edit_key(w, static_cast<UINT>(wparam));
  return 1;
}

// What input the box keeps from a dialog; asked with a message, the box
// knows it is in one.
LRESULT wm_get_dlg_code(Window& w, LPARAM lparam) {
  if (lparam) w.es.dialog = true;
  return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
         (w.es.multiline ? DLGC_WANTALLKEYS : 0);
}

LRESULT em_get_limit_text(const Window& w) {
  return static_cast<LRESULT>(w.es.limit);
}

// The text in a block of local memory, a multi-line box's only: locked, the
// block holds the text as it is then. The box keeps the block (the same
// handle every time, but for a fixed block of the program's that the text
// outgrew: it has moved) and frees it when it goes.
LRESULT em_get_handle(Window& w) {
  if (!w.es.multiline) return 0;
  LocalBlock* b = local_block(w.es.handle);
  if (!b || b->owner != handle_of(w)) {
    w.es.handle = LocalAlloc(LMEM_MOVEABLE, w.text.size() + 1);
    b = local_block(w.es.handle);
    if (!b) return 0;
    b->owner = handle_of(w);
  } else if (!b->moveable) {
    bring_up_to_date(*b);
  }
  return reinterpret_cast<LRESULT>(w.es.handle);
}

// The text a program put in a block of local memory becomes the box's, and
// the block with it; the block the box had is the program's again. The
// box's own block is its text as it is (the block copies it in only when
// locked): given back, the text stays.
LRESULT em_set_handle(Window& w, WPARAM wparam) {
  if (!w.es.multiline) return 0;
  const HLOCAL mem = reinterpret_cast<HLOCAL>(wparam);
  LocalBlock* b = local_block(mem);
  if (!b) return 0;
  const bool own = b->owner == handle_of(w);
  if (LocalBlock* old = local_block(w.es.handle); old && old->owner == handle_of(w))
    old->owner = nullptr;
  const std::string text = own ? std::string(w.text.data(), w.text.size())
                               : std::string(b->bytes.get(), strnlen(b->bytes.get(), b->size));
  b->owner = handle_of(w);
  w.es.handle = mem;
  replace_text(w, text.c_str());
  return 0;
}

// The procedure chooses where lines wrap too: the lines are laid out again.
LRESULT em_set_word_break_proc(Window& w, LPARAM lparam) {
  w.es.word_break = reinterpret_cast<EDITWORDBREAKPROCA>(lparam);
  if (w.es.multiline) laid_out_again(w);
  return TRUE;
}

LRESULT em_get_word_break_proc(const Window& w) {
  return reinterpret_cast<LRESULT>(w.es.word_break);
}

// A one-line box's: 0 shows the text itself.
LRESULT em_set_password_char(Window& w, WPARAM wparam) {
  if (w.es.multiline) return 0;
  w.es.password = static_cast<char>(wparam);
  laid_out_again(w);
  return 0;
}

LRESULT em_get_password_char(const Window& w) {
  return static_cast<unsigned char>(w.es.password);
}

LRESULT em_get_sel(const Window& w, WPARAM wparam, LPARAM lparam) {
  size_t b = sel_begin(w), e = sel_end(w);
  if (wparam) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(b);
  if (lparam) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(e);
  return static_cast<LRESULT>((std::min<size_t>(b, 0xFFFF)) | (std::min<size_t>(e, 0xFFFF) << 16));
}

LRESULT em_set_sel(Window& w, WPARAM wparam, LPARAM lparam) {
  size_t n = w.text.size();
  long long a = static_cast<long long>(static_cast<int>(wparam));
  long long b = static_cast<long long>(static_cast<int>(lparam));
  if (a == -1) {  // -1 removes the selection; other negatives are past the end
    w.es.anchor = w.es.caret;
  } else {
    if (a < 0) a = static_cast<long long>(n);
    if (b < 0) b = static_cast<long long>(n);
    w.es.anchor = std::min(static_cast<size_t>(a), n);
    w.es.caret = std::min(static_cast<size_t>(b), n);
  }
  w.es.dragging = false;
  caret_moved(w);
  return TRUE;
}

LRESULT em_replace_sel(Window& w, WPARAM wparam, LPARAM lparam) {
  // As typing, the box's limit holds: what does not fit is dropped.
  std::string_view insert = lparam ? reinterpret_cast<const char*>(lparam) : "";
  const size_t b = sel_begin(w), e = sel_end(w);
  bool refused = false;
  insert = taken(w, b, e, insert, refused);
  if (refused) {
    notify(w, EN_MAXTEXT);
    if (!find_window(handle_of(w))) return TRUE;
  }
  // wParam FALSE: the change cannot be undone, and the buffer empties;
  // nothing of the text is kept for an undo, so an append to a long log
  // costs the appended text.
  if (wparam) {
    edit_replace(w, b, e, insert);
  } else {
    empty_undo(w);
    apply_edit(w, b, e, insert);
  }
  return TRUE;
}

LRESULT wm_copy(const Window& w) {
  copy(w);
  return 0;
}

LRESULT wm_cut(Window& w) {
  cut(w);
  return 0;
}

LRESULT wm_clear(Window& w) {
  clear_selection(w);
  return 0;
}

LRESULT wm_paste(Window& w) {
  request_paste(w, Selection::Clipboard);
  return 0;
}

// WM_UNDO and EM_UNDO.
LRESULT em_undo(Window& w) {
  return undo(w) ? TRUE : FALSE;
}

LRESULT em_can_undo(const Window& w) {
  return w.es.can_undo && !w.es.read_only ? TRUE : FALSE;
}

LRESULT em_empty_undo_buffer(Window& w) {
  empty_undo(w);
  return 0;
}

// 0 is the most the box can hold; a one-line box holds no more than that.
LRESULT em_limit_text(Window& w, WPARAM wparam) {
  const size_t most = w.es.multiline ? kMaxMultilineEditLimit : kMaxLineEditLimit;
  const size_t asked = static_cast<DWORD>(wparam);
  w.es.limit = asked == 0 ? most : std::min(asked, most);
  return 0;
}

LRESULT em_set_read_only(Window& w, WPARAM wparam) {
  w.es.read_only = wparam != 0;
  if (w.es.read_only)
    w.style |= ES_READONLY;
  else
    w.style &= ~static_cast<DWORD>(ES_READONLY);
  // Drawn again on its new background, as the system's control is.
  invalidate(w, Repaint::Whole);
  return TRUE;
}

// WM_SETFOCUS and WM_KILLFOCUS: the caret shows in the focused box only;
// the parent is told.
LRESULT wm_focus_changed(Window& w, UINT msg) {
  caret_moved(w);
  notify(w, msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
  return 0;
}

// The box's state goes with WM_NCDESTROY, the last message it gets, and its
// text with it: the text was the box's own, not the window's (a WM_SETTEXT
// after it is the default procedure's, as for any window).
LRESULT wm_nc_destroy(Window& w) {
  const HWND hwnd = handle_of(w);
  forget_edit_timers(w);
  if (LocalBlock* b = local_block(w.es.handle); b && b->owner == hwnd) LocalFree(w.es.handle);
  w.es = EditState{};
  w.text = WindowText{};
  w.edit = false;
  w.edit_freed = true;
  invalidate(w);
  return 0;
}

}  // namespace

void start_edit(Window& w) {
  w.edit = true;
  w.es.multiline = (w.style & ES_MULTILINE) != 0;
  w.es.read_only = (w.style & ES_READONLY) != 0;
  if ((w.style & ES_PASSWORD) && !w.es.multiline) w.es.password = '*';
  rewrap_all(w);
}

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  if (w->edit_freed) return DefWindowProcA(hwnd, msg, wparam, lparam);
  if (!w->edit) start_edit(*w);
  switch (msg) {
    case WM_NCDESTROY:
      return wm_nc_destroy(*w);
    case WM_SETTEXT:
      return wm_set_text(*w, lparam);
    case WM_CHAR:
      return wm_char(*w, wparam);
    case WM_KEYDOWN:
      return wm_key_down(*w, wparam);
    case WM_SETFONT:
      return wm_set_font(*w, wparam);
    case WM_GETFONT:
      return wm_get_font(*w);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return wm_focus_changed(*w, msg);
    case WM_GETDLGCODE:
      return wm_get_dlg_code(*w, lparam);
    case EM_GETMARGINS:
      return em_get_margins(*w);
    case EM_SETMARGINS:
      return em_set_margins(*w, wparam, lparam);
    case EM_GETRECT:
      return em_get_rect(*w, lparam);
    case EM_SETRECT:
    case EM_SETRECTNP:
      return em_set_rect(*w, lparam);
    case EM_POSFROMCHAR:
      return em_pos_from_char(*w, wparam);
    case EM_CHARFROMPOS:
      return em_char_from_pos(*w, lparam);
    case EM_GETLINE:
      return em_get_line(*w, wparam, lparam);
    case EM_GETLIMITTEXT:
      return em_get_limit_text(*w);
    case EM_GETHANDLE:
      return em_get_handle(*w);
    case EM_SETHANDLE:
      return em_set_handle(*w, wparam);
    case EM_SCROLL:
      return em_scroll(*w, wparam);
    case EM_SETWORDBREAKPROC:
      return em_set_word_break_proc(*w, lparam);
    case EM_GETWORDBREAKPROC:
      return em_get_word_break_proc(*w);
    case EM_SETPASSWORDCHAR:
      return em_set_password_char(*w, wparam);
    case EM_GETPASSWORDCHAR:
      return em_get_password_char(*w);
    case EM_LINESCROLL:
      return em_line_scroll(*w, lparam);
    case EM_SCROLLCARET:
      return em_scroll_caret(*w);
    case EM_GETFIRSTVISIBLELINE:
      return em_get_first_visible_line(*w);
    case EM_GETLINECOUNT:
      return em_get_line_count(*w);
    case EM_LINEINDEX:
      return em_line_index(*w, wparam);
    case EM_LINELENGTH:
      return em_line_length(*w, wparam);
    case EM_GETSEL:
      return em_get_sel(*w, wparam, lparam);
    case EM_SETSEL:
      return em_set_sel(*w, wparam, lparam);
    case EM_REPLACESEL:
      return em_replace_sel(*w, wparam, lparam);
    case WM_COPY:
      return wm_copy(*w);
    case WM_CUT:
      return wm_cut(*w);
    case WM_CLEAR:
      return wm_clear(*w);
    case WM_PASTE:
      return wm_paste(*w);
    case WM_UNDO:
    case EM_UNDO:
      return em_undo(*w);
    case EM_CANUNDO:
      return em_can_undo(*w);
    case EM_EMPTYUNDOBUFFER:
      return em_empty_undo_buffer(*w);
    case EM_LIMITTEXT:
      return em_limit_text(*w, wparam);
    case EM_SETREADONLY:
      return em_set_read_only(*w, wparam);
    // The pointer, the scroll bar and the context menu (edit_pointer.cpp).
    case WM_LBUTTONDOWN:
      return wm_lbutton_down(*w, wparam, lparam);
    case WM_LBUTTONDBLCLK:
      return wm_lbutton_dblclk(*w, lparam);
    case WM_MOUSEMOVE:
      return wm_mouse_move(*w, lparam);
    case WM_LBUTTONUP:
      return wm_lbutton_up(*w, lparam);
    case WM_CAPTURECHANGED:
      return wm_capture_changed(*w);
    case WM_TIMER:
      return wm_timer(*w, wparam, lparam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return wm_nc_press(*w, msg, wparam, lparam);
    case WM_VSCROLL:
      return wm_vscroll(*w, wparam, lparam);
    case WM_MOUSEWHEEL:
      return wm_mouse_wheel(*w, wparam, lparam);
    case WM_MBUTTONUP:
      return wm_mbutton_up(*w);
    case WM_CONTEXTMENU:
      return wm_context_menu(*w, lparam);
    // Everything else, as the system answers a message it does not know
    // (docs/architecture.md lists the EDIT messages not implemented).
    default:
      return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

}  // namespace core

using namespace core;

namespace {
Window* edit_window(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? w : nullptr;
}
}  // namespace

void core::paste_into(HWND hwnd, std::string_view text) {
  if (Window* w = edit_window(hwnd)) paste_text(*w, text);
}

std::string_view edit_selected_text(HWND hwnd) {
  Window* w = edit_window(hwnd);
  return w ? selected(*w) : std::string_view();
}

bool edit_read_only(HWND hwnd) {
  Window* w = edit_window(hwnd);
  return w && w->es.read_only;
}
}  // namespace platform
