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
// A pipe whose reader has gone ends the program at once, as SIGPIPE ends the
// POSIX build ("standard output: Broken pipe", status 1): the runtime would
// fail each write quietly and the game would play on for nobody. Standard
// output that is a pipe is therefore written through a pipe of ours, and a
// thread hands on what comes out of it; its write sees the reader gone the
// moment that happens. Files and consoles are written as they are.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

bool connected_at_start = false;
HANDLE relay_thread = nullptr;
HANDLE relay_source = nullptr;  // our pipe's read end
HANDLE relay_target = nullptr;  // the standard output the program was given
volatile LONG relay_failed = 0;  // a write failed otherwise than by the reader's going

// The name the program was started by, without its folder and ".exe".
void program_name(char* out, size_t size) {
  char path[MAX_PATH] = "vorlindar";
  GetModuleFileNameA(nullptr, path, sizeof path);
  const char* name = strrchr(path, '\\');
  name = name ? name + 1 : path;
  snprintf(out, size, "%s", name);
  if (char* dot = strrchr(out, '.'); dot && _stricmp(dot, ".exe") == 0) *dot = '\0';
}

[[noreturn]] void end_for_broken_pipe() {
  char program[MAX_PATH];
  program_name(program, sizeof program);
  char line[MAX_PATH + 64];
  const int n = snprintf(line, sizeof line, "%s: standard output: Broken pipe\n", program);
  // Past the runtime, whose locks the game's thread may hold.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(n), &written, nullptr);
  // At once, as a signal would: nothing of the runtime's runs on the way out,
  // and nothing is flushed into a pipe that no one empties any more.
  TerminateProcess(GetCurrentProcess(), 1);
  ExitProcess(1);
}

DWORD WINAPI relay(void*) {
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(relay_source, buffer, sizeof buffer, &got, nullptr) || got == 0) return 0;
    DWORD done = 0;
    while (relay_failed == 0 && done < got) {
      DWORD written = 0;
      if (WriteFile(relay_target, buffer + done, got - done, &written, nullptr)) {
        done += written;
        continue;
      }
      const DWORD error = GetLastError();
      // Windows says ERROR_NO_DATA, Wine ERROR_PIPE_NOT_CONNECTED.
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
        end_for_broken_pipe();
      // Reported at exit; what follows is read and dropped.
      InterlockedExchange(&relay_failed, 1);
    }
  }
}

void start_relay() {
  relay_target = GetStdHandle(STD_OUTPUT_HANDLE);
  if (relay_target == nullptr || relay_target == INVALID_HANDLE_VALUE ||
      GetFileType(relay_target) != FILE_TYPE_PIPE)
    return;
  HANDLE source = nullptr, sink = nullptr;
  if (!CreatePipe(&source, &sink, nullptr, 0)) return;
  // The target stays ours: the runtime's descriptor 1 becomes the sink.
  HANDLE target = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), relay_target, GetCurrentProcess(), &target, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    CloseHandle(source);
    CloseHandle(sink);
    return;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(sink), _O_WRONLY | _O_BINARY);
  if (fd < 0 || _dup2(fd, _fileno(stdout)) != 0) {
    if (fd >= 0) _close(fd);
    else CloseHandle(sink);
    CloseHandle(source);
    CloseHandle(target);
    return;
  }
  _close(fd);
  relay_target = target;
  relay_source = source;
  relay_thread = CreateThread(nullptr, 0, relay, nullptr, 0, nullptr);
}

// Everything written is out of our pipe before the program ends.
void finish_relay() {
  if (relay_thread == nullptr) return;
  fflush(stdout);
  _close(_fileno(stdout));
  WaitForSingleObject(relay_thread, INFINITE);
}

void report_standard_output_error() {
  // The runtime drops what a failed write could not take, so the last
  // failure's errno is what is left of it when nothing is pending now.
  int left = errno;
  int flushed = fflush(stdout);
  finish_relay();
  const bool relay_broke = relay_failed != 0;
  if (!connected_at_start || (flushed == 0 && !ferror(stdout) && !relay_broke)) return;
  int error = flushed != 0 ? errno : relay_broke ? EIO : left;
  if (error == 0) error = EIO;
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
    if (connected_at_start) start_relay();
    atexit(report_standard_output_error);
  }
} watch;

}  // namespace
