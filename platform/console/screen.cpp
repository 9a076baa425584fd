// The game's text at the terminal, shown as the system's output box would
// show it at the terminal's width: each hard line soft-wrapped at word
// boundaries by the EDIT's own rule (wrap_text, the core's line model). A
// standard output that is a file or a pipe keeps the game's exact bytes; this
// is only what the terminal shows.
//
// The text comes in pieces (a line at a time, and the last words without a
// line end: "Press Enter to quit..."), so the hard line being written is kept
// and laid out again with each piece. A greedy break looks no further than
// one row ahead, so only the row the cursor is on can change: the rows above
// it are never written again, and that row is written again from its start
// when its break moved. After a resize the line goes on from the cursor's row
// at the new width; what is already on the screen stays as it is.
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/console/console_state.h"
#include "platform/standard_output.h"
#include "platform/window_state.h"

namespace platform::console {

namespace {

void emit(int fd, const std::string& s) {
  if (s.empty()) return;
  if (fd == STDOUT_FILENO)
    platform::write_standard_output(s.data(), s.size());
  else
    write_all(fd, s.data(), s.size());
}

std::string as_shown(std::string_view text) {
  return con.utf8 ? platform::utf8_of_code_page(text) : std::string(text);
}

// The hard line so far laid out, and what of it the terminal shows changed
// to what it should show.
void show_line(std::string& out) {
  std::string_view line = con.shown_line;
  platform::wrap_text(line, con.width, con.rows);
  for (size_t r = con.shown_rows; r < con.rows.size(); ++r) {
    const LineSpan row = con.rows[r];
    std::string_view text = line.substr(row.begin, row.length);
    const size_t written = static_cast<size_t>(con.out_col);
    if (r == con.shown_rows && row.begin == con.shown_row_begin && row.length >= written) {
      out += as_shown(text.substr(written));  // the row goes on
    } else if (r == con.shown_rows && written > 0) {
      // Its break moved: the row again from its start, what was after it erased.
      out += con.controls.cr;
      out += as_shown(text);
      if (!con.controls.el.empty()) {
        out += con.controls.el;
      } else if (written > text.size()) {
        out += std::string(written - text.size(), ' ');
        out += con.controls.cr + as_shown(text);
      }
    } else {
      out += as_shown(text);
    }
    con.out_col = static_cast<int>(text.size());
    con.shown_row_begin = row.begin;
    if (r + 1 < con.rows.size()) {
      out += "\n";  // the terminal (ONLCR) returns the carriage as well
      con.out_col = 0;
      con.shown_rows = r + 1;
      con.shown_row_begin = con.rows[r + 1].begin;
    }
  }
}

}  // namespace

void show_text(int fd, const char* data, size_t n) {
  if (con.width != con.shown_width && !con.shown_line.empty()) {
    // Resized in the middle of a line: it goes on from the cursor's row.
    std::string row = con.shown_line.substr(con.shown_row_begin);
    con.shown_line = row.substr(0, static_cast<size_t>(con.out_col));
    con.shown_rows = 0;
    con.shown_row_begin = 0;
  }
  con.shown_width = con.width;
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && data[i] != '\n') continue;
    // A carriage return is written only as the game wrote it before a line
    // feed; it is no column of the line.
    for (size_t k = start; k < i; ++k) {
      con.shown_cr = data[k] == '\r';
      if (!con.shown_cr) con.shown_line.push_back(data[k]);
    }
    show_line(out);
    if (i < n) {
      // The terminal (ONLCR) returns the carriage as well.
      out += con.shown_cr ? "\r\n" : "\n";
      con.shown_cr = false;
      con.shown_line.clear();
      con.shown_rows = 0;
      con.shown_row_begin = 0;
      con.out_col = 0;
    }
    start = i + 1;
  }
  emit(fd, out);
}

}  // namespace platform::console
