// The web front end: the game in a page, compiled to WebAssembly.
//
// Every window of the core is an element of the page at the window's
// rectangle; the core keeps all state (text, wrapped lines, first visible
// line, caret, selection, focus) and this file only tells the page what to
// show and turns the page's events into the core's input. The page's side is
// library.js (the calls of page.h) and page.js (the elements).
//
// Implemented features:
//  [X] Windows: every window an element at its rectangle, a top-level one
//      with the page's frame and caption; shown, hidden and destroyed with
//      the core's windows.
//  [X] Drawing: the EDIT boxes as the core lays them out (wrapped rows,
//      first visible line, selection, caret, scroll bar), only the rows that
//      changed in the windows the core marked, at the next empty queue; on a
//      narrow screen the output box shown at the page's width
//      (set_edit_display_width).
//  [X] Keyboard (translate.cpp): keys as WM_KEYDOWN/WM_KEYUP with the
//      character they type in the code page and the modifiers held, Alt as
//      system keys, AltGr; text that comes without keys (soft keyboards,
//      input methods, dictation) typed key by key.
//  [X] Pointer (translate.cpp): the buttons, moves and the wheel, posted in
//      the main window's client area; the core routes them and its EDIT does
//      the rest (caret, double click, drag, scroll bar, context menu). The
//      middle button pastes the page's last selection.
//  [X] Clipboard: copies handed to the page; Ctrl+V and Shift+Insert paste
//      with the browser's own gesture, other pastes read the clipboard later.
//  [X] MessageBoxA and the EDIT's context menu with its access keys, as the
//      page's own modal dialog and menu, the game waiting in the call.
//  [X] The performance counter: the page's high-resolution clock.
//  [X] Fonts: a box's CreateFontA face where the browser has it, else the
//      page's own monospace font, at the core's metrics.
// Missing features:
//  [ ] A blinking caret; the boxes keep the game's sizes on a wide page.
//
// Decisions of ours, where the game asks nothing precise:
// - The game's loop never waits. When the queue is empty and the page has
//   nothing waiting, an idle pass yields one turn to the browser under
//   ASYNCIFY (a message the page posts to itself, not a zero sleep, whose
//   timer the browser holds back about 4 ms), in which the page takes its
//   events and draws.
// - Drawing is deferred to the next empty queue, as WM_PAINT is: a command
//   that writes twenty pieces is drawn once. Only rows that changed are sent.
// - The performance counter is the page's high-resolution clock
//   (performance.now) in microseconds.
// - Keys are decided as in the X11 window (translate.h). Ctrl pressed alone is
//   no key, so that Ctrl+C copies from the output box. Text that comes
//   without keys (a soft keyboard, an IME, dictation) is typed key by key.
// - Paste: the browser gives pasted text only with its own paste gesture, so
//   the page turns Ctrl+V (and Shift+Insert) into a paste event with the text,
//   which is posted as the Ctrl+V key; the EDIT's WM_PASTE then takes that text.
//   A paste asked for otherwise reads the clipboard through the page, later.
// - MessageBoxA: a modal dialog of the page (never alert()); the game waits in
//   the call, the page keeps drawing and takes no game input meanwhile.
// - The pointer: presses, releases, moves and the wheel go to the core in the
//   main window's client coordinates (double clicks are the core's); the
//   page's own menu for the right button is held back, since the core's menu
//   comes with the release. The last selection is this front end's primary
//   selection, which the EDIT pastes for the middle button.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/frontend.h"
#include "platform/shown_rows.h"
#include "platform/window_state.h"
#include "platform/web/page.h"
#include "platform/web/translate.h"
#include "platform/win32.h"

namespace platform::web {
namespace {

// A paste's room: the UTF-8 of the most the core takes (a character of the
// code page is at most 3 bytes), and the end.
constexpr int kTextRoom = static_cast<int>(kMaxPasteBytes) * 3 + 1;
constexpr int kCodeRoom = 64;

struct PageWindow {
  uint32_t id = 0;
  ShownEdit shown;  // what the page shows of an EDIT's rows and scroll bar
};

struct Web {
  bool opened = false;
  int narrow_width = 0;  // the page's width for the main window's picture (0: its own)
  double polls = 0;
  std::string paste;  // the text of the last paste gesture, until an EDIT takes it
  bool paste_waiting = false;
  std::string primary;  // the player's last selection, for the middle button
  bool turn_owed = false;  // a paint came and the browser has not had its turn since
  std::vector<char> text = std::vector<char>(kTextRoom);
};

Web driver;

uint32_t id_of(HWND hwnd) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
}

PageWindow* rec(HWND hwnd) {
  return static_cast<PageWindow*>(window_front_end_data(hwnd));
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void send_layout(HWND hwnd, bool bar) {
  FontMetrics m = window_font_metrics(hwnd);
  const FontInfo* info = font_info(window_font(hwnd));
  const Rect r = window_drawn_rect(hwnd);
  const int f = window_frame_px(hwnd);
  // The formatting rectangle, inside the frame the page draws.
  const Rect text = edit_text_rect(hwnd);
  const int x = std::max(text.x, f), y = std::max(text.y, f);
  const int width = std::min(text.width, r.width - f - (bar ? kScrollBarPx : 0) - x);
  int rows = is_multiline_edit(hwnd) ? edit_visible_lines(hwnd) : 1;
  // The page places the characters at the advances the core lays the box
  // out by: a font from CreateFontA in its cells, any other handle (none, or
  // one the core holds no request for) at the system font's advances, which
  // it was given at the start.
  const bool proportional = info == nullptr;
  web_page_edit_layout(id_of(hwnd), x, y, std::max(0, width), proportional ? 0 : m.char_width,
                       m.line_height, rows, info ? info->face : "", edit_read_only(hwnd));
}

// Bytes the page shows as blanks: control characters hold no glyph.
std::string shown_bytes(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return out;
}

void send_row(HWND hwnd, int row, const ShownRow& shown) {
  const std::string text = shown_bytes(shown.text);
  web_page_edit_row(id_of(hwnd), row, text.data(), static_cast<int>(text.size()),
                    static_cast<int>(shown.sel_from), static_cast<int>(shown.sel_to),
                    static_cast<int>(shown.caret));
}

void send_scroll_bar(HWND hwnd, const ScrollBarInfo& b) {
  web_page_scroll_bar(id_of(hwnd), b.x, b.top, b.bottom - b.top, b.track_top - b.top, b.thumb_top,
                      b.thumb_length, b.pressed == ScrollBarPart::Thumb);
}

// The rows that changed and the scroll bar when it did; all of them, after
// the layout, when the box is new, shown again or holds another number of rows.
void draw_edit(HWND hwnd, PageWindow& w, bool whole) {
  const ScrollBarInfo bar = edit_scroll_bar(hwnd);  // read once a draw
  if (fit_shown_rows(hwnd, w.shown)) whole = true;
  if (whole) send_layout(hwnd, bar.shown);
  update_shown_rows(hwnd, w.shown, whole,
                    [&](int row, const ShownRow& now) { send_row(hwnd, row, now); });
  if (bar.shown && update_shown_scroll_bar(hwnd, w.shown, bar, whole)) send_scroll_bar(hwnd, bar);
}

// The page draws the frames and plain windows itself: only the boxes'
// rows and scroll bars are sent.
bool draw_window(HWND hwnd, Repaint how) {
  PageWindow* w = rec(hwnd);
  if (!w) return false;
  if (is_edit(hwnd)) draw_edit(hwnd, *w, how == Repaint::Whole);
  return true;
}

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

void on_window_created(HWND hwnd) {
  auto* w = new PageWindow;
  w->id = id_of(hwnd);
  set_window_front_end_data(hwnd, w);
  Rect r = window_drawn_rect(hwnd);
  int kind = is_multiline_edit(hwnd) ? kWindowMultiLine
             : is_edit(hwnd)         ? kWindowOneLine
                                     : kWindowPlain;
  web_page_window_created(w->id, id_of(window_parent(hwnd)), kind, r.x, r.y, r.width, r.height,
                          (window_style(hwnd) & WS_BORDER) != 0,
                          (window_ex_style(hwnd) & WS_EX_CLIENTEDGE) != 0);
  web_page_window_shown(w->id, window_visible(hwnd));
  if (!window_parent(hwnd)) web_page_window_title(w->id, std::string(window_text(hwnd)).c_str());
}

void on_window_destroyed(HWND hwnd) {
  PageWindow* w = rec(hwnd);
  if (!w) return;
  set_window_front_end_data(hwnd, nullptr);
  web_page_window_destroyed(w->id);
  delete w;
}

void on_window_shown(HWND hwnd, bool visible) {
  if (PageWindow* w = rec(hwnd)) web_page_window_shown(w->id, visible);
}

// The page's width for the main window's picture: where it is less than the
// window's own, each multi-line box of the main window is laid out to end as
// far from the picture's right edge as it starts from its left, and wraps
// there; the one-line boxes keep their width (it is their typing limit) and
// the page shows the part around their caret. 0 puts the game's widths back.
// The page's resize event sets it, never the drawing: the core tells the game
// nothing of it.
void lay_out_width(int width) {
  HWND main = main_window();
  PageWindow* top = rec(main);
  if (!top) return;
  const int full = window_drawn_rect(main).width;
  driver.narrow_width = width > 0 && width < full ? width : 0;
  const int shown = driver.narrow_width > 0 ? driver.narrow_width : full;
  const int inner = shown - 2 * window_frame_px(main);
  for (HWND child : window_children(main)) {
    PageWindow* w = rec(child);
    if (!w || !is_multiline_edit(child)) continue;
    const Rect r = window_rect(child);
    const int fitted = std::clamp(inner - 2 * r.x,
                                  kScrollBarPx + 2 * font_margin(window_font(child)) + 16, r.width);
    const int target = driver.narrow_width > 0 ? fitted : r.width;
    if (target == window_drawn_rect(child).width) continue;
    set_edit_display_width(child, target);
    web_page_window_sized(w->id, target, r.height);
    invalidate_window(child);
  }
  web_page_window_sized(top->id, shown, window_drawn_rect(main).height);
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

// The page has no primary selection of the desktop's: the last selection is
// kept here, for the middle button, and shown to the page.
void web_set_selection(Selection which, std::string_view text) {
  if (which == Selection::Primary) driver.primary.assign(text);
  web_page_copy(text.data(), static_cast<int>(text.size()), which == Selection::Primary);
}

void web_request_paste(HWND target, Selection which) {
  if (which == Selection::Primary) {
    if (!driver.primary.empty()) post_paste(target, std::string(driver.primary));
    return;
  }
  if (driver.paste_waiting) {
    // The paste gesture's own text; copied first, since pasting may reuse it.
    std::string text = std::move(driver.paste);
    driver.paste.clear();
    driver.paste_waiting = false;
    post_paste(target, text);  // answered during the request: pasted at once
    return;
  }
  web_page_read_clipboard(id_of(target));
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

HWND window_of(uint32_t id) {
  for (HWND hwnd : all_windows())
    if (id_of(hwnd) == id) return hwnd;
  return nullptr;
}

void post_key_action(const KeyAction& a) {
  if (a.kind == KeyAction::Kind::None) return;
  post_desktop_key(a.vk, a.ch, a.modifiers, a.kind == KeyAction::Kind::Key);
}

// Text that came without keys is typed as its keys would type it, so that
// the game and the boxes see the same messages as from a keyboard.
void post_typed_text(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    const int ch = b == '\n' ? '\r' : b;
    if ((ch < 32 && ch != '\r') || ch == 127) continue;  // no key types these
    post_key(vk_for_char(static_cast<unsigned char>(ch)), ch);
  }
}

// One event of the page, as web_page_take_event gives it.
struct PageInput {
  int kind = kPageNone;
  int32_t f[kFieldCount] = {};
  std::string_view text;
  std::string_view code;
};

bool take_page_event(PageInput& e, char (&code)[kCodeRoom]) {
  e = PageInput{};
  e.kind = web_page_take_event(e.f, driver.text.data(), kTextRoom, code, kCodeRoom, driver.polls);
  e.text = driver.text.data();
  e.code = code;
  return e.kind != kPageNone;
}

// The page gives points in the part of the main window it draws (its client
// area with the client edge); the core takes them in its client area.
POINT main_client_point(int x, int y) {
  const int f = window_frame_px(main_window());
  return POINT{x - f, y - f};
}

void handle_page_event(const PageInput& e) {
  switch (e.kind) {
    case kPageKeyDown:
    case kPageKeyUp:
      post_key_action(translate_key(e.text, e.code, static_cast<unsigned>(e.f[kFieldModifiers]),
                                    e.kind == kPageKeyDown));
      break;
    case kPagePaste:
      driver.paste = code_page_of_utf8(e.text);
      driver.paste_waiting = true;
      post_key('V', 'v', kModControl);
      break;
    case kPageText:
      post_typed_text(code_page_of_utf8(e.text));
      break;
    case kPageWidth:
      lay_out_width(e.f[kFieldX]);
      break;
    case kPageClipboard:
      if (HWND target = window_of(static_cast<uint32_t>(e.f[kFieldTarget])))
        post_paste(target, code_page_of_utf8(e.text));
      break;
    case kPageClose:
      post_close();
      break;
    case kPagePointer: {
      PointerAction a = translate_pointer(e.f[kFieldMessage], e.f[kFieldTarget],
                                          static_cast<unsigned>(e.f[kFieldDetail]),
                                          static_cast<unsigned>(e.f[kFieldModifiers]));
      if (a.message == 0) break;
      POINT p = main_client_point(e.f[kFieldX], e.f[kFieldY]);
      post_pointer(a.message, p.x, p.y, a.key_state);
      break;
    }
    case kPageWheel: {
      int delta = translate_wheel(e.f[kFieldDetail], e.f[kFieldMessage]);
      if (delta == 0) break;
      POINT p = main_client_point(e.f[kFieldX], e.f[kFieldY]);
      PointerAction held =
          translate_pointer(kPointerMove, 0, 0, static_cast<unsigned>(e.f[kFieldModifiers]));
      post_wheel(p.x, p.y, delta, held.key_state);
      break;
    }
    default:
      break;
  }
}

// Takes what the page has waiting.
void take_page_events() {
  char code[kCodeRoom];
  PageInput e;
  while (take_page_event(e, code)) handle_page_event(e);
}

// ---------------------------------------------------------------------------
// The context menu
// ---------------------------------------------------------------------------

// What a page event is to the menu: the pointer's and keys' events, as
// menu_answer takes them; nothing for the rest.
std::optional<MenuInput> menu_input(const PageInput& e) {
  if (e.kind == kPageMenu) {
    const int at = e.f[kFieldDetail];
    switch (e.f[kFieldMessage]) {
      case kMenuHover:
        return MenuInput{.kind = MenuInput::Kind::Over, .item = at};
      case kMenuClick:
        return MenuInput{.kind = MenuInput::Kind::Release, .item = at};
      case kMenuDismiss:
        return MenuInput{.kind = MenuInput::Kind::PressOutside};
      default:
        return std::nullopt;
    }
  }
  if (e.kind != kPageKeyDown) return std::nullopt;
  const KeyAction k =
      translate_key(e.text, e.code, static_cast<unsigned>(e.f[kFieldModifiers]), true);
  if (k.kind != KeyAction::Kind::Key) return std::nullopt;
  return MenuInput{.kind = MenuInput::Kind::Key,
                   .vk = k.vk,
                   .ch = k.ch,
                   .alt = (k.modifiers & kModAlt) != 0,
                   .ctrl = (k.modifiers & kModControl) != 0};
}

// The page draws the items and reports where the pointer is and what it
// clicked, and the keys; menu_answer decides what they do. The game
// waits in the call (the menu is modal), so no other input goes anywhere
// meanwhile, except the caption's close button, which closes the menu and
// then the window.
UINT web_track_menu(HWND, std::span<const MenuItem> items, int x, int y) {
  if (items.empty()) return 0;
  std::vector<std::string> labels;
  std::vector<int32_t> fields;
  labels.reserve(items.size());
  for (const MenuItem& item : items) {
    int underlined = -1;
    labels.push_back(item.separator ? std::string() : menu_label_text(item.label, &underlined));
    fields.insert(fields.end(), {static_cast<int32_t>(item.enabled),
                                 static_cast<int32_t>(item.separator), underlined});
  }
  std::vector<const char*> texts;
  for (const std::string& label : labels) texts.push_back(label.c_str());
  const int f = window_frame_px(main_window());
  web_page_menu_open(fields.data(), texts.data(), static_cast<int>(items.size()), x + f, y + f);

  int hover = -1;
  bool ended = false, close_after = false;
  UINT chosen = 0;
  char code[kCodeRoom];
  PageInput e;
  while (!ended) {
    const int shown = hover;
    while (!ended && take_page_event(e, code)) {
      if (e.kind == kPageClose) {
        close_after = ended = true;
        continue;
      }
      std::optional<MenuInput> input = menu_input(e);
      if (!input) continue;
      const MenuAnswer a = menu_answer(items, hover, *input);
      hover = a.item;
      ended = a.action != MenuAction::Highlight;
      chosen = a.id;
    }
    if (ended) break;
    if (hover != shown) web_page_menu_highlight(hover);
    // A turn of the menu counts as a poll: the page can tell that its
    // events have been taken.
    driver.polls += 1;
    web_page_yield();
  }
  web_page_menu_close();
  if (close_after) post_close();
  return chosen;
}

// Whether there is text to paste is the clipboard's secret until the player
// pastes (reading it needs the page's paste gesture or a permission), so the
// menu's Paste is offered in an editable box whenever; it pastes nothing
// when the clipboard holds no text.
bool web_clipboard_has_text() {
  return true;
}

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------

bool web_open() {
  driver = Web{};
  driver.opened = true;
  // The system font's advances, the same for every box in it: told once.
  unsigned char advances[256];
  for (int c = 0; c < 256; ++c)
    advances[c] =
        static_cast<unsigned char>(font_char_advance(nullptr, static_cast<unsigned char>(c)));
  web_page_system_font(advances);
  return true;
}

void web_close() {
  for (HWND hwnd : all_windows()) {
    if (PageWindow* w = rec(hwnd)) {
      set_window_front_end_data(hwnd, nullptr);
      delete w;
    }
  }
  driver.opened = false;
}

// What is sent reaches the screen only when the browser has its turn, in
// which the page also takes its events. A paint leaves that turn owed and
// the next poll gives it, not the paint itself: the core also paints just
// before a message box or a menu holds the game, and a turn there would let
// input the player meant for the popup (the release of the Enter that opened
// it) into the game's queue. The popup gives the browser its turn itself. The
// core paints at every empty queue, so a game that never waits still gives
// the browser one turn for each idle pass.
void web_poll() {
  driver.polls += 1;
  if (driver.turn_owed) {
    driver.turn_owed = false;
    web_page_yield();
  }
  take_page_events();
}

void web_paint() {
  draw_marked_windows(draw_window);
  driver.turn_owed = true;
}

int64_t web_counter() {
  return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

int64_t web_frequency() {
  return 1000000;
}

int web_message_box(HWND, const char* text, const char* caption, UINT type) {
  std::string_view shown = text ? text : "";
  web_page_message_box(shown.data(), static_cast<int>(shown.size()), caption ? caption : "Error",
                       type);
  return IDOK;
}

}  // namespace

// extern: the build's table of front ends (front_end_table.cpp) points at it.
extern const FrontEnd kFrontEnd{
    .name = "web",
    .run = {.open = web_open, .close = web_close, .poll = web_poll, .paint = web_paint},
    .clock = {.counter = web_counter, .frequency = web_frequency},
    .windows = {.created = on_window_created,
                .destroyed = on_window_destroyed,
                .shown = on_window_shown},
    .clipboard = {.set = web_set_selection,
                  .request = web_request_paste,
                  .has_text = web_clipboard_has_text},
    .popups = {.message_box = web_message_box, .track_menu = web_track_menu},
};

}  // namespace platform::web
