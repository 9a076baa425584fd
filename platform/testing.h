// Test-only pieces of the layer: calls a test can make fail through its
// front end, and a reset of all core state between tests.
#pragma once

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

}  // namespace platform
