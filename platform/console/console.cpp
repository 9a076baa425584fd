// The console front end: nothing is drawn but the prompt. The player reads
// the game's own copy of its text on standard output and types on standard
// input, which is read without ever blocking the loop. This file holds its
// table, its open and close, the poll that runs the rest in order and the
// paint of the prompt; one file per concern beside it (console_state.h names
// them and holds their state).
//
// Implemented features:
//  [X] Input pacing (input.cpp): standard input (a terminal, a pipe or a
//      file) read without blocking and decoded to keys (decoder.h lists the
//      sequences), handed to the queue one at a time as a typist's, with
//      Alt as system keys; the end of input closes the main window; what was
//      not typed is left for the game's last read.
//  [X] The prompt (prompt.cpp): the input box's line and caret below the
//      game's text, through the terminal's terminfo controls, scrolled to
//      the caret at the terminal's width; plainly printed where the terminal
//      cannot move its cursor (TERM=dumb).
//  [X] The terminal (terminal.cpp): non-canonical mode without echo, given
//      back at the close, at exit, at a stop and at a fatal signal; Ctrl-Z
//      and SIGCONT (and a stop that cannot happen), resizing (SIGWINCH),
//      SIGINT/SIGTERM/SIGHUP as the window's close (session_signals.h); the standard streams over
//      the terminal kept apart from the prompt's line; UTF-8 in a UTF-8 locale, both ways.
//  [X] MessageBoxA: the box's block on standard error, answered IDOK (the
//      core's own, as for every hook this table leaves unset).
//  [X] The game's text at the terminal (screen.cpp): standard output's
//      copy of it, soft-wrapped at the terminal's width by the EDIT's own
//      rule as the output box would show it there; a standard output that is
//      a file gets the exact bytes and the terminal shows them too.
//  [X] A shell's line-editing keys (input.cpp), made of the EDIT's own keys.
// Missing features:
//  [ ] The output box is never painted as such: what it drops at its bound,
//      and its scrolling, are the terminal's scrollback instead.
//  [ ] The pointer, the clipboard and the context menu: the terminal's own
//      selection is all there is.
#include "platform/console/console.h"

#include <cstdlib>

#include "platform/console/console_state.h"
#include "platform/frontend.h"
#include "platform/standard_output.h"
#include "platform/window_state.h"

namespace platform::console {

Console con;

namespace {

int requested_fd = 0;

void console_poll() {
  act_on_signals();
  // Nothing is read for a window that is gone: what is left of the input
  // belongs to the game's last read.
  if (!platform::queue_pending() && platform::main_window()) give_next_key();
}

// The prompt is all the console draws: the game's text reaches the terminal
// as standard output's copy of it.
void console_paint() {
  take_prompt_marks();
  if (con.raw && con.prompt_dirty) draw_prompt();
}

bool console_open() {
  if (con.opened) return true;
  con = Console{};
  con.in_fd = requested_fd;
  con.escape_wait_ns = escape_wait_ns(std::getenv("ESCDELAY"));
  con.opened = true;
  open_terminal();
  return true;
}

void console_close() {
  if (!con.opened) return;
  close_terminal();
  con.opened = false;
}

}  // namespace

const FrontEnd kFrontEnd{
    .name = "console",
    .run = {.open = console_open,
            .close = console_close,
            .poll = console_poll,
            .paint = console_paint},
};

void set_input_fd(int fd) {
  requested_fd = fd;
}

}  // namespace platform::console
