// The message queue: what is posted (PostMessageA, TranslateMessage's WM_CHAR)
// is taken before input that still waits, as the system orders them; input
// is addressed to the focus when it is taken; the key state follows the
// messages taken.
#include <algorithm>
#include <deque>

#include "platform/core/core.h"

namespace platform {
namespace core {
namespace {

bool filter_matches(const QueuedMessage& m, HWND target, HWND filter, UINT lo, UINT hi) {
  if (filter && target != filter) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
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
  unsigned bit = m.wparam == VK_SHIFT ? kModShift : m.wparam == VK_CONTROL ? kModControl : 0;
  if (!bit) return;
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) c.key_mods |= bit;
  if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) c.key_mods &= ~bit;
}

// Takes (or reads) the first matching message: posted ones first, then input.
bool take_message(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
  State& c = state();
  for (std::deque<QueuedMessage>* q : {&c.posted, &c.input}) {
    for (auto it = q->begin(); it != q->end(); ++it) {
      HWND target = it->to_focus ? input_target() : it->hwnd;
      if (!filter_matches(*it, target, filter, lo, hi)) continue;
      out->hwnd = target;
      out->message = it->message;
      out->wParam = it->wparam;
      out->lParam = it->lparam;
      out->time = 0;
      out->pt = POINT{0, 0};
      if (remove) {
        follow_key_state(*it);
        q->erase(it);
      }
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace core

using namespace core;

void post_key(UINT vk, int ch) {
  State& c = state();
  c.input.push_back({nullptr, WM_KEYDOWN, vk, key_lparam(ch), true, static_cast<int>(c.feed_mods)});
}

void post_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  State& c = state();
  c.input.push_back(
      {hwnd, message, wparam, lparam, hwnd == nullptr, static_cast<int>(c.feed_mods)});
}

void set_input_modifiers(unsigned modifiers) {
  state().feed_mods = modifiers & (kModShift | kModControl);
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
  if (fe() && fe()->poll) {
    fe()->poll();
    if (take_message(msg, hwnd, filter_min, filter_max, take)) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  if (!(msg->lParam & kKeyHasChar)) return FALSE;
  WPARAM ch = static_cast<WPARAM>((msg->lParam >> 16) & 0xFF);
  state().posted.push_back({msg->hwnd, WM_CHAR, ch, msg->lParam, false});
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  Window* w = valid_window(msg->hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
