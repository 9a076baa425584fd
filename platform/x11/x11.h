// Private to the X11 front end: the driver's state and what its files
// (x11.cpp lifecycle and hooks, draw.cpp, input.cpp, selection.cpp, popup.cpp
// with message_box.cpp and menu.cpp) call of each other. Nothing outside
// platform/x11/ includes this.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xft/Xft.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/frontend.h"
#include "platform/shown_rows.h"
#include "platform/win32.h"
#include "platform/window_state.h"
#include "platform/x11/x11_counts.h"

namespace platform::x11 {

// The system colours we draw with (draw.cpp holds their values).
enum ColorId {
  kWindow,
  kFace,
  kText,
  kFrame,
  kShadow,
  kDarkShadow,
  kLight,
  kHighlight,
  kHighlightText,
  kTrack,
  kThumb,
  kThumbActive,
  kArrow,
  kArrowDisabled,
  kButton,
  kButtonEdge,
  kError,
  kGrayText,
  kColorCount
};

struct Font {
  XftFont* xft = nullptr;
  FontMetrics cell{};
  int baseline = 0;  // from the top of a line
};

struct XWin {
  HWND hwnd = nullptr;
  ::Window xid = 0;
  XftDraw* draw = nullptr;
  bool top_level = false;
  bool gone = false;  // destroyed from outside (the X window no longer exists)
  int width = 0, height = 0;
  std::string title;  // a top-level window's, as the desktop was given it
  ShownEdit shown;    // what an EDIT's rows and scroll bar show
};

// Everything the driver holds between calls: the connection, its atoms,
// fonts and colours, the popup state and the selections we serve.
struct Driver {
  Display* dpy = nullptr;
  int screen = 0;
  Visual* visual = nullptr;
  Colormap colormap = 0;
  int depth = 0;
  XftColor colors[kColorCount] = {};
  GC gc = nullptr;
  XIM xim = nullptr;
  XIC xic = nullptr;
  ::Window xic_window = 0;
  Atom wm_protocols = 0, wm_delete = 0, net_wm_name = 0, utf8_string = 0, net_wm_ping = 0;
  Atom net_wm_pid = 0, net_wm_window_type = 0, net_wm_type_dialog = 0, net_wm_state = 0;
  Atom net_wm_state_above = 0;
  std::unordered_map<::Window, HWND> by_xid;
  std::unordered_map<HFONT, Font> fonts;
  Font default_font;  // default_font(): opened at its first use
  bool default_font_opened = false;
  Font system_font;  // boxes without WM_SETFONT
  XftFont* dialog_font = nullptr;  // the message box's text, opened at its first use
  int64_t last_check_ns = 0;  // when the connection was last read
  unsigned idle_passes = 0;    // polls that found Xlib's queue empty
  bool in_modal = false;
  bool close_after_modal = false;
  Counts counts;
  // Selections.
  ::Window selection_window = 0;  // owns our selections, receives pastes
  Atom clipboard = 0, targets = 0, incr = 0, text_atom = 0, paste_property = 0;
  std::string owned[2];  // what we serve, by slot (CLIPBOARD, PRIMARY)
  bool owns[2] = {false, false};
  HWND paste_target = nullptr;  // the EDIT waiting for another client's text
  Atom paste_selection = 0, paste_asked = 0;
  unsigned paste_properties_given_up = 0;  // to refused INCR transfers
  Time last_time = CurrentTime;            // of the last input event, for ICCCM requests
};

extern Driver driver;

// --- x11.cpp: the windows -----------------------------------------------------
XWin* rec(HWND hwnd);
bool usable();  // the display is open
void set_title(::Window xid, std::string_view title);
void set_top_level_properties(::Window xid, int x, int y, int width, int height, bool fixed);
inline constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                   ButtonReleaseMask | Button1MotionMask | StructureNotifyMask |
                                   FocusChangeMask;

// --- draw.cpp --------------------------------------------------------------------
void allocate_colors();
Font load_font(const char* family, FontMetrics cell, int weight, bool italic);
Font load_system_font();
const Font& default_font();
void close_fonts();
// The system's message font: a proportional sans face (Liberation Sans or
// DejaVu Sans, as fontconfig finds them) at the size of Windows' message
// boxes; null when no font opens.
XftFont* dialog_font();
// Width in pixels of `text` (bytes of the code page) in a proportional font,
// and the same text drawn from (x, baseline).
int text_width(XftFont* font, std::string_view text);
void draw_text(XftDraw* draw, XftFont* font, ColorId color, int x, int baseline,
               std::string_view text);
void fill(XWin& w, ColorId c, int x, int y, int width, int height);
void frame_rect(XWin& w, ColorId c, int x, int y, int width, int height);
// Characters of `text` (bytes of the code page) on a baseline, character i
// from x + xs[i]; draw_cells places them at consecutive cells of the font.
void draw_glyphs(XftDraw* draw, XftFont* font, ColorId color, int x, int baseline,
                 std::string_view text, const std::vector<int>& xs);
void draw_cells(XftDraw* draw, const Font& font, ColorId color, int x, int baseline,
                std::string_view text);
// Draws what changed of every window, then flushes.
void draw_dirty();

// --- input.cpp -----------------------------------------------------------------
// The virtual-key code of an X key, from its unshifted symbol (0: none).
UINT vk_for_keysym(KeySym sym);
// An event of the core's windows (or of the selections); input is dropped
// while a popup is up.
void handle_event(XEvent& ev);
void drain_events();
// Closing a top-level window from the window manager: WM_CLOSE, behind the
// input already fed (after the popup, when one is up).
void request_close(HWND hwnd);

// --- keymap.cpp: keys through a keymap that changes under them ----------------
// A second connection, on a thread of its own (the layer's one thread; the
// header of keymap.cpp says why), that reads each keymap change as it is
// announced (started when a top-level window first shows, again a no-op
// after that; stopped before the display closes).
void start_keymap_watch();
void stop_keymap_watch();
// The watcher's own connection, once open (the I/O error handler leaves it to
// its thread).
bool is_keymap_watch_display(Display* dpy);
// Takes a keymap change announced on the window's connection, in its place
// among the key events; false for any other event.
bool take_keymap_change(XEvent& ev);
// The keysyms of a key whose binding changed (its first level, and the one
// its modifiers pick), as read when the change was announced; false for a
// key Xlib looks up itself.
bool keysyms_of_changed_key(const XKeyEvent& ev, KeySym& base, KeySym& sym);

// --- selection.cpp: CLIPBOARD and PRIMARY --------------------------------------
void set_selection(Selection which, std::string_view text);
void request_paste(HWND target, Selection which);
bool clipboard_has_text();
void answer_selection_request(const XSelectionRequestEvent& r);
void on_selection_clear(const XSelectionClearEvent& e);
void on_selection_notify(const XSelectionEvent& e);

// --- popup.cpp: the one loop of the message box and the menu --------------------
// A window of ours on the root at (x, y) of the screen, width by height.
XWin create_popup(int x, int y, int width, int height, XSetWindowAttributes& attributes,
                  unsigned long mask);
// Holds the caller while the popup is up: its events go to `on_event` (true:
// done) until then, or until it is destroyed; the core's windows are drawn
// and selection requests answered meanwhile. Then
// the popup goes (and the grabs, when `grabbed`), and a close of the main
// window asked for meanwhile is made.
void run_popup(XWin& popup, bool grabbed, const std::function<bool(XEvent&)>& on_event);

// --- message_box.cpp, menu.cpp ------------------------------------------------------
int show_message_box(HWND owner, const char* text, const char* caption, UINT type);
UINT track_menu(HWND owner, std::span<const MenuItem> items, int x, int y);

}  // namespace platform::x11
