// The console front end's state and the calls its files make of each other
// (private to platform/console/):
//   console.cpp   the front end's table and hooks, open, close, and the poll
//                 that runs the rest in order
//   terminal.cpp  the terminal: raw mode, signals and job control, the
//                 streams put over standard input, output and error
//   prompt.cpp    the input box's line, drawn at the terminal
//   input.cpp     input pacing: what is read, and when a key goes to the queue
//   screen.cpp    the game's text at the terminal, wrapped at its width
//   decoder.cpp   bytes to keys (decoder.h); terminfo.cpp the controls written
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console/decoder.h"
#include "platform/console/terminfo.h"
#include "platform/window_state.h"

namespace platform::console {

struct Console {
  int in_fd = 0;
  bool opened = false;
  bool eof = false;
  bool end_posted = false;  // the end of input has closed the window
  InputDecoder decoder;
  long long pending_since = 0;
  long long escape_wait_ns = kEscapeWaitNs;  // ESCDELAY's, read at the open
  // Decoded, not handed to the core yet: keys[next_key] on, emptied once all
  // are given. The decoder appends to it directly, so that a byte read
  // allocates nothing.
  std::vector<Key> keys;
  size_t next_key = 0;
  bool key_given = false;  // since the game last found the queue empty
  bool line_open = false;  // keys given since the last Enter typed a character
  // Bytes read ahead (a terminal only) and not decoded yet.
  char buffer[4096];
  size_t buffer_at = 0;
  size_t buffer_len = 0;
  int known_waiting = 0;  // bytes known to wait in it (FIONREAD; not a terminal)
  long long found_nothing_at = 0;  // when the last poll found nothing (0: it found bytes)
  unsigned idle_passes = 0;        // since then

  // Terminal.
  bool tty = false;
  bool raw = false;
  bool utf8 = false;
  termios saved{};
  int prompt_fd = -1;
  TerminalControls controls;
  std::string erase_line;  // cr and ed: what a signal handler writes
  bool prompt_drawn = false;
  bool prompt_dirty = false;
  bool prompt_below = false;  // drawn after a line end of our own
  int drawn_column = 0;       // the cursor's column in the line drawn
  int drawn_width = 0;        // the terminal's width then
  std::string plain_shown;    // without cursor movement: what the line shows
  int out_col = 0;            // column of the terminal's cursor in the game's text
  // The game's text as the terminal shows it (screen.cpp): the hard line
  // being written, its rows at the terminal's width, how many of them are
  // done, where the cursor's row begins in it, and the width they were at.
  std::string shown_line;
  std::vector<platform::LineSpan> rows;
  size_t shown_rows = 0;
  size_t shown_row_begin = 0;
  int shown_width = 0;
  bool shown_cr = false;  // the last byte written was a carriage return
  bool tee_out = false;  // standard output is a file: the terminal shows its text too
  int width = 80;
  // The commands typed this session (a terminal only), for Up and Down:
  // history_at is the one shown, history.size() for the line being typed
  // (kept in history_draft meanwhile); history_shown is the text the box
  // is being given.
  std::vector<std::string> history;
  size_t history_at = 0;
  std::string history_draft;
  std::string history_shown;
  // The streams before ours, put back at the close.
  FILE* original_out = nullptr;
  FILE* original_err = nullptr;
};

extern Console con;

// terminal.cpp
// Opens the terminal part for con.in_fd: the close signals and the stream for
// the game's last read always; at a terminal also raw mode, job control, the
// other signals and the streams over the terminal.
void open_terminal();
void close_terminal();
// What the signals asked for since the last poll (run first in each poll).
void act_on_signals();

// prompt.cpp
void erase_prompt();
// The windows changed since the last paint: a one-line EDIT's change (its
// text, caret, selection or the focus) is the prompt's.
void take_prompt_marks();
void draw_prompt();
// Ctrl-L: the screen cleared where the terminal can, and the line drawn.
void redraw_terminal();

// screen.cpp
// The game's text (code-page bytes) written to the terminal on `fd`, as the
// output box would show it at the terminal's width.
void show_text(int fd, const char* data, size_t n);

// input.cpp
// Hands the core the next key, if its turn has come.
void give_next_key();

}  // namespace platform::console
