// The console front end: nothing is drawn. The player reads the game's own
// copy of its text on standard output and types on standard input, which is
// read without ever blocking the loop.
//
// At a terminal the run uses non-canonical mode without echo, and the input
// box's text is kept on its own line below the game's text. To keep that line
// apart from the game's output, the standard streams that go to the terminal
// are replaced by stdio cookie streams (glibc's fopencookie): writing erases
// the line first and marks it for drawing again at the next poll; reading
// standard input (the game's last getchar) gives the terminal back first, so
// that read behaves as on an ordinary terminal.
#include "platform/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console/decoder.h"
#include "platform/frontend.h"
#include "platform/window_state.h"

namespace platform::console {

// ---------------------------------------------------------------------------
// Front end
// ---------------------------------------------------------------------------

namespace {

struct Console {
  int in_fd = 0;
  bool opened = false;
  bool eof = false;
  InputDecoder decoder;
  long long pending_since = 0;
  std::vector<Key> keys;
  char buffer[4096];

  // Terminal.
  bool tty = false;
  bool raw = false;
  termios saved{};
  int prompt_fd = -1;
  bool prompt_drawn = false;
  bool prompt_dirty = false;
  bool prompt_below = false;  // drawn after a line end of our own
  int out_col = 0;            // column of the terminal's cursor in the game's text
  int width = 80;
  bool wrapped_out = false;
  bool wrapped_err = false;
};

Console con;
int requested_fd = 0;
constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Signals whose default action ends the process: the terminal is given back
// first (SIGKILL and SIGSTOP cannot be caught).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,   SIGABRT, SIGQUIT,
                                 SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,  SIGXCPU, SIGXFSZ,
                                 SIGSYS,  SIGTRAP, SIGPROF, SIGVTALRM};
volatile sig_atomic_t close_requests = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

void write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, data, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += r;
    n -= static_cast<size_t>(r);
  }
}

void write_str(int fd, const std::string& s) {
  write_all(fd, s.data(), s.size());
}

// The input box the prompt shows: the focused one-line EDIT, otherwise the
// first one-line EDIT there is.
HWND shown_box() {
  HWND focus = GetFocus();
  if (platform::is_edit(focus) && !platform::is_multiline_edit(focus)) return focus;
  for (HWND h : platform::all_windows())
    if (platform::is_edit(h) && !platform::is_multiline_edit(h)) return h;
  return nullptr;
}

void erase_prompt() {
  if (!con.prompt_drawn || con.prompt_fd < 0) return;
  std::string s = "\r\x1b[K";
  if (con.prompt_below) {
    s += "\x1b[A\r";
    if (con.out_col > 0) s += "\x1b[" + std::to_string(con.out_col) + "C";
  }
  write_str(con.prompt_fd, s);
  con.prompt_drawn = false;
}

void draw_prompt() {
  con.prompt_dirty = false;
  if (!con.raw || con.prompt_fd < 0) return;
  HWND box = shown_box();
  std::string_view text = platform::window_text(box);
  size_t caret = std::min(platform::edit_caret(box), text.size());
  size_t room = static_cast<size_t>(con.width > 2 ? con.width - 2 : 1);
  size_t start = caret > room ? caret - room : 0;
  std::string_view shown = text.substr(start, room);
  std::string s;
  con.prompt_below = con.out_col > 0;
  if (con.prompt_drawn) {
    s += "\r\x1b[K";
    con.prompt_below = false;  // redrawn in place
  } else if (con.prompt_below) {
    s += "\r\n";
  }
  s += "\r\x1b[K";
  for (char c : shown) s += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  s += "\r";
  if (caret > start) s += "\x1b[" + std::to_string(caret - start) + "C";
  write_str(con.prompt_fd, s);
  con.prompt_drawn = true;
}

void restore_terminal() {
  if (!con.raw) return;
  erase_prompt();
  tcsetattr(con.in_fd, TCSANOW, &con.saved);
  con.raw = false;
}

void apply_raw() {
  termios t = con.saved;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(con.in_fd, TCSANOW, &t) == 0) con.raw = true;
}

void read_width() {
  winsize ws{};
  if (ioctl(con.prompt_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) con.width = ws.ws_col;
}

// Cookie streams over the terminal.
void track_column(const char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (data[i] == '\n' || data[i] == '\r')
      con.out_col = 0;
    else
      ++con.out_col;
  }
}

ssize_t cookie_write(void* cookie, const char* data, size_t n) {
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
  erase_prompt();
  write_all(fd, data, n);
  track_column(data, n);
  if (con.raw) con.prompt_dirty = true;
  return static_cast<ssize_t>(n);
}

ssize_t cookie_read(void*, char* data, size_t n) {
  // The game's own read at the end: the terminal behaves as usual again.
  if (con.wrapped_out) std::fflush(stdout);
  restore_terminal();
  // Ctrl-C at that read ends the program, as it would anywhere else.
  for (int sig : kCloseSignals) signal(sig, SIG_DFL);
  for (;;) {
    ssize_t r = ::read(con.in_fd, data, n);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

FILE* make_cookie_stream(int fd, const char* mode, int buffering) {
  cookie_io_functions_t io{};
  if (mode[0] == 'r')
    io.read = cookie_read;
  else
    io.write = cookie_write;
  FILE* f = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), mode, io);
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
void on_close_signal(int sig) {
  close_requests = close_requests + 1;
  if (close_requests >= 3) {
    // The game does not answer: give the terminal back and let the signal act.
    if (con.raw) tcsetattr(con.in_fd, TCSANOW, &con.saved);
    signal(sig, SIG_DFL);
    raise(sig);
  }
}

void on_fatal_signal(int sig) {
  if (con.raw) tcsetattr(con.in_fd, TCSANOW, &con.saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_stop_signal(int) {
  int saved_errno = errno;
  if (con.raw) tcsetattr(con.in_fd, TCSANOW, &con.saved);
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Continued.
  signal(SIGTSTP, on_stop_signal);
  continued = 1;
  errno = saved_errno;
}

void on_resize(int) {
  resized = 1;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void restore_at_exit() {
  restore_terminal();
}

void post_keys() {
  for (const Key& k : con.keys) platform::post_key(k.vk, k.ch);
  con.keys.clear();
}

void at_end_of_input() {
  con.eof = true;
  con.decoder.flush(con.keys);
  post_keys();
  // Exactly what closing the window does; with no window left to close, the
  // loop is asked to end instead, so the run can never spin on.
  if (!platform::post_close()) PostQuitMessage(0);
}

void console_poll() {
  while (close_requests > 0) {
    close_requests = close_requests - 1;
    if (!platform::post_close()) PostQuitMessage(0);
  }
  if (con.tty) {
    if (resized) {
      resized = 0;
      read_width();
      con.prompt_dirty = true;
    }
    if (continued) {
      continued = 0;
      con.prompt_drawn = false;
      if (con.raw) apply_raw();
      con.prompt_dirty = true;
    }
  }
  if (!con.eof) {
    pollfd p{con.in_fd, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    if (r > 0) {
      if (p.revents & POLLNVAL) {
        at_end_of_input();
      } else {
        ssize_t n = ::read(con.in_fd, con.buffer, sizeof con.buffer);
        if (n > 0) {
          bool was_pending = con.decoder.pending();
          con.decoder.feed(std::string_view(con.buffer, static_cast<size_t>(n)), con.keys);
          if (con.decoder.pending() && !was_pending) con.pending_since = platform::monotonic_ns();
          post_keys();
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          at_end_of_input();
        }
      }
    } else if (r == 0 && con.decoder.pending() &&
               platform::monotonic_ns() - con.pending_since >= kEscapeWaitNs) {
      con.decoder.flush(con.keys);
      post_keys();
    }
  }
  if (con.raw) {
    if (con.wrapped_out) std::fflush(stdout);
    if (con.prompt_dirty && !platform::queue_pending()) draw_prompt();
  }
}

bool console_open() {
  if (con.opened) return true;
  con = Console{};
  con.in_fd = requested_fd;
  con.opened = true;
  con.tty = isatty(con.in_fd) && tcgetattr(con.in_fd, &con.saved) == 0;
  for (int sig : kCloseSignals) install(sig, on_close_signal);
  if (!con.tty) return true;

  con.prompt_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (con.prompt_fd < 0) con.prompt_fd = fcntl(con.in_fd, F_DUPFD_CLOEXEC, 3);
  read_width();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(restore_at_exit);
    exit_hook = true;
  }
  for (int sig : kFatalSignals) install(sig, on_fatal_signal);
  install(SIGTSTP, on_stop_signal);
  install(SIGWINCH, on_resize);

  std::fflush(nullptr);
  if (same_terminal(STDOUT_FILENO, con.in_fd)) {
    if (FILE* f = make_cookie_stream(STDOUT_FILENO, "w", _IOLBF)) {
      stdout = f;
      con.wrapped_out = true;
    }
  }
  if (same_terminal(STDERR_FILENO, con.in_fd)) {
    if (FILE* f = make_cookie_stream(STDERR_FILENO, "w", _IONBF)) {
      stderr = f;
      con.wrapped_err = true;
    }
  }
  if (FILE* f = make_cookie_stream(con.in_fd, "r", _IONBF)) stdin = f;
  apply_raw();
  con.prompt_dirty = true;
  return true;
}

void console_close() {
  if (!con.opened) return;
  std::fflush(nullptr);
  restore_terminal();
  for (int sig : kCloseSignals) signal(sig, SIG_DFL);
  if (con.tty) {
    for (int sig : kFatalSignals) signal(sig, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    signal(SIGWINCH, SIG_DFL);
  }
  con.opened = false;
  close_requests = 0;
}

// The prompt follows the input box.
void on_text_changed(HWND hwnd, size_t) {
  if (platform::is_edit(hwnd) && !platform::is_multiline_edit(hwnd)) con.prompt_dirty = true;
}
void on_caret_changed(HWND hwnd) {
  on_text_changed(hwnd, 0);
}
void on_focus_changed(HWND, HWND) {
  con.prompt_dirty = true;
}

int console_message_box(HWND, const char* text, const char* caption, UINT) {
  platform::write_message_box_block(stderr, text, caption);
  return IDOK;
}

int64_t console_frequency() {
  return 1000000000;
}

const platform::FrontEnd kConsole = {
    .name = "console",
    .open = console_open,
    .close = console_close,
    .poll = console_poll,
    .counter = platform::monotonic_ns,
    .frequency = console_frequency,
    .message_box = console_message_box,
    .inject_failure = nullptr,
    .window_created = nullptr,
    .window_destroyed = nullptr,
    .window_shown = nullptr,
    .window_updated = nullptr,
    .text_changed = on_text_changed,
    .scroll_changed = nullptr,
    .focus_changed = on_focus_changed,
    .caret_changed = on_caret_changed,
    .font_changed = nullptr,
};

}  // namespace

void set_input_fd(int fd) {
  requested_fd = fd;
}

const FrontEnd* front_end() {
  return &kConsole;
}

}  // namespace platform::console
