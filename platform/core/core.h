// Private to the core: the records behind every handle and the helpers that
// more than one of its modules (windows, queue, EDIT, kernel) use. Nothing
// outside platform/core/ includes this.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/frontend.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/window_state.h"

namespace platform::core {

struct WindowClass {
  std::string name;
  WNDPROC proc;
  UINT style;
  HINSTANCE instance;
  ATOM atom;
};

// The text of a window. Whole lines taken off the start of a long log (the
// game's output box once it is full) are only stepped over, and the bytes are
// moved down once the part stepped over outgrows the rest: dropping the oldest
// lines costs about the bytes dropped, not the bytes kept.
class WindowText {
 public:
  size_t size() const { return bytes_.size() - head_; }
  bool empty() const { return size() == 0; }
  const char* data() const { return bytes_.data() + head_; }
  char operator[](size_t i) const { return bytes_[head_ + i]; }
  operator std::string_view() const { return std::string_view(data(), size()); }
  std::string str() const { return std::string(data(), size()); }

  WindowText& operator=(std::string_view text) {
    bytes_.assign(text);
    head_ = 0;
    return *this;
  }
  void resize(size_t n) { bytes_.resize(head_ + n); }
  void append(const char* text, size_t n) { bytes_.append(text, n); }
  void replace(size_t pos, size_t n, std::string_view insert) {
    if (pos == 0 && insert.empty()) {
      head_ += n;
      if (head_ > size()) compact();
      return;
    }
    bytes_.replace(head_ + pos, n, insert);
  }
  // Trades the text with `other` (undo keeps a plain copy).
  void swap(std::string& other) {
    compact();
    bytes_.swap(other);
  }

 private:
  void compact() {
    bytes_.erase(0, head_);
    head_ = 0;
  }
  std::string bytes_;
  size_t head_ = 0;  // bytes stepped over at the start
};

// The wrapped lines of a multi-line EDIT, in text order. Lines taken off the
// start with the text they show (drop_front) are only stepped over, and the
// offsets of the rest are put right lazily: when the lines are handed out
// whole (all()) or once the part stepped over outgrows the rest.
class LineModel {
 public:
  size_t size() const { return spans_.size() - head_; }
  bool empty() const { return size() == 0; }
  LineSpan operator[](size_t i) const {
    const LineSpan& l = spans_[head_ + i];
    return LineSpan{l.begin - shift_, l.length};
  }
  void clear() {
    spans_.clear();
    head_ = shift_ = 0;
  }
  void push_back(LineSpan l) { spans_.push_back(LineSpan{l.begin + shift_, l.length}); }
  void resize(size_t n) { spans_.resize(head_ + n); }
  // The number of lines that begin at or before byte `at`.
  size_t begun_by(size_t at) const {
    auto it =
        std::upper_bound(spans_.begin() + static_cast<std::ptrdiff_t>(head_), spans_.end(),
                         at + shift_, [](size_t p, const LineSpan& l) { return p < l.begin; });
    return static_cast<size_t>(it - spans_.begin()) - head_;
  }
  // The number of lines that begin before byte `at`.
  size_t begun_before(size_t at) const {
    auto it =
        std::lower_bound(spans_.begin() + static_cast<std::ptrdiff_t>(head_), spans_.end(),
                         at + shift_, [](const LineSpan& l, size_t p) { return l.begin < p; });
    return static_cast<size_t>(it - spans_.begin()) - head_;
  }
  // Takes the first `count` lines off, and `bytes` off every offset after.
  void drop_front(size_t count, size_t bytes) {
    head_ += count;
    shift_ += bytes;
    if (head_ > size()) settle();
  }
  std::span<const LineSpan> all() {
    settle();
    return std::span<const LineSpan>(spans_);
  }

 private:
  void settle() {
    if (head_ == 0 && shift_ == 0) return;
    const size_t n = size();
    for (size_t i = 0; i < n; ++i)
      spans_[i] = LineSpan{spans_[head_ + i].begin - shift_, spans_[head_ + i].length};
    spans_.resize(n);
    head_ = shift_ = 0;
  }
  std::vector<LineSpan> spans_;
  size_t head_ = 0;   // lines stepped over at the start
  size_t shift_ = 0;  // bytes to take off every stored offset
};

// What the last change was, so that the next key of the same kind at the
// caret joins it in one undo step, as typing a word is undone at once.
enum class UndoRun { None, Typing, Deleting };

struct EditState {
  bool multiline = false;
  size_t caret = 0;
  size_t anchor = 0;  // the other end of the selection
  size_t limit = 0;   // 0: no EM_LIMITTEXT given
  bool read_only = false;
  int first_line = 0;
  HFONT font = nullptr;
  LineModel lines;        // multi-line only
  int first_column = 0;   // one-line box: the first column shown
  bool dragging = false;  // a pointer press is extending the selection
  POINT drag_at{};        // where that pointer is (client coordinates)
  // The scroll bar part held down, where the thumb was taken (the pointer's
  // distance from its top) and where the pointer is (window coordinates).
  ScrollBarPart bar_part = ScrollBarPart::Nowhere;
  int bar_grab = 0;
  int bar_pointer_y = 0;
  int bar_track_line = 0;  // the line the dragged thumb shows (WM_VSCROLL has 16 bits)
  int wheel_rest = 0;      // a turn of the wheel too small to scroll a line yet
  // One level of undo, as the system's control keeps it: the text before
  // the last change, and where that change is in the present text (the
  // bytes [undo_at, undo_at + undo_length) replaced what the old text held
  // there). Undoing swaps the texts and selects what came back, so a second
  // undo puts the change back.
  bool can_undo = false;
  std::string undo_text;
  size_t undo_at = 0, undo_length = 0;
};

struct Window {
  uintptr_t id = 0;
  uint64_t sequence = 0;
  std::string class_name;
  WNDPROC proc = nullptr;
  UINT class_style = 0;  // CS_DBLCLKS: presses close in time become double clicks
  DWORD style = 0;
  DWORD ex_style = 0;
  Rect rect{};
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  WindowText text;
  bool destroying = false;
  bool edit = false;
  EditState es;
  void* front_end_data = nullptr;
  std::vector<HWND> children;  // creation order
};

struct QueuedMessage {
  enum class Kind {
    Message,  // as it is, to hwnd (or the focus)
    Pointer,  // lparam: a point of the main window's client area; routed when taken
    Paste,    // text for an EDIT, pasted when everything fed before it was taken
  };
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool to_focus;  // input addressed when taken
  int mods = -1;  // modifiers held when fed (input only); -1: unchanged
  Kind kind = Kind::Message;
  DWORD time = 0;         // tick count when fed (pointer input)
  std::string text = {};  // Paste
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse_ms;
  int64_t due_ms;  // tick_ms() at which WM_TIMER is next due
};

// The last button press taken, to tell a double click.
struct LastPress {
  UINT message = 0;
  HWND hwnd = nullptr;
  int64_t time = 0;
  int x = 0, y = 0;
  bool was_double = false;  // a third press starts again
};

struct Font {
  FontInfo info;
  FontMetrics metrics;
};

struct State {
  std::vector<WindowClass> classes;
  ATOM next_atom = 0xC000;
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  std::deque<QueuedMessage> posted;
  std::deque<QueuedMessage> input;
  bool quit_pending = false;
  int quit_code = 0;
  HWND focus = nullptr;
  std::unordered_map<uintptr_t, std::unique_ptr<Font>> fonts;
  DWORD last_error = 0;
  unsigned feed_mods = 0;  // stamped on input fed from now on
  unsigned key_mods = 0;   // as of the last message taken
  HWND capture = nullptr;
  std::vector<Timer> timers;
  LastPress last_press;
  // The EDIT whose request_paste is running: its answer is pasted at once.
  HWND answering_paste = nullptr;
};

// The numbers of window and font handles and the windows' creation order:
// never given twice in a run, not even across reset_core, so that a handle a
// front end or a test kept from before names nothing after it.
struct HandleCounters {
  uintptr_t next_window_id = 0x10010;
  uint64_t next_sequence = 1;
  uintptr_t next_font_id = 0x20010;
};

// The one state of the layer: everything runs on the game's thread. Plain
// objects, reached without a guard: nothing calls the layer before main.
extern State core_state;
extern HandleCounters handle_counters;
inline State& state() {
  return core_state;
}

// The installed front end (null: built-in defaults only).
inline const FrontEnd* fe() {
  return front_end();
}

Window* find_window(HWND hwnd);
HWND handle_of(const Window& w);
// find_window that sets ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* valid_window(HWND hwnd);
// A failure a test asked for: the call fails with that last error.
bool injected_failure(ApiCall call, const char* detail = "");
// Class names given as atoms (MAKEINTATOM) are looked up by atom.
bool is_int_resource(LPCSTR name);
const WindowClass* find_class(LPCSTR name);

// A point packed in a message's lParam (signed 16-bit halves).
inline POINT point_of(LPARAM lparam) {
  return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

// Windows
void send_destroy(HWND hwnd);
void free_window(HWND hwnd);

// Queue
// Forgets the timers and the capture of a window that goes.
void forget_window_input(HWND hwnd);

// Geometry
// The frame a window draws inside its rectangle: WS_BORDER and
// WS_EX_CLIENTEDGE for a child; a top-level window's caption and border are
// the desktop's, so only its client edge counts.
int frame_px(const Window& w);
// Where a window's client area starts, in the main window's client
// coordinates (the coordinates of pointer input and of WM_CONTEXTMENU).
POINT client_origin(const Window& w);
// The non-client area of a window of these styles (frontend.h): `edit` for
// the EDIT class, which draws a lone WS_BORDER itself; `scroll_bars` false
// for AdjustWindowRectEx, which leaves them out.
Insets frame_insets(DWORD style, DWORD ex_style, bool menu, bool edit, bool scroll_bars);
Insets nonclient_of(const Window& w);
// Where a window's client area starts on the screen.
POINT screen_client_origin(const Window& w);

// Kernel side
FontMetrics metrics_of(HFONT font);
// Milliseconds of the front end's counter: the clock of timers and double clicks.
int64_t tick_ms();

// EDIT
LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Wraps the whole text again (multi-line EDITs; nothing for others).
void rewrap_all(Window& w);
// Replaces the text of any window, as WM_SETTEXT does.
void replace_text(Window& w, const char* text);
// WM_GETTEXT's copy into a caller's buffer of max_count bytes.
LRESULT copy_text_out(std::string_view text, WPARAM max_count, LPARAM buffer);
// A paste from the desktop into an EDIT (nothing for other windows).
void paste_into(HWND hwnd, std::string_view text);

}  // namespace platform::core
