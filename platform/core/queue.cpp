// The message queue: what is posted (PostMessageA, TranslateMessage's WM_CHAR)
// is taken before input that still waits, as the system orders them; input
// is addressed when it is taken (keys to the focus, the pointer to the
// capture or the window under it); the key state follows the messages taken;
// timers are due only when nothing else is waiting.
#include <stdio_ext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/core/core.h"

namespace platform {
namespace core {
namespace {

// The system's double-click time, in milliseconds.
constexpr UINT kDoubleClickMs = 500;

bool filter_matches(UINT message, HWND target, HWND filter, UINT lo, UINT hi) {
  if (filter && target != filter) return false;
  if (lo == 0 && hi == 0) return true;
  return message >= lo && message <= hi;
}

HWND input_target() {
  State& c = state();
  if (c.focus && find_window(c.focus)) return c.focus;
  return main_window();
}

// The key state follows the messages taken: the modifiers fed with an input
// message, then the Shift and Ctrl keys' own presses and releases.
void follow_key_state(const QueuedMessage& m) {
  State& c = state();
  if (m.mods >= 0) c.key_mods = static_cast<unsigned>(m.mods);
  if (m.kind != QueuedMessage::Kind::Message) return;
  unsigned bit = m.wparam == VK_SHIFT ? kModShift : m.wparam == VK_CONTROL ? kModControl : 0;
  if (!bit) return;
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) c.key_mods |= bit;
  if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) c.key_mods &= ~bit;
}

bool contains(const Window& w, int x, int y) {
  POINT o = client_origin(w);
  int left = o.x - frame_px(w), top = o.y - frame_px(w);
  return x >= left && y >= top && x < left + shown_width(w) && y < top + w.rect.height;
}

// The deepest visible window under a point of the main window's client area;
// the main window itself where no child is. Children created later lie on
// top of those created before them.
HWND window_at(int x, int y) {
  HWND at = main_window();
  for (;;) {
    Window* w = find_window(at);
    if (!w) return at;
    HWND deeper = nullptr;
    for (auto it = w->children.rbegin(); it != w->children.rend() && !deeper; ++it) {
      Window* child = find_window(*it);
      if (child && (child->style & WS_VISIBLE) && contains(*child, x, y)) deeper = *it;
    }
    if (!deeper) return at;
    at = deeper;
  }
}

bool is_button_down(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// A press that follows the last one of the same button on the same window,
// soon and near, is a double click; a third press starts again.
bool is_double_click(const QueuedMessage& m, HWND target, bool client) {
  const LastPress& last = state().last_press;
  Window* w = find_window(target);
  if (!w || (client && !(w->class_style & CS_DBLCLKS))) return false;
  const POINT p = point_of(m.lparam);
  return !last.was_double && last.message == m.message && last.hwnd == target &&
         static_cast<int64_t>(m.time) - last.time <= static_cast<int64_t>(GetDoubleClickTime()) &&
         std::abs(p.x - last.x) <= kDoubleClickPx && std::abs(p.y - last.y) <= kDoubleClickPx;
}

// What a pointer message becomes for the window it reaches: its window, the
// message (a double click, a WM_NC* one over a frame or scroll bar) and its
// parameters. Taking it (`remove`) also notes a press for the next one.
MSG route_pointer(const QueuedMessage& m, bool remove) {
  State& c = state();
  const POINT p = point_of(m.lparam);
  const int x = p.x, y = p.y;
  MSG out{nullptr, m.message, m.wparam, m.lparam, m.time, POINT{x, y}};
  HWND target = c.capture && find_window(c.capture) ? c.capture : window_at(x, y);
  Window* w = find_window(target);
  if (!w) return out;
  out.hwnd = target;
  if (m.message == WM_MOUSEWHEEL) return out;
  LRESULT hit = HTCLIENT;
  if (!c.capture) hit = SendMessageA(target, WM_NCHITTEST, 0, m.lparam);
  w = find_window(target);
  if (!w) return MSG{};
  const bool client = hit == HTCLIENT;
  const bool twice = is_button_down(m.message) && is_double_click(m, target, client);
  if (twice) out.message = m.message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
  if (remove && is_button_down(m.message))
    c.last_press = LastPress{m.message, target, static_cast<int64_t>(m.time), x, y, twice};
  if (client) {
    POINT o = client_origin(*w);
    out.lParam = MAKELPARAM(x - o.x, y - o.y);
  } else {
    out.message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;
    out.wParam = static_cast<WPARAM>(hit);
  }
  return out;
}

// Pastes fed before any other input waiting are made now, in the order fed.
void paste_waiting() {
  State& c = state();
  while (!c.input.empty() && c.input.front().kind == QueuedMessage::Kind::Paste) {
    QueuedMessage m = std::move(c.input.front());
    c.input.pop_front();
    paste_into(m.to_focus ? input_target() : m.hwnd, m.text);
  }
}

// Takes (or reads) the first matching message: posted ones first, then input.
// Input addressed to the focus when there is neither a focus nor a main
// window has nowhere to go: it is dropped, as the system delivers keyboard
// input to no window of a thread that has none.
bool take_message(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  State& c = state();
  // The loop asks again after each key's messages: mostly there is nothing.
  if (c.posted.empty() && c.input.empty()) return false;
  for (std::deque<QueuedMessage>* q : {&c.posted, &c.input}) {
    // Posted messages (the characters of keys taken) go before a paste.
    if (q == &c.input && remove) paste_waiting();
    for (auto it = q->begin(); it != q->end();) {
      MSG m{};
      if (it->kind == QueuedMessage::Kind::Pointer) {
        m = route_pointer(*it, false);
        if (!m.hwnd && remove) {  // no window to take it
          it = q->erase(it);
          continue;
        }
      } else if (it->kind == QueuedMessage::Kind::Message) {
        if (it->to_focus && !input_target()) {  // no focus and no main window
          it = q->erase(it);
          continue;
        }
        m = MSG{it->to_focus ? input_target() : it->hwnd,
                it->message,
                it->wparam,
                it->lparam,
                0,
                POINT{0, 0}};
      }
      const bool unrouted = it->kind == QueuedMessage::Kind::Pointer && !m.hwnd;
      if (it->kind == QueuedMessage::Kind::Paste || unrouted ||
          !filter_matches(m.message, m.hwnd, filter, lo, hi)) {
        ++it;
        continue;
      }
      if (remove) {
        if (it->kind == QueuedMessage::Kind::Pointer) m = route_pointer(*it, true);
        follow_key_state(*it);
        q->erase(it);
      }
      *out = m;
      return true;
    }
  }
  return false;
}

// WM_TIMER of the timer due first, when one is; taking it starts its next
// period, so a timer that is late comes once, not once for each period missed.
bool take_timer(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  State& c = state();
  if (c.timers.empty() || ((lo || hi) && (WM_TIMER < lo || WM_TIMER > hi))) return false;
  const int64_t now = tick_ms();
  Timer* due = nullptr;
  for (Timer& t : c.timers)
    if (t.due_ms <= now && (!filter || t.hwnd == filter) && (!due || t.due_ms < due->due_ms))
      due = &t;
  if (!due) return false;
  *out = MSG{due->hwnd, WM_TIMER, due->id, 0, static_cast<DWORD>(now), POINT{0, 0}};
  if (remove) due->due_ms = now + due->elapse_ms;
  return true;
}

}  // namespace

void forget_window_input(HWND hwnd) {
  State& c = state();
  c.timers.erase(std::remove_if(c.timers.begin(), c.timers.end(),
                                [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 c.timers.end());
  if (c.capture == hwnd) c.capture = nullptr;
  if (c.last_press.hwnd == hwnd) c.last_press = LastPress{};
}

}  // namespace core

using namespace core;

namespace {
int key_state_of(unsigned mods) {
  return static_cast<int>(mods & (kModShift | kModControl));
}
}  // namespace

// Alt held without Ctrl makes a system key, for presses and releases alike:
// with Ctrl held too (as AltGr holds both) a key is an ordinary one, and
// Alt's context code still says Alt is down. A modifier's own press holds
// it, its own release lets it go, whatever the keyboard counted yet.
void post_key(UINT vk, int ch, unsigned mods) {
  const bool alt = (mods & kModAlt) != 0 || vk == VK_MENU;
  const bool control = (mods & kModControl) != 0 || vk == VK_CONTROL;
  // Ctrl with a key gives the control's shortcuts their characters, whatever
  // the keyboard's layout typed; with Alt as well, none (a character AltGr
  // types comes with neither held).
  if (mods & kModControl) ch = alt ? -1 : char_with_control(vk);
  state().alt_pressed_last = vk == VK_MENU;
  const UINT message = alt && !control ? WM_SYSKEYDOWN : WM_KEYDOWN;
  state().input.push_back(
      {nullptr, message, vk, key_lparam(ch) | (alt ? kKeyAltDown : 0), true, key_state_of(mods)});
}

void post_key_up(UINT vk, unsigned mods) {
  const bool alt = (mods & kModAlt) != 0 && vk != VK_MENU;
  const bool control = (mods & kModControl) != 0 && vk != VK_CONTROL;
  // Alt let go is a system key only when it was pressed alone (the press
  // that would open a menu bar), whatever the keyboard says of Alt as it
  // goes.
  const bool system = vk == VK_MENU ? state().alt_pressed_last && !control : alt && !control;
  const UINT message = system ? WM_SYSKEYUP : WM_KEYUP;
  state().input.push_back({nullptr, message, vk, key_lparam(-1) | (alt ? kKeyAltDown : 0), true,
                           key_state_of(mods)});
}

void post_desktop_key(UINT vk, int ch, unsigned mods, bool down) {
  if (!down) {
    post_key_up(vk, mods);
    return;
  }
  // See frontend.h: Ctrl pressed alone moves no focus.
  if (vk == VK_CONTROL && !(mods & kModAlt)) {
    state().alt_pressed_last = false;
    return;
  }
  post_key(vk, ch, mods);
}

void post_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  state().input.push_back({hwnd, message, wparam, lparam, hwnd == nullptr});
}

namespace {
void post_pointer_message(UINT message, int x, int y, WPARAM wparam) {
  State& c = state();
  const WPARAM keys = wparam & 0xFFFF;
  const int mods = ((keys & MK_SHIFT) ? kModShift : 0) | ((keys & MK_CONTROL) ? kModControl : 0);
  const DWORD time = static_cast<DWORD>(tick_ms());
  const LPARAM point = MAKELPARAM(x, y);
  if (message == WM_MOUSEMOVE && !c.input.empty()) {
    QueuedMessage& last = c.input.back();
    if (last.kind == QueuedMessage::Kind::Pointer && last.message == WM_MOUSEMOVE &&
        last.wparam == wparam) {
      last.lparam = point;
      last.time = time;
      return;
    }
  }
  QueuedMessage m{nullptr, message, wparam, point, false, mods};
  m.kind = QueuedMessage::Kind::Pointer;
  m.time = time;
  c.input.push_back(std::move(m));
}
}  // namespace

void post_pointer(UINT message, int x, int y, WPARAM key_state) {
  post_pointer_message(message, x, y, key_state);
}

void post_wheel(int x, int y, int delta, WPARAM key_state) {
  post_pointer_message(WM_MOUSEWHEEL, x, y,
                       MAKEWPARAM(key_state & 0xFFFF, static_cast<short>(delta)));
}

void post_paste(HWND target, std::string_view text) {
  text = text.substr(0, kMaxPasteBytes);
  State& c = state();
  // The answer of a request still running is the paste that WM_PASTE makes.
  if (c.answering_paste && (target == c.answering_paste || !target)) {
    paste_into(c.answering_paste, text);
    return;
  }
  QueuedMessage m{target, 0, 0, 0, target == nullptr};
  m.kind = QueuedMessage::Kind::Paste;
  m.text.assign(text);
  c.input.push_back(std::move(m));
}

unsigned key_modifiers() {
  return state().key_mods;
}

bool post_close() {
  HWND main = main_window();
  if (!main) return false;
  state().input.push_back({main, WM_CLOSE, 0, 0, false});
  return true;
}

bool queue_pending() {
  return !state().posted.empty() || !state().input.empty();
}

}  // namespace platform

using namespace platform;
using namespace platform::core;

void WINAPI PostQuitMessage(int exit_code) {
  state().quit_pending = true;
  state().quit_code = exit_code;
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (hwnd && !find_window(hwnd)) {
    state().last_error = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  state().posted.push_back({hwnd, msg, wparam, lparam, false});
  return TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  State& c = state();
  if (!msg) {
    c.last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  bool take = (remove & PM_REMOVE) != 0;
  if (take_message(msg, hwnd, filter_min, filter_max, take)) return TRUE;
  // The quit request is seen only once nothing else is waiting.
  if (c.quit_pending && c.posted.empty() && c.input.empty()) {
    if (take) c.quit_pending = false;
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(c.quit_code), 0, 0, POINT{0, 0}};
    return TRUE;
  }
  // Before input is waited for, what the game wrote reaches whoever reads
  // standard output (a pipe, a file, the terminal), whichever front end
  // runs; nothing is called while nothing is buffered.
  if (__fpending(stdout) > 0) std::fflush(stdout);
  fe()->run.poll();
  if (take_message(msg, hwnd, filter_min, filter_max, take)) return TRUE;
  // Nothing waits: where the system would send WM_PAINT.
  fe()->run.paint();
  return take_timer(msg, hwnd, filter_min, filter_max, take) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  if (!(msg->lParam & kKeyHasChar)) return FALSE;
  WPARAM ch = static_cast<WPARAM>((msg->lParam >> 16) & 0xFF);
  // A key pressed with Alt types its character as WM_SYSCHAR, which the EDIT
  // control does not insert.
  UINT char_message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  state().posted.push_back({msg->hwnd, char_message, ch, msg->lParam, false});
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  Window* w = valid_window(msg->hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC) {
  State& c = state();
  if (!valid_window(hwnd)) return 0;
  // The system keeps a period of at least USER_TIMER_MINIMUM (10 ms).
  elapse_ms = std::max<UINT>(elapse_ms, 10);
  const int64_t due = tick_ms() + elapse_ms;
  for (Timer& t : c.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse_ms = elapse_ms;
      t.due_ms = due;
      return id;
    }
  }
  c.timers.push_back({hwnd, id, elapse_ms, due});
  return id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = state().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
  State& c = state();
  HWND old = c.capture;
  if (hwnd && !find_window(hwnd)) return old;
  c.capture = hwnd;
  if (old && old != hwnd && find_window(old))
    SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL WINAPI ReleaseCapture(void) {
  SetCapture(nullptr);
  return TRUE;
}

HWND WINAPI GetCapture(void) {
  return state().capture;
}

UINT WINAPI GetDoubleClickTime(void) {
  return kDoubleClickMs;
}
