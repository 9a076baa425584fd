// A program for the page's tests of a box's font: the game's window and loop
// (common/), whose input box is then given a font handle that no CreateFontA
// made. The core lays such a box out in the system font, and the page must
// place its characters so. Every line is only echoed.
#include <cstdint>

#include "common/console_writer.h"
#include "common/window.h"
#include "platform/win32.h"

namespace {

// Line numbers of the start-up's reports; none is expected in the page.
const StartupLines kDemoLines = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// A handle of no font the layer made.
const uintptr_t kUnknownFont = 0x5EED0;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev_instance, LPSTR, int show_command) {
  static GameWindow w{};
  if (!start_game_window(w, instance, prev_instance, show_command, kDemoLines, kInputBoxWidth))
    return 0;
  SendMessageA(w.input_box, WM_SETFONT, static_cast<WPARAM>(kUnknownFont), TRUE);
  output(w.output_box, "Demo ready.\r\n");
  run_game_loop(w, kDemoLines, "\r\n", [](char*) {}, [](double) {});
  return static_cast<int>(w.message.wParam);
}
