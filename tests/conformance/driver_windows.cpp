// The real system: every key and pointer event goes through SendInput, so the
// system's key state, TranslateMessage and its own EDIT control see them as
// they see a player's.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include "tests/conformance/driver.h"

namespace {

// A key nothing in the program answers; its release, once taken, shows that
// every input sent before it has been taken too (input arrives in order).
constexpr WORD kSentinel = VK_F24;

bool is_extended(WORD vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
      return true;
    default:
      return false;
  }
}

void send_key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (is_extended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  if (SendInput(1, &in, sizeof in) != 1) {
    fprintf(stderr, "SendInput failed for key %u (error %lu)\n", vk, GetLastError());
    exit(2);
  }
}

void modifiers_down(unsigned modifiers) {
  if (modifiers & kCtrl) send_key(VK_CONTROL, false);
  if (modifiers & kShift) send_key(VK_SHIFT, false);
}

void modifiers_up(unsigned modifiers) {
  if (modifiers & kShift) send_key(VK_SHIFT, true);
  if (modifiers & kCtrl) send_key(VK_CONTROL, true);
}

void send_mouse(DWORD flags, int sx, int sy, DWORD data) {
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  // Normalised so that the system's conversion back lands on this pixel.
  in.mi.dx = (sx * 65536 + cx - 1) / cx;
  in.mi.dy = (sy * 65536 + cy - 1) / cy;
  in.mi.mouseData = data;
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  if (SendInput(1, &in, sizeof in) != 1) {
    fprintf(stderr, "SendInput failed for the pointer (error %lu)\n", GetLastError());
    exit(2);
  }
}

POINT to_screen(HWND main_window, int x, int y) {
  POINT p = {x, y};
  ClientToScreen(main_window, &p);
  return p;
}

void dispatch(MSG& msg) {
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

}  // namespace

void driver_start() {
  // Without binary mode the runtime would turn every "\n" into "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
}

HINSTANCE driver_instance() {
  return GetModuleHandleA(nullptr);
}

void driver_activate(HWND main_window) {
  SetForegroundWindow(main_window);
  SetActiveWindow(main_window);
  driver_settle();
}

void driver_key(UINT vk, unsigned modifiers) {
  modifiers_down(modifiers);
  send_key(static_cast<WORD>(vk), false);
  send_key(static_cast<WORD>(vk), true);
  modifiers_up(modifiers);
}

void driver_type(char ch) {
  SHORT scan = VkKeyScanA(ch);
  if (scan == -1) {
    fprintf(stderr, "the keyboard has no key for character %d\n", ch);
    exit(2);
  }
  unsigned modifiers = (scan & 0x100) ? kShift : 0;
  driver_key(static_cast<UINT>(scan & 0xFF), modifiers);
}

// The menu's own loop takes them from the input queue.
void driver_menu_keys(const std::string& vks) {
  for (char vk : vks) {
    send_key(static_cast<unsigned char>(vk), false);
    send_key(static_cast<unsigned char>(vk), true);
  }
}

void driver_pointer_click(HWND main_window, int x, int y, unsigned modifiers, int clicks) {
  POINT p = to_screen(main_window, x, y);
  modifiers_down(modifiers);
  send_mouse(0, p.x, p.y, 0);
  for (int i = 0; i < clicks; ++i) {
    send_mouse(MOUSEEVENTF_LEFTDOWN, p.x, p.y, 0);
    send_mouse(MOUSEEVENTF_LEFTUP, p.x, p.y, 0);
  }
  modifiers_up(modifiers);
}

void driver_pointer_drag(HWND main_window, int x0, int y0, int x1, int y1) {
  POINT a = to_screen(main_window, x0, y0), b = to_screen(main_window, x1, y1);
  send_mouse(0, a.x, a.y, 0);
  send_mouse(MOUSEEVENTF_LEFTDOWN, a.x, a.y, 0);
  for (int i = 1; i <= 4; ++i)
    send_mouse(0, a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4, 0);
  send_mouse(MOUSEEVENTF_LEFTUP, b.x, b.y, 0);
}

void driver_wheel(HWND main_window, int x, int y, int delta) {
  POINT p = to_screen(main_window, x, y);
  send_mouse(0, p.x, p.y, 0);
  send_mouse(MOUSEEVENTF_WHEEL, p.x, p.y, static_cast<DWORD>(delta));
}

namespace {

// A press or release of vk, a system key or not: with Alt held the same key
// comes as a system key.
bool is_key_message(const MSG& msg, WPARAM vk, bool up) {
  if (msg.wParam != vk) return false;
  return up ? msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP
            : msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
}

// Handles messages until vk's press or release is taken, then whatever that
// left waiting.
void settle_until_key(WORD vk, bool up) {
  MSG msg;
  for (;;) {
    // Only a guard against input that never arrives (the window did not get
    // the keyboard): the program then stops instead of waiting for ever.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_ALLINPUT) == WAIT_TIMEOUT) {
      fprintf(stderr, "the input sent did not arrive at the program's window\n");
      exit(2);
    }
    bool seen = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (is_key_message(msg, vk, up)) seen = true;
      dispatch(msg);
    }
    if (seen) break;
  }
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) dispatch(msg);
}

}  // namespace

void driver_settle() {
  send_key(kSentinel, false);
  send_key(kSentinel, true);
  settle_until_key(kSentinel, true);
}

// No sentinel: with Alt held it would be a key pressed with Alt. The key's
// own message shows that it has arrived.
void driver_key_event(UINT vk, bool down) {
  send_key(static_cast<WORD>(vk), !down);
  settle_until_key(static_cast<WORD>(vk), !down);
}

void driver_set_clipboard(const std::string& text) {
  if (!OpenClipboard(nullptr)) {
    fprintf(stderr, "OpenClipboard failed (error %lu)\n", GetLastError());
    exit(2);
  }
  EmptyClipboard();
  if (!text.empty()) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    char* p = static_cast<char*>(GlobalLock(mem));
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
  }
  CloseClipboard();
}

std::string driver_clipboard() {
  std::string out;
  if (!OpenClipboard(nullptr)) return "<clipboard not opened>";
  HANDLE mem = GetClipboardData(CF_TEXT);
  if (mem) {
    const char* p = static_cast<const char*>(GlobalLock(mem));
    if (p) out = p;
    GlobalUnlock(mem);
  }
  CloseClipboard();
  return out;
}
