// Close signals and the closing read (session_signals.h).
#include "platform/session_signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/frontend.h"
#include "platform/window_state.h"

namespace platform {

namespace {

constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t close_requests = 0;
// A close was asked for, or the main window is gone: a further close signal
// ends the program at once.
volatile sig_atomic_t shutting_down = 0;
// SIGTERM or SIGHUP came: nobody waits to answer the closing read.
volatile sig_atomic_t skip_read = 0;

SessionHooks hooks;
int read_fd = 0;
FILE* original_in = nullptr;

// Whether each signal was ignored when we first looked at it, before any
// handler of ours: 0 not looked at yet, 1 handled as usual, 2 ignored.
unsigned char at_start[NSIG] = {};

bool ignored_at_start(int sig) {
  if (sig <= 0 || sig >= NSIG) return false;
  if (at_start[sig] == 0) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    at_start[sig] = old.sa_handler == SIG_IGN ? 2 : 1;
  }
  return at_start[sig] == 2;
}

void on_close_signal(int sig) {
  if (shutting_down) {
    // Asked again while the game is ending (or does not answer).
    if (hooks.before_default_action) hooks.before_default_action();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  shutting_down = 1;
  if (sig != SIGINT) skip_read = 1;
  close_requests = close_requests + 1;
}

ssize_t closing_read(void*, char* data, size_t n) {
  if (hooks.before_closing_read) hooks.before_closing_read();
  // Ctrl-C at that read ends the program, as it would anywhere else.
  for (int sig : kCloseSignals) default_signal(sig);
  ssize_t r = 0;
  if (!closing_read_skipped()) {
    if (hooks.read_ahead) r = static_cast<ssize_t>(hooks.read_ahead(data, n));
    while (r == 0) {
      r = ::read(read_fd, data, n);
      if (r < 0 && errno == EINTR) {
        r = 0;
        continue;
      }
      if (r < 0 && errno == EAGAIN) {
        // A non-blocking descriptor: nothing yet is not the end.
        pollfd p{read_fd, POLLIN, 0};
        ::poll(&p, 1, -1);
        r = 0;
        continue;
      }
      break;
    }
  }
  if (hooks.after_closing_read) hooks.after_closing_read(data, r);
  return r;
}

}  // namespace

void handle_signal(int sig, void (*handler)(int)) {
  if (ignored_at_start(sig)) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void default_signal(int sig) {
  signal(sig, ignored_at_start(sig) ? SIG_IGN : SIG_DFL);
}

void begin_session_signals(int in_fd, const SessionHooks& session_hooks) {
  hooks = session_hooks;
  read_fd = in_fd;
  shutting_down = 0;
  close_requests = 0;
  skip_read = 0;
  for (int sig : kCloseSignals) handle_signal(sig, on_close_signal);
  cookie_io_functions_t io{};
  io.read = closing_read;
  if (FILE* f = fopencookie(nullptr, "r", io)) {
    setvbuf(f, nullptr, _IONBF, 0);
    original_in = stdin;
    stdin = f;
  }
}

void end_session_signals() {
  for (int sig : kCloseSignals) default_signal(sig);
  if (original_in) {
    std::fclose(stdin);
    stdin = original_in;
    original_in = nullptr;
  }
  close_requests = 0;
  shutting_down = 0;
  skip_read = 0;
  hooks = SessionHooks{};
}

void act_on_session_signals() {
  if (!platform::main_window()) shutting_down = 1;
  while (close_requests > 0) {
    close_requests = close_requests - 1;
    if (!platform::post_close()) PostQuitMessage(0);
  }
}

bool closing_read_skipped() {
  if (skip_read) return true;
  // In the background of a terminal the read could only stop the program.
  if (isatty(read_fd)) {
    pid_t foreground = tcgetpgrp(read_fd);
    if (foreground > 0 && foreground != getpgrp()) return true;
  }
  return false;
}

}  // namespace platform
