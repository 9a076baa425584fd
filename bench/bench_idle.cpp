// Idle passes of the game's loop: PeekMessageA on an empty queue and one
// QueryPerformanceCounter reading, in the headless, console and X11 front
// ends. The console pass includes its readiness check of standard input (here
// a pipe that stays open and empty, as a player who types nothing); the X11
// pass has the game's window up on the display DISPLAY names (an Xvfb) and
// is skipped, saying why, without one or in a build without the window.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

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
  const platform::FrontEnd* fe = &platform::console::kFrontEnd;
  platform::set_front_end(fe);
  fe->run.open();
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
  fe->run.close();
  platform::console::set_input_fd(0);
  close(fds[0]);
  close(fds[1]);
  platform::headless::reset();
}
BENCHMARK(BM_IdlePassConsole);

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void BM_IdlePassX11(benchmark::State& state) {
  const platform::FrontEnd* fe = platform::find_front_end("x11");
  if (!fe) {
    state.SkipWithError("this build has no X11 window");
    return;
  }
  // A busy server refuses a connection now and then; the benchmark is run
  // several times over and must not stop at that.
  bool opened = false;
  for (int attempt = 0; std::getenv("DISPLAY") && !opened && attempt < 5; ++attempt)
    opened = fe->run.open();
  if (!opened) {
    state.SkipWithError("no X display (set DISPLAY, e.g. to an Xvfb)");
    return;
  }
  platform::headless::reset();
  platform::set_front_end(fe);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "vorlindar";
  RegisterClassExA(&wc);
  HWND main = CreateWindowExA(WS_EX_CLIENTEDGE, "vorlindar", "vorlindar", WS_OVERLAPPEDWINDOW, 0,
                              0, 800, 400, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(main, SW_SHOWDEFAULT);
  HWND output = CreateWindowExA(
      0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 10, 10, 770,
      310, main, nullptr, nullptr, nullptr);
  SetWindowTextA(output, "Whistling Wind Tavern, Alcove");
  // The window's first exposures are drawn before the passes are counted.
  MSG msg;
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < settle)
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == 1) DispatchMessageA(&msg);
  idle_passes(state);
  DestroyWindow(main);
  fe->run.close();
  platform::set_front_end(nullptr);
  platform::headless::reset();
}
BENCHMARK(BM_IdlePassX11);

}  // namespace
