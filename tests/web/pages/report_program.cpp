// A program for the page's tests of the message box: the game's window and
// loop (common/), where the line "fail" makes a system call fail (a window
// that does not exist cannot be destroyed) and reports it through win_error,
// as the game reports its failed calls, and then writes "Reported" once the
// box has let the loop go on. "writable" and "read-only" set the output box's
// read-only state after it was made. Every other line is only echoed.
#include <cstring>

#include "common/console_writer.h"
#include "common/error.h"
#include "common/window.h"
#include "platform/win32.h"

namespace {

// Line numbers of the start-up's reports; none is expected in the page.
const StartupLines kDemoLines = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev_instance, LPSTR, int show_command) {
  static GameWindow w{};
  if (!start_game_window(w, instance, prev_instance, show_command, kDemoLines, kInputBoxWidth))
    return 0;
  output(w.output_box, "Demo ready.\r\n");
  run_game_loop(
      w, kDemoLines, "\r\n",
      [&](char* line) {
        if (std::strcmp(line, "writable") == 0 || std::strcmp(line, "read-only") == 0) {
          SendMessageA(w.output_box, EM_SETREADONLY, line[0] == 'r', 0);
          return;
        }
        if (std::strcmp(line, "fail") != 0) return;
        if (!DestroyWindow(nullptr)) win_error("Failed to destroy the window.", "src/main", 32);
        output(w.output_box, "Reported\r\n");
      },
      [](double) {});
  return static_cast<int>(w.message.wParam);
}
