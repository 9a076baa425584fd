// The console's terminal: raw mode, signals and job control, and the stdio
// streams put over the standard ones.
//
// At a terminal the run uses non-canonical mode without echo. To keep the
// prompt's line (prompt.cpp) apart from the game's output, the standard
// streams that go to the terminal are replaced by stdio cookie streams
// (glibc's fopencookie): writing erases the line first and marks it for
// drawing again; reading standard input (the game's last getchar) gives the
// terminal back first, so that read behaves as on an ordinary terminal. That
// read goes through a stream of ours wherever the input comes from. In a
// UTF-8 locale the terminal's UTF-8 is typed as the code page's bytes, and
// the game's text is shown there converted to UTF-8; a standard output that
// is a file or a pipe gets the game's own bytes.
//
// Job control: Ctrl-Z (SIGTSTP) gives the terminal back as it was and stops;
// SIGCONT puts the game's mode back and draws the line again. Started in the
// background, the first change of the terminal's modes stops the program
// (SIGTTOU) until the shell brings it to the foreground, as for any program.
// SIGINT, SIGTERM and SIGHUP close the main window, as the system's close
// does; asked again while the game ends, the signal acts as usual.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/code_page.h"
#include "platform/console/console_state.h"
#include "platform/frontend.h"
#include "platform/session_signals.h"
#include "platform/standard_output.h"
#include "platform/window_state.h"

namespace platform::console {

namespace {

// Signals whose default action ends the process: the terminal is given back
// first (SIGKILL and SIGSTOP cannot be caught).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,   SIGABRT, SIGQUIT,
                                 SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,  SIGXCPU, SIGXFSZ,
                                 SIGSYS,  SIGTRAP, SIGPROF, SIGVTALRM};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

void restore_terminal() {
  if (!con.raw) return;
  erase_prompt();
  tcsetattr(con.in_fd, TCSANOW, &con.saved);
  con.raw = false;
}

void apply_raw() {
  termios t = con.saved;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // Ctrl-S and Ctrl-Q are keys: with flow control on they would freeze the
  // whole game, its clock included.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(con.in_fd, TCSANOW, &t) == 0) con.raw = true;
}

void read_width() {
  winsize ws{};
  if (ioctl(con.prompt_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) con.width = ws.ws_col;
}

// The locale the terminal speaks, as the C library would choose it.
bool locale_is_utf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string s(v);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
  }
  return false;
}

// Cookie streams over the terminal: the game's text goes to it as the
// output box would show it (screen.cpp); a standard output that is a file
// gets the exact bytes, and the terminal shows them as well.
ssize_t cookie_write(void* cookie, const char* data, size_t n) {
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
  erase_prompt();
  if (fd == STDOUT_FILENO && con.tee_out) {
    platform::write_standard_output(data, n);
    show_text(con.prompt_fd, data, n);
  } else {
    show_text(fd, data, n);
  }
  if (con.raw) con.prompt_dirty = true;
  return static_cast<ssize_t>(n);
}

// The game's own read at the end: the terminal behaves as usual again.
void before_closing_read() {
  if (con.original_out) std::fflush(stdout);
  restore_terminal();
}

// Typed ahead before the game ended: those keys come first.
size_t read_ahead(char* data, size_t n) {
  size_t k = std::min(n, con.buffer_len - con.buffer_at);
  std::memcpy(data, con.buffer + con.buffer_at, k);
  con.buffer_at += k;
  return k;
}

// A line end the terminal echoed: the cursor is on a new line.
void after_closing_read(const char* data, ssize_t r) {
  if (r > 0 && std::memchr(data, '\n', static_cast<size_t>(r))) con.out_col = 0;
}

FILE* make_cookie_stream(int fd, int buffering) {
  cookie_io_functions_t io{};
  io.write = cookie_write;
  FILE* f = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", io);
  if (f) setvbuf(f, nullptr, buffering, BUFSIZ);
  return f;
}

bool same_terminal(int fd, int other) {
  if (!isatty(fd)) return false;
  struct stat a {
  }, b{};
  if (fstat(fd, &a) != 0 || fstat(other, &b) != 0) return false;
  return a.st_rdev == b.st_rdev;
}

// Signals.
// Async-signal-safe: the typed line erased and the cursor left at the start
// of a line of its own, for the shell's prompt, and the modes given back.
void give_terminal_back() {
  if (con.prompt_fd >= 0) {
    if (con.prompt_drawn && con.controls.cursor)
      write_all(con.prompt_fd, con.erase_line.data(), con.erase_line.size());
    else if (con.prompt_drawn || con.out_col > 0)
      write_all(con.prompt_fd, "\r\n", 2);
    con.prompt_drawn = false;
    con.out_col = 0;
  }
  if (con.raw) tcsetattr(con.in_fd, TCSANOW, &con.saved);
}

void on_fatal_signal(int sig) {
  give_terminal_back();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Stops with the terminal as it was before the game. The signal is blocked
// while its handler runs, so it is unblocked for the stop to happen here; the
// process goes on from the raise when continued.
void on_stop_signal(int) {
  int saved_errno = errno;
  if (con.raw) tcsetattr(con.in_fd, TCSANOW, &con.saved);
  struct sigaction plain {
  }, ours{};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGTSTP, &plain, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  // Continued, or never stopped: where no shell has job control (tmux's or
  // xterm's own command, ssh -t) the kernel discards the stop and no SIGCONT
  // follows. Either way the game's mode goes back and the line is drawn.
  continued = 1;
  errno = saved_errno;
}

void on_continue(int) {
  continued = 1;
}

void on_resize(int) {
  resized = 1;
}

// Whether standard output goes to a pipe or a socket, whose reader decides
// what the terminal shows of it (tee, less).
bool stdout_to_a_reader() {
  struct stat st {};
  return fstat(STDOUT_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Standard output and error, where they go to the input's terminal; a
// standard output to a file is shown on the terminal too.
void wrap_terminal_streams() {
  std::fflush(nullptr);
  con.tee_out = !same_terminal(STDOUT_FILENO, con.in_fd) && !stdout_to_a_reader() &&
                fcntl(STDOUT_FILENO, F_GETFD) >= 0;
  if (same_terminal(STDOUT_FILENO, con.in_fd) || con.tee_out) {
    if (FILE* f = make_cookie_stream(STDOUT_FILENO, _IOLBF)) {
      con.original_out = stdout;
      stdout = f;
    }
  }
  if (same_terminal(STDERR_FILENO, con.in_fd)) {
    if (FILE* f = make_cookie_stream(STDERR_FILENO, _IONBF)) {
      con.original_err = stderr;
      stderr = f;
    }
  }
}

void restore_at_exit() {
  restore_terminal();
}

}  // namespace

void open_terminal() {
  con.tty = isatty(con.in_fd) && tcgetattr(con.in_fd, &con.saved) == 0;
  platform::SessionHooks hooks;
  hooks.before_default_action = give_terminal_back;
  hooks.before_closing_read = before_closing_read;
  hooks.read_ahead = read_ahead;
  hooks.after_closing_read = after_closing_read;
  platform::begin_session_signals(con.in_fd, hooks);
  if (!con.tty) return;

  // Above the standard descriptors, even when one of them was closed.
  int tty_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  con.prompt_fd = fcntl(tty_fd >= 0 ? tty_fd : con.in_fd, F_DUPFD_CLOEXEC, 3);
  if (tty_fd >= 0) ::close(tty_fd);
  con.controls = load_terminal_controls(con.prompt_fd);
  con.erase_line = con.controls.cr + con.controls.ed;
  con.utf8 = locale_is_utf8();
  con.decoder.utf8 = con.utf8;
  read_width();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(restore_at_exit);
    exit_hook = true;
  }
  // Even where ignored at the start (a parent that ignores SIGPIPE): these
  // end the program either way, and the terminal must be given back first.
  for (int sig : kFatalSignals) {
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
  }
  platform::handle_signal(SIGTSTP, on_stop_signal);
  platform::handle_signal(SIGCONT, on_continue);
  platform::handle_signal(SIGWINCH, on_resize);

  wrap_terminal_streams();
  apply_raw();
  con.prompt_dirty = true;
}

void close_terminal() {
  std::fflush(nullptr);
  restore_terminal();
  // The game's last words without a line end ("Press Enter to quit..."
  // not answered): the shell's prompt goes on a line of its own.
  if (con.tty && con.out_col > 0) write_all(con.prompt_fd, "\r\n", 2);
  platform::end_session_signals();
  if (con.tty) {
    for (int sig : kFatalSignals) signal(sig, SIG_DFL);
    platform::default_signal(SIGTSTP);
    platform::default_signal(SIGCONT);
    platform::default_signal(SIGWINCH);
  }
  for (auto [stream, original] :
       {std::pair{&stdout, con.original_out}, std::pair{&stderr, con.original_err}}) {
    if (!original) continue;
    std::fclose(*stream);
    *stream = original;
  }
  if (con.prompt_fd >= 0) ::close(con.prompt_fd);
  con.prompt_fd = -1;
}

void act_on_signals() {
  platform::act_on_session_signals();
  if (con.tty) {
    if (continued) {
      continued = 0;
      con.prompt_drawn = false;
      if (con.raw) apply_raw();
      read_width();
      con.prompt_dirty = true;
    }
    if (resized) {
      resized = 0;
      read_width();
      con.prompt_dirty = true;
    }
  }
}

}  // namespace platform::console
