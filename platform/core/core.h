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

#include "platform/core/edit_lines.h"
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

struct EditState {
  bool multiline = false;
  size_t caret = 0;
  size_t anchor = 0;                 // the other end of the selection
  size_t limit = kDefaultEditLimit;  // EM_SETLIMITTEXT's
  bool read_only = false;
  int first_line = 0;
  HFONT font = nullptr;
  // The margins inside the formatting rectangle (EM_SETMARGINS, the font's
  // own from WM_SETFONT), and the rectangle a program set (EM_SETRECT,
  // client coordinates; multi-line boxes only).
  int left_margin = 0, right_margin = 0;
  bool has_rect = false;
  RECT rect{};
  char password = 0;                        // ES_PASSWORD's character shown, 0: none
  std::string shown;                        // the row a front end reads, in that character
  EDITWORDBREAKPROCA word_break = nullptr;  // EM_SETWORDBREAKPROC's
  HLOCAL handle = nullptr;  // the block EM_GETHANDLE gave or EM_SETHANDLE took; the box's
  bool dialog = false;    // asked WM_GETDLGCODE with a message: Enter, Tab, Escape go to the dialog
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
  // The width a front end shows a multi-line box at when it is not the
  // box's own (a narrow page), 0 when it is: the box is laid out and drawn
  // at it, while its rectangle stays the game's (set_edit_display_width).
  int display_width = 0;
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
  // The EDIT's WM_NCDESTROY came: its state and its text are gone, and every
  // message after it is the default window procedure's.
  bool edit_freed = false;
  EditState es;
  void* front_end_data = nullptr;
  Repaint repaint = Repaint::Whole;  // what its front end draws again
  std::vector<HWND> children;        // creation order
};

// The width a window is shown and laid out at: an EDIT's display width when
// a front end gave it one, else the width of its rectangle.
inline int shown_width(const Window& w) {
  return w.es.display_width > 0 ? w.es.display_width : w.rect.width;
}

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

// A block of local memory (LocalAlloc). A multi-line EDIT's text is handed
// out in one (EM_GETHANDLE, EM_SETHANDLE): its `owner`, whose text a lock
// copies in first, so that the block reads as the box's text at that moment.
struct LocalBlock {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  unsigned locks = 0;
  bool moveable = false;
  HWND owner = nullptr;
};

struct State {
  std::vector<WindowClass> classes;
  ATOM next_atom = 0xC000;
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  // main_window()'s answer, asked in every pass of the loop: looked for again
  // only once a top-level window has come or begun to go, or a window has gone.
  HWND main_window = nullptr;
  bool main_window_stale = true;
  std::deque<QueuedMessage> posted;
  std::deque<QueuedMessage> input;
  bool quit_pending = false;
  int quit_code = 0;
  HWND focus = nullptr;
  std::unordered_map<uintptr_t, std::unique_ptr<Font>> fonts;
  // By handle: a fixed block's address, a moveable block's number.
  std::unordered_map<uintptr_t, LocalBlock> local_blocks;
  DWORD last_error = 0;
  unsigned key_mods = 0;  // as of the last message taken
  bool alt_pressed_last = false;  // the last key fed was Alt's own
  HWND capture = nullptr;
  std::vector<Timer> timers;
  LastPress last_press;
  // The EDIT whose request_paste is running: its answer is pasted at once.
  HWND answering_paste = nullptr;
  bool repaint_pending = false;  // a window was marked since the front end last looked
};

// The numbers of window, font and moveable memory handles and the windows'
// creation order: never given twice in a run, not even across reset_core,
// so that a handle a front end or a test kept from before names nothing
// after it.
struct HandleCounters {
  uintptr_t next_window_id = 0x10010;
  uint64_t next_sequence = 1;
  uintptr_t next_font_id = 0x20010;
  uintptr_t next_local_id = 0x30011;  // odd (LocalAlloc)
};

// The one state of the layer: everything runs on the game's thread. Plain
// objects, reached without a guard: nothing calls the layer before main.
extern State core_state;
extern HandleCounters handle_counters;
inline State& state() {
  return core_state;
}

// The installed front end, every hook set (frontend.h).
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

// Repaint marks (repaint.cpp): what its front end shows of a window is to be
// drawn again (frontend.h).
void invalidate(Window& w, Repaint how = Repaint::Changed);
void invalidate(HWND hwnd, Repaint how = Repaint::Changed);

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
// The record of a font handle; null for the default font (a null or unknown
// handle).
const Font* font_of(HFONT font);
FontMetrics metrics_of(HFONT font);
// The block a local memory handle names, or none.
LocalBlock* local_block(HLOCAL mem);
// Copies an EDIT's text into the block it owns, unless the block is locked;
// a fixed block that grows moves, and the box's handle with it.
void bring_up_to_date(LocalBlock& b);
// Milliseconds of the front end's counter: the clock of timers and double clicks.
int64_t tick_ms();

// EDIT
LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Makes a window an EDIT from its styles: at its creation, or when its
// first message reaches edit_proc through a class of the program's own.
void start_edit(Window& w);
// Wraps the whole text again (multi-line EDITs; nothing for others).
void rewrap_all(Window& w);
// Replaces the text of any window, as WM_SETTEXT does.
void replace_text(Window& w, const char* text);
// WM_GETTEXT's copy into a caller's buffer of max_count bytes.
LRESULT copy_text_out(std::string_view text, WPARAM max_count, LPARAM buffer);
// A paste from the desktop into an EDIT (nothing for other windows).
void paste_into(HWND hwnd, std::string_view text);

}  // namespace platform::core
