// A small program for the window front end's tests: the game's window, its two
// boxes with the game's styles, positions and font, and a loop like the game's.
// Enter echoes the input box (">" and the line) to the output box and to
// standard output; Escape ends the run; closing the window ends it with the
// quit message's code. Two lines do more:
//   box      shows a message box and prints what it returned and how long the
//            loop was held (whole seconds); "box TEXT" shows TEXT in it
//   fill N   appends N lines, the i-th holding i times "#", so that the
//            width of a line on the screen tells which one it is
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32.h"

namespace {

struct Demo {
  HWND main_window;
  HWND input_box;
  HWND output_box;
  int lines;  // line ends written, the scroll amount (as the game's writer keeps it)
};

void append(Demo& d, const std::string& piece) {
  static char text[262144];
  GetWindowTextA(d.output_box, text, sizeof text);
  std::string all = text;
  all += piece;
  SetWindowTextA(d.output_box, all.c_str());
  for (char c : piece)
    if (c == '\n') ++d.lines;
  SendMessageA(d.output_box, EM_LINESCROLL, 0, d.lines);
  std::fwrite(piece.data(), 1, piece.size(), stdout);
}

LRESULT CALLBACK demo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void run_line(Demo& d, const char* line) {
  append(d, std::string(">") + line + "\r\n");
  if (std::strcmp(line, "box") == 0 || std::strncmp(line, "box ", 4) == 0) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    const char* text = line[3] ? line + 4 : "--Description--\nA test report.\n\nLINE: 1\n";
    int r = MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR | MB_TOPMOST);
    QueryPerformanceCounter(&b);
    long long held = (b.QuadPart - a.QuadPart) / f.QuadPart;
    append(d, "box returned " + std::to_string(r) + " after " + std::to_string(held) + "s\r\n");
  } else if (std::strncmp(line, "fill ", 5) == 0) {
    int n = std::atoi(line + 5);
    std::string piece;
    for (int i = 1; i <= n; ++i) piece += std::string(static_cast<size_t>(i), '#') + "\r\n";
    append(d, piece);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = demo_proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "vorlindar";
  wc.hIconSm = wc.hIcon;
  if (!RegisterClassExA(&wc)) return 0;
  Demo d{};
  d.main_window = CreateWindowExA(WS_EX_CLIENTEDGE, "vorlindar", "vorlindar", WS_OVERLAPPEDWINDOW,
                                  0, 0, 800, 400, nullptr, nullptr, instance, nullptr);
  ShowWindow(d.main_window, show);
  UpdateWindow(d.main_window);
  d.input_box = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765, 18,
                                d.main_window, nullptr, instance, nullptr);
  d.output_box = CreateWindowExA(
      0, "EDIT", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10, 770,
      310, d.main_window, nullptr, instance, nullptr);
  HFONT font =
      CreateFontA(14, 7, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Courier New");
  SendMessageA(d.output_box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SetFocus(d.input_box);
  append(d, "Demo ready.\r\n");

  MSG msg{};
  bool running = true;
  static char line[16384];
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == 1) {
      if (msg.message == WM_QUIT) running = false;
      if (msg.message == WM_KEYDOWN) {
        if (msg.wParam == VK_RETURN) {
          if (GetWindowTextA(d.input_box, line, sizeof line) > 0) {
            run_line(d, line);
            SetWindowTextA(d.input_box, "");
          }
        } else if (msg.wParam == VK_ESCAPE) {
          running = false;
        } else if (GetFocus() != d.input_box) {
          SetFocus(d.input_box);
        }
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    if (!running) break;
  }
  std::printf("exit %d\n", static_cast<int>(msg.wParam));
  std::fflush(stdout);
  return static_cast<int>(msg.wParam);
}
