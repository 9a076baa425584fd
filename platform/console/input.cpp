// The console's input pacing: what is read of standard input, and when a
// key goes to the queue.
//
// Input is paced as a typist's: the next key is handed to the core only once
// the game has taken the ones before it and has found the queue empty (one
// idle pass between keys), so "quit" or Escape ends a session where it
// stands. What was not typed by then stays unread for the game's last read:
// standard input that is not a terminal is read one byte at a time, so
// whatever follows is still in the pipe or file; bytes of a terminal read
// ahead are handed to that last read first (terminal.cpp). Once the main
// window is gone, nothing more is read. (Whatever the game wrote is flushed
// by the core before the next key is waited for.)
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/console/console_state.h"
#include "platform/frontend.h"
#include "platform/window_state.h"

namespace platform::console {

namespace {

enum class Read { Bytes, Nothing, End };

constexpr int64_t kRepollNs = 100'000;
constexpr unsigned kClockEvery = 16;

// More bytes into the buffer: a terminal's whole waiting input, or one byte
// of anything else.
Read read_more() {
  con.buffer_at = con.buffer_len = 0;
  if (con.tty || con.known_waiting <= 0) {
    // After a poll that found nothing, the next waits until kRepollNs have
    // passed, the clock read only every kClockEvery passes: an idle pass
    // costs a count instead of a system call, and a key waits little more
    // than kRepollNs longer (the game's idle passes take well under a
    // microsecond each).
    if (con.found_nothing_at != 0 && ++con.idle_passes % kClockEvery != 0) return Read::Nothing;
    const int64_t now = platform::monotonic_ns();
    if (con.found_nothing_at != 0 && now - con.found_nothing_at < kRepollNs) return Read::Nothing;
    pollfd p{con.in_fd, POLLIN, 0};
    int r = ::poll(&p, 1, 0);
    con.found_nothing_at = r == 0 ? now : 0;
    if (r <= 0) return r < 0 && errno != EINTR ? Read::End : Read::Nothing;
    if (p.revents & POLLNVAL) return Read::End;
  }
  // Anything but a terminal is read no further than needed (the game reads
  // the rest itself at the end).
  size_t want = con.tty ? sizeof con.buffer : 1;
  ssize_t n = ::read(con.in_fd, con.buffer, want);
  if (n < 0) return errno == EINTR || errno == EAGAIN ? Read::Nothing : Read::End;
  if (n == 0) return Read::End;
  con.buffer_len = static_cast<size_t>(n);
  if (!con.tty) {
    // How many more wait, so that they are read without asking poll first.
    int waiting = 0;
    if (--con.known_waiting <= 0 && ioctl(con.in_fd, FIONREAD, &waiting) == 0)
      con.known_waiting = waiting;
  }
  return Read::Bytes;
}

// Whether a key leaves a line typed and not yet entered.
bool line_after(bool open, const Key& k) {
  if (k.vk == VK_RETURN || k.vk == VK_ESCAPE) return false;
  return open || (k.ch >= 32 && !k.alt);
}

// The end of the input: what is pending decoded, and a last line without a
// line end entered, as if Enter followed.
void end_of_input() {
  con.eof = true;
  con.decoder.flush(con.keys);
  bool open = con.line_open;
  for (size_t i = con.next_key; i < con.keys.size(); ++i) open = line_after(open, con.keys[i]);
  if (open) con.keys.push_back(Key{VK_RETURN, '\r'});
}

// Decodes what was read before and what one read brings, until a key is
// ready: at most one read a pass, so that input that types nothing (NUL
// bytes, an escape sequence left open) never holds the game's loop.
void decode_next() {
  bool read_once = false;
  while (con.keys.empty() && !con.eof) {
    if (con.buffer_at < con.buffer_len) {
      bool was_pending = con.decoder.pending();
      con.decoder.feed(std::string_view(con.buffer + con.buffer_at, 1), con.keys);
      ++con.buffer_at;
      if (con.decoder.pending() && !was_pending) con.pending_since = platform::monotonic_ns();
      continue;
    }
    if (read_once) return;
    read_once = true;
    Read r = read_more();
    if (r == Read::Bytes) continue;
    if (r == Read::End) {
      end_of_input();
    } else if (con.decoder.pending() &&
               platform::monotonic_ns() - con.pending_since >= con.escape_wait_ns) {
      con.decoder.flush(con.keys);  // a lone ESC: Escape
    }
    return;
  }
}

}  // namespace

namespace {

HWND focused_edit() {
  HWND focus = GetFocus();
  return platform::is_edit(focus) ? focus : nullptr;
}

// Shows a line of the session's history in the box: its whole text replaced,
// the caret at the end, as the EDIT's own messages do it.
void show_history_line(const std::string& text) {
  con.history_shown = text;
  platform::post_input(nullptr, EM_SETSEL, 0, -1);
  platform::post_input(nullptr, EM_REPLACESEL, FALSE,
                       reinterpret_cast<LPARAM>(con.history_shown.c_str()));
}

void history_step(int step) {
  HWND box = focused_edit();
  if (!box) return;
  const size_t n = con.history.size();
  if (step < 0) {
    if (con.history_at == 0) return;  // the oldest stays
    if (con.history_at == n) con.history_draft = platform::window_text(box);
    --con.history_at;
    show_history_line(con.history[con.history_at]);
  } else {
    if (con.history_at >= n) return;
    ++con.history_at;
    show_history_line(con.history_at == n ? con.history_draft : con.history[con.history_at]);
  }
}

// Ctrl with a letter at a terminal: the keys of a shell's line editor, each
// made of the EDIT's own keys; the other letters go as Ctrl with the letter,
// typing nothing, as in the window.
void ctrl_letter(UINT letter) {
  HWND box = focused_edit();
  const size_t caret = box ? platform::edit_caret(box) : 0;
  const bool empty = !box || platform::window_text(box).empty();
  switch (letter) {
    case 'A':
      platform::post_key(VK_HOME, -1);
      return;
    case 'E':
      platform::post_key(VK_END, -1);
      return;
    case 'U':  // to the line's start
      if (caret == 0) return;
      platform::post_key(VK_HOME, -1, platform::kModShift);
      platform::post_key(VK_DELETE, -1);
      return;
    case 'K':  // to its end: the control's own Ctrl+Delete
      platform::post_key(VK_DELETE, -1, platform::kModControl);
      return;
    case 'W':  // the word before the caret
      if (caret == 0) return;
      platform::post_key(VK_LEFT, -1, platform::kModShift | platform::kModControl);
      platform::post_key(VK_DELETE, -1);
      return;
    case 'L':
      redraw_terminal();
      return;
    case 'D':  // on an empty line the end of the input, as a shell takes it
      if (empty) {
        if (!platform::post_close()) PostQuitMessage(0);
      } else {
        platform::post_key(VK_DELETE, -1);
      }
      return;
    default:
      platform::post_key(letter, -1, platform::kModControl);
  }
}

// A decoded key to the queue; false when it makes no message.
bool give_key(const Key& k) {
  if (k.alt) {
    platform::post_key(k.vk, k.ch, platform::kModAlt);
    return true;
  }
  const bool letter = k.vk >= 'A' && k.vk <= 'Z' && k.ch < 0;
  if (k.ctrl && letter) {
    // Input that is not a terminal types nothing with control characters.
    if (!con.tty) return false;
    ctrl_letter(k.vk);
    return true;
  }
  if (con.tty && !k.ctrl && (k.vk == VK_UP || k.vk == VK_DOWN)) {
    history_step(k.vk == VK_UP ? -1 : 1);
    return true;
  }
  if (con.tty && k.vk == VK_RETURN) {
    if (HWND box = focused_edit()) {
      std::string_view line = platform::window_text(box);
      if (!line.empty() && (con.history.empty() || con.history.back() != line))
        con.history.emplace_back(line);
    }
    con.history_at = con.history.size();
    con.history_draft.clear();
  }
  platform::post_key(k.vk, k.ch, k.ctrl ? platform::kModControl : 0);
  return true;
}

}  // namespace

void give_next_key() {
  // The game takes a key, then finds the queue empty once, as it would
  // between a typist's keys; only then comes the next.
  if (con.key_given) {
    con.key_given = false;
    return;
  }
  decode_next();
  if (!con.keys.empty()) {
    Key k = con.keys[con.next_key++];
    if (con.next_key == con.keys.size()) {
      con.keys.clear();  // keeps its room for the next
      con.next_key = 0;
    }
    con.line_open = line_after(con.line_open, k);
    con.key_given = give_key(k);
    return;
  }
  if (con.eof && !con.end_posted) {
    // Exactly what closing the window does; with no window left to close,
    // the loop is asked to end instead, so the run can never spin on.
    con.end_posted = true;
    if (!platform::post_close()) PostQuitMessage(0);
  }
}

}  // namespace platform::console
