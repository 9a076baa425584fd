// The headless front end: nothing is drawn, everything is driven by a test.
//
// Typical use:
//   platform::headless::reset();                       // fresh layer, headless installed
//   int rc = platform::headless::run_win_main({
//       platform::headless::line("look"),             // typed into the focused window, then Enter
//       platform::headless::advance_ms(2500),         // the performance counter moves on
//       platform::headless::call([] { ... }),         // inspect state mid-run
//       platform::headless::key(VK_ESCAPE),
//   });
//
// Script steps are delivered one per empty-queue poll: PeekMessageA finds the
// queue empty, the next step runs (queueing its keys, moving the clock or
// calling back), and the game then takes what was queued. When the script is
// used up, the first empty-queue poll does nothing (so a loop that was told to
// stop ends after its idle pass), the second closes the main window (WM_CLOSE,
// as the player would) unless EndOfScript::Nothing was asked, and should the
// loop still run, each later poll requests WM_QUIT with exit code 0, so
// WinMain always returns.
//
// Keys go to the window that has the focus when the game takes them, exactly
// like keyboard input. Typed characters use platform::vk_for_char, and each
// key press carries its character (see frontend.h, "Keyboard messages").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/window_state.h"

namespace platform::headless {

// The headless front end (in no program's table); reset() installs it.
extern const platform::FrontEnd kFrontEnd;

// Installs the headless front end and forgets all layer state: windows,
// classes, fonts, the queue, focus, quit request, last error, the virtual
// clock (back to 0), recorded message boxes, the script and every requested
// failure.
void reset();

// --- Input, queued at once (outside a script, or from a call step) ---------
void type_text(std::string_view text);  // one key press per byte ('\n' is Enter)
void type_line(std::string_view text);  // the text, then Enter
void press_key(UINT vk);                // with the character of the key, if any
void close_main_window();               // WM_CLOSE to the main window, behind queued input

// --- Virtual performance counter -------------------------------------------
inline constexpr int64_t kFrequency = 10000000;  // counts per second
void advance_clock(int64_t counts);
void advance_clock_ms(double ms);
int64_t clock_counts();

// --- Windows -----------------------------------------------------------------
HWND main_window();
std::vector<HWND> windows();              // every window, creation order
std::vector<HWND> children(HWND parent);  // creation order
// The first child of `parent` (creation order) whose style has every bit of
// `style_bits`; null when none.
HWND find_child(HWND parent, DWORD style_bits);
// The game's two boxes: the first multi-line EDIT and the first single-line
// EDIT child of the main window.
HWND output_box();
HWND input_box();
std::string text(HWND hwnd);
int first_visible_line(HWND hwnd);
int line_count(HWND hwnd);
// The wrapped lines of a multi-line EDIT as text.
std::vector<std::string> lines(HWND hwnd);
// The lines currently in view (from the first visible line).
std::vector<std::string> visible_lines(HWND hwnd);
size_t caret(HWND hwnd);

// A key pressed with modifiers held (platform::kModShift, kModControl,
// kModAlt), as the keyboard gives it: Shift with a letter types it in
// capitals; what a key types with Ctrl is post_key's rule (frontend.h).
void press_chord(UINT vk, unsigned modifiers);

// --- The pointer -----------------------------------------------------------------
// Pointer input at (x, y) of `window`'s client area (the scroll bar of a box
// lies right of it, from x = its client width), fed as the player's pointer
// gives it; `modifiers` are the keys held (platform::kModShift, kModControl).
void press(HWND window, int x, int y, unsigned modifiers = 0);    // the left button goes down
void drag(HWND window, int x, int y, unsigned modifiers = 0);     // a move with it held
void release(HWND window, int x, int y, unsigned modifiers = 0);  // and it is let go
void click(HWND window, int x, int y, unsigned modifiers = 0);    // press and release
void right_click(HWND window, int x, int y);  // press and release: the context menu
// The wheel turned by `delta` (WHEEL_DELTA a notch, positive away from the player).
void wheel(HWND window, int x, int y, int delta);
// The desktop's paste into `target` (null: the focus), behind the input fed.
void paste(HWND target, std::string_view text);

// --- Context menus ---------------------------------------------------------------
struct MenuEntry {
  UINT id;
  std::string label;  // with its '&' marks; empty for a separator
  bool enabled;
  bool separator;
};
struct MenuRecord {
  HWND owner;
  std::vector<MenuEntry> items;
  int x, y;              // in the main window's client area
  int highlighted = -1;  // the item lit when the menu ended
  UINT chosen = 0;       // the id it answered (0: dismissed)
};
// Every menu shown since reset, in order.
const std::vector<MenuRecord>& menus();
// What the player does in the next menu shown (once), each input answered by
// platform::menu_answer as a front end reports it; a menu still up when they
// are used up is dismissed, and so is one with none; keys left when it has
// ended go to the queue, pressed and let go, as keys typed ahead would.
// answer_menu: a release over the item of that id (0: none; a greyed item
// chooses nothing); answer_menu_key: that character's key.
void answer_menu(UINT id);
void answer_menu_key(char key);
void answer_menu_inputs(std::vector<platform::MenuInput> inputs);

// --- Clipboard -----------------------------------------------------------------
// The in-process clipboard and primary selection: what the EDIT controls
// copied (the box's bytes as held), and what WM_PASTE pastes, at once.
std::string clipboard(platform::Selection which = platform::Selection::Clipboard);
void set_clipboard(std::string text, platform::Selection which = platform::Selection::Clipboard);
// How many times a control handed text to each (a copy of nothing hands none).
int clipboard_sets(platform::Selection which = platform::Selection::Clipboard);

// --- Message boxes -----------------------------------------------------------
struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
const std::vector<MessageBoxRecord>& message_boxes();
// Also write each box's block to standard error, as the console does
// (default: on).
void set_message_boxes_to_stderr(bool on);

// --- Failures on request -----------------------------------------------------
// The next `times` calls of `call` (every call when times < 0) fail with
// `error` as their last error. For CreateWindowEx, `class_name` (when not
// empty) limits it to windows of that class, compared without case. Requests
// are looked at in the order made; the first that fits is used.
void fail_next(platform::ApiCall call, DWORD error, int times = 1, std::string class_name = {});
void clear_failures();

// --- Scripts -----------------------------------------------------------------
struct Step {
  enum class Kind { Text, Key, Advance, Call, Close } kind;
  std::string text;          // Text: typed as is (use line() for a line and Enter)
  UINT vk = 0;               // Key
  int64_t counts = 0;        // Advance
  std::function<void()> fn;  // Call
};
Step text_step(std::string text);  // the bytes, no Enter
Step line(std::string text);       // the bytes, then Enter
Step key(UINT vk);
Step advance_ms(double ms);
Step advance(int64_t counts);
Step call(std::function<void()> fn);
Step close();

enum class EndOfScript { CloseMainWindow, Nothing };
void set_script(std::vector<Step> steps, EndOfScript at_end = EndOfScript::CloseMainWindow);
bool script_done();
// How many empty-queue polls there have been since reset (idle passes seen).
uint64_t polls();

// The instance handle run_win_main passes.
HINSTANCE instance();

// set_script(steps), then WinMain(instance(), 0, cmd_line, SW_SHOWDEFAULT) as
// the program's entry calls it. Inline so that only tests that run WinMain
// need one.
inline int run_win_main(std::vector<Step> steps, EndOfScript at_end = EndOfScript::CloseMainWindow,
                        const char* cmd_line = "") {
  set_script(std::move(steps), at_end);
  std::string cmd = cmd_line ? cmd_line : "";
  return WinMain(instance(), nullptr, cmd.data(), SW_SHOWDEFAULT);
}

}  // namespace platform::headless
