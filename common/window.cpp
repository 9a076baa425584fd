/*
 * Builds the Win32 window with its two edit boxes, then serves the game loop one message or one
 * clock reading at a time. All changing state sits in the caller's GameWindow, which
 * start_game_window has to fill before the other functions can use its handles and counter values.
 * Closing the window leads from WM_CLOSE through WM_DESTROY to WM_QUIT, where examine_message
 * clears the run flag; Escape clears it directly.
 */
#include "common/window.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "common/console_writer.h"
#include "common/error.h"

namespace {
const char* const kReportPath = "src/main";
const char* const kTimerValueFailed =
    "Failed to retrieve a value from the high resolution timer.  It may not be supported.";
}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // DestroyWindow sends WM_DESTROY back into this procedure before it returns, so the quit
      // message is posted during this call.
      if (!DestroyWindow(window)) win_error("Failed to destroy the window.", kReportPath, 32);
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void initialize() {}

bool start_game_window(GameWindow& w, HINSTANCE instance, HINSTANCE prev_instance, int show_command,
                       const StartupLines& lines, int input_box_width) {
#ifdef _WIN32
  // "\r\n" goes out as it is, never as "\r\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  w.running = 1;
  srand(static_cast<unsigned>(time(nullptr)));

  // Win32 always passes a null previous instance, so the class is registered at each start.
  if (prev_instance == nullptr) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.style = 0;
    wc.lpfnWndProc = MainWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour is passed as its index plus one, because index 0 would otherwise look like a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = "vorlindar";
    wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    if (RegisterClassExA(&wc) == 0) {
      win_error("Failed to register the window class.", kReportPath, lines.register_class);
      return false;
    }
  }

  w.main_window = CreateWindowExA(WS_EX_CLIENTEDGE, "vorlindar", "vorlindar", WS_OVERLAPPEDWINDOW,
                                  0, 0, 800, 400, nullptr, nullptr, instance, nullptr);
  if (w.main_window == nullptr)
    win_error("Failed to create the window.", kReportPath, lines.create_window);

  ShowWindow(w.main_window, show_command);
  // Sends WM_PAINT straight to the window procedure, so the window is drawn before the message
  // loop runs.
  if (!UpdateWindow(w.main_window))
    win_error("Failed to update the window.", kReportPath, lines.update_window);

  // No ES_AUTOHSCROLL: the box takes no more characters than fit its width.
  w.input_box = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330,
                                input_box_width, 18, w.main_window, nullptr, instance, nullptr);
  if (w.input_box == nullptr)
    win_error("Failed to create the player input edit box.", kReportPath, lines.create_input_box);

  // Read-only stops typing but not text set by the program. The box ends at y = 10 + 310 = 320,
  // ten pixels above the input box.
  w.output_box = CreateWindowExA(
      0, "EDIT", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10, 770,
      310, w.main_window, nullptr, instance, nullptr);
  if (w.output_box == nullptr)
    win_error("Failed to create the output static box.", kReportPath, lines.create_output_box);

  // The font lives until the process ends; it is never deleted.
  HFONT font =
      CreateFontA(14, 7, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Courier New");
  if (font == nullptr) win_error("Failed to create the font.", kReportPath, lines.create_font);
  SendMessageA(w.output_box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);

  // Zero marks an unknown frequency, which measure_elapsed tests before it divides.
  w.frequency.QuadPart = 0;
  w.previous.QuadPart = 0;
  if (!QueryPerformanceFrequency(&w.frequency)) {
    error(
        "Failed to retrieve the frequency from the high resolution timer.  It may not be "
        "supported.",
        kReportPath, lines.query_frequency);
  }
  if (!QueryPerformanceCounter(&w.previous))
    error(kTimerValueFailed, kReportPath, lines.query_counter);

  if (SetFocus(w.input_box) == nullptr)
    win_error("Failed to set focus to the edit box.", kReportPath, lines.set_focus);
  return true;
}

bool examine_message(GameWindow& w, const StartupLines& lines) {
  const MSG& m = w.message;
  if (m.message == WM_QUIT) {
    w.running = 0;
    return false;
  }
  // Keys are caught here, before dispatch, because dispatch hands them to the focused edit box and
  // not to MainWndProc.
  if (m.message != WM_KEYDOWN) return false;
  if (m.wParam == VK_RETURN) {
    // A result of 0 means an empty box or a failed read; either way no command runs and nothing is
    // echoed.
    if (GetWindowTextA(w.input_box, w.line, kLineBufferSize) == 0) return false;
    // The typed line is text, never a format.
    output(w.output_box, ">");
    // Following ">" on a fresh line, the text starts at column 1, so output() leaves its first
    // letter as typed.
    output(w.output_box, "%s", w.line);
    output(w.output_box, "\r\n");
    return true;
  }
  if (m.wParam == VK_ESCAPE) {
    w.running = 0;
    return false;
  }
  // The key just pressed still goes to the window it was queued for; only later keys reach the
  // input box.
  if (GetFocus() != w.input_box && SetFocus(w.input_box) == nullptr)
    win_error("Failed to set focus to the edit box.", kReportPath, lines.restore_focus);
  return false;
}

void finish_command(GameWindow& w, const char* after_command) {
  output(w.output_box, "%s", after_command);
  // The command worked on the copy in w.line, so emptying the box cannot disturb it.
  SetWindowTextA(w.input_box, "");
}

double measure_elapsed(GameWindow& w, const StartupLines& lines) {
  LARGE_INTEGER current;
  if (!QueryPerformanceCounter(&current)) {
    // Without a reading no time is known to have passed; the previous reading
    // stays, so the next good reading covers the whole gap.
    error(kTimerValueFailed, kReportPath, lines.idle_counter);
    return 0.0;
  }
  const int64_t difference = current.QuadPart - w.previous.QuadPart;
  // Moving the start point at each good reading makes successive intervals meet without overlap.
  w.previous = current;
  if (w.frequency.QuadPart == 0) return 0.0;
  // With a frequency of 10,000,000, a difference of 160,000 gives 16.0 ms; working in double keeps
  // fractions of a millisecond.
  return static_cast<double>(difference) * 1000.0 / static_cast<double>(w.frequency.QuadPart);
}
