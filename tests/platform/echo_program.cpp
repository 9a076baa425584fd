// A tiny program in the game's shape, for testing the layer's POSIX main() and
// front ends without the game: it prints its command line, echoes every line
// entered in its input box (">" and the line), shows a message box for the
// line "box", says "closed" when its window is closed, ends on Escape or when
// the window is gone, then says "bye" and reads one character as the game's
// teardown does ("got c" when one came).
#include <cstdio>
#include <cstring>

#include "platform/win32.h"

namespace {

LRESULT CALLBACK echo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CLOSE) {
    std::printf("closed\n");
    DestroyWindow(hwnd);
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmd_line, int show) {
  std::printf("cmd=[%s]\n", cmd_line);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = echo_proc;
  wc.hInstance = instance;
  wc.lpszClassName = "echo";
  if (!RegisterClassExA(&wc)) return 0;
  HWND main = CreateWindowExA(WS_EX_CLIENTEDGE, "echo", "echo", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400,
                              nullptr, nullptr, instance, nullptr);
  ShowWindow(main, show);
  UpdateWindow(main);
  HWND in = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765, 18,
                            main, nullptr, instance, nullptr);
  SetFocus(in);
  LARGE_INTEGER now;
  MSG msg{};
  bool run = true;
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == 1) {
      if (msg.message == WM_QUIT) run = false;
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        char line[16384];
        if (GetWindowTextA(in, line, sizeof line) > 0) {
          std::printf(">%s\n", line);
          if (std::strcmp(line, "box") == 0) MessageBoxA(nullptr, "boxed", "Error", MB_OK);
          SetWindowTextA(in, "");
        }
      }
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) run = false;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      QueryPerformanceCounter(&now);
      if (!run) break;
    }
  }
  std::printf("bye\n");
  std::fflush(stdout);  // the test waits for it before ending the input
  int c = std::getchar();
  if (c != EOF) std::printf("got %c\n", c);
  return static_cast<int>(msg.wParam);
}
