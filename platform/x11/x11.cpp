// The X11 front end: a real window on a Linux desktop, drawn with Xlib, Xft and
// fontconfig.
//
// Every window of the core becomes an X window: a top-level window is a frame
// of its own, a child is an X subwindow of its parent at its client position.
// The core keeps all state (text, wrapped lines, first visible line, caret,
// focus); this file only draws it and turns X input into the core's input.
//
// Decisions of ours, where the game asks nothing precise:
// - Window size: the X window of a top-level window has the size given to
//   CreateWindowExA (800 by 400 for the game) and is placed at the position
//   given, through WM_NORMAL_HINTS. The window manager adds its caption and
//   border outside it, as it does for every X client. WS_EX_CLIENTEDGE is a
//   2-pixel sunken edge drawn inside; the client area, to which children are
//   relative, starts inside that edge (kClientEdgePx).
// - Text is in the 8-bit ANSI code page (Windows-1252): bytes are drawn as
//   their 1252 characters, and typed characters outside that set type nothing.
// - Fonts: the cell metrics are the core's (frontend.h); we ask fontconfig for
//   the requested face ("Courier New" gives the metric-compatible Liberation
//   Mono) at the largest pixel size whose glyphs fit that cell, and put every
//   character at its cell, so what is drawn is exactly the core's line model.
//   The default font is the system's "monospace" at the default cell.
// - Drawing is deferred to the poll at the next empty queue, as WM_PAINT is:
//   a command that writes twenty pieces draws once. Each visible line is
//   compared with what is on the screen and only the lines that differ are
//   drawn again.
// - X is asked for input at most once a millisecond when nothing is queued on
//   our side, so an idle pass costs a clock read and, now and then, one
//   readiness check of the connection.
// - MessageBoxA: a dialog of our own with the caption, the text, the error
//   icon and an OK button, on top; while it is up the other windows of the
//   program are redrawn but take no input, as with an owned modal box; a
//   close request for the main window made meanwhile is honoured after.
// - The caret is steady (not blinking), a 1-pixel bar, shown in the EDIT that
//   has the focus.
// - Selection and clipboard: the core keeps the selection; a press, a drag, a
//   double click and Shift with a click reach it as pointer gestures, and a
//   selection stays highlighted when its box loses the focus (the loop moves
//   the focus after every key, and the player still wants to see what Ctrl+C
//   will copy). Copies go to CLIPBOARD, selections to PRIMARY; we serve them
//   from a window of our own that is never mapped, as TARGETS, UTF8_STRING,
//   STRING and TEXT, with "\r\n" turned into "\n", until another client
//   takes them. Pastes from other clients are asked for with XConvertSelection
//   (UTF8_STRING, then STRING) and inserted when the answer comes, in the
//   order of the keys around them. INCR transfers are refused: no line the
//   game reads is that long, so a huge paste pastes nothing. What other
//   clients send is read bounded (kMaxPasteBytes) and decoded defensively.
// - A Ctrl key pressed alone is no key message: on the system the loop would
//   see it and move the focus to the input box before C arrives, so that
//   Ctrl+C could never copy from the output box. Shift and Alt alone are keys
//   as before. Ctrl with a key types nothing unless the key gives a control
//   character (Ctrl+C is 3), which the EDIT takes as its shortcut.
// - The context menu (right button, released over an EDIT) is a small popup
//   of our own drawing that holds the loop while it is up, as the system's
//   menu does; Escape or a click outside it dismisses it.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xft/Xft.h>
#include <X11/keysym.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/frontend.h"
#include "platform/window_state.h"
#include "platform/win32.h"
#include "platform/x11/x11_counts.h"

namespace platform {
namespace {

// ---------------------------------------------------------------------------
// Look
// ---------------------------------------------------------------------------

struct Rgb {
  unsigned short r, g, b;
};

constexpr Rgb kWindowRgb{0xFFFF, 0xFFFF, 0xFFFF};      // COLOR_WINDOW
constexpr Rgb kFaceRgb{0xF0F0, 0xF0F0, 0xF0F0};        // COLOR_3DFACE: read-only boxes
constexpr Rgb kTextRgb{0x0000, 0x0000, 0x0000};        // COLOR_WINDOWTEXT
constexpr Rgb kFrameRgb{0x0000, 0x0000, 0x0000};       // COLOR_WINDOWFRAME: WS_BORDER
constexpr Rgb kShadowRgb{0xA0A0, 0xA0A0, 0xA0A0};      // COLOR_3DSHADOW
constexpr Rgb kDarkShadowRgb{0x6969, 0x6969, 0x6969};  // COLOR_3DDKSHADOW
constexpr Rgb kLightRgb{0xE3E3, 0xE3E3, 0xE3E3};       // COLOR_3DLIGHT
constexpr Rgb kHighlightRgb{0x0000, 0x7878, 0xD7D7};   // COLOR_HIGHLIGHT
constexpr Rgb kHighlightTextRgb{0xFFFF, 0xFFFF, 0xFFFF};
constexpr Rgb kTrackRgb{0xF0F0, 0xF0F0, 0xF0F0};  // scroll bar track
constexpr Rgb kThumbRgb{0xCDCD, 0xCDCD, 0xCDCD};
constexpr Rgb kThumbActiveRgb{0xA6A6, 0xA6A6, 0xA6A6};
constexpr Rgb kArrowRgb{0x6060, 0x6060, 0x6060};
constexpr Rgb kArrowDisabledRgb{0xBFBF, 0xBFBF, 0xBFBF};
constexpr Rgb kButtonRgb{0xE1E1, 0xE1E1, 0xE1E1};
constexpr Rgb kButtonEdgeRgb{0x0000, 0x7878, 0xD7D7};
constexpr Rgb kErrorRgb{0xE8E8, 0x1111, 0x2323};
constexpr Rgb kGrayTextRgb{0x6D6D, 0x6D6D, 0x6D6D};  // COLOR_GRAYTEXT: greyed menu items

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

constexpr Rgb kPalette[kColorCount] = {
    kWindowRgb, kFaceRgb,          kTextRgb,          kFrameRgb,      kShadowRgb, kDarkShadowRgb,
    kLightRgb,  kHighlightRgb,     kHighlightTextRgb, kTrackRgb,      kThumbRgb,  kThumbActiveRgb,
    kArrowRgb,  kArrowDisabledRgb, kButtonRgb,        kButtonEdgeRgb, kErrorRgb,  kGrayTextRgb};

// How often X is asked for input when nothing is waiting on our side.
constexpr int64_t kPollIntervalNs = 1'000'000;
// The most of another client's selection we read (in bytes): far more than
// any box takes, and a bound on what outside data can make us hold.
constexpr long kMaxPasteBytes = 65536;

// Windows-1252 characters of the bytes 0x80-0x9F (0 where the code page has
// none); every other byte is its Latin-1 character.
constexpr unsigned short kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character a byte of the text stands for; 0 for bytes shown as blanks.
unsigned int char_of_byte(unsigned char b) {
  if (b < 0x20 || b == 0x7F) return 0;
  if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
  return b;
}

// The byte that types a character, or -1 when the code page has none.
int byte_of_char(unsigned int ucs) {
  if (ucs < 0x80 || (ucs >= 0xA0 && ucs <= 0xFF)) return static_cast<int>(ucs);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == ucs) return 0x80 + i;
  return -1;
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

struct Font {
  XftFont* xft = nullptr;
  FontMetrics cell{};
  int baseline = 0;  // from the top of a line
};

// What a line of a box shows, to tell whether it must be drawn again.
struct ShownLine {
  std::string text;
  long sel_from = -1, sel_to = -1;  // columns of the selection on this line
  long caret = -1;                  // column of the caret, -1 when not here
  bool operator==(const ShownLine&) const = default;
};

struct ShownScrollBar {
  int first = -1, count = -1, visible = -1;
  ScrollBarPart pressed = ScrollBarPart::Nowhere;
  bool operator==(const ShownScrollBar&) const = default;
};

struct XWin {
  HWND hwnd = nullptr;
  ::Window xid = 0;
  XftDraw* draw = nullptr;
  bool top_level = false;
  bool gone = false;  // destroyed from outside (the X window no longer exists)
  int width = 0, height = 0;
  bool full = true;   // exposed or new: everything is drawn again
  bool dirty = true;  // state may have changed: compare and draw what differs
  std::vector<ShownLine> lines;
  ShownScrollBar bar;
};

struct X11 {
  Display* dpy = nullptr;
  int screen = 0;
  Visual* visual = nullptr;
  Colormap colormap = 0;
  int depth = 0;
  bool dead = false;  // the connection broke: no X call is made any more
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
  Font default_font;
  bool any_dirty = false;
  int64_t last_check_ns = 0;
  bool in_modal = false;
  bool close_after_modal = false;
  X11Counts counts;
  // Selections.
  ::Window selection_window = 0;  // owns our selections, receives pastes
  Atom clipboard = 0, targets = 0, incr = 0, text_atom = 0, paste_property = 0;
  std::string owned[2];  // what we serve, by slot (CLIPBOARD, PRIMARY)
  bool owns[2] = {false, false};
  HWND paste_target = nullptr;  // the EDIT waiting for another client's text
  Atom paste_selection = 0, paste_asked = 0;
  Time last_time = CurrentTime;  // of the last input event, for ICCCM requests
};

X11 g;

XWin* rec(HWND hwnd) {
  return static_cast<XWin*>(window_front_end_data(hwnd));
}

bool usable() {
  return g.dpy && !g.dead;
}

// The modal loops (message box, menu) wait on the connection rather than in
// XNextEvent, so that a server that goes away ends them instead of leaving
// nothing to read. False once the connection is no longer usable.
bool next_modal_event(XEvent& ev) {
  while (usable()) {
    if (XPending(g.dpy) > 0) {
      XNextEvent(g.dpy, &ev);
      return true;
    }
    pollfd p{ConnectionNumber(g.dpy), POLLIN, 0};
    poll(&p, 1, 100);
  }
  return false;
}

void mark_dirty(HWND hwnd) {
  if (XWin* w = rec(hwnd)) {
    w->dirty = true;
    g.any_dirty = true;
  }
}

void mark_full(XWin* w) {
  w->full = w->dirty = true;
  g.any_dirty = true;
}

int ignore_x_error(Display*, XErrorEvent*) {
  // Requests on a window destroyed from outside fail; the core still holds
  // the window until the game destroys it, and nothing else can go wrong in
  // a way we could mend here.
  return 0;
}

int note_io_error(Display*) {
  g.dead = true;
  return 0;
}

void io_error_exit(Display*, void*) {
  // The server went away: the player can no longer see or close the window,
  // so the game is told to close, as when the window manager closes it.
  g.dead = true;
  post_close();
}

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

XftFont* open_font(const char* family, double pixel_size, int weight, bool italic) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddDouble(p, FC_PIXEL_SIZE, pixel_size);
  FcPatternAddInteger(p, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcResult result;
  FcPattern* match = XftFontMatch(g.dpy, g.screen, p, &result);
  FcPatternDestroy(p);
  if (!match) return nullptr;
  return XftFontOpenPattern(g.dpy, match);  // takes the pattern
}

int advance_of(XftFont* f) {
  XGlyphInfo gi;
  XftTextExtents8(g.dpy, f, reinterpret_cast<const FcChar8*>("M"), 1, &gi);
  return gi.xOff;
}

// The largest size of the face whose glyphs fit the cell.
Font load_font(const char* family, FontMetrics cell, int weight, bool italic) {
  Font out;
  out.cell = cell;
  for (double size = cell.line_height; size >= 4.0; size -= 0.5) {
    XftFont* f = open_font(family, size, weight, italic);
    if (!f) break;
    if ((advance_of(f) <= cell.char_width && f->ascent + f->descent <= cell.line_height) ||
        size - 0.5 < 4.0) {
      out.xft = f;
      break;
    }
    XftFontClose(g.dpy, f);
  }
  if (out.xft) {
    int room = cell.line_height - (out.xft->ascent + out.xft->descent);
    out.baseline = std::max(0, room / 2) + out.xft->ascent;
  }
  return out;
}

const Font& font_for(HFONT handle) {
  if (!handle) return g.default_font;
  auto it = g.fonts.find(handle);
  if (it != g.fonts.end()) return it->second;
  const FontInfo* info = font_info(handle);
  Font f;
  if (info) {
    const char* face = info->face[0] ? info->face : "monospace";
    f = load_font(face, font_metrics(handle), info->weight, info->italic);
  }
  if (!f.xft) f = g.default_font;
  f.cell = font_metrics(handle);
  return g.fonts.emplace(handle, f).first->second;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void fill(XWin& w, ColorId c, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  XftDrawRect(w.draw, &g.colors[c], x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
}

void frame_rect(XWin& w, ColorId c, int x, int y, int width, int height) {
  fill(w, c, x, y, width, 1);
  fill(w, c, x, y + height - 1, width, 1);
  fill(w, c, x, y, 1, height);
  fill(w, c, x + width - 1, y, 1, height);
}

// Characters of `text` at consecutive cells from (x, baseline).
void draw_cells(XftDraw* draw, const Font& font, ColorId color, int x, int baseline,
                std::string_view text) {
  if (!font.xft || text.empty()) return;
  std::vector<XftCharSpec> specs;
  specs.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned int ucs = char_of_byte(static_cast<unsigned char>(text[i]));
    if (ucs == 0 || ucs == ' ') continue;
    specs.push_back(XftCharSpec{ucs,
                                static_cast<short>(x + static_cast<int>(i) * font.cell.char_width),
                                static_cast<short>(baseline)});
  }
  if (!specs.empty())
    XftDrawCharSpec(draw, &g.colors[color], font.xft, specs.data(), static_cast<int>(specs.size()));
}

// One line of an EDIT's text area at (x, y), with its selection and caret.
void draw_line(XWin& w, const Font& font, ColorId background, int x, int y, int width,
               const ShownLine& line) {
  const int cw = font.cell.char_width, lh = font.cell.line_height;
  ++g.counts.lines;
  fill(w, background, x, y, width, lh);
  if (line.sel_from >= 0 && line.sel_to > line.sel_from) {
    int sx = x + static_cast<int>(line.sel_from) * cw;
    int sw = static_cast<int>(line.sel_to - line.sel_from) * cw;
    fill(w, kHighlight, sx, y, std::min(sw, x + width - sx), lh);
  }
  // Text outside the selection, then the selected part in its own colour.
  std::string plain = line.text, picked(line.text.size(), ' ');
  for (long i = std::max(0L, line.sel_from); i < std::min<long>(line.sel_to, plain.size()); ++i) {
    picked[static_cast<size_t>(i)] = plain[static_cast<size_t>(i)];
    plain[static_cast<size_t>(i)] = ' ';
  }
  draw_cells(w.draw, font, kText, x, y + font.baseline, plain);
  if (line.sel_to > line.sel_from)
    draw_cells(w.draw, font, kHighlightText, x, y + font.baseline, picked);
  if (line.caret >= 0) {
    int cx = x + static_cast<int>(line.caret) * cw;
    if (cx < x + width) fill(w, kText, cx, y, 1, lh);
  }
}

// The columns of [from, to) that fall on a line beginning at `begin` with
// `length` characters; -1 when the selection misses the line.
void selection_on_line(size_t sel_b, size_t sel_e, size_t begin, size_t length, ShownLine& out) {
  if (sel_b >= sel_e || sel_e <= begin || sel_b > begin + length) return;
  size_t from = std::max(sel_b, begin), to = std::min(sel_e, begin + length);
  if (to <= from) return;
  out.sel_from = static_cast<long>(from - begin);
  out.sel_to = static_cast<long>(to - begin);
}

void draw_scroll_arrow(XWin& w, int x, int y, int size, bool up, bool enabled) {
  ColorId c = enabled ? kArrow : kArrowDisabled;
  int cx = x + size / 2, cy = y + size / 2;
  for (int i = 0; i < 4; ++i) {
    int row = up ? cy - 2 + i : cy + 1 - i;
    fill(w, c, cx - i, row, 2 * i + 1, 1);
  }
}

void draw_scroll_bar(HWND hwnd, XWin& w, bool force) {
  const ScrollBarInfo b = edit_scroll_bar(hwnd);
  ShownScrollBar now{edit_first_visible_line(hwnd), edit_line_count(hwnd), edit_visible_lines(hwnd),
                     b.pressed};
  if (!force && now == w.bar) return;
  w.bar = now;
  ++g.counts.scroll_bars;
  fill(w, kTrack, b.x, b.top, kScrollBarPx, b.bottom - b.top);
  bool enabled = b.thumb_length > 0;
  draw_scroll_arrow(w, b.x, b.top, kScrollBarPx, true, enabled);
  draw_scroll_arrow(w, b.x, b.track_bottom, kScrollBarPx, false, enabled);
  if (enabled) {
    bool active = b.pressed == ScrollBarPart::Thumb;
    fill(w, active ? kThumbActive : kThumb, b.x + 1, b.thumb_top, kScrollBarPx - 2, b.thumb_length);
  }
}

void draw_multiline(HWND hwnd, XWin& w) {
  const Font& font = font_for(window_font(hwnd));
  const bool read_only = window_style(hwnd) & ES_READONLY;
  const ColorId background = read_only ? kFace : kWindow;
  const int f = window_frame_px(hwnd);
  const int x = f + kEditMarginPx, y0 = f;
  const bool bar = edit_scroll_bar(hwnd).shown;
  int area = w.width - 2 * f - (bar ? kScrollBarPx : 0);
  if (w.full) {
    fill(w, background, f, f, area, w.height - 2 * f);
    if (window_style(hwnd) & WS_BORDER) frame_rect(w, kFrame, 0, 0, w.width, w.height);
  }
  const int visible = edit_visible_lines(hwnd);
  const int first = edit_first_visible_line(hwnd);
  std::span<const LineSpan> spans = edit_lines(hwnd);
  std::string_view text = window_text(hwnd);
  const bool focused = GetFocus() == hwnd;
  const size_t caret = edit_caret(hwnd), sb = edit_sel_begin(hwnd), se = edit_sel_end(hwnd);
  if (w.full || w.lines.size() != static_cast<size_t>(visible)) {
    w.lines.assign(static_cast<size_t>(visible), ShownLine{});
    w.full = true;
  }
  for (int row = 0; row < visible; ++row) {
    ShownLine line;
    size_t index = static_cast<size_t>(first + row);
    if (index < spans.size()) {
      const LineSpan& s = spans[index];
      line.text.assign(text.substr(s.begin, s.length));
      selection_on_line(sb, se, s.begin, s.length, line);
      // The caret belongs to the last line that starts at or before it.
      bool last = index + 1 == spans.size() || spans[index + 1].begin > caret;
      if (focused && caret >= s.begin && caret <= s.begin + s.length && last)
        line.caret = static_cast<long>(caret - s.begin);
    }
    ShownLine& shown = w.lines[static_cast<size_t>(row)];
    if (!w.full && shown == line) continue;
    draw_line(w, font, background, x, y0 + row * font.cell.line_height, area - kEditMarginPx, line);
    shown = std::move(line);
  }
  if (bar) draw_scroll_bar(hwnd, w, w.full);
}

void draw_single_line(HWND hwnd, XWin& w) {
  const Font& font = font_for(window_font(hwnd));
  const bool read_only = window_style(hwnd) & ES_READONLY;
  const ColorId background = read_only ? kFace : kWindow;
  const int f = window_frame_px(hwnd);
  const int x = f + kEditMarginPx;
  const int inner = w.width - 2 * f;
  const int columns = std::max(1, edit_columns(hwnd));
  std::string_view text = window_text(hwnd);
  const size_t caret = edit_caret(hwnd);
  ShownLine line;
  size_t from = std::min(text.size(), static_cast<size_t>(edit_first_visible_column(hwnd)));
  line.text.assign(text.substr(from, static_cast<size_t>(columns)));
  selection_on_line(edit_sel_begin(hwnd), edit_sel_end(hwnd), from, line.text.size(), line);
  if (GetFocus() == hwnd) line.caret = static_cast<long>(caret - from);
  if (w.lines.size() != 1) w.lines.assign(1, ShownLine{}), w.full = true;
  if (w.full) {
    fill(w, background, f, f, inner, w.height - 2 * f);
    if (window_style(hwnd) & WS_BORDER) frame_rect(w, kFrame, 0, 0, w.width, w.height);
  } else if (w.lines[0] == line) {
    return;
  }
  // The text line sits at the top of the area, as the system's box puts it.
  draw_line(w, font, background, x, f, inner - 2 * kEditMarginPx, line);
  w.lines[0] = std::move(line);
}

void draw_plain(HWND hwnd, XWin& w) {
  if (!w.full) return;
  fill(w, kWindow, 0, 0, w.width, w.height);
  if (window_ex_style(hwnd) & WS_EX_CLIENTEDGE) {
    // Sunken: shadow and dark shadow at top and left, light at bottom and right.
    fill(w, kShadow, 0, 0, w.width, 1);
    fill(w, kShadow, 0, 0, 1, w.height);
    fill(w, kDarkShadow, 1, 1, w.width - 2, 1);
    fill(w, kDarkShadow, 1, 1, 1, w.height - 2);
    fill(w, kWindow, 0, w.height - 1, w.width, 1);
    fill(w, kWindow, w.width - 1, 0, 1, w.height);
    fill(w, kLight, 1, w.height - 2, w.width - 2, 1);
    fill(w, kLight, w.width - 2, 1, 1, w.height - 2);
  } else if (window_style(hwnd) & WS_BORDER) {
    frame_rect(w, kFrame, 0, 0, w.width, w.height);
  }
}

void draw_window(HWND hwnd, XWin& w) {
  if (w.gone || !w.draw) return;
  if (w.full) ++g.counts.frames;
  if (is_multiline_edit(hwnd))
    draw_multiline(hwnd, w);
  else if (is_edit(hwnd))
    draw_single_line(hwnd, w);
  else
    draw_plain(hwnd, w);
  w.full = w.dirty = false;
}

void draw_dirty() {
  if (!g.any_dirty || !usable()) return;
  g.any_dirty = false;
  for (HWND hwnd : all_windows()) {
    XWin* w = rec(hwnd);
    if (w && w->dirty && window_visible(hwnd)) draw_window(hwnd, *w);
  }
  XFlush(g.dpy);
  ++g.counts.flushes;
}

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  for (unsigned char b : s) {
    unsigned int c = char_of_byte(b);
    if (c == 0) c = b;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void set_title(::Window xid, std::string_view title) {
  std::string latin1(title);
  XStoreName(g.dpy, xid, latin1.c_str());
  std::string utf8 = latin1_to_utf8(title);
  XChangeProperty(g.dpy, xid, g.net_wm_name, g.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
}

void set_top_level_properties(::Window xid, int x, int y, int width, int height, bool fixed) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    hints->flags = USPosition | PPosition | USSize | PSize;
    hints->x = x;
    hints->y = y;
    hints->width = width;
    hints->height = height;
    if (fixed) {
      hints->flags |= PMinSize | PMaxSize;
      hints->min_width = hints->max_width = width;
      hints->min_height = hints->max_height = height;
    }
    XSetWMNormalHints(g.dpy, xid, hints);
    XFree(hints);
  }
  XWMHints* wm = XAllocWMHints();
  if (wm) {
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(g.dpy, xid, wm);
    XFree(wm);
  }
  XClassHint* cls = XAllocClassHint();
  if (cls) {
    char name[] = "vorlindar";
    char klass[] = "Vorlindar";
    cls->res_name = name;
    cls->res_class = klass;
    XSetClassHint(g.dpy, xid, cls);
    XFree(cls);
  }
  Atom protocols[] = {g.wm_delete, g.net_wm_ping};
  XSetWMProtocols(g.dpy, xid, protocols, 2);
  // _NET_WM_PID names a process on the machine that WM_CLIENT_MACHINE names.
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    char* list[] = {host};
    XTextProperty machine;
    if (XStringListToTextProperty(list, 1, &machine)) {
      XSetWMClientMachine(g.dpy, xid, &machine);
      XFree(machine.value);
    }
  }
  long pid = static_cast<long>(getpid());
  XChangeProperty(g.dpy, xid, g.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
}

const long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                        ButtonReleaseMask | Button1MotionMask | StructureNotifyMask |
                        FocusChangeMask;

void bind_input_context(::Window xid) {
  if (!g.xim || g.xic) return;
  g.xic = XCreateIC(g.xim, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid,
                    XNFocusWindow, xid, nullptr);
  if (g.xic) g.xic_window = xid;
}

void on_window_created(HWND hwnd) {
  if (!usable()) return;
  Rect r = window_rect(hwnd);
  HWND parent = window_parent(hwnd);
  XWin* parent_rec = parent ? rec(parent) : nullptr;
  if (parent && !parent_rec) return;
  auto w = std::make_unique<XWin>();
  w->hwnd = hwnd;
  w->top_level = parent == nullptr;
  w->width = std::max(1, r.width);
  w->height = std::max(1, r.height);
  bool read_only = is_edit(hwnd) && (window_style(hwnd) & ES_READONLY);
  XSetWindowAttributes a{};
  a.background_pixel = g.colors[read_only ? kFace : kWindow].pixel;
  a.border_pixel = 0;
  a.colormap = g.colormap;
  a.bit_gravity = NorthWestGravity;
  a.event_mask = kEventMask;
  unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask;
  ::Window parent_xid = RootWindow(g.dpy, g.screen);
  int x = r.x, y = r.y;
  if (parent_rec) {
    parent_xid = parent_rec->xid;
    x += window_frame_px(parent);
    y += window_frame_px(parent);
    // Children take no keyboard events of their own: keys reach the frame,
    // which hands them to the window with the core's focus.
    a.event_mask &= ~(KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    a.do_not_propagate_mask = 0;
  }
  w->xid =
      XCreateWindow(g.dpy, parent_xid, x, y, static_cast<unsigned>(w->width),
                    static_cast<unsigned>(w->height), 0, g.depth, InputOutput, g.visual, mask, &a);
  if (!w->xid) return;
  w->draw = XftDrawCreate(g.dpy, w->xid, g.visual, g.colormap);
  if (w->top_level) {
    set_top_level_properties(w->xid, r.x, r.y, w->width, w->height, false);
    set_title(w->xid, window_text(hwnd));
    bind_input_context(w->xid);
  } else if (window_visible(hwnd)) {
    XMapWindow(g.dpy, w->xid);
  }
  g.by_xid[w->xid] = hwnd;
  set_window_front_end_data(hwnd, w.release());
  mark_dirty(hwnd);
}

void on_window_destroyed(HWND hwnd) {
  XWin* w = rec(hwnd);
  if (!w) return;
  set_window_front_end_data(hwnd, nullptr);
  if (usable()) {
    if (w->draw) XftDrawDestroy(w->draw);
    if (g.xic && g.xic_window == w->xid) {
      XDestroyIC(g.xic);
      g.xic = nullptr;
      g.xic_window = 0;
    }
    if (!w->gone) XDestroyWindow(g.dpy, w->xid);
    XFlush(g.dpy);
  }
  g.by_xid.erase(w->xid);
  delete w;
}

void on_window_shown(HWND hwnd, bool visible) {
  XWin* w = rec(hwnd);
  if (!w || w->gone || !usable()) return;
  if (visible) {
    XMapWindow(g.dpy, w->xid);
    // A parent mapped after its children shows them as well.
    for (HWND child : window_children(hwnd))
      if (XWin* c = rec(child); c && window_visible(child)) XMapWindow(g.dpy, c->xid);
    mark_full(w);
  } else {
    XUnmapWindow(g.dpy, w->xid);
  }
  XFlush(g.dpy);
}

void on_window_updated(HWND hwnd) {
  if (!usable()) return;
  // Paint now, as UpdateWindow sends WM_PAINT at once.
  if (XWin* w = rec(hwnd); w && window_visible(hwnd)) draw_window(hwnd, *w);
  for (HWND child : window_children(hwnd))
    if (XWin* c = rec(child); c && c->dirty && window_visible(child)) draw_window(child, *c);
  XFlush(g.dpy);
}

void on_text_changed(HWND hwnd, size_t) {
  XWin* w = rec(hwnd);
  if (!w) return;
  if (w->top_level && usable() && !w->gone) set_title(w->xid, window_text(hwnd));
  mark_dirty(hwnd);
}

void on_focus_changed(HWND old_focus, HWND new_focus) {
  mark_dirty(old_focus);
  mark_dirty(new_focus);
}

void on_font_changed(HWND hwnd) {
  if (XWin* w = rec(hwnd)) mark_full(w);
}

// ---------------------------------------------------------------------------
// Selections (CLIPBOARD and PRIMARY)
// ---------------------------------------------------------------------------

int slot_of(Selection which) {
  return which == Selection::Clipboard ? 0 : 1;
}

Atom atom_of(Selection which) {
  return which == Selection::Clipboard ? g.clipboard : XA_PRIMARY;
}

// A box's text for other programs: "\r\n" becomes "\n".
std::string unix_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// STRING is Latin-1: the code page's own characters of 0x80-0x9F have no
// place in it and become '?'.
std::string latin1_of(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b < 0xA0) c = '?';
  }
  return out;
}

// Another client's UTF-8 in the code page: characters it has no byte for are
// dropped, and so is every malformed or overlong sequence.
std::string code_page_of_utf8(const unsigned char* s, size_t n) {
  static constexpr unsigned int kLeast[] = {0, 0x80, 0x800, 0x10000};
  std::string out;
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    // A stray continuation byte, or a sequence cut short by the end.
    if (extra < 0 || n - i <= static_cast<size_t>(extra)) {
      ++i;
      continue;
    }
    unsigned int c = extra == 0 ? b : (b & (0x3Fu >> extra));
    int k = 1;
    for (; k <= extra && (s[i + static_cast<size_t>(k)] & 0xC0) == 0x80; ++k)
      c = (c << 6) | (s[i + static_cast<size_t>(k)] & 0x3Fu);
    if (k <= extra) {
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (c < kLeast[extra]) continue;  // overlong
    int byte = byte_of_char(c);
    if (byte >= 0) out += static_cast<char>(byte);
  }
  return out;
}

// Latin-1 in the code page: its C1 controls (0x80-0x9F) are no characters.
std::string code_page_of_latin1(const unsigned char* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    if (s[i] < 0x80 || s[i] >= 0xA0) out += static_cast<char>(s[i]);
  return out;
}

void x11_set_selection(Selection which, std::string_view text) {
  if (!usable() || !g.selection_window) return;
  int i = slot_of(which);
  g.owned[i].assign(text);
  Atom sel = atom_of(which);
  XSetSelectionOwner(g.dpy, sel, g.selection_window, g.last_time);
  g.owns[i] = XGetSelectionOwner(g.dpy, sel) == g.selection_window;
  if (!g.owns[i]) g.owned[i].clear();
}

// The largest property one request can carry on this connection.
size_t max_property_bytes() {
  long units = XExtendedMaxRequestSize(g.dpy);
  if (units == 0) units = XMaxRequestSize(g.dpy);
  return static_cast<size_t>(std::max(0L, units * 4 - 1024));
}

// Another client asks for one of our selections (ICCCM 2.2).
void answer_selection_request(const XSelectionRequestEvent& r) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = g.dpy;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  // Clients of an old convention name no property: the target is used.
  Atom property = r.property == None ? r.target : r.property;
  int i = r.selection == g.clipboard ? 0 : r.selection == XA_PRIMARY ? 1 : -1;
  if (i >= 0 && g.owns[i] && r.owner == g.selection_window) {
    if (r.target == g.targets) {
      Atom list[] = {g.targets, g.utf8_string, XA_STRING, g.text_atom};
      XChangeProperty(g.dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), 4);
      reply.xselection.property = property;
    } else if (r.target == g.utf8_string || r.target == XA_STRING || r.target == g.text_atom) {
      std::string lf = unix_line_ends(g.owned[i]);
      bool utf8 = r.target == g.utf8_string;
      std::string data = utf8 ? latin1_to_utf8(lf) : latin1_of(lf);
      // Too big for one property: refused rather than sent in INCR pieces.
      if (data.size() <= max_property_bytes()) {
        XChangeProperty(g.dpy, r.requestor, property, utf8 ? g.utf8_string : XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        reply.xselection.property = property;
      }
    }
  }
  XSendEvent(g.dpy, r.requestor, False, NoEventMask, &reply);
  XFlush(g.dpy);
}

void on_selection_clear(const XSelectionClearEvent& e) {
  int i = e.selection == g.clipboard ? 0 : e.selection == XA_PRIMARY ? 1 : -1;
  if (i < 0 || e.window != g.selection_window) return;
  g.owns[i] = false;
  g.owned[i].clear();
}

// Our own text is pasted at once; another client's when it answers, through
// the queue, so that it comes behind the input that came before it.
void x11_request_paste(HWND target, Selection which) {
  int i = slot_of(which);
  if (g.owns[i]) {
    if (!g.owned[i].empty()) post_paste(target, std::string(g.owned[i]));
    return;
  }
  if (!usable() || !g.selection_window) return;
  Atom sel = atom_of(which);
  if (XGetSelectionOwner(g.dpy, sel) == 0) return;  // nothing to paste
  g.paste_target = target;
  g.paste_selection = sel;
  g.paste_asked = g.utf8_string;
  XDeleteProperty(g.dpy, g.selection_window, g.paste_property);
  XConvertSelection(g.dpy, sel, g.utf8_string, g.paste_property, g.selection_window, g.last_time);
  XFlush(g.dpy);
}

void on_selection_notify(const XSelectionEvent& e) {
  if (!g.paste_target || e.requestor != g.selection_window || e.selection != g.paste_selection)
    return;
  HWND target = g.paste_target;
  if (e.property == None) {
    // The owner has no UTF-8: ask for Latin-1 once; then there is nothing.
    if (g.paste_asked == g.utf8_string) {
      g.paste_asked = XA_STRING;
      XConvertSelection(g.dpy, g.paste_selection, XA_STRING, g.paste_property, g.selection_window,
                        g.last_time);
      XFlush(g.dpy);
      return;
    }
    g.paste_target = nullptr;
    return;
  }
  g.paste_target = nullptr;
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(g.dpy, g.selection_window, e.property, 0, kMaxPasteBytes / 4,
                                  False, AnyPropertyType, &type, &format, &n, &after, &data);
  std::string text;
  if (status == Success && data && format == 8) {
    if (type == g.utf8_string)
      text = code_page_of_utf8(data, n);
    else if (type == XA_STRING)
      text = code_page_of_latin1(data, n);
    // INCR (a transfer in pieces) and unknown types paste nothing.
  }
  if (data) XFree(data);
  XDeleteProperty(g.dpy, g.selection_window, e.property);
  XFlush(g.dpy);
  if (!text.empty()) post_paste(target, text);
}

bool x11_clipboard_has_text() {
  return g.owns[0] || (usable() && XGetSelectionOwner(g.dpy, g.clipboard) != 0);
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

// The virtual-key code of an X key, from its unshifted symbol.
UINT vk_for_keysym(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>('0' + (sym - XK_0));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<UINT>(0x60 + (sym - XK_KP_0));
  if (sym >= XK_F1 && sym <= XK_F24) return static_cast<UINT>(0x70 + (sym - XK_F1));
  switch (sym) {
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_BackSpace:
      return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_space:
    case XK_KP_Space:
      return VK_SPACE;
    case XK_Delete:
    case XK_KP_Delete:
      return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_Prior:
    case XK_KP_Prior:
      return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
      return VK_NEXT;
    case XK_KP_Begin:
      return 0x0C;  // VK_CLEAR
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return VK_MENU;
    case XK_Pause:
      return 0x13;
    case XK_Caps_Lock:
      return 0x14;
    case XK_Print:
      return 0x2C;
    case XK_Super_L:
      return 0x5B;
    case XK_Super_R:
      return 0x5C;
    case XK_Menu:
      return 0x5D;
    case XK_KP_Multiply:
      return 0x6A;
    case XK_KP_Add:
      return 0x6B;
    case XK_KP_Separator:
      return 0x6C;
    case XK_KP_Subtract:
      return 0x6D;
    case XK_KP_Decimal:
      return 0x6E;
    case XK_KP_Divide:
      return 0x6F;
    case XK_Num_Lock:
      return 0x90;
    case XK_Scroll_Lock:
      return 0x91;
    case XK_semicolon:
      return VK_OEM_1;
    case XK_equal:
      return VK_OEM_PLUS;
    case XK_comma:
      return VK_OEM_COMMA;
    case XK_minus:
      return VK_OEM_MINUS;
    case XK_period:
      return VK_OEM_PERIOD;
    case XK_slash:
      return VK_OEM_2;
    case XK_grave:
      return VK_OEM_3;
    case XK_bracketleft:
      return VK_OEM_4;
    case XK_backslash:
      return VK_OEM_5;
    case XK_bracketright:
      return VK_OEM_6;
    case XK_apostrophe:
      return VK_OEM_7;
    case XK_less:
      return 0xE2;  // VK_OEM_102, the extra key of ISO keyboards
    default:
      return 0;
  }
}

// Keys that type no character even when X gives them one (Delete gives 127
// and the keypad's navigation keys give nothing useful).
bool types_nothing(KeySym sym) {
  switch (sym) {
    case XK_Delete:
    case XK_KP_Delete:
    case XK_Insert:
    case XK_KP_Insert:
    case XK_Home:
    case XK_KP_Home:
    case XK_End:
    case XK_KP_End:
    case XK_Left:
    case XK_KP_Left:
    case XK_Right:
    case XK_KP_Right:
    case XK_Up:
    case XK_KP_Up:
    case XK_Down:
    case XK_KP_Down:
    case XK_Prior:
    case XK_KP_Prior:
    case XK_Next:
    case XK_KP_Next:
    case XK_KP_Begin:
      return true;
    default:
      return false;
  }
}

// The first character of a UTF-8 string (0 when empty or malformed).
unsigned int first_utf8_char(const char* s, int n) {
  if (n <= 0) return 0;
  unsigned char b = static_cast<unsigned char>(s[0]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0 || n < extra + 1) return 0;
  unsigned int c = b & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return c;
}

// The character of a keysym (XLookupString knows only Latin-1).
unsigned int char_of_keysym(KeySym sym) {
  if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
    return static_cast<unsigned>(sym);
  if ((sym & 0xFF000000) == 0x01000000) return static_cast<unsigned>(sym & 0x00FFFFFF);
  if (sym == XK_EuroSign) return 0x20AC;
  return 0;
}

void on_key(XKeyEvent& ev, bool press) {
  KeySym base = XLookupKeysym(&ev, 0);
  char buf[64];
  KeySym sym = NoSymbol;
  int n = 0;
  unsigned int ucs = 0;
  if (press && g.xic && ev.window == g.xic_window) {
    Status status = 0;
    n = Xutf8LookupString(g.xic, &ev, buf, sizeof buf - 1, &sym, &status);
    if (status == XLookupChars || status == XLookupBoth) ucs = first_utf8_char(buf, n);
    if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
  } else {
    n = XLookupString(&ev, buf, sizeof buf - 1, &sym, nullptr);
    ucs = n > 0 ? static_cast<unsigned char>(buf[0]) : char_of_keysym(sym);
  }
  if (sym == NoSymbol) sym = base;
  UINT vk = vk_for_keysym(base);
  int ch = ucs ? byte_of_char(ucs) : -1;
  if (types_nothing(sym) || types_nothing(base)) ch = -1;
  if (vk == 0 && ch >= 0) vk = vk_for_char(static_cast<unsigned char>(ch));
  if (vk == 0) return;  // a key the game's code page has nothing for
  // The key state that goes with the message, as GetKeyState would give it.
  set_input_modifiers(((ev.state & ShiftMask) ? kModShift : 0u) |
                      ((ev.state & ControlMask) ? kModControl : 0u));
  // Ctrl with a key types only a control character (the EDIT's shortcuts).
  if ((ev.state & ControlMask) && ch >= 32) ch = -1;
  if (!press) {
    post_input(nullptr, (ev.state & Mod1Mask) ? WM_SYSKEYUP : WM_KEYUP, vk, key_lparam(-1));
    return;
  }
  if ((ev.state & Mod1Mask) || vk == VK_MENU) {
    // Alt combinations are system keys: they reach no edit as typing.
    post_input(nullptr, WM_SYSKEYDOWN, vk, key_lparam(-1) | (LPARAM(1) << 29));
    return;
  }
  // See the top of the file: Ctrl alone moves no focus.
  if (vk == VK_CONTROL) return;
  post_key(vk, ch);
}

// A point of a window's X window in the main window's client area, where
// the core takes pointer input.
POINT main_point(HWND hwnd, int x, int y) {
  POINT o = window_client_origin(hwnd);
  int f = window_frame_px(hwnd);
  return POINT{o.x - f + x, o.y - f + y};
}

// The keys and buttons held, as MK_* flags, from an X event's state.
WPARAM keys_held(unsigned int state) {
  return ((state & ShiftMask) ? MK_SHIFT : 0) | ((state & ControlMask) ? MK_CONTROL : 0) |
         ((state & Button1Mask) ? MK_LBUTTON : 0) | ((state & Button2Mask) ? MK_MBUTTON : 0) |
         ((state & Button3Mask) ? MK_RBUTTON : 0);
}

struct ButtonMessages {
  UINT down, up;
  WPARAM flag;
};

// The messages of the left, middle and right buttons; {0} for others.
ButtonMessages button_messages(unsigned int button) {
  switch (button) {
    case Button1:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON};
    case Button2:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON};
    case Button3:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON};
    default:
      return {0, 0, 0};
  }
}

void on_button_press(HWND hwnd, XButtonEvent& ev) {
  POINT p = main_point(hwnd, ev.x, ev.y);
  if (ev.button == Button4 || ev.button == Button5) {
    post_wheel(p.x, p.y, ev.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, keys_held(ev.state));
    return;
  }
  ButtonMessages b = button_messages(ev.button);
  if (b.down) post_pointer(b.down, p.x, p.y, keys_held(ev.state) | b.flag);
}

void on_button_release(HWND hwnd, XButtonEvent& ev) {
  ButtonMessages b = button_messages(ev.button);
  if (!b.up) return;
  POINT p = main_point(hwnd, ev.x, ev.y);
  post_pointer(b.up, p.x, p.y, keys_held(ev.state) & ~b.flag);
  // The middle button pastes the primary selection at the caret, as X
  // programs do.
  if (ev.button == Button2 && is_edit(hwnd) && !edit_read_only(hwnd))
    x11_request_paste(hwnd, Selection::Primary);
}

void on_motion(HWND hwnd, XMotionEvent& ev) {
  POINT p = main_point(hwnd, ev.x, ev.y);
  post_pointer(WM_MOUSEMOVE, p.x, p.y, keys_held(ev.state));
}

// Closing a top-level window from the window manager: WM_CLOSE, behind the
// input already fed.
void request_close(HWND hwnd) {
  if (g.in_modal) {
    g.close_after_modal = true;
    return;
  }
  if (hwnd == main_window())
    post_close();
  else
    post_input(hwnd, WM_CLOSE, 0, 0);
}

// Events of the core's windows. Input is dropped while a message box is up.
void handle_event(XEvent& ev) {
  if (ev.type == MappingNotify) {
    // The keyboard layout changed: look keys up in the new one.
    XRefreshKeyboardMapping(&ev.xmapping);
    return;
  }
  switch (ev.type) {
    case SelectionRequest:
      answer_selection_request(ev.xselectionrequest);
      return;
    case SelectionClear:
      on_selection_clear(ev.xselectionclear);
      return;
    case SelectionNotify:
      on_selection_notify(ev.xselection);
      return;
    case KeyPress:
    case KeyRelease:
      g.last_time = ev.xkey.time;
      break;
    case ButtonPress:
    case ButtonRelease:
      g.last_time = ev.xbutton.time;
      break;
    case MotionNotify:
      g.last_time = ev.xmotion.time;
      break;
    default:
      break;
  }
  auto it = g.by_xid.find(ev.xany.window);
  if (it == g.by_xid.end()) return;
  HWND hwnd = it->second;
  XWin* w = rec(hwnd);
  if (!w) return;
  switch (ev.type) {
    case Expose:
      if (ev.xexpose.count == 0) mark_full(w);
      break;
    case ConfigureNotify:
      if (w->top_level && (ev.xconfigure.width != w->width || ev.xconfigure.height != w->height)) {
        w->width = ev.xconfigure.width;
        w->height = ev.xconfigure.height;
        mark_full(w);
      }
      break;
    case DestroyNotify:
      if (ev.xdestroywindow.window == w->xid && !w->gone) {
        // Destroyed by another client: the subwindows went with it.
        w->gone = true;
        for (HWND child : window_children(hwnd))
          if (XWin* c = rec(child)) c->gone = true;
        if (w->top_level) request_close(hwnd);
      }
      break;
    case ClientMessage:
      if (ev.xclient.message_type == g.wm_protocols) {
        Atom what = static_cast<Atom>(ev.xclient.data.l[0]);
        if (what == g.wm_delete) {
          request_close(hwnd);
        } else if (what == g.net_wm_ping) {
          XEvent reply = ev;
          reply.xclient.window = RootWindow(g.dpy, g.screen);
          XSendEvent(g.dpy, reply.xclient.window, False,
                     SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        }
      }
      break;
    case FocusIn:
      if (g.xic && ev.xfocus.window == g.xic_window) XSetICFocus(g.xic);
      break;
    case FocusOut:
      if (g.xic && ev.xfocus.window == g.xic_window) XUnsetICFocus(g.xic);
      break;
    case KeyPress:
    case KeyRelease:
      if (!g.in_modal) on_key(ev.xkey, ev.type == KeyPress);
      break;
    case ButtonPress:
      if (!g.in_modal) on_button_press(hwnd, ev.xbutton);
      break;
    case ButtonRelease:
      if (!g.in_modal) on_button_release(hwnd, ev.xbutton);
      break;
    case MotionNotify:
      if (!g.in_modal) on_motion(hwnd, ev.xmotion);
      break;
    default:
      break;
  }
}

void drain_events() {
  while (usable() && XEventsQueued(g.dpy, QueuedAlready) > 0) {
    XEvent ev;
    XNextEvent(g.dpy, &ev);
    if (g.xic && XFilterEvent(&ev, None)) continue;
    handle_event(ev);
  }
}

// ---------------------------------------------------------------------------
// Message box
// ---------------------------------------------------------------------------

constexpr int kBoxMargin = 12;
constexpr int kIconPx = 32;
constexpr int kButtonW = 75, kButtonH = 23;

struct BoxLayout {
  std::vector<std::string> lines;
  bool icon = false;
  int width = 0, height = 0;
  int text_x = 0, text_y = 0;
  int strip_y = 0;  // the grey strip with the button
  int button_x = 0, button_y = 0;
};

BoxLayout layout_box(const char* text, UINT type) {
  BoxLayout b;
  std::string current;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n') {
      b.lines.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty() || b.lines.empty()) b.lines.push_back(current);
  b.icon = (type & 0xF0) == MB_ICONERROR;
  FontMetrics cell = g.default_font.cell;
  size_t longest = 0;
  for (const std::string& l : b.lines) longest = std::max(longest, l.size());
  int screen_w = DisplayWidth(g.dpy, g.screen);
  b.text_x = kBoxMargin + (b.icon ? kIconPx + kBoxMargin : 0);
  b.text_y = kBoxMargin + 8;
  int text_h = static_cast<int>(b.lines.size()) * cell.line_height;
  b.width = std::clamp(b.text_x + static_cast<int>(longest) * cell.char_width + 2 * kBoxMargin, 220,
                       std::max(220, screen_w - 40));
  b.strip_y = b.text_y + std::max(text_h, b.icon ? kIconPx : 0) + kBoxMargin + 8;
  b.height = b.strip_y + kButtonH + 2 * 11;
  b.button_x = b.width - kBoxMargin - kButtonW;
  b.button_y = b.strip_y + 11;
  return b;
}

void draw_box(XWin& w, const BoxLayout& b, bool pressed) {
  fill(w, kWindow, 0, 0, b.width, b.strip_y);
  fill(w, kFace, 0, b.strip_y, b.width, b.height - b.strip_y);
  if (b.icon) {
    XSetForeground(g.dpy, g.gc, g.colors[kError].pixel);
    XFillArc(g.dpy, w.xid, g.gc, kBoxMargin, b.text_y, kIconPx, kIconPx, 0, 360 * 64);
    XSetForeground(g.dpy, g.gc, g.colors[kWindow].pixel);
    XSetLineAttributes(g.dpy, g.gc, 3, LineSolid, CapRound, JoinRound);
    int x0 = kBoxMargin + 10, y0 = b.text_y + 10, x1 = kBoxMargin + kIconPx - 10,
        y1 = b.text_y + kIconPx - 10;
    XDrawLine(g.dpy, w.xid, g.gc, x0, y0, x1, y1);
    XDrawLine(g.dpy, w.xid, g.gc, x0, y1, x1, y0);
  }
  const Font& font = g.default_font;
  for (size_t i = 0; i < b.lines.size(); ++i)
    draw_cells(w.draw, font, kText, b.text_x,
               b.text_y + static_cast<int>(i) * font.cell.line_height + font.baseline, b.lines[i]);
  fill(w, pressed ? kThumb : kButton, b.button_x, b.button_y, kButtonW, kButtonH);
  frame_rect(w, kButtonEdge, b.button_x, b.button_y, kButtonW, kButtonH);
  frame_rect(w, kButtonEdge, b.button_x + 1, b.button_y + 1, kButtonW - 2, kButtonH - 2);
  int label_x = b.button_x + (kButtonW - 2 * font.cell.char_width) / 2;
  int label_y = b.button_y + (kButtonH - font.cell.line_height) / 2 + font.baseline;
  draw_cells(w.draw, font, kText, label_x, label_y, "OK");
}

bool in_button(const BoxLayout& b, int x, int y) {
  return x >= b.button_x && x < b.button_x + kButtonW && y >= b.button_y &&
         y < b.button_y + kButtonH;
}

int show_message_box(HWND owner, const char* text, const char* caption, UINT type) {
  if (!usable()) {
    write_message_box_block(stderr, text, caption);
    return IDOK;
  }
  draw_dirty();
  BoxLayout b = layout_box(text, type);
  XWin box;
  int sx = std::max(0, (DisplayWidth(g.dpy, g.screen) - b.width) / 2);
  int sy = std::max(0, (DisplayHeight(g.dpy, g.screen) - b.height) / 2);
  XSetWindowAttributes a{};
  a.background_pixel = g.colors[kWindow].pixel;
  a.colormap = g.colormap;
  a.event_mask = kEventMask & ~Button1MotionMask;
  box.xid =
      XCreateWindow(g.dpy, RootWindow(g.dpy, g.screen), sx, sy, static_cast<unsigned>(b.width),
                    static_cast<unsigned>(b.height), 0, g.depth, InputOutput, g.visual,
                    CWBackPixel | CWColormap | CWEventMask, &a);
  box.draw = XftDrawCreate(g.dpy, box.xid, g.visual, g.colormap);
  box.width = b.width;
  box.height = b.height;
  set_top_level_properties(box.xid, sx, sy, b.width, b.height, true);
  set_title(box.xid, caption ? caption : "Error");
  XChangeProperty(g.dpy, box.xid, g.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&g.net_wm_type_dialog), 1);
  if (type & MB_TOPMOST)
    XChangeProperty(g.dpy, box.xid, g.net_wm_state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&g.net_wm_state_above), 1);
  HWND owner_top = owner ? owner : main_window();
  if (XWin* o = owner_top ? rec(owner_top) : nullptr; o && !o->gone)
    XSetTransientForHint(g.dpy, box.xid, o->xid);
  XMapRaised(g.dpy, box.xid);
  XFlush(g.dpy);

  g.in_modal = true;
  bool pressed = false, done = false;
  XEvent ev;
  while (!done && next_modal_event(ev)) {
    if (g.xic && XFilterEvent(&ev, None)) continue;
    if (ev.xany.window != box.xid) {
      handle_event(ev);
      draw_dirty();
      continue;
    }
    switch (ev.type) {
      case MapNotify:
        // Without a window manager nobody else gives the box the keyboard.
        XSetInputFocus(g.dpy, box.xid, RevertToParent, CurrentTime);
        break;
      case Expose:
        if (ev.xexpose.count == 0) draw_box(box, b, pressed);
        break;
      case KeyPress: {
        KeySym sym = XLookupKeysym(&ev.xkey, 0);
        if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space)
          done = true;
        break;
      }
      case ButtonPress:
        if (ev.xbutton.button == Button1 && in_button(b, ev.xbutton.x, ev.xbutton.y)) {
          pressed = true;
          draw_box(box, b, pressed);
        }
        break;
      case ButtonRelease:
        if (ev.xbutton.button == Button1 && pressed) {
          pressed = false;
          if (in_button(b, ev.xbutton.x, ev.xbutton.y))
            done = true;
          else
            draw_box(box, b, pressed);
        }
        break;
      case ClientMessage:
        if (ev.xclient.message_type == g.wm_protocols &&
            static_cast<Atom>(ev.xclient.data.l[0]) == g.wm_delete)
          done = true;
        break;
      case DestroyNotify:
        done = true;
        box.gone = true;
        break;
      default:
        break;
    }
    XFlush(g.dpy);
  }
  g.in_modal = false;
  if (usable()) {
    XftDrawDestroy(box.draw);
    if (!box.gone) XDestroyWindow(g.dpy, box.xid);
    XFlush(g.dpy);
  }
  if (g.close_after_modal) {
    g.close_after_modal = false;
    if (HWND main = main_window()) request_close(main);
  }
  return IDOK;
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

constexpr int kMenuItemH = 22, kMenuSeparatorH = 9, kMenuPadX = 24, kMenuPadY = 3;

struct MenuLayout {
  std::span<const MenuItem> items;
  std::vector<int> tops;  // of each item
  int width = 0, height = 0;
};

MenuLayout layout_menu(std::span<const MenuItem> items) {
  MenuLayout m;
  m.items = items;
  size_t longest = 0;
  int y = kMenuPadY;
  for (const MenuItem& item : items) {
    m.tops.push_back(y);
    y += item.separator ? kMenuSeparatorH : kMenuItemH;
    if (!item.separator) longest = std::max(longest, menu_label_text(item.label).size());
  }
  m.height = y + kMenuPadY;
  m.width = static_cast<int>(longest) * g.default_font.cell.char_width + 2 * kMenuPadX + 16;
  return m;
}

int menu_item_at(const MenuLayout& m, int x, int y) {
  if (x < 0 || x >= m.width) return -1;
  for (size_t i = 0; i < m.items.size(); ++i) {
    int h = m.items[i].separator ? kMenuSeparatorH : kMenuItemH;
    if (y >= m.tops[i] && y < m.tops[i] + h) return m.items[i].separator ? -1 : static_cast<int>(i);
  }
  return -1;
}

void draw_menu(XWin& w, const MenuLayout& m, int hover) {
  fill(w, kFace, 0, 0, m.width, m.height);
  frame_rect(w, kShadow, 0, 0, m.width, m.height);
  const Font& font = g.default_font;
  for (size_t i = 0; i < m.items.size(); ++i) {
    const MenuItem& item = m.items[i];
    int top = m.tops[i];
    if (item.separator) {
      fill(w, kShadow, 1 + kMenuPadX / 2, top + kMenuSeparatorH / 2, m.width - 2 - kMenuPadX, 1);
      continue;
    }
    bool lit = static_cast<int>(i) == hover && item.enabled;
    if (lit) fill(w, kHighlight, 2, top, m.width - 4, kMenuItemH);
    ColorId color = !item.enabled ? kGrayText : lit ? kHighlightText : kText;
    int baseline = top + (kMenuItemH - font.cell.line_height) / 2 + font.baseline;
    int underlined = -1;
    draw_cells(w.draw, font, color, kMenuPadX, baseline, menu_label_text(item.label, &underlined));
    // The access key, underlined as the system's menus show it.
    if (underlined >= 0)
      fill(w, color, kMenuPadX + underlined * font.cell.char_width, baseline + 2,
           font.cell.char_width, 1);
  }
}

// The next enabled item from `from` in direction `step`, wrapping round.
int next_enabled(const MenuLayout& m, int from, int step) {
  int n = static_cast<int>(m.items.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((from + step * k) % n + n) % n;
    if (!m.items[static_cast<size_t>(i)].separator && m.items[static_cast<size_t>(i)].enabled)
      return i;
  }
  return -1;
}

// The menu's place on the screen: beside the point of the main window's
// client area where it was asked for.
void root_point(int x, int y, int& root_x, int& root_y) {
  root_x = x;
  root_y = y;
  HWND main = main_window();
  XWin* w = main ? rec(main) : nullptr;
  if (!w || w->gone) return;
  int f = window_frame_px(main);
  ::Window child;
  XTranslateCoordinates(g.dpy, w->xid, RootWindow(g.dpy, g.screen), x + f, y + f, &root_x, &root_y,
                        &child);
}

UINT x11_track_menu(HWND, std::span<const MenuItem> items, int at_x, int at_y) {
  if (!usable() || items.empty()) return 0;
  draw_dirty();
  const MenuLayout m = layout_menu(items);
  int root_x, root_y;
  root_point(at_x, at_y, root_x, root_y);
  XWin menu;
  int sw = DisplayWidth(g.dpy, g.screen), sh = DisplayHeight(g.dpy, g.screen);
  // Beside the pointer, kept on the screen.
  int x = std::max(0, std::min(root_x + 1, sw - m.width));
  int y = std::max(0, std::min(root_y + 1, sh - m.height));
  XSetWindowAttributes a{};
  a.background_pixel = g.colors[kFace].pixel;
  a.colormap = g.colormap;
  a.override_redirect = True;
  a.save_under = True;
  a.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | StructureNotifyMask;
  menu.xid =
      XCreateWindow(g.dpy, RootWindow(g.dpy, g.screen), x, y, static_cast<unsigned>(m.width),
                    static_cast<unsigned>(m.height), 0, g.depth, InputOutput, g.visual,
                    CWBackPixel | CWColormap | CWOverrideRedirect | CWSaveUnder | CWEventMask, &a);
  menu.draw = XftDrawCreate(g.dpy, menu.xid, g.visual, g.colormap);
  menu.width = m.width;
  menu.height = m.height;
  XMapRaised(g.dpy, menu.xid);
  // Every press and key comes to the menu while it is up, so that a click
  // outside it can dismiss it.
  XGrabPointer(g.dpy, menu.xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
  XGrabKeyboard(g.dpy, menu.xid, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XFlush(g.dpy);

  g.in_modal = true;
  int hover = -1;
  bool done = false;
  UINT chosen = 0;
  auto choose = [&](int i) {
    if (i >= 0 && m.items[static_cast<size_t>(i)].enabled) {
      chosen = m.items[static_cast<size_t>(i)].id;
      done = true;
    }
  };
  XEvent ev;
  while (!done && next_modal_event(ev)) {
    if (ev.xany.window != menu.xid) {
      // Other windows are drawn and selection requests answered meanwhile.
      handle_event(ev);
      draw_dirty();
      continue;
    }
    switch (ev.type) {
      case Expose:
        if (ev.xexpose.count == 0) draw_menu(menu, m, hover);
        break;
      case MotionNotify: {
        int at = menu_item_at(m, ev.xmotion.x, ev.xmotion.y);
        if (at != hover) {
          hover = at;
          draw_menu(menu, m, hover);
        }
        break;
      }
      case ButtonPress:
        if (menu_item_at(m, ev.xbutton.x, ev.xbutton.y) < 0 &&
            (ev.xbutton.x < 0 || ev.xbutton.y < 0 || ev.xbutton.x >= m.width ||
             ev.xbutton.y >= m.height))
          done = true;  // outside: dismissed
        break;
      case ButtonRelease:
        choose(menu_item_at(m, ev.xbutton.x, ev.xbutton.y));
        break;
      case KeyPress: {
        KeySym sym = XLookupKeysym(&ev.xkey, 0);
        if (sym == XK_Escape) {
          done = true;
        } else if (sym == XK_Down || sym == XK_Up) {
          hover = next_enabled(m, hover < 0 ? (sym == XK_Down ? -1 : 0) : hover,
                               sym == XK_Down ? 1 : -1);
          draw_menu(menu, m, hover);
        } else if (sym == XK_Return || sym == XK_KP_Enter) {
          choose(hover);
        } else if (sym >= 0x20 && sym <= 0xFF) {
          // An access key: the item that has it alone is chosen (a greyed
          // one ends the menu with nothing); one that several items share
          // moves the highlight among them.
          bool only = false;
          int at = menu_item_for_key(items, static_cast<unsigned char>(sym), hover, &only);
          if (at >= 0 && only) {
            choose(at);
            done = true;
          } else if (at >= 0) {
            hover = at;
            draw_menu(menu, m, hover);
          }
        }
        break;
      }
      case DestroyNotify:
        done = true;
        menu.gone = true;
        break;
      default:
        break;
    }
    XFlush(g.dpy);
  }
  g.in_modal = false;
  if (usable()) {
    XUngrabPointer(g.dpy, CurrentTime);
    XUngrabKeyboard(g.dpy, CurrentTime);
    XftDrawDestroy(menu.draw);
    if (!menu.gone) XDestroyWindow(g.dpy, menu.xid);
    XFlush(g.dpy);
  }
  if (g.close_after_modal) {
    g.close_after_modal = false;
    if (HWND main = main_window()) request_close(main);
  }
  return chosen;
}

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------

bool x11_open() {
  if (g.dpy) return true;
  g = X11{};
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  g.dpy = dpy;
  XSetErrorHandler(ignore_x_error);
  XSetIOErrorHandler(note_io_error);
  XSetIOErrorExitHandler(dpy, io_error_exit, nullptr);
  g.screen = DefaultScreen(dpy);
  g.visual = DefaultVisual(dpy, g.screen);
  g.colormap = DefaultColormap(dpy, g.screen);
  g.depth = DefaultDepth(dpy, g.screen);
  for (int i = 0; i < kColorCount; ++i) {
    XRenderColor c{kPalette[i].r, kPalette[i].g, kPalette[i].b, 0xFFFF};
    XftColorAllocValue(dpy, g.visual, g.colormap, &c, &g.colors[i]);
  }
  g.gc = XCreateGC(dpy, RootWindow(dpy, g.screen), 0, nullptr);
  g.wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  g.wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  g.net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
  g.utf8_string = XInternAtom(dpy, "UTF8_STRING", False);
  g.net_wm_ping = XInternAtom(dpy, "_NET_WM_PING", False);
  g.net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
  g.net_wm_window_type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
  g.net_wm_type_dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  g.net_wm_state = XInternAtom(dpy, "_NET_WM_STATE", False);
  g.net_wm_state_above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
  g.clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  g.targets = XInternAtom(dpy, "TARGETS", False);
  g.incr = XInternAtom(dpy, "INCR", False);
  g.text_atom = XInternAtom(dpy, "TEXT", False);
  g.paste_property = XInternAtom(dpy, "VORLINDAR_PASTE", False);
  // Never mapped: it owns our selections and receives what others send.
  g.selection_window = XCreateSimpleWindow(dpy, RootWindow(dpy, g.screen), -10, -10, 1, 1, 0, 0, 0);
  // Held keys repeat as presses alone, as the system's WM_KEYDOWN repeats do.
  XkbSetDetectableAutoRepeat(dpy, True, nullptr);
  // Composed characters (dead keys) come through an input method when one
  // opens; the program's locale is left alone, since the game's number
  // formatting depends on it.
  XSetLocaleModifiers("");
  g.xim = XOpenIM(dpy, nullptr, nullptr, nullptr);
  g.default_font =
      load_font("monospace", FontMetrics{kDefaultCharWidth, kDefaultLineHeight}, 0, false);
  g.default_font.cell = FontMetrics{kDefaultCharWidth, kDefaultLineHeight};
  return true;
}

void x11_close() {
  if (!g.dpy) return;
  if (!g.dead) {
    for (HWND hwnd : all_windows()) {
      if (XWin* w = rec(hwnd)) {
        set_window_front_end_data(hwnd, nullptr);
        if (w->draw) XftDrawDestroy(w->draw);
        delete w;
      }
    }
    if (g.xic) XDestroyIC(g.xic);
    if (g.xim) XCloseIM(g.xim);
    // Xft keeps closed fonts for reuse and frees them from its own hook when
    // the display closes, after XRender's hook has run: freeing their glyph
    // sets then makes XRender record the dying display anew, and a later
    // connection given the same address in this process would talk through
    // that record's freed extension codes. Keeping no closed font makes every
    // close below free its font while the display is whole.
    FcPattern* keep_none = FcPatternCreate();
    FcPatternAddInteger(keep_none, XFT_MAX_UNREF_FONTS, 0);
    XftDefaultSet(g.dpy, keep_none);  // takes the pattern
    for (auto& [handle, f] : g.fonts)
      if (f.xft && f.xft != g.default_font.xft) XftFontClose(g.dpy, f.xft);
    if (g.default_font.xft) XftFontClose(g.dpy, g.default_font.xft);
    XFreeGC(g.dpy, g.gc);
    XCloseDisplay(g.dpy);
  }
  g = X11{};
}

void x11_poll() {
  if (!usable()) return;
  if (XEventsQueued(g.dpy, QueuedAlready) == 0) {
    int64_t now = monotonic_ns();
    if (now - g.last_check_ns >= kPollIntervalNs) {
      g.last_check_ns = now;
      XPending(g.dpy);  // reads what the server has sent; sends nothing
    }
  }
  drain_events();
  draw_dirty();
}

const FrontEnd kX11{
    .name = "x11",
    .open = x11_open,
    .close = x11_close,
    .poll = x11_poll,
    .counter = nullptr,
    .frequency = nullptr,
    .message_box = show_message_box,
    .inject_failure = nullptr,
    .window_created = on_window_created,
    .window_destroyed = on_window_destroyed,
    .window_shown = on_window_shown,
    .window_updated = on_window_updated,
    .text_changed = on_text_changed,
    .scroll_changed = mark_dirty,
    .focus_changed = on_focus_changed,
    .caret_changed = mark_dirty,
    .font_changed = on_font_changed,
    .set_selection = x11_set_selection,
    .request_paste = x11_request_paste,
    .track_menu = x11_track_menu,
    .clipboard_has_text = x11_clipboard_has_text,
};

}  // namespace

X11Counts x11_counts() {
  if (!usable()) return X11Counts{};
  X11Counts c = g.counts;
  c.requests = NextRequest(g.dpy);
  return c;
}

namespace x11 {
const FrontEnd* front_end() {
  return &kX11;
}
}  // namespace x11

}  // namespace platform
