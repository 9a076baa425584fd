// The writer table on Windows: the writer in use against the old writer in
// two boxes of a real window, piece by piece and in batches. Writes what each
// case found to standard error, the old writer's standard output to
// old_writer.out in the current directory (the harness compares it with the
// program's own standard output), and exits with 1 when anything differed.
// Cases of long paragraphs are left out (named on standard error): the
// system's control takes minutes to lay them out; the headless table runs
// them.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/win32.h"
#include "tests/game/writer/writer_table.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  HWND window = make_writer_window(instance, 1600);
  HWND old_box = make_writer_box(window, instance, 10);
  HWND box = make_writer_box(window, instance, 790);
  if (window == nullptr || old_box == nullptr || box == nullptr) {
    fprintf(stderr, "the window or its boxes could not be made\n");
    return 2;
  }
  OldWriter old;
  int cases = 0, failed = 0;
  for (Batching batching : {Batching::None, Batching::OneBatch}) {
    for (const WriterCase& c : writer_cases()) {
      if (has_long_paragraphs(c)) {
        if (batching == Batching::None) fprintf(stderr, "left out: %s\n", c.what.c_str());
        continue;
      }
      ++cases;
      const DWORD start = GetTickCount();
      const std::vector<std::string> found = run_writer_case(c, batching, old, old_box, box);
      const DWORD taken = GetTickCount() - start;
      // Slow cases are named, so that a run that nears its time limit says why.
      if (taken > 2000)
        fprintf(stderr, "%s: %lu ms\n", c.what.c_str(), static_cast<unsigned long>(taken));
      if (found.empty()) continue;
      ++failed;
      fprintf(stderr, "%s%s:\n", c.what.c_str(), batching == Batching::None ? "" : " (batch)");
      for (const std::string& f : found) fprintf(stderr, "  %s\n", f.c_str());
    }
  }
  fflush(stdout);
  FILE* reference = fopen("old_writer.out", "wb");
  if (reference == nullptr ||
      fwrite(old.out.data(), 1, old.out.size(), reference) != old.out.size())
    ++failed;
  if (reference != nullptr) fclose(reference);
  fprintf(stderr, "%d of %d cases agree\n", cases - failed, cases);
  DestroyWindow(window);
  return failed == 0 ? 0 : 1;
}
