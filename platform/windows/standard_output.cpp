// The Windows programs' standard output kept as on POSIX (standard_output.h):
// when the C runtime could not write it (a full disk, an I/O error), the
// program says so once on standard error at the end and exits with status 1.
// A program started without standard output (from Explorer, where a GUI
// program has none) lost nothing it was asked for and says nothing.
//
// The runtime gives no hook into its writes, so the check is made at exit:
// its error flag tells that a write failed, and errno why (the last flush
// fails again, or errno still holds the failure of the game's own last
// flush; failing both, "Input/output error").
//
// A pipe whose reader has gone ends the program at once, as SIGPIPE ends
// the POSIX build: the game checks the flush at the end of each batch and
// exits when Windows says the reader is gone (console_writer.cpp), and the
// line said here then names the failure "Broken pipe", where the runtime's
// errno would say "Invalid argument". A write to a pipe fails for no other
// reason.
#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

bool connected_at_start = false;

// The name the program was started by, without its folder and ".exe".
void program_name(char* out, size_t size) {
  char path[MAX_PATH] = "vorlindar";
  GetModuleFileNameA(nullptr, path, sizeof path);
  const char* name = strrchr(path, '\\');
  name = name ? name + 1 : path;
  snprintf(out, size, "%s", name);
  if (char* dot = strrchr(out, '.'); dot && _stricmp(dot, ".exe") == 0) *dot = '\0';
}

void report_standard_output_error() {
  // The runtime drops what a failed write could not take, so the last
  // failure's errno is what is left of it when nothing is pending now.
  int left = errno;
  int flushed = fflush(stdout);
  if (!connected_at_start || (flushed == 0 && !ferror(stdout))) return;
  int error = flushed != 0 ? errno : left;
  if (error == 0) error = EIO;
  if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_PIPE) error = EPIPE;
  char program[MAX_PATH];
  program_name(program, sizeof program);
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
