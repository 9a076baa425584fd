// One `health` command's output on Windows, from the echo of the typed line
// to the box drawn, for the old writer (tests/game/writer) and the writer in use,
// at box histories of 1 KB, 64 KB and full. Prints a table of milliseconds
// (least and median of the runs). A benchmark, not a test: nothing fails on
// speed. Run by bench/windows/wine-bench.sh under Wine.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/health_command.h"
#include "platform/win32.h"
#include "common/console_writer.h"
#include "tests/game/writer/old_writer.h"
#include "tests/game/writer/writer_table.h"

namespace {

// Lets the window take its messages and paint, then waits for the drawing to
// be done.
void settle(HWND window) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
}

double now_ms() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  _setmode(_fileno(stdout), _O_BINARY);
  HWND window = make_writer_window(instance, 800);
  HWND box = make_writer_box(window, instance, 10);
  if (window == nullptr || box == nullptr) return 2;
  // The writers' own copies of the text go nowhere.
  FILE* report = fdopen(_dup(_fileno(stdout)), "wb");
  freopen("NUL", "wb", stdout);

  const int kRuns = 5;
  const size_t sizes[] = {1024, 64 * 1024, kOutputTextSize - 1};
  const char* names[] = {"1 KB", "64 KB", "full"};
  fprintf(report,
          "one health command (%zu output calls), Enter to drawn, ms (least / median of %d)\n",
          std::size(kHealthCommand), kRuns);
  fprintf(report, "%-8s %20s %20s\n", "box", "old writer", "writer in use");
  OldWriter old;
  for (size_t s = 0; s < std::size(sizes); ++s) {
    std::vector<double> taken[2];
    for (int writer = 0; writer < 2; ++writer) {
      SetWindowTextA(box, box_history(sizes[s]).c_str());
      for (int run = 0; run < kRuns; ++run) {
        // Each run starts from the same history, except at the full box,
        // which stays full.
        if (s + 1 < std::size(sizes)) SetWindowTextA(box, box_history(sizes[s]).c_str());
        settle(window);
        const double start = now_ms();
        if (writer == 0) {
          for (const char* piece : kHealthCommand) old_output(old, box, piece);
        } else {
          begin_output_batch();
          for (const char* piece : kHealthCommand) output(box, "%s", piece);
          end_output_batch();
        }
        settle(window);
        taken[writer].push_back(now_ms() - start);
      }
      std::sort(taken[writer].begin(), taken[writer].end());
    }
    fprintf(report, "%-8s %9.2f / %8.2f %9.2f / %8.2f\n", names[s], taken[0][0],
            taken[0][kRuns / 2], taken[1][0], taken[1][kRuns / 2]);
    fflush(report);
  }
  DestroyWindow(window);
  return 0;
}
