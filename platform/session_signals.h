// The signals that end a session and the game's closing read, the same for
// every front end that runs as a process of its own (console, x11):
//   SIGINT           closes the main window, as the player's close does; the
//                    game's closing read ("Press Enter to quit...") still
//                    waits, and a SIGINT there ends the program as usual.
//   SIGTERM, SIGHUP  close the main window too, and the closing read is
//                    skipped: whoever sent them is not there to press Enter.
// Asked again while the game ends, a signal acts as usual at once. A signal
// that was ignored when the program started (nohup, trap '') stays ignored:
// these, and a front end's job-control signals (handle_signal).
//
// The closing read goes through a stream of ours over standard input. It is
// also skipped when standard input is a terminal whose foreground process
// group is not ours (a game started with & whose window was closed): the
// read could only stop the program until someone brings it back with fg.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform {

// What a front end adds to the closing read and to the signals' default
// action; every member may be null.
struct SessionHooks {
  // Before the signal's default action ends the program (the terminal given
  // back). Called in a signal handler: async-signal-safe calls only.
  void (*before_default_action)() = nullptr;
  // At the start of the closing read (the terminal put back as it was).
  void (*before_closing_read)() = nullptr;
  // Bytes read ahead that the closing read takes first; 0 when none.
  size_t (*read_ahead)(char* data, size_t n) = nullptr;
  // What the closing read got (r bytes of data, 0 at the end or skipped).
  void (*after_closing_read)(const char* data, ssize_t r) = nullptr;
};

// Handles the close signals and puts the closing read over standard input
// (read from `in_fd`); undone by end_session_signals.
void begin_session_signals(int in_fd, const SessionHooks& hooks);
void end_session_signals();
// In each poll: closes the main window once for each close signal come
// since, and notes the end once the main window is gone.
void act_on_session_signals();
// Whether the closing read would be skipped now.
bool closing_read_skipped();

// sigaction for a front end's own signals, leaving alone a signal that was
// ignored when the program started; the default action (or the ignoring)
// back.
void handle_signal(int sig, void (*handler)(int));
void default_signal(int sig);

}  // namespace platform
