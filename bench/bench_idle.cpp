// Idle passes of the game's loop: PeekMessageA on an empty queue and one
// QueryPerformanceCounter reading, in the headless and console front ends.
// The console pass includes its readiness check of standard input (here a
// pipe that stays open and empty, as a player who types nothing).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/console/console.h"
#include "platform/frontend.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "platform/window_state.h"

namespace {

void idle_passes(benchmark::State& state) {
  MSG msg;
  LARGE_INTEGER now;
  for (auto _ : state) {
    BOOL got = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    QueryPerformanceCounter(&now);
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(now);
  }
  state.counters["passes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_IdlePassHeadless(benchmark::State& state) {
  platform::headless::reset();
  idle_passes(state);
  platform::headless::reset();
}
BENCHMARK(BM_IdlePassHeadless);

void BM_IdlePassConsole(benchmark::State& state) {
  int fds[2];
  if (pipe(fds) != 0) {
    state.SkipWithError("pipe failed");
    return;
  }
  platform::headless::reset();
  platform::console::set_input_fd(fds[0]);
  const platform::FrontEnd* fe = platform::console::front_end();
  platform::set_front_end(fe);
  fe->open();
  // The game's windows: the input check runs only while a main window is
  // there to take keys.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "bench_main";
  RegisterClassExA(&wc);
  HWND main = CreateWindowExA(0, "bench_main", "main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400,
                              nullptr, nullptr, nullptr, nullptr);
  HWND input = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765,
                               18, main, nullptr, nullptr, nullptr);
  SetFocus(input);
  if (!platform::main_window()) state.SkipWithError("no main window");
  idle_passes(state);
  fe->close();
  platform::console::set_input_fd(0);
  close(fds[0]);
  close(fds[1]);
  platform::headless::reset();
}
BENCHMARK(BM_IdlePassConsole);

}  // namespace
