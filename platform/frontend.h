// The seam between the window-system core (platform/core/) and its front
// ends (platform/headless/, platform/console/, platform/x11/, platform/web/).
//
// The core owns every window, class, font, the message queue, the focus and
// the EDIT controls. It knows nothing about screens, terminals or clocks: for
// those it calls the hooks of the one installed front end. A front end, in
// turn, feeds input through the post_* functions below and reads window state
// through the accessors of window_state.h; it never changes core records
// behind its back. Test-only pieces are in testing.h.
//
// Rules for both sides:
// - Everything runs on the game's one thread. Hooks are called from inside the
//   Win32 calls of the game; a hook may call back into the core (for example
//   SetFocus or window_text), but must not destroy windows.
// - A front end may leave any hook unset (null): set_front_end fills it once
//   with the documented default, so the core calls every hook plainly.
// - A new hook defaults to null, so that a front end that initialises the
//   table with designated initialisers keeps compiling, and is given its
//   default in frontends.cpp. The front ends are all in this tree and built
//   with it: what none of them uses any more is taken out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace platform {

// Calls a test may make fail (testing.h).
enum class ApiCall;

// ---------------------------------------------------------------------------
// Font and EDIT metrics: the one place where they are defined. Every front end
// lays text out with these figures, so that the width limit of a single-line
// box and the soft wrap of a multi-line box are the same everywhere.
//
// The default font (an EDIT that never got WM_SETFONT) is the system font,
// proportional: each character has its own advance (system_font.h, measured
// under Wine) and its line height is kDefaultLineHeight; its margins are 0.
// A font from CreateFontA is fixed-pitch: its cell is the asked width, or
// half the asked height when the width is 0, or kDefaultCharWidth when both
// are 0; its line height is the absolute asked height, or the default when 0;
// WM_SETFONT gives an EDIT margins of half its cell on each side.
//
// Text area of an EDIT (its formatting rectangle, EM_GETRECT): its client
// area, less the frame an EDIT draws there itself (kEditBorderPx + 1 at
// each side of a lone WS_BORDER, and above and below when the box is a line
// and 4 pixels high or more), less the margins; a multi-line box's holds
// whole lines.
// ---------------------------------------------------------------------------
inline constexpr int kDefaultCharWidth = 8;
inline constexpr int kDefaultLineHeight = 16;
inline constexpr int kEditBorderPx = 1;
inline constexpr int kClientEdgePx = 2;
inline constexpr int kScrollBarPx = 17;

// ---------------------------------------------------------------------------
// The non-client area: what a window's frame takes from its rectangle, with
// the system's classic metrics (measured against the real API).
//   sides: a sizing frame (WS_THICKFRAME) is kSizingFramePx, and one pixel
//          more (kBorderPx) with WS_BORDER or WS_DLGFRAME; without it,
//          WS_DLGFRAME is kDialogFramePx and WS_BORDER alone kBorderPx; then
//          kClientEdgePx with WS_EX_CLIENTEDGE.
//   top:   the sides' frame, kCaptionPx with WS_CAPTION (both its bits),
//          kMenuBarPx with a menu, then the client edge.
//   right: the sides' frame, the client edge, kScrollBarPx with WS_VSCROLL.
// An EDIT draws its WS_BORDER inside its client area unless it also has
// WS_EX_CLIENTEDGE. AdjustWindowRectEx counts no scroll bar.
// ---------------------------------------------------------------------------
inline constexpr int kBorderPx = 1;
inline constexpr int kDialogFramePx = 3;
inline constexpr int kSizingFramePx = 3;
inline constexpr int kCaptionPx = 19;
inline constexpr int kMenuBarPx = 19;
// The smallest overlapped top-level window the system makes (SM_CXMIN, SM_CYMIN).
inline constexpr int kMinTopLevelWidth = 112;
inline constexpr int kMinTopLevelHeight = 27;
// Text limit of an EDIT that was given no EM_LIMITTEXT (a one-line box
// without ES_AUTOHSCROLL also takes no more than its width shows), and what
// EM_LIMITTEXT 0 makes of it.
inline constexpr size_t kDefaultEditLimit = 30000;
inline constexpr size_t kMaxLineEditLimit = 0x7FFFFFFE;
inline constexpr size_t kMaxMultilineEditLimit = 0xFFFFFFFF;

struct FontMetrics {
  int char_width;
  int line_height;
};

// What CreateFontA was asked for (X11 picks a real font from it).
struct FontInfo {
  int height;
  int width;
  int weight;
  bool italic;
  bool underline;
  bool strike_out;
  DWORD char_set;
  DWORD pitch_and_family;
  char face[64];
};

// Metrics of a font handle; null or unknown handles give the default font
// (its char_width is then the average of its advances).
FontMetrics font_metrics(HFONT font);
// The advance of one character of code page 1252 in a font: the system
// font's measured one (system_font.h) for the default font.
int font_char_advance(HFONT font, unsigned char c);
// The margins WM_SETFONT and EC_USEFONTINFO give an EDIT in this font.
int font_margin(HFONT font);
// The CreateFontA request behind a handle; null for the default font.
const FontInfo* font_info(HFONT font);

// ---------------------------------------------------------------------------
// Keyboard messages.
//
// WM_KEYDOWN: wParam = virtual-key code. lParam = repeat count 1 in bits 0-15;
// when the key produces a character, that character (0-255) is in bits 16-23
// and bit 25 (kKeyHasChar) is set. TranslateMessage posts WM_CHAR with
// wParam = the character and the same lParam.
//
// Characters of keys: Enter 13, Escape 27, Backspace 8, Tab 9; every other
// character key gives its byte. Arrows, Home, End, Delete give none.
// ---------------------------------------------------------------------------
//
// A key pressed with Alt held (and not Ctrl) comes as WM_SYSKEYDOWN with the
// same wParam and lParam plus bit 29 (kKeyAltDown, the system's context code);
// TranslateMessage posts WM_SYSCHAR for it, which no EDIT types.
inline constexpr LPARAM kKeyHasChar = LPARAM(1) << 25;
inline constexpr LPARAM kKeyAltDown = LPARAM(1) << 29;
inline constexpr LPARAM key_lparam(int ch) {
  return ch < 0 ? LPARAM(1) : (LPARAM(1) | (LPARAM(ch & 0xFF) << 16) | kKeyHasChar);
}
// The virtual-key code of the key that types a byte: 'A'-'Z' for letters of
// either case, '0'-'9' for digits, VK_SPACE, VK_RETURN for 13 and 10, VK_BACK
// for 8 and 127, VK_TAB, VK_ESCAPE, and VK_OEM_* codes (0xBA-0xDF) for
// punctuation and bytes 128-255, so that no character collides with an arrow,
// Home, End or Delete code.
UINT vk_for_char(unsigned char ch);
// The character a virtual key types when pressed alone (-1 when none).
int char_for_vk(UINT vk);
// The character a key types with Ctrl held, as the system's TranslateMessage
// makes it: 1 to 26 for the letters (the EDIT's shortcuts), a line feed for
// Enter (a multi-line box's line break), DEL (127) for Backspace, which the
// EDIT inserts nothing for; -1 for the rest.
int char_with_control(UINT vk);

// Which clipboard a copy or a paste means: the system's clipboard, or the
// selection the player made last (X's PRIMARY; Windows has none).
enum class Selection { Clipboard, Primary };
// Each selection's index, for front ends that keep one of each.
inline constexpr size_t selection_index(Selection which) {
  return which == Selection::Primary ? 1 : 0;
}

// Modifier keys held, as GetKeyState would tell them for the message taken.
// kModAlt goes with a key only: it makes the key a system key.
inline constexpr unsigned kModShift = 1;
inline constexpr unsigned kModControl = 2;
inline constexpr unsigned kModAlt = 4;

// One item of a menu a front end shows for the core. The label marks its
// access key with '&' ("Select &All": A), as the system's menus are written
// and underline it; "&&" is a '&' of the text.
struct MenuItem {
  UINT id;
  const char* label;  // null for a separator
  bool enabled;
  bool separator;
};
// The label as shown (the '&' marks taken out), and the index of the
// character drawn underlined in that text (-1: none).
std::string menu_label_text(const char* label, int* underlined = nullptr);

// What the player did in a menu a front end shows: the front end reports it
// to menu_answer and does what the answer says, so that every front end's
// menu answers alike.
struct MenuInput {
  enum class Kind {
    Key,           // a key pressed: vk, ch (the character it types, -1: none), alt, ctrl
    Over,          // the pointer moved onto `item` (-1: onto no item, or off the menu)
    Release,       // a button let go over `item` (-1: over no item, or off the menu)
    PressOutside,  // a button pressed outside the menu
  };
  Kind kind = Kind::Key;
  UINT vk = 0;
  int ch = -1;
  bool alt = false;   // Alt held with the key
  bool ctrl = false;  // Ctrl held with it: ch is then what post_key's rule makes it
  int item = -1;
};
enum class MenuAction {
  Highlight,  // the menu stays, with `item` highlighted (-1: none)
  Choose,     // the menu ends with `item`, whose id is `id`
  Dismiss,    // the menu ends with nothing chosen
};
struct MenuAnswer {
  MenuAction action;
  int item;
  UINT id;
  bool operator==(const MenuAnswer&) const = default;
};
// The answer of a menu of `items` whose `highlighted` item (-1: none) is
// lit, as the system's popup menu answers:
// - Escape, Alt, F10 and any key with Alt held dismiss it, as does a press
//   outside it;
// - Up and Down move the highlight to the next enabled item, round the ends
//   (from none: the first, or the last);
// - Enter chooses the highlighted item;
// - a character chooses the item whose access key it is (letters without
//   regard to case), or dismisses the menu when that item is greyed; a key
//   several items share moves the highlight to the next of them; a key with
//   Ctrl held types what it types anywhere (char_with_control: a control
//   character or nothing), so it is no access key;
// - the pointer lights the enabled item it is over, and letting a button go
//   over one chooses it.
// A greyed item is never chosen, nor lit by the pointer or the arrows (a
// key it shares with others may move the highlight to it); a separator is
// never lit. Anything else leaves the menu as it is.
MenuAnswer menu_answer(std::span<const MenuItem> items, int highlighted, const MenuInput& input);

// ---------------------------------------------------------------------------
// The hooks of a front end, by concern. A front end sets those it has, each
// concern in its own group; set_front_end fills the rest with the default
// each hook names.
// ---------------------------------------------------------------------------

// The performance counter's reading and its fixed frequency (counts per
// second). Unset: monotonic_ns(), frequency 1e9.
struct ClockHooks {
  int64_t (*counter)() = nullptr;
  int64_t (*frequency)() = nullptr;
};

// A window's life on the desktop: the core's state is already updated when
// they are called. Unset: the front end is not told. What changes inside a
// window is told by no hook: the core marks it to be drawn again (Repaint,
// below) and asks the front end to paint.
struct WindowHooks {
  void (*created)(HWND hwnd) = nullptr;    // after WM_CREATE succeeded
  void (*destroyed)(HWND hwnd) = nullptr;  // before the record goes; still readable
  void (*shown)(HWND hwnd, bool visible) = nullptr;
};

// The clipboard. The text is the box's bytes (code page 1252) with "\n" line
// ends, as other programs of the desktop take them; a front end converts
// only the characters.
struct ClipboardHooks {
  // An EDIT copied (WM_COPY, WM_CUT) to the clipboard, or the player made a
  // selection (drag, double-click, Shift with a key, Select All), which
  // desktops also offer as their primary selection. Unset: the text goes
  // nowhere.
  void (*set)(Selection which, std::string_view text) = nullptr;
  // WM_PASTE (Clipboard) or a front end's own paste gesture: the front end
  // answers with post_paste(target, text), either during this call (the
  // paste is then made before WM_PASTE returns, as the system makes it) or
  // later, when another program has sent the text (it is then pasted behind
  // the input fed meanwhile), or never when there is nothing to paste.
  // Unset: nothing is pasted.
  void (*request)(HWND target, Selection which) = nullptr;
  // Whether the clipboard holds text to paste (the context menu's Paste is
  // greyed otherwise). Unset: it holds none.
  bool (*has_text)() = nullptr;
};

// What holds the game in the call until the player answers. The core asks
// the front end to paint first, so that the game's windows show what they
// hold while the player reads.
struct PopupHooks {
  // MessageBoxA. Unset: write_message_box_block to standard error, IDOK.
  int (*message_box)(HWND owner, const char* text, const char* caption, UINT type) = nullptr;
  // The context menu of an EDIT (WM_CONTEXTMENU): show the items at (x, y)
  // of the main window's client area, hold the caller while the player uses
  // it, each key and pointer event answered by menu_answer, and return the
  // id it chose (0: dismissed). Unset: every menu is dismissed.
  UINT (*track_menu)(HWND owner, std::span<const MenuItem> items, int x, int y) = nullptr;
};

// How a front end runs beside the game's loop.
struct RunHooks {
  // Before WinMain. Returns false, silently, when this front end cannot run
  // here (x11: no display); the program then falls back or reports. Unset:
  // it always can.
  bool (*open)() = nullptr;
  // After WinMain returns (and from exit paths): give back what open took.
  void (*close)() = nullptr;  // unset: nothing to give back
  // PeekMessageA found the queue empty: move waiting input into the queue
  // with post_key/post_input/post_close. Must never block; should cost no
  // more than one cheap readiness check when nothing is waiting. Unset: no
  // input ever comes.
  void (*poll)() = nullptr;
  // Draw what the windows' marks say (take_repaint_pending and the rest,
  // below), now. The core asks for it where the system paints: when the
  // queue is still empty after poll (WM_PAINT comes only then), in
  // UpdateWindow, and before a popup holds the game. Unset: nothing is drawn.
  void (*paint)() = nullptr;
};

struct FrontEnd {
  const char* name = "";
  RunHooks run = {};
  ClockHooks clock = {};
  WindowHooks windows = {};
  ClipboardHooks clipboard = {};
  PopupHooks popups = {};
  // Asked at the start of each call named in ApiCall: return 0 to let it run,
  // or an error code to make it fail with that last error. Unset: nothing fails.
  DWORD (*inject_failure)(ApiCall call, const char* detail) = nullptr;
};

// Installs the front end the core talks to (null: the defaults alone): a
// copy of it with every unset hook filled, so that a hook changed in the
// table afterwards is not seen. Does not call open; posix_main and tests do.
void set_front_end(const FrontEnd* front_end);
// The installed copy: never null, every hook set.
const FrontEnd* front_end();

// The front ends built into this program: a table made by the build (see
// platform/CMakeLists.txt), in the order a program tries them when none is
// asked for: the first whose open() succeeds is used (x11 opens only where a
// display does). The headless front end of the tests is not among them.
struct FrontEndEntry {
  const char* name;
  const FrontEnd* front_end;  // each front end's kFrontEnd
};
std::span<const FrontEndEntry> front_ends();
// The entry's front end of that name; null when not built in.
const FrontEnd* find_front_end(std::string_view name);

// ---------------------------------------------------------------------------
// What to draw again. As the system keeps an update region for each window,
// the core marks a window whenever anything a front end shows of it changes:
// its text or title, an EDIT's caret, selection, view or scroll bar, the
// focus coming or going, its font or layout, its visibility. A front end that
// draws takes the marks when the core asks it to paint, instead of being told
// each change.
// ---------------------------------------------------------------------------
enum class Repaint : unsigned char {
  Clean,    // as it was last drawn
  Changed,  // anything may have changed: compare with what is shown, draw what differs
  Whole,    // new, shown, laid out again or exposed: draw all of it
};
// Marks a window for the front end's own reasons (the desktop exposed it or
// sized it); a mark is never lowered but by validate_window.
void invalidate_window(HWND hwnd, Repaint how = Repaint::Whole);
// A paint's walk over the marks: each window marked since the last walk
// goes to `draw` with its mark, in creation order, and is clean again when
// `draw` answers that it drew it; one left (a hidden window) keeps its mark
// and is drawn with a later one. False, at the cost of one flag, when
// nothing was marked.
bool draw_marked_windows(bool (*draw)(HWND hwnd, Repaint how));
// What that walk is made of: whether any window was marked since the last
// call, a window's mark (Clean for an invalid handle), and its clearing.
bool take_repaint_pending();
Repaint window_repaint(HWND hwnd);
void validate_window(HWND hwnd);

// ---------------------------------------------------------------------------
// Feeding input. Input messages wait in the input queue, behind everything
// posted (PostMessageA, TranslateMessage's WM_CHAR), in the order fed.
// ---------------------------------------------------------------------------
// A key press: WM_KEYDOWN addressed to the window that has the focus when the
// message is taken from the queue (the main window when nothing has it).
// ch: the character the key types, or -1. mods: the modifiers held with it
// (kModShift, kModControl, kModAlt), the key state when it is taken
// (WM_KEYDOWN and WM_KEYUP of VK_SHIFT and VK_CONTROL change it after).
// With Ctrl the key types only a control character: a letter's own
// (Ctrl+C is 3, whatever `ch` said), any other key none; with Ctrl and Alt
// both, nothing. With Alt, and for Alt's own key (VK_MENU) with or without
// kModAlt, lParam has kKeyAltDown; without Ctrl (nor Ctrl's own key) it is
// WM_SYSKEYDOWN, its character kept for WM_SYSCHAR, as the system has it.
void post_key(UINT vk, int ch, unsigned mods = 0);
// The key let go: WM_SYSKEYUP with Alt held and Ctrl not (Ctrl's own release
// lets Ctrl go), WM_KEYUP otherwise, with kKeyAltDown while Alt stays held.
// Alt's own release, whatever mods says of Alt, is WM_SYSKEYUP when Alt was
// the last key pressed and Ctrl is not held, WM_KEYUP after another key, as
// the system has it.
void post_key_up(UINT vk, unsigned mods = 0);
// A key of a desktop keyboard pressed (`down`) or let go, as the X11 window
// and the page feed them: post_key or post_key_up, but for Ctrl pressed alone
// (without Alt), which is no key. The game's loop gives the focus back to the
// input box at every key pressed but Enter and Escape; on the system Ctrl's
// own press does so too, so that Ctrl+C can never copy the player's
// selection in the output box. Its release still comes.
void post_desktop_key(UINT vk, int ch, unsigned mods, bool down);
// Any input message; hwnd null means "the focus when taken", as for keys.
// The key state stays as the last key or pointer input left it.
void post_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// WM_CLOSE to the main window, behind the input already fed: what the
// player's close button, end of standard input or SIGINT do. Returns false
// when there is no main window.
bool post_close();
// Pointer input at (x, y) of the main window's client area: WM_MOUSEMOVE,
// WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP, WM_MBUTTONDOWN/UP; key_state is the
// MK_* flags of the buttons and keys held after it (MK_SHIFT and MK_CONTROL
// are also the key state the message carries). When the message is taken,
// the core routes it to the window that captured the pointer or else to the
// one under the point, in that window's client coordinates; over a window's
// frame or scroll bar it becomes the WM_NC* message with the part
// (WM_NCHITTEST) and the point as given. A press that follows the last one
// within GetDoubleClickTime and kDoubleClickPx, on a window whose class has
// CS_DBLCLKS, becomes a double click. A move fed right behind another move
// replaces it, as the system keeps only the latest position.
void post_pointer(UINT message, int x, int y, WPARAM key_state);
// A turn of the wheel at (x, y) of the main window's client area, in
// WHEEL_DELTA (120) units a notch, positive away from the player: WM_MOUSEWHEEL
// to the window under the point (or the capture), the point as given.
void post_wheel(int x, int y, int delta, WPARAM key_state);
// The desktop's paste for an EDIT (null: the focus when taken), pasted when
// everything fed before it has been taken; no message reaches the loop.
// Only what typing could insert is kept (no line ends in a one-line box, no
// control characters), no more than the box's limit takes, and nothing in a
// read-only box; the paste is undoable.
// Of a longer text only the first kMaxPasteBytes are taken.
void post_paste(HWND target, std::string_view text);
// The most of a paste the core takes, in bytes of the code page: far more
// than any box holds, and a bound on what another program can make the
// layer hold. Front ends may bound what they read from others by it.
inline constexpr size_t kMaxPasteBytes = 65536;
// Two presses this close (pixels, either way) are a double click, if they are
// close enough in time too.
inline constexpr int kDoubleClickPx = 4;
// True while any message (posted or input) is waiting.
bool queue_pending();
// The modifiers (kModShift, kModControl) as of the last message taken.
unsigned key_modifiers();

// ---------------------------------------------------------------------------
// Helpers shared by front ends.
// ---------------------------------------------------------------------------
// A front end that shows a multi-line EDIT at another width than the game
// gave it (a page on a narrow screen) sets that width, outside its drawing:
// the text wraps again by the box's own rule and is drawn, pointed at and
// scrolled at that width (window_drawn_rect, edit_text_rect, the scroll bar),
// and a box that showed its last page shows its last page again, else the
// text it showed at its bottom. The game is not told, as it is not when the
// desktop changes a font's rendering: the box's rectangle is the game's, and
// the line numbers of its view that the game reads and scrolls by are counted
// at its own width. 0 (or the box's own width) gives the box its own width
// back. False for any other window.
bool set_edit_display_width(HWND hwnd, int width);

// The message box block of front ends without a display:
//   "\n=== Message box: <caption> ===\n<text>\n=== [OK] ===\n\n"
// (a text not ending in a line feed gets one; a null caption shows "Error").
void write_message_box_block(FILE* out, const char* text, const char* caption);
// CLOCK_MONOTONIC in nanoseconds.
int64_t monotonic_ns();
// The instance handle a program's entry passes to WinMain: the usual load
// address of a Windows program's image.
inline HINSTANCE program_instance() {
  return reinterpret_cast<HINSTANCE>(uintptr_t{0x400000});
}

}  // namespace platform
