// The Windows programs' standard output kept as on POSIX (standard_output.h):
// when the C runtime could not write it (a full disk, an I/O error), the
// program says so once on standard error at the end and exits with status 1.
// A program started without standard output (from Explorer, where a GUI
// program has none) lost nothing it was asked for and says nothing.
//
// The runtime gives no hook into its writes, so the check is made at exit:
// its error flag tells that a write failed, and errno still holds why (the
// last flush fails again, or nothing touched errno after the failure).
#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

bool connected_at_start = false;

void report_standard_output_error() {
  errno = 0;
  int flushed = fflush(stdout);
  if (!connected_at_start || (flushed == 0 && !ferror(stdout))) return;
  int error = errno != 0 ? errno : EIO;
  char path[MAX_PATH] = "vorlindar";
  GetModuleFileNameA(nullptr, path, sizeof path);
  const char* name = strrchr(path, '\\');
  name = name ? name + 1 : path;
  char program[MAX_PATH];
  snprintf(program, sizeof program, "%s", name);
  if (char* dot = strrchr(program, '.'); dot && _stricmp(dot, ".exe") == 0) *dot = '\0';
  fprintf(stderr, "%s: standard output: %s\n", program, strerror(error));
  fflush(stderr);
  // The exit status the game's return would have set is replaced.
  ExitProcess(1);
}

struct Watch {
  Watch() {
    connected_at_start = _get_osfhandle(_fileno(stdout)) >= 0;
    atexit(report_standard_output_error);
  }
} watch;

}  // namespace
