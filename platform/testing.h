// Test-only pieces of the layer: calls a test can make fail through its
// front end, and a reset of all core state between tests.
#pragma once

#include <memory>
#include <string_view>

#include "platform/win32.h"

namespace platform {

// ---------------------------------------------------------------------------
// Calls a front end may make fail (tests). Passed to FrontEnd::inject_failure.
// ---------------------------------------------------------------------------
enum class ApiCall {
  RegisterClassEx,
  CreateWindowEx,  // detail: the class name asked for
  ShowWindow,
  UpdateWindow,
  DestroyWindow,
  SetFocus,
  CreateFont,
  LoadIcon,
  LoadCursor,
  QueryPerformanceFrequency,
  QueryPerformanceCounter,
  SetWindowText,
  MessageBox,
};

// Window class names compare as the system compares them: ASCII letters
// without regard to case.
bool same_class_name(std::string_view a, std::string_view b);

// Forgets every window, class, font, queued message, the focus, the quit
// request and the last error (tests). Sends no messages. Keeps the front end.
void reset_core();

// A window's text and EDIT state (line model, view, selection, limit, undo),
// kept to be put back later: a fuzz target starts each run from one long
// history without writing it again. Null when `hwnd` names no window.
struct WindowSnapshot;
std::shared_ptr<const WindowSnapshot> save_window_state(HWND hwnd);
// Puts back what save_window_state kept, as a copy, into `hwnd` (a window of
// the same kind); the front end hears of the new text and view. False when
// `hwnd` names no window.
bool restore_window_state(HWND hwnd, const WindowSnapshot& snapshot);

}  // namespace platform
