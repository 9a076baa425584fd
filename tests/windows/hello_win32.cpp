// A small Win32 program shaped like the game's spine: a window, a read-only
// output box, a one-line input box and a loop that never waits. Enter copies
// the input line to the output box and to standard output. It proves the
// cross toolchain and the Wine harness without needing the game itself.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

static LRESULT CALLBACK hello_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // Without binary mode the runtime would turn every "\n" into "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = hello_wnd_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "hello_win32";
  if (!RegisterClassExA(&wc)) return 0;
  HWND main = CreateWindowExA(WS_EX_CLIENTEDGE, "hello_win32", "hello_win32", WS_OVERLAPPEDWINDOW,
                              0, 0, 800, 400, nullptr, nullptr, instance, nullptr);
  ShowWindow(main, show);
  UpdateWindow(main);
  HWND input = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765, 18,
                               main, nullptr, instance, nullptr);
  HWND out = CreateWindowExA(
      0, "EDIT", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10, 770,
      310, main, nullptr, instance, nullptr);
  SetFocus(input);

  // C99 formatting as glibc prints it; the harness compares these bytes.
  volatile double two = 2.0;
  printf("ready %lf %f %lf %lf %lf %.3e\r\n", 1.5, -0.25, INFINITY, -INFINITY, NAN, log(two));
  fflush(stdout);

  static char line[16384];
  static char box[262144];
  MSG msg = {};
  int running = 1;
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == 1) {
      if (msg.message == WM_QUIT) running = 0;
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        if (GetWindowTextA(input, line, sizeof line) != 0) {
          printf(">%s\r\n", line);
          fflush(stdout);
          int used = GetWindowTextA(out, box, sizeof box);
          snprintf(box + used, sizeof box - used, ">%s\r\n", line);
          SetWindowTextA(out, box);
          SetWindowTextA(input, "");
          if (strcmp(line, "quit") == 0) running = 0;
        }
      } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
        running = 0;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    if (!running) break;
    Sleep(0);
  }
  printf("\nPress Enter to quit...");
  fflush(stdout);
  getchar();
  return (int)msg.wParam;
}
