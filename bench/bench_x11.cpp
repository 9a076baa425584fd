// The X11 window front end: idle passes of the game's loop with the game's
// window up and nothing happening (PeekMessageA and one counter reading, as
// in bench_idle.cpp). Needs a display (DISPLAY); says so and measures
// nothing without one. Start-up is measured by x11_startup.cpp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "platform/frontend.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"

namespace {

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void BM_IdlePassX11(benchmark::State& state) {
  const platform::FrontEnd* fe = platform::find_front_end("x11");
  // A busy server refuses a connection now and then; the benchmark is run
  // several times over and must not stop at that.
  bool opened = false;
  for (int attempt = 0; fe && std::getenv("DISPLAY") && !opened && attempt < 5; ++attempt)
    opened = fe->open();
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
  LARGE_INTEGER now;
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < settle)
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == 1) DispatchMessageA(&msg);
  for (auto _ : state) {
    BOOL got = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    QueryPerformanceCounter(&now);
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(now);
  }
  state.counters["passes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  DestroyWindow(main);
  fe->close();
  platform::set_front_end(nullptr);
  platform::headless::reset();
}
BENCHMARK(BM_IdlePassX11);

}  // namespace
