// The console front end: nothing is drawn. The player reads the game's own
// copy of its text on standard output and types on standard input, which is
// read without ever blocking the loop.
//
// Input is paced as a typist's: the next key is handed to the core only once
// the game has taken the ones before it and has found the queue empty (one
// idle pass between keys), so "quit" or Escape ends a session where it
// stands. What was not typed by then stays unread for the game's last read:
// standard input that is not a terminal is read one byte at a time, so
// whatever follows is still in the pipe or file; bytes of a terminal read
// ahead are handed to that last read first. Once the main window is gone,
// nothing more is read. (Whatever the game wrote is flushed by the core
// before the next key is waited for.)
//
// At a terminal the run uses non-canonical mode without echo, and the input
// box's text is kept on its own line below the game's text (on /dev/tty, so
// never in a redirected standard output). The controls written come from the
// terminal's terminfo entry (decoder.h lists them); a terminal without cursor
// movement (TERM=dumb) gets the typed line printed plainly, and again on a
// new line whenever it changed otherwise than by typing at its end or the
// game wrote in between. To keep that line apart from the game's output, the
// standard streams that go to the terminal are replaced by stdio cookie
// streams (glibc's fopencookie): writing erases the line first and marks it
// for drawing again; reading standard input (the game's last getchar) gives
// the terminal back first, so that read behaves as on an ordinary terminal.
// In a UTF-8 locale the terminal's UTF-8 is typed as the code page's bytes,
// and the game's text is shown there converted to UTF-8; a standard output
// that is a file or a pipe gets the game's own bytes.
//
// Job control: Ctrl-Z (SIGTSTP) gives the terminal back as it was and stops;
// SIGCONT puts the game's mode back and draws the line again. Started in the
// background, the first change of the terminal's modes stops the program
// (SIGTTOU) until the shell brings it to the foreground, as for any program.
#include "platform/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/code_page.h"
#include "platform/console/decoder.h"
#include "platform/console/terminfo.h"
#include "platform/frontend.h"
#include "platform/standard_output.h"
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
  bool end_posted = false;  // the end of input has closed the window
  InputDecoder decoder;
  long long pending_since = 0;
  std::deque<Key> keys;    // decoded, not handed to the core yet
  bool key_given = false;  // since the game last found the queue empty
  // Bytes read ahead (a terminal only) and not decoded yet.
  char buffer[4096];
  size_t buffer_at = 0;
  size_t buffer_len = 0;
  bool byte_wise = false;  // not a terminal: read no further than needed
  int known_waiting = 0;   // bytes known to wait in it (FIONREAD)

  // Terminal.
  bool tty = false;
  bool raw = false;
  bool utf8 = false;
  termios saved{};
  int prompt_fd = -1;
  TerminalControls controls;
  bool prompt_drawn = false;
  bool prompt_dirty = false;
  bool prompt_below = false;  // drawn after a line end of our own
  int drawn_column = 0;       // the cursor's column in the line drawn
  int drawn_width = 0;        // the terminal's width then
  std::string plain_shown;    // without cursor movement: what the line shows
  int out_col = 0;            // column of the terminal's cursor in the game's text
  int width = 80;
  bool wrapped_out = false;
  bool wrapped_err = false;
  // The streams before ours, put back at the close.
  FILE* original_in = nullptr;
  FILE* original_out = nullptr;
  FILE* original_err = nullptr;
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
// A close was asked for, or the main window is gone: a further close signal
// ends the program at once.
volatile sig_atomic_t shutting_down = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, data, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

void write_terminal(const std::string& s) {
  if (con.prompt_fd >= 0 && !s.empty()) write_all(con.prompt_fd, s.data(), s.size());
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

// Code-page text as the terminal shows it: control characters as '?', and
// UTF-8 in a UTF-8 locale. One byte is one column either way.
std::string for_terminal(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (platform::is_control_char(platform::unicode_of_byte(static_cast<unsigned char>(c))))
      c = '?';
  return con.utf8 ? platform::utf8_of_code_page(shown) : shown;
}

// The controls that take the cursor back to where the game's text goes on,
// erasing the line. A terminal that rewraps its lines when it narrows has
// moved a long line's cursor down by whole rows of the new width: up to the
// first, then everything below goes.
std::string erase_prompt_text() {
  const TerminalControls& t = con.controls;
  std::string s;
  if (con.width != con.drawn_width && con.width > 0)
    for (int rows = con.drawn_column / con.width; rows > 0; --rows) s += t.cuu1;
  s += t.cr + t.ed;
  if (con.prompt_below) {
    s += t.cuu1 + t.cr;
    s += move_right(t, con.out_col);
  }
  return s;
}

void erase_prompt() {
  if (!con.prompt_drawn || con.prompt_fd < 0) return;
  con.prompt_drawn = false;
  if (!con.controls.cursor) {
    // Nothing can be erased: the line is ended, and drawn again after.
    con.plain_shown.clear();
    write_terminal("\n");
    return;
  }
  write_terminal(erase_prompt_text());
}

void draw_plain_prompt(std::string_view text) {
  std::string s;
  if (con.prompt_drawn && text.substr(0, con.plain_shown.size()) == con.plain_shown) {
    s = for_terminal(text.substr(con.plain_shown.size()));
  } else {
    if (con.prompt_drawn) s = "\n";
    if (!text.empty() && !con.prompt_drawn && con.out_col > 0) s = "\n";
    s += for_terminal(text);
  }
  write_terminal(s);
  con.plain_shown = text;
  con.prompt_drawn = !text.empty();
}

void draw_prompt() {
  con.prompt_dirty = false;
  if (!con.raw || con.prompt_fd < 0) return;
  HWND box = shown_box();
  std::string_view text = platform::window_text(box);
  if (!con.controls.cursor) {
    draw_plain_prompt(text);
    return;
  }
  size_t caret = std::min(platform::edit_caret(box), text.size());
  size_t room = static_cast<size_t>(con.width > 2 ? con.width - 2 : 1);
  size_t start = caret > room ? caret - room : 0;
  const TerminalControls& t = con.controls;
  std::string s;
  if (con.prompt_drawn) {
    s = erase_prompt_text();
    if (con.prompt_below) s += "\r\n";
  } else {
    con.prompt_below = con.out_col > 0;
    if (con.prompt_below) s += "\r\n";
    s += t.cr + t.ed;
  }
  s += for_terminal(text.substr(start, room));
  s += t.cr;
  s += move_right(t, static_cast<int>(caret - start));
  write_terminal(s);
  con.prompt_drawn = true;
  con.drawn_column = static_cast<int>(caret - start);
  con.drawn_width = con.width;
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
  std::string converted;
  const char* out = data;
  size_t out_n = n;
  if (con.utf8) {
    converted = platform::utf8_of_code_page(std::string_view(data, n));
    out = converted.data();
    out_n = converted.size();
  }
  if (fd == STDOUT_FILENO)
    platform::write_standard_output(out, out_n);
  else
    write_all(fd, out, out_n);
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
  // Typed ahead before the game ended: those keys come first.
  if (con.buffer_at < con.buffer_len) {
    size_t k = std::min(n, con.buffer_len - con.buffer_at);
    std::memcpy(data, con.buffer + con.buffer_at, k);
    con.buffer_at += k;
    return static_cast<ssize_t>(k);
  }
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
  if (shutting_down) {
    // Asked again while the game is ending (or does not answer): give the
    // terminal back and let the signal act.
    if (con.raw) tcsetattr(con.in_fd, TCSANOW, &con.saved);
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  shutting_down = 1;
  close_requests = close_requests + 1;
}

void on_fatal_signal(int sig) {
  if (con.raw) tcsetattr(con.in_fd, TCSANOW, &con.saved);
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
  errno = saved_errno;
}

void on_continue(int) {
  continued = 1;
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

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

enum class Read { Bytes, Nothing, End };

// More bytes into the buffer: a terminal's whole waiting input, or one byte
// of anything else.
Read read_more() {
  con.buffer_at = con.buffer_len = 0;
  if (!con.byte_wise || con.known_waiting <= 0) {
    pollfd p{con.in_fd, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    if (r <= 0) return r < 0 && errno != EINTR ? Read::End : Read::Nothing;
    if (p.revents & POLLNVAL) return Read::End;
  }
  size_t want = con.byte_wise ? 1 : sizeof con.buffer;
  ssize_t n = ::read(con.in_fd, con.buffer, want);
  if (n < 0) return errno == EINTR || errno == EAGAIN ? Read::Nothing : Read::End;
  if (n == 0) return Read::End;
  con.buffer_len = static_cast<size_t>(n);
  if (con.byte_wise) {
    // How many more wait, so that they are read without asking poll first.
    int waiting = 0;
    if (--con.known_waiting <= 0 && ioctl(con.in_fd, FIONREAD, &waiting) == 0)
      con.known_waiting = waiting;
  }
  return Read::Bytes;
}

// Decodes until at least one key is ready, no more bytes wait, or the input
// has ended.
void decode_next() {
  while (con.keys.empty() && !con.eof) {
    if (con.buffer_at < con.buffer_len) {
      bool was_pending = con.decoder.pending();
      std::vector<Key> out;
      con.decoder.feed(std::string_view(con.buffer + con.buffer_at, 1), out);
      ++con.buffer_at;
      if (con.decoder.pending() && !was_pending) con.pending_since = platform::monotonic_ns();
      con.keys.insert(con.keys.end(), out.begin(), out.end());
      continue;
    }
    Read r = read_more();
    if (r == Read::Bytes) continue;
    std::vector<Key> out;
    if (r == Read::End) {
      con.eof = true;
      con.decoder.flush(out);
    } else if (con.decoder.pending() &&
               platform::monotonic_ns() - con.pending_since >= kEscapeWaitNs) {
      con.decoder.flush(out);  // a lone ESC: Escape
    }
    con.keys.insert(con.keys.end(), out.begin(), out.end());
    return;
  }
}

void give_next_key() {
  // The game takes a key, then finds the queue empty once, as it would
  // between a typist's keys; only then comes the next.
  if (con.key_given) {
    con.key_given = false;
    return;
  }
  decode_next();
  if (!con.keys.empty()) {
    Key k = con.keys.front();
    con.keys.pop_front();
    if (k.alt)
      platform::post_alt_key(k.vk, k.ch);
    else
      platform::post_key(k.vk, k.ch);
    con.key_given = true;
    return;
  }
  if (con.eof && !con.end_posted) {
    // Exactly what closing the window does; with no window left to close,
    // the loop is asked to end instead, so the run can never spin on.
    con.end_posted = true;
    if (!platform::post_close()) PostQuitMessage(0);
  }
}

void console_poll() {
  if (!platform::main_window()) shutting_down = 1;
  while (close_requests > 0) {
    close_requests = close_requests - 1;
    if (!platform::post_close()) PostQuitMessage(0);
  }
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
  // Nothing is read for a window that is gone: what is left of the input
  // belongs to the game's last read.
  if (!platform::queue_pending() && platform::main_window()) give_next_key();
  if (con.raw && con.prompt_dirty && !platform::queue_pending()) draw_prompt();
}

bool console_open() {
  if (con.opened) return true;
  con = Console{};
  con.in_fd = requested_fd;
  con.opened = true;
  shutting_down = 0;
  close_requests = 0;
  con.tty = isatty(con.in_fd) && tcgetattr(con.in_fd, &con.saved) == 0;
  con.byte_wise = !con.tty;
  for (int sig : kCloseSignals) install(sig, on_close_signal);
  // The game's last read goes through us, wherever the input comes from.
  if (FILE* f = make_cookie_stream(con.in_fd, "r", _IONBF)) {
    con.original_in = stdin;
    stdin = f;
  }
  if (!con.tty) return true;

  // Above the standard descriptors, even when one of them was closed.
  int tty_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  con.prompt_fd = fcntl(tty_fd >= 0 ? tty_fd : con.in_fd, F_DUPFD_CLOEXEC, 3);
  if (tty_fd >= 0) ::close(tty_fd);
  con.controls = load_terminal_controls(con.prompt_fd);
  con.utf8 = locale_is_utf8();
  con.decoder.utf8 = con.utf8;
  read_width();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(restore_at_exit);
    exit_hook = true;
  }
  for (int sig : kFatalSignals) install(sig, on_fatal_signal);
  install(SIGTSTP, on_stop_signal);
  install(SIGCONT, on_continue);
  install(SIGWINCH, on_resize);

  std::fflush(nullptr);
  if (same_terminal(STDOUT_FILENO, con.in_fd)) {
    if (FILE* f = make_cookie_stream(STDOUT_FILENO, "w", _IOLBF)) {
      con.original_out = stdout;
      stdout = f;
      con.wrapped_out = true;
    }
  }
  if (same_terminal(STDERR_FILENO, con.in_fd)) {
    if (FILE* f = make_cookie_stream(STDERR_FILENO, "w", _IONBF)) {
      con.original_err = stderr;
      stderr = f;
      con.wrapped_err = true;
    }
  }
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
    signal(SIGCONT, SIG_DFL);
    signal(SIGWINCH, SIG_DFL);
  }
  for (auto [stream, original] :
       {std::pair{&stdin, con.original_in}, std::pair{&stdout, con.original_out},
        std::pair{&stderr, con.original_err}}) {
    if (!original) continue;
    std::fclose(*stream);
    *stream = original;
  }
  if (con.prompt_fd >= 0) ::close(con.prompt_fd);
  con.prompt_fd = -1;
  con.opened = false;
  close_requests = 0;
  shutting_down = 0;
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
