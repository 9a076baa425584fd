// The game window and the message-and-idle loop, shared by both programs.
//
// Each program's WinMain keeps a GameWindow on its own stack (nothing here is
// global), fills a StartupLines with the line numbers its reports carry, and
// then runs:
//
//   GameWindow w{};
//   if (!start_game_window(w, instance, prev_instance, show, lines, input_width))
//     return 0;                                    // class not registered
//   ... opening scene, printing to w.output_box ...
//   run_game_loop(w, lines, after_command,
//                 [&](char* line) { ...process_input, act on the id... },
//                 [&](double elapsed_ms) { ...one clock step... });
//   ... teardown ...
//   return static_cast<int>(w.message.wParam);
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "common/console_writer.h"

// Size of the line buffer the input box is read into, terminating zero
// included.
constexpr int kLineBufferSize = 16384;

// Everything WinMain owns for the window and the loop.
struct GameWindow {
  HWND main_window;
  HWND input_box;
  HWND output_box;
  int32_t running;  // 1 while the game runs; never set back to 1 once cleared
  MSG message;      // the message last taken from the queue
  LARGE_INTEGER frequency;
  LARGE_INTEGER previous;
  char line[kLineBufferSize];
};

// The line numbers that a program's start-up and loop reports carry; each
// program has its own. The path of every report is "src/main".
struct StartupLines {
  int register_class;
  int create_window;
  int update_window;
  int create_input_box;
  int create_output_box;
  int create_font;
  int query_frequency;
  int query_counter;
  int set_focus;
  int restore_focus;  // a key other than Enter or Escape while elsewhere
  int idle_counter;   // the counter read of an idle pass
};

// Width of vorlindar's input box; the early edition's is 770.
constexpr int kInputBoxWidth = 765;

// The window procedure of the main window: WM_CLOSE destroys the window
// (reported with line 32 when that fails), WM_DESTROY posts the quit message;
// every message then goes to DefWindowProcA.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Does nothing; the start-up does not call it.
void initialize();

// Start-up steps: run flag, random seed, window class, main window, input and
// output boxes, font, counter, focus. Every failure is reported and the
// start-up goes on, except a class that cannot be registered: then it returns
// false and the program must return 0 at once.
bool start_game_window(GameWindow& w, HINSTANCE instance, HINSTANCE prev_instance, int show_command,
                       const StartupLines& lines, int input_box_width);

// One step of the loop's message path: examines the message just taken. When
// it was Enter with a nonempty input box, the line is in w.line, its echo has
// been written and true is returned: the caller runs the command and then
// calls finish_command(). The message still has to be translated and
// dispatched afterwards.
bool examine_message(GameWindow& w, const StartupLines& lines);

// After a command: writes `after_command` and empties the input box.
void finish_command(GameWindow& w, const char* after_command);

// Measures the milliseconds since the previous reading with the counter. When
// the counter cannot be read the failure is reported and 0 is returned; when
// the frequency is unknown (0) the result is 0 as well.
double measure_elapsed(GameWindow& w, const StartupLines& lines);

// The loop. `run_command(char* line)` gets the typed line and acts on it
// (clearing w.running for quit); `idle_step(double elapsed_ms)` advances the
// program's clock. The run flag is tested only at the end of an idle pass, so
// the queue is drained and one more idle pass runs before the loop ends.
template <typename RunCommand, typename IdleStep>
void run_game_loop(GameWindow& w, const StartupLines& lines, const char* after_command,
                   RunCommand&& run_command, IdleStep&& idle_step) {
  // The text of a command, and of a clock step, reaches the output box in one
  // batch before the next message is taken.
  for (;;) {
    if (PeekMessageA(&w.message, nullptr, 0, 0, PM_REMOVE) == 1) {
      begin_output_batch();
      if (examine_message(w, lines)) {
        run_command(w.line);
        finish_command(w, after_command);
      }
      end_output_batch();
      TranslateMessage(&w.message);
      DispatchMessageA(&w.message);
      continue;
    }
    begin_output_batch();
    idle_step(measure_elapsed(w, lines));
    end_output_batch();
    if (w.running != 1) return;
  }
}
