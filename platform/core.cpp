// The window-system core of our Win32 layer: classes, windows, the one message
// queue, focus, the built-in EDIT control, fonts, the last error, system texts
// and the dispatch of the performance counter to the front end.
//
// Everything runs on the game's one thread, so the state below is plain.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/frontend.h"
#include "platform/win32.h"

namespace platform {
namespace {

// Keeps the state of the window system in the one Core record that core() returns, and serves both
// the Win32 calls and the front end's queries from it. Input fed by a front end waits in a queue
// until PeekMessageA takes it; TranslateMessage turns a key press into a posted WM_CHAR, and
// DispatchMessageA calls the window's procedure, which for an EDIT is edit_proc. A change of an
// EDIT's text re-wraps its lines first and then tells the front end through optional callbacks.
// Handles are map keys rather than pointers, so a window is looked up again after a procedure that
// may have destroyed it.
struct WindowClass {
  std::string name;
  WNDPROC proc;
  UINT style;
  HINSTANCE instance;
  ATOM atom;
};

// What the last change was, so that the next key of the same kind at the
// caret joins it in one undo step, as typing a word is undone at once.
enum class UndoRun { None, Typing, Deleting };

// The caret and the anchor are byte offsets into the window's text, and the selection is the
// half-open range between them, whichever is larger; equal offsets mean no selection. The line
// spans are offsets into the same text, in rising order, so a change of the text must be followed
// by a re-wrap before they are read.
struct EditState {
  bool multiline = false;
  size_t caret = 0;
  size_t anchor = 0;  // the other end of the selection
  size_t limit = 0;   // 0: no EM_LIMITTEXT given
  bool read_only = false;
  int first_line = 0;
  HFONT font = nullptr;
  std::vector<LineSpan> lines;  // multi-line only
  bool dragging = false;        // a pointer press is extending the selection
  // One level of undo, as the system's control keeps it: the text and the
  // selection before the last change. Undoing swaps them with the present
  // ones, so a second undo puts the change back.
  bool can_undo = false;
  std::string undo_text;
  size_t undo_caret = 0, undo_anchor = 0;
  UndoRun run = UndoRun::None;
};

// The map in Core owns each record through a unique_ptr, so its address stays the same while other
// windows come and go, until free_window erases it. Parent and children are kept as handles, which
// can be tested for existence.
struct Window {
  uintptr_t id = 0;
  // Creation order: main_window and all_windows go by it, because the map that holds the windows
  // has no useful order.
  uint64_t sequence = 0;
  std::string class_name;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  Rect rect{};
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  std::string text;
  bool destroying = false;
  bool edit = false;
  EditState es;
  void* front_end_data = nullptr;
  std::vector<HWND> children;  // creation order
};

// When to_focus is set, hwnd is null and the target is worked out at the moment the message is
// looked at. Keys typed ahead therefore follow a focus change caused by an earlier message.
struct QueuedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool to_focus;  // input addressed when taken
  int mods = -1;  // modifiers held when fed (input only); -1: unchanged
};

struct Font {
  FontInfo info;
  FontMetrics metrics;
};

// Window and font identifiers start in different ranges and grow by 4 for each new object. Posted
// messages and input have separate queues because posted ones are taken first.
struct Core {
  std::vector<WindowClass> classes;
  ATOM next_atom = 0xC000;
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  uintptr_t next_window_id = 0x10010;
  uint64_t next_sequence = 1;
  std::deque<QueuedMessage> posted;
  std::deque<QueuedMessage> input;
  // The quit request is a flag and not a queue entry, which lets PeekMessageA hold it back until
  // both queues are empty.
  bool quit_pending = false;
  int quit_code = 0;
  HWND focus = nullptr;
  std::unordered_map<uintptr_t, std::unique_ptr<Font>> fonts;
  uintptr_t next_font_id = 0x20010;
  DWORD last_error = 0;
  unsigned feed_mods = 0;  // stamped on input fed from now on
  unsigned key_mods = 0;   // as of the last message taken
};

Core& core() {
  static Core c;
  return c;
}

const FrontEnd* g_front_end = nullptr;

// Handles of the system icon and cursor; never dereferenced.
HICON const kSystemIcon = reinterpret_cast<HICON>(uintptr_t{0x30010});
HCURSOR const kSystemCursor = reinterpret_cast<HCURSOR>(uintptr_t{0x30020});

// Null and unknown handles both give null, without touching the last error. The pointer is good
// only until the window is freed, so callers look it up again after running a window procedure.
Window* find_window(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& w = core().windows;
  auto it = w.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == w.end() ? nullptr : it->second.get();
}

HWND handle_of(const Window& w) {
  return reinterpret_cast<HWND>(w.id);
}

// For the Win32 calls that must report a bad handle: the same lookup as find_window, but a miss
// also sets the last error.
Window* valid_window(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) core().last_error = ERROR_INVALID_WINDOW_HANDLE;
  return w;
}

// A failure a test asked for: the call fails with that last error.
bool injected_failure(ApiCall call, const char* detail = "") {
  // The hook returns 0 to let the call go on; another value becomes the last error and the caller
  // returns its failure value. The API functions ask this before they change anything, so an
  // injected failure leaves the windows as they were.
  if (!g_front_end || !g_front_end->inject_failure) return false;
  DWORD code = g_front_end->inject_failure(call, detail ? detail : "");
  if (code == 0) return false;
  core().last_error = code;
  return true;
}

// Class names compare without regard to case, for ASCII letters only and independent of the
// locale: 'e' (101) becomes 'E' (69), while bytes above 127 must match exactly.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Class names given as atoms (MAKEINTATOM) are looked up by atom.
bool is_int_resource(LPCSTR name) {
  return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

const WindowClass* find_class(LPCSTR name) {
  // The atom test comes first on each entry, so a name that is really a small integer is never
  // read as a string. The built-in EDIT is not in this list; CreateWindowExA recognises it by name
  // after this search fails.
  for (const WindowClass& c : core().classes) {
    if (is_int_resource(name) ? c.atom == reinterpret_cast<uintptr_t>(name)
                              : same_name(c.name, name))
      return &c;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// EDIT layout
// ---------------------------------------------------------------------------

FontMetrics metrics_of(HFONT font) {
  // A null font or one that is not in the table falls back to the default cell size, so layout
  // works before WM_SETFONT arrives.
  if (font) {
    auto it = core().fonts.find(reinterpret_cast<uintptr_t>(font));
    if (it != core().fonts.end()) return it->second->metrics;
  }
  return FontMetrics{kDefaultCharWidth, kDefaultLineHeight};
}

// The thickness of one side of the frame; callers subtract it twice. Both border styles can be set
// together, and then they add up.
int frame_px(const Window& w) {
  int px = 0;
  if (w.style & WS_BORDER) px += kEditBorderPx;
  if (w.ex_style & WS_EX_CLIENTEDGE) px += kClientEdgePx;
  return px;
}

// The text width in whole characters: the window's width less the frame and margin on both sides
// and the scroll bar, divided by the cell width and rounded down. The result is at least 1 even
// for a window of no size, which wrap_from needs: with 0 columns its forced cut would not advance.
int columns_of(const Window& w) {
  FontMetrics m = metrics_of(w.es.font);
  int width = w.rect.width - 2 * frame_px(w) - 2 * kEditMarginPx;
  if (w.style & WS_VSCROLL) width -= kScrollBarPx;
  return std::max(1, width / std::max(1, m.char_width));
}

// Only wholly visible lines count, as the division rounds down: 100 pixels inside the frame with
// 16-pixel lines give 6. At least 1 is returned, so a tiny window still has a page.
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
void wrap_from(const Window& w, std::vector<LineSpan>& lines, size_t from) {
  const std::string& t = w.text;
  const size_t n = t.size();
  // With ES_AUTOHSCROLL the inner loop does not run, and each hard line becomes exactly one span.
  const bool wrap = !(w.style & ES_AUTOHSCROLL);
  const size_t cols = static_cast<size_t>(columns_of(w));
  size_t pos = from;
  for (;;) {
    // Find the end of the hard line.
    const void* nl = std::memchr(t.data() + pos, '\n', n - pos);
    size_t hard_end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - t.data()) : n;
    // The carriage return is left out of the span only when a line feed follows it. At the end of
    // the text there is no line feed, so a last "\r" stays part of the line.
    size_t content_end = hard_end;
    if (nl && content_end > pos && t[content_end - 1] == '\r') --content_end;
    while (wrap && content_end - pos > cols) {
      size_t brk = std::string::npos;
      // The search starts one past the last column, so a word that exactly fills the row keeps its
      // place when a blank follows. That index is valid because more than cols characters remain.
      // With 8 columns, "hello big world" breaks at offset 5, then at 9, and gives the spans
      // {0,5}, {6,3} and {10,5}.
      for (size_t i = pos + cols; i > pos; --i) {
        if (is_blank(t[i])) {
          brk = i;
          break;
        }
      }
      size_t next;
      if (brk == std::string::npos) {
        // A word longer than the row is cut without dropping a character: 20 letters at 8 columns
        // give rows of 8, 8 and 4.
        lines.push_back({pos, cols});
        next = pos + cols;
      } else {
        lines.push_back({pos, brk - pos});
        next = brk;
        while (next < content_end && is_blank(t[next])) ++next;
      }
      pos = next;
    }
    // The rest of the hard line, which may be empty. This is where an empty text, or the position
    // after a final line end, gets its empty line, so a wrapped text has at least one line.
    lines.push_back({pos, content_end - pos});
    if (!nl) return;
    pos = hard_end + 1;
  }
}

// The full pass, needed when the column count may have changed or there are no earlier lines to
// build on. One-line boxes keep no line list and return at once.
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
  auto it = std::upper_bound(lines.begin(), lines.end(), prefix,
                             [](size_t p, const LineSpan& l) { return p < l.begin; });
  size_t keep = static_cast<size_t>(it - lines.begin());  // lines [0, keep) begin <= prefix
  // Drops the line with the first changed byte and the one before it, since a shortened word may
  // now fit on the earlier row. With lines beginning at 0, 10, 20 and 30 and a change at 25, three
  // lines begin at or before it, one is kept, and wrapping starts again at offset 10.
  keep = keep >= 2 ? keep - 2 : 0;
  // Restart at a line that begins a hard line or is a soft continuation: both
  // are valid starts for wrap_from, since it only needs a line boundary.
  size_t from = keep < lines.size() ? lines[keep].begin : 0;
  if (keep == 0) from = 0;
  lines.resize(keep);
  wrap_from(w, lines, from);
}

// The highest top line that still fills the page: 30 lines with 10 visible give 20. A text shorter
// than the page gives 0, so it cannot be scrolled.
int max_first_line(const Window& w) {
  int count = static_cast<int>(w.es.lines.size());
  return std::max(0, count - visible_lines_of(w));
}

// Clamps the request and tells the front end only if the top line really moved, so scrolling
// further at either end causes no redraw.
void set_first_line(Window& w, int line) {
  line = std::clamp(line, 0, max_first_line(w));
  if (line == w.es.first_line) return;
  w.es.first_line = line;
  if (g_front_end && g_front_end->scroll_changed) g_front_end->scroll_changed(handle_of(w));
}

void caret_moved(Window& w) {
  if (g_front_end && g_front_end->caret_changed) g_front_end->caret_changed(handle_of(w));
}

// An explicit EM_LIMITTEXT wins. Without one, a one-line box that cannot scroll sideways takes
// only as many characters as fit its width, so its limit follows the font and the size. The limit
// binds typing and pasting; WM_SETTEXT and EM_REPLACESEL do not look at it.
size_t edit_limit(const Window& w) {
  if (w.es.limit) return w.es.limit;
  if (!w.es.multiline && !(w.style & ES_AUTOHSCROLL)) return static_cast<size_t>(columns_of(w));
  return kDefaultEditLimit;
}

// Length of the shared start of two texts, compared a block at a time with
// memcmp (which runs at memory speed) before the last block byte by byte.
size_t common_prefix(const char* a, const char* b, size_t n) {
  // The steps shrink from 4096 to 64 to 1, and a block that differs is searched again in smaller
  // steps. For texts that first differ at byte 5000, one large block and 14 small ones match (4992
  // bytes), and 8 single bytes finish it. The caller must pass an n no longer than either text.
  size_t i = 0;
  while (i + 4096 <= n && std::memcmp(a + i, b + i, 4096) == 0) i += 4096;
  while (i + 64 <= n && std::memcmp(a + i, b + i, 64) == 0) i += 64;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Replaces the text of any window. For a multi-line EDIT only the part after
// the shared prefix is copied and re-wrapped, so setting a long history plus a
// new piece costs one comparison pass and the copy of the piece.
void replace_text(Window& w, const char* text) {
  if (!text) text = "";
  size_t len = std::strlen(text);
  // Going from "abcd" to "abxy" gives a prefix of 2: the text is cut to "ab" and only "xy" is
  // appended. The prefix also tells rewrap_tail and the front end how much of their earlier work
  // still holds.
  size_t prefix = common_prefix(w.text.data(), text, std::min(len, w.text.size()));
  w.text.resize(prefix);
  w.text.append(text + prefix, len - prefix);
  if (w.edit) {
    // Old offsets could lie beyond a shorter new text, so both ends of the selection go back to
    // the start.
    w.es.caret = w.es.anchor = 0;
    // New text empties the undo buffer, as the system's control does.
    w.es.can_undo = false;
    // Clearing alone would keep the old allocation, which can be as large as the whole earlier
    // text; shrink_to_fit asks for it to be released.
    w.es.undo_text.clear();
    w.es.undo_text.shrink_to_fit();
    w.es.run = UndoRun::None;
    w.es.dragging = false;
    if (w.es.multiline) {
      rewrap_tail(w, prefix);
      // Setting the text shows it from the top, as the system's control does.
      w.es.first_line = 0;
    }
  }
  // Sent after the text, caret and lines all agree, because the front end may query them from
  // inside the callback.
  if (g_front_end && g_front_end->text_changed) g_front_end->text_changed(handle_of(w), prefix);
  if (w.edit && w.es.multiline && g_front_end && g_front_end->scroll_changed)
    g_front_end->scroll_changed(handle_of(w));
}

// An edit of the text at [begin, end) by `insert`, from typing.
void edit_replace(Window& w, size_t begin, size_t end, std::string_view insert) {
  // The common path for typing, deleting, pasting and undoable replacements. It checks neither the
  // limit nor read-only and records no undo; callers do that beforehand, and record_undo in
  // particular must see the old text. The caret ends after the inserted text with nothing
  // selected.
  w.text.replace(begin, end - begin, insert);
  if (w.es.multiline) rewrap_tail(w, begin);
  w.es.caret = w.es.anchor = begin + insert.size();
  if (g_front_end && g_front_end->text_changed) g_front_end->text_changed(handle_of(w), begin);
  caret_moved(w);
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

// Keeps what the text was before a change, unless the change continues the
// run of typing or deleting that the last one began at the caret.
void record_undo(Window& w, UndoRun kind) {
  EditState& es = w.es;
  // Typing "abc" saves the empty text at 'a', and 'b' and 'c' join that step, so one undo removes
  // all three. A caret move sets the run to None and a selection makes the two ends differ; either
  // one starts a new step. UndoRun::None as the kind never joins.
  bool continues = kind != UndoRun::None && es.run == kind && es.can_undo && es.caret == es.anchor;
  if (!continues) {
    es.undo_text = w.text;
    es.undo_caret = es.caret;
    es.undo_anchor = es.anchor;
    es.can_undo = true;
  }
  es.run = kind;
}

bool undo(Window& w) {
  EditState& es = w.es;
  if (es.read_only || !es.can_undo) return false;
  // The shared start is the same whichever text comes first, so it can be measured before the
  // swap. Undoing "hello world" back to "hello" gives a prefix of 5, and only the lines around
  // that offset are wrapped again.
  size_t prefix = common_prefix(w.text.data(), es.undo_text.data(),
                                std::min(w.text.size(), es.undo_text.size()));
  std::swap(w.text, es.undo_text);
  std::swap(es.caret, es.undo_caret);
  std::swap(es.anchor, es.undo_anchor);
  es.caret = std::min(es.caret, w.text.size());
  es.anchor = std::min(es.anchor, w.text.size());
  // Ends the run, so the next key saves the restored text as a step of its own. can_undo stays
  // set, since the swapped-out text is now what a second undo brings back.
  es.run = UndoRun::None;
  if (es.multiline) rewrap_tail(w, prefix);
  if (g_front_end && g_front_end->text_changed) g_front_end->text_changed(handle_of(w), prefix);
  caret_moved(w);
  return true;
}

// Hands a selection to the front end: the clipboard after a copy, the
// primary selection after the player selected.
void offer(const Window& w, Selection which) {
  // An empty selection offers nothing, so copying with nothing selected leaves the clipboard's
  // present content alone.
  if (sel_begin(w) == sel_end(w)) return;
  if (g_front_end && g_front_end->set_selection) g_front_end->set_selection(which, selected(w));
}

void copy(const Window& w) {
  offer(w, Selection::Clipboard);
}

void clear_selection(Window& w) {
  if (w.es.read_only || sel_begin(w) == sel_end(w)) return;
  // The kind None makes this deletion a step of its own, even right after a run of deleting keys.
  record_undo(w, UndoRun::None);
  edit_replace(w, sel_begin(w), sel_end(w), {});
}

void cut(Window& w) {
  if (w.es.read_only || sel_begin(w) == sel_end(w)) return;
  // The copy must come first: clear_selection removes the characters that it reads.
  copy(w);
  clear_selection(w);
}

void request_paste(Window& w, Selection which) {
  // This only asks for the text. The pasted text enters through edit_paste_text, and paste_text
  // tests read-only again there because the box may have changed in the meantime.
  if (w.es.read_only) return;
  if (g_front_end && g_front_end->request_paste) g_front_end->request_paste(handle_of(w), which);
}

void select_all(Window& w) {
  // The caret goes to the end and the anchor to the start, so a following Shift+Left gives up the
  // last character and not the first.
  w.es.anchor = 0;
  w.es.caret = w.text.size();
  w.es.run = UndoRun::None;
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
  // "a\nb\tc" becomes "a\r\nbc" in a multi-line box and "abc" in a one-line box: line ends are
  // joined over rather than replaced by a space, and the tab is dropped. "\r\n", a lone "\r" and a
  // lone "\n" each count as one line end.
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
  // The selected characters are about to go, so their space counts as free. With a limit of 10, a
  // text of 8 and 3 selected, 5 are kept and 5 may be pasted; the rest is cut off. A text already
  // over the limit leaves a room of 0 instead of wrapping below zero.
  size_t kept = w.text.size() - (e - b);
  size_t limit = edit_limit(w);
  size_t room = kept >= limit ? 0 : limit - kept;
  if (insert.size() > room) {
    insert.resize(room);
    // Never half a line end.
    if (!insert.empty() && insert.back() == '\r') insert.pop_back();
  }
  // With nothing to insert and nothing selected there is no change, and recording one would throw
  // away the present undo step. With a selection, an empty insert still deletes it.
  if (insert.empty() && b == e) return;
  record_undo(w, UndoRun::None);
  edit_replace(w, b, e, insert);
  w.es.run = UndoRun::None;
}

bool is_line_end(char c) {
  return c == '\r' || c == '\n';
}

// The word under a double click: the run of characters of the same kind
// (blanks, or neither blanks nor line ends) around the offset; at the end of
// a line, the run before it.
void word_at(const Window& w, size_t at, size_t& b, size_t& e) {
  const std::string& t = w.text;
  const size_t n = t.size();
  size_t pos = std::min(at, n);
  // Past the last character of a line the click means the run that ends there: in "foo bar",
  // offset 7 steps back to 6 and selects 4 to 7. Offset 3 is the blank itself and selects 3 to 4.
  if ((pos >= n || is_line_end(t[pos])) && pos > 0 && !is_line_end(t[pos - 1])) --pos;
  b = e = pos;
  // On an empty line there is no run to take, so the result is an empty range at the click.
  if (pos >= n || is_line_end(t[pos])) return;
  const bool blank = is_blank(t[pos]);
  auto same = [&](char c) { return !is_line_end(c) && is_blank(c) == blank; };
  while (b > 0 && same(t[b - 1])) --b;
  e = pos + 1;
  while (e < n && same(t[e])) ++e;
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
    // With a selection Backspace deletes just that; otherwise it deletes the character before the
    // caret. In a multi-line box a "\r\n" before the caret goes as one, since half a line end
    // would stay in the text as a stray character.
    size_t b = sel_begin(w), e = sel_end(w);
    const bool one = b == e;
    if (one) {
      if (b == 0) return;
      b = b - 1;
      if (w.es.multiline && b > 0 && w.text[b] == '\n' && w.text[b - 1] == '\r') --b;
    }
    record_undo(w, one ? UndoRun::Deleting : UndoRun::None);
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
  // Typing replaces the selection, so the length is checked as it would be afterwards: a full box
  // still accepts a key over a selected character. Enter counts as two characters and is refused
  // where only one fits.
  size_t b = sel_begin(w), e = sel_end(w);
  size_t after = w.text.size() - (e - b) + insert.size();
  if (after > edit_limit(w)) return;
  record_undo(w, UndoRun::Typing);
  edit_replace(w, b, e, insert);
  w.es.run = UndoRun::Typing;
}

void edit_key(Window& w, UINT vk) {
  // The modifiers are those of the last message taken from the queue, not of the keyboard at this
  // moment, so keys typed ahead keep the Shift or Ctrl they were fed with.
  const unsigned mods = core().key_mods;
  const bool shift = (mods & kModShift) != 0, control = (mods & kModControl) != 0;
  size_t n = w.text.size();
  size_t c = w.es.caret;
  // Shift+Insert, Ctrl+Insert and Shift+Delete are the older keys for paste, copy and cut; they
  // share the helpers with the Ctrl+letter shortcuts in edit_char.
  if (vk == VK_INSERT) {
    if (shift && !control)
      request_paste(w, Selection::Clipboard);
    else if (control && !shift)
      copy(w);
    return;
  }
  if (vk == VK_DELETE && shift && !control) {
    cut(w);
    return;
  }
  // With Shift the caret moves alone and the anchor stays: the selection
  // grows or shrinks from where it began.
  const bool collapse = !shift && w.es.caret != w.es.anchor;
  switch (vk) {
    // Without Shift, an arrow over a selection only collapses it to the side it points at; it does
    // not move a further character.
    case VK_LEFT:
      if (collapse)
        c = sel_begin(w);
      else if (c > 0)
        c -= (w.es.multiline && c >= 2 && w.text[c - 1] == '\n' && w.text[c - 2] == '\r') ? 2 : 1;
      break;
    case VK_RIGHT:
      if (collapse)
        c = sel_end(w);
      else if (c < n)
        c += (w.es.multiline && c + 1 < n && w.text[c] == '\r' && w.text[c + 1] == '\n') ? 2 : 1;
      break;
    // Home and End go to the ends of the whole text, in a multi-line box too, and not to those of
    // the current line.
    case VK_HOME:
      c = 0;
      break;
    case VK_END:
      c = n;
      break;
    case VK_DELETE: {
      if (w.es.read_only) return;
      size_t b = sel_begin(w), e = sel_end(w);
      bool one = b == e;
      // One "\r\n" counts as one character in a multi-line box, as with Backspace. Both keys use
      // the kind Deleting, so mixing them at the caret still makes a single undo step.
      if (one) {
        if (b >= n) return;
        e = b +
            ((w.es.multiline && b + 1 < n && w.text[b] == '\r' && w.text[b + 1] == '\n') ? 2 : 1);
      }
      record_undo(w, one ? UndoRun::Deleting : UndoRun::None);
      edit_replace(w, b, e, {});
      return;
    }
    default:
      return;
  }
  // A navigation key ends the typing run even when the caret turns out not to move, so what is
  // typed next is undone separately.
  w.es.run = UndoRun::None;
  if (shift) {
    if (c == w.es.caret) return;
    w.es.caret = c;
    caret_moved(w);
    offer(w, Selection::Primary);
    return;
  }
  // Both ends are compared, because collapsing a selection onto the caret's own side leaves the
  // caret where it was and still changes what is shown.
  if (c == w.es.caret && c == w.es.anchor) return;
  w.es.caret = w.es.anchor = c;
  caret_moved(w);
}

LRESULT copy_text_out(const std::string& text, WPARAM max_count, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || max_count == 0) return 0;
  // The count includes the terminating zero: a buffer of 4 receives "hel" from "hello" and 3 is
  // returned. The test above rules out 0, which would wrap around here.
  size_t n = std::min(text.size(), static_cast<size_t>(max_count) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// The window procedure of the built-in EDIT. It changes the text and selection through the helpers
// above, and leaves what it does not handle, such as WM_GETTEXT and WM_CLOSE, to DefWindowProcA.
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
      // A new font changes the number of columns, so no earlier break can be kept. The top line is
      // clamped because a larger font may leave fewer lines or more to a page; font_changed then
      // reports it all at once.
      w->es.font = reinterpret_cast<HFONT>(wparam);
      rewrap_all(*w);
      w->es.first_line = std::min(w->es.first_line, max_first_line(*w));
      if (g_front_end && g_front_end->font_changed) g_front_end->font_changed(hwnd);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->es.font);
    case EM_LINESCROLL:
      // Scrolls by lines, clamped so that the last page stays filled (the
      // last line at the bottom) and never above the first line.
      if (w->es.multiline) {
        // Only lParam, the vertical amount, is used; it is signed, so a negative value scrolls up.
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
        auto it = std::upper_bound(w->es.lines.begin(), w->es.lines.end(), w->es.caret,
                                   [](size_t p, const LineSpan& l) { return p < l.begin; });
        line = static_cast<int>(it - w->es.lines.begin()) - 1;
      }
      if (line < 0 || line >= static_cast<int>(w->es.lines.size())) return -1;
      return static_cast<LRESULT>(w->es.lines[static_cast<size_t>(line)].begin);
    }
    case EM_LINELENGTH: {
      if (!w->es.multiline) return static_cast<LRESULT>(w->text.size());
      // wParam is a character offset here and not a line number, unlike EM_LINEINDEX. The length
      // returned is that of the wrapped row, without its line end or the blanks dropped at the
      // break.
      size_t at = static_cast<size_t>(wparam);
      auto it = std::upper_bound(w->es.lines.begin(), w->es.lines.end(), at,
                                 [](size_t p, const LineSpan& l) { return p < l.begin; });
      if (it == w->es.lines.begin()) return 0;
      return static_cast<LRESULT>((it - 1)->length);
    }
    case EM_GETSEL: {
      size_t b = sel_begin(*w), e = sel_end(*w);
      // Either pointer may be null. The return value packs both ends into 16 bits each, 3 to 10
      // giving 0x000A0003, and stops at 0xFFFF for longer texts, where only the pointers carry the
      // full offsets.
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(b);
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(e);
      return static_cast<LRESULT>((std::min<size_t>(b, 0xFFFF)) |
                                  (std::min<size_t>(e, 0xFFFF) << 16));
    }
    case EM_SETSEL: {
      size_t n = w->text.size();
      // The casts through int bring back the sign of a -1 passed in an unsigned parameter. 0 and
      // -1 select everything, and ends beyond the text are pulled back to its length. The second
      // value becomes the caret, even when it is the smaller one.
      long long a = static_cast<long long>(static_cast<int>(wparam));
      long long b = static_cast<long long>(static_cast<int>(lparam));
      if (a < 0) {  // -1 removes the selection
        w->es.anchor = w->es.caret;
      } else {
        if (b < 0) b = static_cast<long long>(n);
        w->es.anchor = std::min(static_cast<size_t>(a), n);
        w->es.caret = std::min(static_cast<size_t>(b), n);
      }
      w->es.run = UndoRun::None;
      w->es.dragging = false;
      caret_moved(*w);
      return 0;
    }
    case EM_REPLACESEL: {
      const char* s = reinterpret_cast<const char*>(lparam);
      if (wparam) record_undo(*w, UndoRun::None);  // wParam: the change can be undone
      // This works in a read-only box as well, which lets a program append to a box the user
      // cannot type in. A null text deletes the selection.
      edit_replace(*w, sel_begin(*w), sel_end(*w), s ? s : "");
      w->es.run = UndoRun::None;
      return 0;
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
      w->es.can_undo = false;
      w->es.undo_text.clear();
      w->es.run = UndoRun::None;
      return 0;
    case EM_LIMITTEXT:
      // 0 asks for the largest limit, and it is stored as a number because a stored 0 means that
      // no limit was given, which would bring back the width-based limit of edit_limit.
      w->es.limit = wparam ? static_cast<size_t>(wparam) : (w->es.multiline ? 65535 : 0x7FFFFFFE);
      return 0;
    case EM_SETREADONLY:
      w->es.read_only = wparam != 0;
      // The flag is what the editing code tests; the style bit is changed with it so that
      // window_style reports the same.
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
      return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

// ---------------------------------------------------------------------------
// Destroying
// ---------------------------------------------------------------------------

bool is_ancestor_or_self(HWND ancestor, HWND hwnd) {
  // Walks up the parents from hwnd and ends at a top-level window, whose null parent is not found.
  for (Window* w = find_window(hwnd); w; w = find_window(w->parent))
    if (handle_of(*w) == ancestor) return true;
  return false;
}

void send_destroy(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return;
  // Set before the procedure runs: a DestroyWindow from inside WM_DESTROY is then refused instead
  // of starting over, and main_window no longer picks this window.
  w->destroying = true;
  if (w->proc) w->proc(hwnd, WM_DESTROY, 0, 0);
  w = find_window(hwnd);
  if (!w) return;
  // A copy, because a child's procedure may create or destroy windows and so change the list
  // during the walk. A child that has gone by its turn is skipped by the lookup at the top.
  std::vector<HWND> kids = w->children;
  for (HWND child : kids) send_destroy(child);
}

void free_window(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return;
  // Each child takes itself out of this window's list as it is freed, which would upset a loop
  // over the list itself.
  std::vector<HWND> kids = w->children;
  for (HWND child : kids) free_window(child);
  w = find_window(hwnd);
  if (!w) return;
  if (w->proc) w->proc(hwnd, WM_NCDESTROY, 0, 0);
  if (g_front_end && g_front_end->window_destroyed) g_front_end->window_destroyed(hwnd);
  Core& c = core();
  if (Window* p = find_window(w->parent)) {
    auto& pk = p->children;
    pk.erase(std::remove(pk.begin(), pk.end(), hwnd), pk.end());
  }
  // Messages addressed to the window go with it, so they are not delivered to a dead handle. Input
  // meant for the focus stays, as it will reach whichever window has the focus by then.
  auto drop = [hwnd](const QueuedMessage& m) { return !m.to_focus && m.hwnd == hwnd; };
  c.posted.erase(std::remove_if(c.posted.begin(), c.posted.end(), drop), c.posted.end());
  c.input.erase(std::remove_if(c.input.begin(), c.input.end(), drop), c.input.end());
  c.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

// A null filter accepts any window, and a range of 0 to 0 accepts any message. The target is
// passed separately because input for the focus has no window stored in it.
bool filter_matches(const QueuedMessage& m, HWND target, HWND filter, UINT lo, UINT hi) {
  if (filter && target != filter) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Keys go to the main window when nothing has the focus, so they are not lost. With no main window
// either the result is null, and DispatchMessageA drops such a message.
HWND input_target() {
  Core& c = core();
  if (c.focus && find_window(c.focus)) return c.focus;
  return main_window();
}

// The key state follows the messages taken: the modifiers fed with an input
// message, then the Shift and Ctrl keys' own presses and releases.
void follow_key_state(const QueuedMessage& m) {
  Core& c = core();
  // -1 marks a message that was not stamped, such as a posted one, and leaves the state as it is.
  // A stamp replaces the whole state first, then the press or release of Shift or Ctrl itself
  // changes its own bit.
  if (m.mods >= 0) c.key_mods = static_cast<unsigned>(m.mods);
  unsigned bit = m.wparam == VK_SHIFT ? kModShift : m.wparam == VK_CONTROL ? kModControl : 0;
  if (!bit) return;
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) c.key_mods |= bit;
  if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) c.key_mods &= ~bit;
}

// Takes (or reads) the first matching message: posted ones first, then input.
bool take_message(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  Core& c = core();
  // A WM_CHAR that TranslateMessage posted is therefore taken before the next key in the input
  // queue, which keeps characters and key presses in the order they were typed.
  for (std::deque<QueuedMessage>* q : {&c.posted, &c.input}) {
    for (auto it = q->begin(); it != q->end(); ++it) {
      HWND target = it->to_focus ? input_target() : it->hwnd;
      if (!filter_matches(*it, target, filter, lo, hi)) continue;
      out->hwnd = target;
      out->message = it->message;
      out->wParam = it->wparam;
      out->lParam = it->lparam;
      out->time = 0;
      out->pt = POINT{0, 0};
      if (remove) {
        // Only taking a message moves the key state on. A look without removal can be repeated and
        // must not count as the key having been handled.
        follow_key_state(*it);
        q->erase(it);
      }
      return true;
    }
  }
  return false;
}

struct SystemText {
  DWORD code;
  const char* text;
};

// The system's texts for the codes this layer sets.
constexpr SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY,
     "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
    {ERROR_TLW_WITH_WSCHILD, "Cannot create a top-level child window.\r\n"},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.\r\n"},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     "The specified resource type cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     "The specified resource name cannot be found in the image file.\r\n"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Seam
// ---------------------------------------------------------------------------

void set_front_end(const FrontEnd* fe) {
  // Only the pointer is kept, so the table must live for as long as it is installed. Null is
  // allowed: callers test both the table and each entry before use.
  g_front_end = fe;
}
const FrontEnd* front_end() {
  return g_front_end;
}

#ifdef VORLINDAR_HAVE_X11
const FrontEnd* x11_front_end();
#endif

// An unknown name gives null, and so does "x11" in a build without it.
const FrontEnd* find_front_end(std::string_view name) {
  if (name == "headless") return headless_front_end();
  if (name == "console") return console_front_end();
#ifdef VORLINDAR_HAVE_X11
  if (name == "x11") return x11_front_end();
#endif
  return nullptr;
}

FontMetrics font_metrics(HFONT font) {
  return metrics_of(font);
}

const FontInfo* font_info(HFONT font) {
  if (!font) return nullptr;
  auto it = core().fonts.find(reinterpret_cast<uintptr_t>(font));
  return it == core().fonts.end() ? nullptr : &it->second->info;
}

UINT vk_for_char(unsigned char ch) {
  // Letters and digits have key codes equal to their upper-case ASCII values: 'q' (113) gives 81,
  // the code of Q. The pairs of symbols below share a key as on a US keyboard, so '!' and '1' both
  // give the key '1'. A character without a key of its own gives VK_OEM_8.
  if (ch >= 'a' && ch <= 'z') return ch - 32;
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return ch;
  switch (ch) {
    case ' ':
      return VK_SPACE;
    case '\r':
    case '\n':
      return VK_RETURN;
    case 8:
    case 127:
      return VK_BACK;
    case '\t':
      return VK_TAB;
    case 27:
      return VK_ESCAPE;
    case ';':
    case ':':
      return VK_OEM_1;
    case '=':
    case '+':
      return VK_OEM_PLUS;
    case ',':
    case '<':
      return VK_OEM_COMMA;
    case '-':
    case '_':
      return VK_OEM_MINUS;
    case '.':
    case '>':
      return VK_OEM_PERIOD;
    case '/':
    case '?':
      return VK_OEM_2;
    case '`':
    case '~':
      return VK_OEM_3;
    case '[':
    case '{':
      return VK_OEM_4;
    case '\\':
    case '|':
      return VK_OEM_5;
    case ']':
    case '}':
      return VK_OEM_6;
    case '\'':
    case '"':
      return VK_OEM_7;
    case '!':
      return '1';
    case '@':
      return '2';
    case '#':
      return '3';
    case '$':
      return '4';
    case '%':
      return '5';
    case '^':
      return '6';
    case '&':
      return '7';
    case '*':
      return '8';
    case '(':
      return '9';
    case ')':
      return '0';
    default:
      return VK_OEM_8;
  }
}

// Gives the character of a key without Shift: letters come back in lower case, and a key that
// types none, or whose character depends on the layout, gives -1. It is not the exact inverse of
// vk_for_char: 'A' comes back as 'a'.
int char_for_vk(UINT vk) {
  switch (vk) {
    case VK_RETURN:
      return '\r';
    case VK_ESCAPE:
      return 27;
    case VK_BACK:
      return 8;
    case VK_TAB:
      return '\t';
    case VK_SPACE:
      return ' ';
    default:
      break;
  }
  if (vk >= 'A' && vk <= 'Z') return static_cast<int>(vk) + 32;
  if (vk >= '0' && vk <= '9') return static_cast<int>(vk);
  return -1;
}

void post_key(UINT vk, int ch) {
  Core& c = core();
  // The character travels inside lParam, from which TranslateMessage takes it later. The modifiers
  // are copied now, so a later set_input_modifiers does not alter keys already queued.
  c.input.push_back({nullptr, WM_KEYDOWN, vk, key_lparam(ch), true, static_cast<int>(c.feed_mods)});
}

// A null window means the focus at the time of taking, as for keys; pointer input with a real
// window stays with that window.
void post_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Core& c = core();
  c.input.push_back(
      {hwnd, message, wparam, lparam, hwnd == nullptr, static_cast<int>(c.feed_mods)});
}

void set_input_modifiers(unsigned modifiers) {
  core().feed_mods = modifiers & (kModShift | kModControl);
}

unsigned key_modifiers() {
  return core().key_mods;
}

bool post_close() {
  HWND main = main_window();
  if (!main) return false;
  // Put behind the input already waiting, so keys typed before the close are still handled first.
  // It carries no modifiers and leaves the key state alone.
  core().input.push_back({main, WM_CLOSE, 0, 0, false});
  return true;
}

bool queue_pending() {
  return !core().posted.empty() || !core().input.empty();
}

bool window_exists(HWND hwnd) {
  return find_window(hwnd) != nullptr;
}

// The oldest top-level window that is not being destroyed. If it goes, the next oldest takes its
// place, so the answer can change during a run.
HWND main_window() {
  const Window* best = nullptr;
  for (auto& [id, w] : core().windows) {
    if (w->parent || w->destroying) continue;
    if (!best || w->sequence < best->sequence) best = w.get();
  }
  return best ? handle_of(*best) : nullptr;
}

std::vector<HWND> all_windows() {
  // Windows that are being destroyed are still listed until their record is freed.
  std::vector<const Window*> ws;
  for (auto& [id, w] : core().windows) ws.push_back(w.get());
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
bool window_visible(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && (w->style & WS_VISIBLE);
}
// A view into the window's own string: the next change of the text or the end of the window makes
// it invalid, so copy it to keep it. An unknown window gives an empty view.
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
  // The spans belong to the control and are replaced by the next re-wrap; use them together with
  // the present window_text and do not store them.
  return std::span<const LineSpan>(w->es.lines);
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
void edit_set_first_visible_line(HWND hwnd, int line) {
  Window* w = find_window(hwnd);
  if (w && w->edit && w->es.multiline) set_first_line(*w, line);
}
void edit_set_caret(HWND hwnd, size_t caret) {
  Window* w = find_window(hwnd);
  if (!w || !w->edit) return;
  // Clamped, since the caller's offset may come from a text that has since become shorter. Moving
  // the caret this way also drops the selection and ends the typing run.
  caret = std::min(caret, w->text.size());
  w->es.caret = w->es.anchor = caret;
  w->es.run = UndoRun::None;
  caret_moved(*w);
}

namespace {
Window* edit_window(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w && w->edit ? w : nullptr;
}
}  // namespace

void edit_mouse_press(HWND hwnd, size_t offset, bool shift, bool double_click) {
  if (!edit_window(hwnd)) return;
  // A press gives the control the focus before it places the caret.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // SetFocus runs window procedures, which may have destroyed this window or changed its text, so
  // the window is looked up and the offset clamped only now.
  Window* w = edit_window(hwnd);
  if (!w) return;
  offset = std::min(offset, w->text.size());
  w->es.run = UndoRun::None;
  if (double_click) {
    size_t b, e;
    word_at(*w, offset, b, e);
    // The caret goes to the end of the word. Dragging stays off, so small movements before the
    // button is released do not disturb the selected word.
    w->es.anchor = b;
    w->es.caret = e;
    w->es.dragging = false;
    caret_moved(*w);
    offer(*w, Selection::Primary);
    return;
  }
  w->es.caret = offset;
  // With Shift the anchor stays, and the click extends the selection from where it began.
  if (!shift) w->es.anchor = offset;
  w->es.dragging = true;
  caret_moved(*w);
}

void edit_mouse_drag(HWND hwnd, size_t offset) {
  Window* w = edit_window(hwnd);
  if (!w || !w->es.dragging) return;
  offset = std::min(offset, w->text.size());
  // Pointer events within one character cause no redraw. The selection is not offered while it is
  // still changing; that waits for edit_mouse_release.
  if (offset == w->es.caret) return;
  w->es.caret = offset;
  caret_moved(*w);
}

void edit_mouse_release(HWND hwnd) {
  Window* w = edit_window(hwnd);
  if (!w || !w->es.dragging) return;
  // After a plain click the two ends are equal and offer does nothing, so clicking alone does not
  // replace the primary selection.
  w->es.dragging = false;
  offer(*w, Selection::Primary);
}

bool edit_mouse_dragging(HWND hwnd) {
  Window* w = edit_window(hwnd);
  return w && w->es.dragging;
}

void edit_select_all(HWND hwnd) {
  if (Window* w = edit_window(hwnd)) select_all(*w);
}

void edit_paste_text(HWND hwnd, std::string_view text) {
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
void set_window_front_end_data(HWND hwnd, void* data) {
  if (Window* w = find_window(hwnd)) w->front_end_data = data;
}
void* window_front_end_data(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->front_end_data : nullptr;
}

void write_message_box_block(FILE* out, const char* text, const char* caption) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  size_t n = std::strlen(text);
  std::fprintf(out, "\n=== Message box: %s ===\n", caption);
  std::fwrite(text, 1, n, out);
  // Ends the text with a line feed only where it has none, so the closing mark stands on its own
  // line. Short-circuiting keeps an empty text from being read at index -1.
  if (n == 0 || text[n - 1] != '\n') std::fputc('\n', out);
  std::fputs("=== [OK] ===\n\n", out);
  std::fflush(out);
}

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void reset_core() {
  // Records are dropped without any messages or front-end callbacks. The counters for window and
  // font handles are not reset, so a handle kept from before does not come to name a new object.
  // The installed front end stays too.
  Core& c = core();
  c.classes.clear();
  c.next_atom = 0xC000;  // the atoms are 16 bits: reused, or they run out after 16384 resets
  c.windows.clear();
  c.posted.clear();
  c.input.clear();
  c.quit_pending = false;
  c.quit_code = 0;
  c.focus = nullptr;
  c.fonts.clear();
  c.last_error = 0;
  c.feed_mods = c.key_mods = 0;
}

}  // namespace platform

// ---------------------------------------------------------------------------
// The Win32 calls
// ---------------------------------------------------------------------------

using namespace platform;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  Core& c = core();
  if (injected_failure(ApiCall::RegisterClassEx)) return 0;
  // The size field must match exactly. A name given as an integer is refused, since a class needs
  // a string to be registered under; that string is copied into the class list.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      is_int_resource(wc->lpszClassName) || wc->lpszClassName[0] == '\0') {
    c.last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  // The built-in EDIT counts as existing, so a program cannot replace it, in any mix of upper and
  // lower case.
  if (find_class(wc->lpszClassName) || same_name(wc->lpszClassName, "EDIT")) {
    c.last_error = ERROR_CLASS_ALREADY_EXISTS;
    return 0;
  }
  ATOM atom = c.next_atom++;
  c.classes.push_back({wc->lpszClassName, wc->lpfnWndProc, wc->style, wc->hInstance, atom});
  return atom;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  Core& c = core();
  // The class name tells the failure hook which window is being created; an atom is passed as an
  // empty text, because it cannot be read as a string.
  const char* detail = class_name && !is_int_resource(class_name) ? class_name : "";
  if (injected_failure(ApiCall::CreateWindowEx, detail)) return nullptr;
  if (!class_name) {
    c.last_error = ERROR_CANNOT_FIND_WND_CLASS;
    return nullptr;
  }
  const WindowClass* cls = find_class(class_name);
  bool edit = !cls && !is_int_resource(class_name) && same_name(class_name, "EDIT");
  if (!cls && !edit) {
    c.last_error = ERROR_CANNOT_FIND_WND_CLASS;
    return nullptr;
  }
  Window* parent_window = nullptr;
  if (parent) {
    parent_window = find_window(parent);
    if (!parent_window) {
      c.last_error = ERROR_INVALID_WINDOW_HANDLE;
      return nullptr;
    }
  } else if (style & WS_CHILD) {
    c.last_error = ERROR_TLW_WITH_WSCHILD;
    return nullptr;
  }

  auto w = std::make_unique<Window>();
  w->id = c.next_window_id;
  c.next_window_id += 4;
  w->sequence = c.next_sequence++;
  w->class_name = edit ? "EDIT" : cls->name;
  w->proc = edit ? edit_proc : cls->proc;
  w->style = style;
  w->ex_style = ex_style;
  w->rect = Rect{x, y, width, height};
  w->parent = parent;
  w->menu = menu;
  w->instance = instance;
  w->edit = edit;
  if (edit) {
    w->es.multiline = (style & ES_MULTILINE) != 0;
    w->es.read_only = (style & ES_READONLY) != 0;
  }
  HWND hwnd = reinterpret_cast<HWND>(w->id);
  // The map takes over ownership on the next line, so the plain pointer is what remains to work
  // with. It stays valid when the map grows, but not once the window is freed.
  Window* raw = w.get();
  c.windows.emplace(w->id, std::move(w));
  if (parent_window) parent_window->children.push_back(hwnd);
  // Text and lines are in place before the first message, so the procedure can already read them
  // during WM_NCCREATE and WM_CREATE.
  raw->text = window_name ? window_name : "";
  rewrap_all(*raw);

  // The fields run in the order of the Win32 structure, which has height before width and y before
  // x. It lives on this stack frame, so a procedure may use it only while it handles the two
  // creation messages.
  CREATESTRUCTA cs{
      param,       instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
      window_name, class_name, ex_style};
  LPARAM lp = reinterpret_cast<LPARAM>(&cs);
  // A window refused this early is freed without WM_DESTROY. The existence test covers a procedure
  // that destroyed its own window; it also keeps raw from being used for WM_CREATE after that.
  if (!raw->proc(hwnd, WM_NCCREATE, 0, lp) || !find_window(hwnd)) {
    free_window(hwnd);
    if (c.last_error == 0) c.last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  // A result of -1 refuses the creation. The window has already accepted WM_NCCREATE, so it goes
  // through the full DestroyWindow, and the last error is set afterwards because that call may
  // change it.
  if (raw->proc(hwnd, WM_CREATE, 0, lp) == -1 || !find_window(hwnd)) {
    DestroyWindow(hwnd);
    c.last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  // The callback for a new window runs only once both messages have succeeded, when its text,
  // style and children can be queried.
  if (g_front_end && g_front_end->window_created) g_front_end->window_created(hwnd);
  return hwnd;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd_show) {
  if (injected_failure(ApiCall::ShowWindow)) return FALSE;
  Window* w = valid_window(hwnd);
  if (!w) return FALSE;
  // The return value tells whether the window was visible before, not whether the call succeeded.
  // WM_SHOWWINDOW is sent only on a real change, while the front end hears of each successful
  // call.
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  bool show = cmd_show != SW_HIDE;
  if (show)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  if (show != was_visible) w->proc(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The procedure may have destroyed the window, and w would then point to freed memory below.
  if (!find_window(hwnd)) return was_visible;
  if (g_front_end && g_front_end->window_shown) g_front_end->window_shown(hwnd, show);
  // Showing a top-level window activates it: it takes the focus when no window
  // has it, so a later SetFocus returns it as the previous focus.
  if (show && !w->parent && !core().focus) SetFocus(hwnd);
  return was_visible ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  if (injected_failure(ApiCall::UpdateWindow)) return FALSE;
  if (!valid_window(hwnd)) return FALSE;
  if (g_front_end && g_front_end->window_updated) g_front_end->window_updated(hwnd);
  return TRUE;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  if (injected_failure(ApiCall::DestroyWindow)) return FALSE;
  Window* w = find_window(hwnd);
  // A second call during the destruction fails here, which stops a procedure that calls
  // DestroyWindow in its own WM_DESTROY from recursing.
  if (!w || w->destroying) {
    core().last_error = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  Core& c = core();
  if (w->style & WS_VISIBLE) {
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (g_front_end && g_front_end->window_shown) g_front_end->window_shown(hwnd, false);
  }
  // The focus is moved while the windows still exist, so the one losing it, which may be a
  // grandchild, still gets its WM_KILLFOCUS.
  if (c.focus && is_ancestor_or_self(hwnd, c.focus)) {
    HWND old = c.focus;
    // The focus goes to the parent when a child with the focus goes.
    HWND next = w->parent && find_window(w->parent) ? w->parent : nullptr;
    if (Window* fw = find_window(old))
      fw->proc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
    c.focus = next;
    if (g_front_end && g_front_end->focus_changed) g_front_end->focus_changed(old, next);
    if (Window* nw = find_window(next))
      nw->proc(next, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  // WM_DESTROY goes to the window first, then its children; the records go
  // children first.
  send_destroy(hwnd);
  // A separate pass after WM_DESTROY has gone to the whole tree, so that during those messages a
  // parent can still read its children, such as the text of an input box.
  free_window(hwnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  return find_window(hwnd) ? TRUE : FALSE;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Closing destroys the window. When the window procedure already destroyed
  // it, this second destroy fails harmlessly with ERROR_INVALID_WINDOW_HANDLE.
  if (msg == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  Window* w = find_window(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT:
      replace_text(*w, reinterpret_cast<const char*>(lparam));
      return TRUE;
    case WM_GETTEXT:
      return copy_text_out(w->text, wparam, lparam);
    case WM_GETTEXTLENGTH:
      // The length in bytes without the terminating zero; a caller needs one more for its buffer.
      return static_cast<LRESULT>(w->text.size());
    default:
      return 0;
  }
}

// A second call replaces the exit code. PeekMessageA clears the request when it takes WM_QUIT, so
// the message is delivered once for each request.
void WINAPI PostQuitMessage(int exit_code) {
  core().quit_pending = true;
  core().quit_code = exit_code;
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // A null window is allowed: the message is then for the thread and the program's loop must look
  // at it itself, since DispatchMessageA ignores it.
  if (hwnd && !find_window(hwnd)) {
    core().last_error = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  core().posted.push_back({hwnd, msg, wparam, lparam, false});
  return TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  Core& c = core();
  if (!msg) {
    c.last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  bool take = (remove & PM_REMOVE) != 0;
  // Posted messages and waiting input come first, before the quit request and before the front end
  // is asked for more.
  if (take_message(msg, hwnd, filter_min, filter_max, take)) return TRUE;
  // The quit request is seen only once nothing else is waiting.
  if (c.quit_pending && c.posted.empty() && c.input.empty()) {
    if (take) c.quit_pending = false;
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(c.quit_code), 0, 0, POINT{0, 0}};
    return TRUE;
  }
  // The front end is polled only when nothing suitable was waiting, and the queue is tried once
  // more for what the poll added. A quit requested during the poll is seen at the next call.
  if (g_front_end && g_front_end->poll) {
    g_front_end->poll();
    if (take_message(msg, hwnd, filter_min, filter_max, take)) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  if (!(msg->lParam & kKeyHasChar)) return FALSE;
  // Bits 16 to 23 hold the character, where real Windows has the scan code: for 'A' (0x41) the
  // lParam contains 0x410000. The flag tested before tells a key without a character from one
  // whose character is 0.
  WPARAM ch = static_cast<WPARAM>((msg->lParam >> 16) & 0xFF);
  core().posted.push_back({msg->hwnd, WM_CHAR, ch, msg->lParam, false});
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  // WM_QUIT and thread messages have no window and end here without touching the last error.
  if (!msg || !msg->hwnd) return 0;
  Window* w = valid_window(msg->hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = valid_window(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wparam, lparam);
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int max_count) {
  Window* w = valid_window(hwnd);
  if (!w) {
    // A bad handle still leaves an empty string in the buffer, so a caller that ignores the result
    // does not read uninitialised memory.
    if (buffer && max_count > 0) buffer[0] = '\0';
    return 0;
  }
  if (!buffer || max_count <= 0) return 0;
  // Sent as a message rather than read from the record, so a procedure that answers WM_GETTEXT
  // itself decides what is returned.
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count),
                                       reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
  if (!valid_window(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (injected_failure(ApiCall::SetWindowText)) return FALSE;
  if (!valid_window(hwnd)) return FALSE;
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                       : FALSE;
}

HWND WINAPI SetFocus(HWND hwnd) {
  Core& c = core();
  if (injected_failure(ApiCall::SetFocus)) return nullptr;
  if (hwnd && !valid_window(hwnd)) return nullptr;
  HWND old = c.focus && find_window(c.focus) ? c.focus : nullptr;
  // Setting the focus to the window that has it sends nothing. Null is a valid argument and takes
  // the focus away; a null result can mean either a failure or that no window had it.
  if (old == hwnd) return old;
  // The old window is told while GetFocus still returns it; the front end and the new window hear
  // of it after the change.
  if (Window* ow = find_window(old)) ow->proc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  c.focus = hwnd;
  if (g_front_end && g_front_end->focus_changed) g_front_end->focus_changed(old, hwnd);
  if (Window* nw = find_window(hwnd)) nw->proc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND WINAPI GetFocus(void) {
  Core& c = core();
  // A handle whose window is gone counts as no focus, so callers need not test it again.
  return c.focus && find_window(c.focus) ? c.focus : nullptr;
}

namespace {
// The system's predefined icons and cursors are the ids 32512-32767.
bool is_system_resource(LPCSTR name) {
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  return id >= 32512 && id <= 32767;
}
}  // namespace

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name) {
  if (injected_failure(ApiCall::LoadIcon)) return nullptr;
  if (is_system_resource(name)) return kSystemIcon;
  // The program carries no resources of its own.
  core().last_error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name) {
  if (injected_failure(ApiCall::LoadCursor)) return nullptr;
  if (is_system_resource(name)) return kSystemCursor;
  core().last_error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  return nullptr;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (injected_failure(ApiCall::MessageBox)) return 0;
  if (g_front_end && g_front_end->message_box)
    return g_front_end->message_box(owner, text, caption, type);
  // Without a front end to show it, the text goes to standard error and the call answers as if OK
  // had been pressed, so the program does not wait.
  write_message_box_block(stderr, text, caption);
  return IDOK;
}

HFONT WINAPI CreateFontA(int height, int width, int, int, int weight, DWORD italic, DWORD underline,
                         DWORD strike_out, DWORD char_set, DWORD, DWORD, DWORD,
                         DWORD pitch_and_family, LPCSTR face) {
  Core& c = core();
  if (injected_failure(ApiCall::CreateFont)) return nullptr;
  auto f = std::make_unique<Font>();
  f->info.height = height;
  f->info.width = width;
  f->info.weight = weight;
  f->info.italic = italic != 0;
  f->info.underline = underline != 0;
  f->info.strike_out = strike_out != 0;
  f->info.char_set = char_set;
  f->info.pitch_and_family = pitch_and_family;
  // A face name that does not fit the field is cut short and still ends in a zero; a null name
  // becomes an empty one.
  std::snprintf(f->info.face, sizeof f->info.face, "%s", face ? face : "");
  // A negative height asks for the character height in Win32, but both signs give the same cell
  // here. Height -16 and width 0 give a cell 8 wide and 16 high; height 0 takes the default line
  // height. A given width is used as it is.
  int h = height < 0 ? -height : height;
  int cw = width > 0 ? width : (h > 0 ? std::max(1, h / 2) : kDefaultCharWidth);
  f->metrics = FontMetrics{cw, h > 0 ? h : kDefaultLineHeight};
  uintptr_t id = c.next_font_id;
  c.next_font_id += 4;
  c.fonts.emplace(id, std::move(f));
  return reinterpret_cast<HFONT>(id);
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (injected_failure(ApiCall::QueryPerformanceFrequency)) return FALSE;
  if (!frequency) {
    core().last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // The default of 1000000000 ticks a second matches monotonic_ns, which the counter falls back
  // on. A front end that supplies a counter in another unit must supply the frequency too.
  frequency->QuadPart =
      g_front_end && g_front_end->frequency ? g_front_end->frequency() : 1000000000;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (injected_failure(ApiCall::QueryPerformanceCounter)) return FALSE;
  if (!count) {
    core().last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  count->QuadPart = g_front_end && g_front_end->counter ? g_front_end->counter() : monotonic_ns();
  return TRUE;
}

DWORD WINAPI GetLastError(void) {
  return core().last_error;
}
void WINAPI SetLastError(DWORD code) {
  core().last_error = code;
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD, LPSTR buffer,
                            DWORD size, void*) {
  Core& c = core();
  (void)source;
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    c.last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  char unknown[64];
  const char* text = nullptr;
  for (const SystemText& s : kSystemTexts)
    if (s.code == message_id) text = s.text;
  if (!text) {
    // The longest result is 27 characters, well within the array. The text stays in this frame
    // until it has been copied to the caller below.
    std::snprintf(unknown, sizeof unknown, "Unknown error 0x%08X.\r\n",
                  static_cast<unsigned>(message_id));
    text = unknown;
  }
  size_t len = std::strlen(text);
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // With this flag, buffer is really the address of a pointer that receives new memory, and size
    // is the least amount to allocate. The caller owns the memory and releases it with LocalFree.
    size_t bytes = std::max<size_t>(len + 1, size);
    char* mem = static_cast<char*>(std::malloc(bytes));
    if (!mem) {
      c.last_error = ERROR_NOT_ENOUGH_MEMORY;
      return 0;
    }
    std::memcpy(mem, text, len + 1);
    *reinterpret_cast<char**>(buffer) = mem;
    return static_cast<DWORD>(len);
  }
  // A text that does not fit is refused and not shortened. The comparison includes the terminating
  // zero, while the returned length leaves it out.
  if (size < len + 1) {
    c.last_error = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  std::memcpy(buffer, text, len + 1);
  return static_cast<DWORD>(len);
}

HLOCAL WINAPI LocalFree(HLOCAL mem) {
  // Must match the malloc in FormatMessageA. Null is accepted, and the null result means success,
  // as in Win32.
  std::free(mem);
  return nullptr;
}
