// The EDIT control's pointer, scroll bar and context menu: caret placement,
// word selection, drag with autoscroll and the wheel; the parts of its
// vertical scroll bar, held and repeated; the system's menu of an EDIT.
#include <algorithm>

#include "platform/core/core.h"
#include "platform/core/edit.h"

namespace platform::core {
namespace {

// Private timer ids: dragging past the text scrolls, a held scroll bar
// button repeats.
constexpr UINT_PTR kDragTimer = 1;
constexpr UINT_PTR kBarTimer = 2;
constexpr UINT kDragScrollMs = 100;
// Scroll bar timing, as the system's: the first repeat after a pause, then a
// steady rate while the button is held.
constexpr UINT kBarDelayMs = 400;
constexpr UINT kBarRepeatMs = 50;
constexpr int kWheelLines = 3;  // a notch of the wheel
constexpr int kMinThumbPx = 8;

int client_height(const Window& w) {
  return w.rect.height - 2 * frame_px(w);
}

// The caret position under a point of the box (its own coordinates).
size_t offset_at(const Window& w, POINT p) {
  const int f = drawn_frame_px(w);
  const RECT r = text_rect(w);
  const int x = p.x + f - static_cast<int>(r.left), y = p.y + f - static_cast<int>(r.top);
  if (!w.es.multiline) {
    const size_t first = std::min(w.text.size(), static_cast<size_t>(w.es.first_column));
    return first + char_near(w, first, w.text.size() - first, x);
  }
  const auto& lines = w.es.lines;
  if (lines.empty()) return 0;
  const int row = std::max(0, y / std::max(1, metrics_of(w.es.font).line_height));
  const size_t index = std::min(lines.size() - 1, static_cast<size_t>(w.es.first_line + row));
  return lines[index].begin + char_near(w, lines[index].begin, lines[index].length, x);
}

// The word a double click selects, as the system's control chooses it: a
// line is made of its leading blanks, then words, each a run of characters
// other than blanks with the blanks that follow it. The press is between two
// characters and goes to the character before it (at the very start, the
// first): the word holding it, or when that is a line end, the last word of
// its line (the whole line when it has none). A press at the start of the
// next line takes that line end too.
void word_at(const Window& w, size_t at, size_t& b, size_t& e) {
  const std::string_view t = w.text;
  const size_t n = t.size();
  const size_t pos = std::min(at, n);
  b = e = pos;
  if (n == 0) return;
  const size_t before = pos > 0 ? pos - 1 : 0;
  size_t line = before, end = before;
  while (line > 0 && t[line - 1] != '\n') --line;
  while (end > line && is_line_end(t[end - 1])) --end;
  while (end < n && !is_line_end(t[end])) ++end;
  const size_t i = std::min(before, end > line ? end - 1 : line);
  size_t j = i;
  while (j > line && is_blank(t[j])) --j;
  if (end == line || is_blank(t[j])) {
    // No word before: the line's leading blanks (or an empty line).
    b = line;
    for (e = line; e < end && is_blank(t[e]);) ++e;
  } else {
    while (j > line && !is_blank(t[j - 1])) --j;
    b = j;
    for (e = j; e < end && !is_blank(t[e]);) ++e;
    while (e < end && is_blank(t[e])) ++e;
  }
  if (pos > end) e = pos;
}

// Dragging to a point: the caret follows it, and past the text the view
// scrolls a line (multi-line) or a column (one-line) towards it.
void drag_to(Window& w, POINT p) {
  size_t at;
  if (w.es.multiline) {
    if (p.y < 0) {
      if (!set_first_line(w, w.es.first_line - 1)) return;
      p.y = 0;
    } else if (p.y >= client_height(w)) {
      if (!set_first_line(w, w.es.first_line + 1)) return;
      p.y = client_height(w) - 1;
    }
    at = offset_at(w, p);
  } else {
    const int f = drawn_frame_px(w);
    const RECT r = text_rect(w);
    const size_t first = std::min(w.text.size(), static_cast<size_t>(w.es.first_column));
    const size_t shown = fitting(w, first, w.text.size(), static_cast<int>(r.right - r.left));
    if (p.x + f < r.left && first > 0)
      at = first - 1;
    else if (p.x + f >= r.right)
      at = std::min(w.text.size(), first + shown + 1);
    else
      at = offset_at(w, p);
  }
  if (at == w.es.caret) return;
  w.es.caret = at;
  caret_moved(w);
}

// A press gives the control the focus before it places the caret; with
// Shift it extends the selection from its anchor. The control holds the
// pointer until the button is let go.
void press(Window& w, POINT p, bool shift) {
  HWND hwnd = handle_of(w);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Window* still = find_window(hwnd);
  if (!still) return;
  EditState& es = still->es;
  es.caret = offset_at(*still, p);
  if (!shift) es.anchor = es.caret;
  es.dragging = true;
  es.drag_at = p;
  caret_moved(*still);
  SetCapture(hwnd);
  SetTimer(hwnd, kDragTimer, kDragScrollMs, nullptr);
}

// A double click selects the word there (word_at) and offers it.
void double_click(Window& w, POINT p) {
  HWND hwnd = handle_of(w);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Window* still = find_window(hwnd);
  if (!still) return;
  size_t b, e;
  word_at(*still, offset_at(*still, p), b, e);
  still->es.anchor = b;
  still->es.caret = e;
  still->es.dragging = false;
  caret_moved(*still);
  offer(*still, Selection::Primary);
}

// The end of a drag offers a selection that is not empty.
void end_drag(Window& w) {
  KillTimer(handle_of(w), kDragTimer);
  if (!w.es.dragging) return;
  w.es.dragging = false;
  offer(w, Selection::Primary);
}

// --- The scroll bar (multi-line boxes with WS_VSCROLL), in window coordinates

bool has_bar(const Window& w) {
  return w.es.multiline && (w.style & WS_VSCROLL);
}

ScrollBarInfo bar_info(const Window& w) {
  ScrollBarInfo b;
  if (!has_bar(w)) return b;
  const int f = frame_px(w);
  b.shown = true;
  b.x = shown_width(w) - f - kScrollBarPx;
  b.top = f;
  b.bottom = w.rect.height - f;
  const int arrow = std::min(kScrollBarPx, (b.bottom - b.top) / 2);
  b.track_top = b.top + arrow;
  b.track_bottom = b.bottom - arrow;
  const int count = static_cast<int>(w.es.lines.size()), visible = visible_lines_of(w);
  b.max_first_line = std::max(0, count - visible);
  b.pressed = w.es.bar_part;
  const int track = b.track_bottom - b.track_top;
  if (b.max_first_line == 0 || track < kMinThumbPx) return b;
  b.thumb_length = std::max(
      kMinThumbPx, static_cast<int>(static_cast<long long>(track) * visible / std::max(count, 1)));
  b.thumb_length = std::min(b.thumb_length, track);
  const int first = std::min(w.es.first_line, b.max_first_line);
  b.thumb_top = b.track_top + static_cast<int>(static_cast<long long>(track - b.thumb_length) *
                                               first / b.max_first_line);
  return b;
}

ScrollBarPart bar_part_at(const Window& w, int y) {
  const ScrollBarInfo b = bar_info(w);
  if (y < b.track_top) return ScrollBarPart::UpArrow;
  if (y >= b.track_bottom) return ScrollBarPart::DownArrow;
  if (b.thumb_length == 0) return ScrollBarPart::Nowhere;
  if (y < b.thumb_top) return ScrollBarPart::PageUp;
  if (y >= b.thumb_top + b.thumb_length) return ScrollBarPart::PageDown;
  return ScrollBarPart::Thumb;
}

void set_bar_part(Window& w, ScrollBarPart part) {
  if (w.es.bar_part == part) return;
  w.es.bar_part = part;
  invalidate(w);
}

void send_scroll(const Window& w, WPARAM code) {
  SendMessageA(handle_of(w), WM_VSCROLL, code, 0);
}

// One step of the held part. Paging stops once the thumb reaches the pointer.
void bar_step(Window& w) {
  switch (w.es.bar_part) {
    case ScrollBarPart::UpArrow:
      send_scroll(w, SB_LINEUP);
      break;
    case ScrollBarPart::DownArrow:
      send_scroll(w, SB_LINEDOWN);
      break;
    case ScrollBarPart::PageUp:
    case ScrollBarPart::PageDown:
      if (bar_part_at(w, w.es.bar_pointer_y) == w.es.bar_part)
        send_scroll(w, w.es.bar_part == ScrollBarPart::PageUp ? SB_PAGEUP : SB_PAGEDOWN);
      break;
    default:
      break;
  }
}

// The line the thumb shows when dragged to a pointer position.
int thumb_line(const Window& w, int y) {
  const ScrollBarInfo b = bar_info(w);
  const int travel = (b.track_bottom - b.track_top) - b.thumb_length;
  if (b.thumb_length == 0 || travel <= 0) return w.es.first_line;
  const int pos = std::clamp(y - w.es.bar_grab - b.track_top, 0, travel);
  return static_cast<int>((static_cast<long long>(pos) * b.max_first_line + travel / 2) / travel);
}

void bar_press(Window& w, int y) {
  const ScrollBarPart part = bar_part_at(w, y);
  if (part == ScrollBarPart::Nowhere) return;
  HWND hwnd = handle_of(w);
  w.es.bar_grab = y - bar_info(w).thumb_top;
  w.es.bar_pointer_y = y;
  set_bar_part(w, part);
  SetCapture(hwnd);
  if (Window* still = find_window(hwnd)) bar_step(*still);
  SetTimer(hwnd, kBarTimer, kBarDelayMs, nullptr);
}

// The thumb dragged to a pointer position: WM_VSCROLL with `code`.
void send_thumb(Window& w, WPARAM code, int y) {
  w.es.bar_track_line = thumb_line(w, y);
  send_scroll(w, MAKEWPARAM(code, std::min(w.es.bar_track_line, 0xFFFF)));
}

void bar_move(Window& w, int y) {
  w.es.bar_pointer_y = y;
  if (w.es.bar_part == ScrollBarPart::Thumb) send_thumb(w, SB_THUMBTRACK, y);
}

void bar_release(Window& w, int y) {
  HWND hwnd = handle_of(w);
  KillTimer(hwnd, kBarTimer);
  if (w.es.bar_part == ScrollBarPart::Thumb) send_thumb(w, SB_THUMBPOSITION, y);
  if (Window* still = find_window(hwnd)) {
    set_bar_part(*still, ScrollBarPart::Nowhere);
    send_scroll(*still, SB_ENDSCROLL);
  }
}

// WM_VSCROLL: what the scroll bar asks for (also sent by programs).
void vscroll(Window& w, WPARAM wparam) {
  const int page = std::max(1, visible_lines_of(w));
  switch (LOWORD(wparam)) {
    case SB_LINEUP:
      set_first_line(w, w.es.first_line - 1);
      break;
    case SB_LINEDOWN:
      set_first_line(w, w.es.first_line + 1);
      break;
    case SB_PAGEUP:
      set_first_line(w, w.es.first_line - page);
      break;
    case SB_PAGEDOWN:
      set_first_line(w, w.es.first_line + page);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // While the control drags its own thumb, the whole line number.
      set_first_line(w,
                     w.es.bar_part == ScrollBarPart::Thumb ? w.es.bar_track_line : HIWORD(wparam));
      break;
    case SB_TOP:
      set_first_line(w, 0);
      break;
    case SB_BOTTOM:
      set_first_line(w, max_first_line(w));
      break;
    default:
      break;
  }
}

void wheel(Window& w, int delta) {
  w.es.wheel_rest += delta;
  const int notches = w.es.wheel_rest / WHEEL_DELTA;
  w.es.wheel_rest -= notches * WHEEL_DELTA;
  if (notches) set_first_line(w, w.es.first_line - notches * kWheelLines);
}

// --- The context menu

bool clipboard_has_text() {
  return fe()->clipboard.has_text();
}

// The system's menu for an EDIT, with the ids of the messages its items
// send: only what applies is enabled, so that a read-only box offers Copy
// and Select All alone.
void context_menu(Window& w, LPARAM at) {
  HWND hwnd = handle_of(w);
  // The control takes the focus for its menu, as the system's does.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Window* still = find_window(hwnd);
  if (!still) return;
  // From the keyboard (-1): at the top left of the box.
  POINT p = at == -1 ? client_origin(*still) : point_of(at);
  const bool editable = !still->es.read_only;
  const bool selection = sel_begin(*still) != sel_end(*still);
  const size_t length = still->text.size();
  const bool all = sel_begin(*still) == 0 && sel_end(*still) == length;
  const MenuItem items[] = {
      {WM_UNDO, "&Undo", editable && still->es.can_undo, false},
      {0, nullptr, false, true},
      {WM_CUT, "Cu&t", editable && selection, false},
      {WM_COPY, "&Copy", selection, false},
      {WM_PASTE, "&Paste", editable && clipboard_has_text(), false},
      {WM_CLEAR, "&Delete", editable && selection, false},
      {0, nullptr, false, true},
      {EM_SETSEL, "Select &All", length > 0 && !all, false},
  };
  // The menu holds the pointer while it is open, as the system's own menu
  // window does: whoever held it before hears that it went, the box no more
  // than any other, and nobody holds it after.
  ReleaseCapture();
  fe()->run.paint();
  UINT chosen =
      fe()->popups.track_menu(hwnd, std::span<const MenuItem>(items, std::size(items)), p.x, p.y);
  // The front end answers with menu_answer's choice, never a greyed item.
  still = find_window(hwnd);
  if (!still || chosen == 0) return;
  // Each item is the message it names, so that a program that subclasses
  // the box sees it; Select All is the player's selection, offered too.
  if (chosen == EM_SETSEL) {
    SendMessageA(hwnd, EM_SETSEL, 0, -1);
    if ((still = find_window(hwnd))) offer(*still, Selection::Primary);
  } else {
    SendMessageA(hwnd, chosen, 0, 0);
  }
}

}  // namespace

// --- The messages; a press on the scroll bar comes in window coordinates

LRESULT wm_lbutton_down(Window& w, WPARAM wparam, LPARAM lparam) {
  press(w, point_of(lparam), (wparam & MK_SHIFT) != 0);
  return 0;
}

LRESULT wm_lbutton_dblclk(Window& w, LPARAM lparam) {
  double_click(w, point_of(lparam));
  return 0;
}

LRESULT wm_mouse_move(Window& w, LPARAM lparam) {
  const POINT p = point_of(lparam);
  if (w.es.bar_part != ScrollBarPart::Nowhere) {
    bar_move(w, p.y + frame_px(w));
  } else if (w.es.dragging) {
    w.es.drag_at = p;
    drag_to(w, p);
  }
  return 0;
}

LRESULT wm_lbutton_up(Window& w, LPARAM lparam) {
  const HWND hwnd = handle_of(w);
  if (w.es.bar_part != ScrollBarPart::Nowhere) bar_release(w, point_of(lparam).y + frame_px(w));
  if (Window* still = find_window(hwnd)) end_drag(*still);
  if (GetCapture() == hwnd) ReleaseCapture();
  return 0;
}

// Another window took the pointer: whatever the press began ends.
LRESULT wm_capture_changed(Window& w) {
  if (w.es.bar_part != ScrollBarPart::Nowhere) {
    KillTimer(handle_of(w), kBarTimer);
    set_bar_part(w, ScrollBarPart::Nowhere);
  }
  end_drag(w);
  return 0;
}

// The control's own timers; any other is the system's to answer.
LRESULT wm_timer(Window& w, WPARAM wparam, LPARAM lparam) {
  if (wparam == kDragTimer) {
    if (w.es.dragging)
      drag_to(w, w.es.drag_at);
    else
      KillTimer(handle_of(w), kDragTimer);
    return 0;
  }
  if (wparam == kBarTimer) {
    const HWND hwnd = handle_of(w);
    bar_step(w);
    if (find_window(hwnd)) SetTimer(hwnd, kBarTimer, kBarRepeatMs, nullptr);
    return 0;
  }
  return DefWindowProcA(handle_of(w), WM_TIMER, wparam, lparam);
}

// WM_NCLBUTTONDOWN and WM_NCLBUTTONDBLCLK: a second press on the scroll bar
// is one more press.
LRESULT wm_nc_press(Window& w, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (wparam != HTVSCROLL || !has_bar(w)) return DefWindowProcA(handle_of(w), msg, wparam, lparam);
  bar_press(w, point_of(lparam).y - (client_origin(w).y - frame_px(w)));
  return 0;
}

LRESULT wm_vscroll(Window& w, WPARAM wparam, LPARAM lparam) {
  if (!w.es.multiline) return DefWindowProcA(handle_of(w), WM_VSCROLL, wparam, lparam);
  vscroll(w, wparam);
  return 0;
}

// A one-line box has nothing to scroll: the system's answer.
LRESULT wm_mouse_wheel(Window& w, WPARAM wparam, LPARAM lparam) {
  if (!w.es.multiline) return DefWindowProcA(handle_of(w), WM_MOUSEWHEEL, wparam, lparam);
  wheel(w, GET_WHEEL_DELTA_WPARAM(wparam));
  return 0;
}

// The middle button pastes the player's last selection at the caret, as X
// programs paste their primary selection (a read-only box takes none).
LRESULT wm_mbutton_up(Window& w) {
  request_paste(w, Selection::Primary);
  return 0;
}

LRESULT wm_context_menu(Window& w, LPARAM lparam) {
  context_menu(w, lparam);
  return 0;
}

void forget_edit_timers(Window& w) {
  KillTimer(handle_of(w), kDragTimer);
  KillTimer(handle_of(w), kBarTimer);
}

}  // namespace platform::core

namespace platform {

ScrollBarInfo edit_scroll_bar(HWND hwnd) {
  core::Window* w = core::find_window(hwnd);
  return w && w->edit ? core::bar_info(*w) : ScrollBarInfo{};
}

}  // namespace platform
