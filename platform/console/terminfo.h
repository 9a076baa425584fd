// The few terminal controls the console front end writes, from the
// terminal's terminfo entry (ncurses' tinfo library). Kept apart because
// <term.h> defines macros named like ordinary words (lines, columns, ...).
#pragma once

#include <string>

namespace platform::console {

// Each named after its terminfo capability, ready to write (padding done).
struct TerminalControls {
  bool cursor = false;  // the terminal can erase a line and move up: the rest is usable
  std::string cr;       // to the start of the line
  std::string el;       // erase to the end of the line
  std::string ed;       // erase to the end of the screen (el when absent)
  std::string cuu1;     // up one line
  std::string cuf;      // right by its parameter, as in the entry (empty: cuf1 repeated)
  std::string cuf1;     // right one column
  std::string clear;    // clear the screen, the cursor home (empty: none)
};

// The controls of the terminal named by TERM, opened on `fd`. No entry, or
// an entry without erase-line or cursor-up (TERM=dumb), gives cursor false.
TerminalControls load_terminal_controls(int fd);
// The cursor moved right by n columns (nothing for n <= 0).
std::string move_right(const TerminalControls& controls, int n);

}  // namespace platform::console
