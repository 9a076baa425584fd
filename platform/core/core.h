// Private to the core: the records behind every handle and the helpers that
// more than one of its modules (windows, queue, EDIT, kernel) use. Nothing
// outside platform/core/ includes this.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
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

struct State {
  std::vector<WindowClass> classes;
  ATOM next_atom = 0xC000;
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  uintptr_t next_window_id = 0x10010;
  uint64_t next_sequence = 1;
  std::deque<QueuedMessage> posted;
  std::deque<QueuedMessage> input;
  bool quit_pending = false;
  int quit_code = 0;
  HWND focus = nullptr;
  std::unordered_map<uintptr_t, std::unique_ptr<Font>> fonts;
  uintptr_t next_font_id = 0x20010;
  DWORD last_error = 0;
  unsigned feed_mods = 0;  // stamped on input fed from now on
  unsigned key_mods = 0;   // as of the last message taken
};

// The one state of the layer: everything runs on the game's thread.
State& state();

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

// Windows
void send_destroy(HWND hwnd);
void free_window(HWND hwnd);

// Kernel side
FontMetrics metrics_of(HFONT font);

// EDIT
LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Wraps the whole text again (multi-line EDITs; nothing for others).
void rewrap_all(Window& w);
// Replaces the text of any window, as WM_SETTEXT does.
void replace_text(Window& w, const char* text);
// WM_GETTEXT's copy into a caller's buffer of max_count bytes.
LRESULT copy_text_out(const std::string& text, WPARAM max_count, LPARAM buffer);

}  // namespace platform::core
