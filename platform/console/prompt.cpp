// The console's prompt: the input box's line, kept on its own line below
// the game's text at the terminal (on /dev/tty, so never in a redirected
// standard output). The controls written come from the terminal's terminfo
// entry (decoder.h lists them); a terminal without cursor movement
// (TERM=dumb) gets the typed line printed plainly, and again on a new line
// whenever it changed otherwise than by typing at its end or the game wrote
// in between. The game's writes erase the line first and mark it for drawing
// again (terminal.cpp); it is drawn at the next empty queue.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/console/console_state.h"
#include "platform/frontend.h"
#include "platform/standard_output.h"
#include "platform/window_state.h"

namespace platform::console {

namespace {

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

}  // namespace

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

void take_prompt_marks() {
  // Without a prompt (input not from the terminal) the marks are left: a
  // piped game's keys cost no look at the windows, and the prompt is drawn
  // whole whenever the terminal is taken again.
  if (!con.raw) return;
  // Every mark is taken: the rest of what changed reaches the terminal as
  // standard output's copy of the game's text, which nothing here draws.
  platform::draw_marked_windows([](HWND h, platform::Repaint) {
    if (platform::is_edit(h) && !platform::is_multiline_edit(h)) con.prompt_dirty = true;
    return true;
  });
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

void redraw_terminal() {
  if (con.prompt_fd < 0) return;
  if (!con.controls.clear.empty()) {
    write_terminal(con.controls.clear);
    con.prompt_drawn = false;
    con.out_col = 0;
  } else {
    erase_prompt();
  }
  con.prompt_dirty = true;
}

}  // namespace platform::console
