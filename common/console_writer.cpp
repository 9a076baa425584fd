#include "common/console_writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Characters written on the current line since the last line end counted.
uint32_t current_column = 0;
// Line ends counted so far; only ever the scroll amount.
int32_t num_lines = 0;

constexpr size_t kTextCapacity = kOutputTextSize - 1;
constexpr size_t kTextKept = kOutputTextKept;
static_assert(kTextKept + kOutputMessageSize < kTextCapacity);

// What has been written but not yet put into the box. The box's text is
// always its own text with `drop` bytes taken off the start and `text`
// appended: the pieces of a call, or of a whole batch, reach the box in one
// append and one scroll, whatever its history, instead of the whole text
// being read and set again for each piece.
struct HeldText {
  bool active;
  HWND box;
  size_t box_length;  // the box's length when holding began
  size_t drop;        // oldest bytes of the box that go at the flush
  size_t length;      // bytes held in text
  bool scroll;        // something was written: the box scrolls at the flush
  // The start of the box's text, read only as far as a drop needs to look
  // for a line end; the box does not change while text is held.
  size_t head_length;
  char head[kOutputTextSize];
  char text[kOutputTextSize];
};

HeldText held;
int batch_depth = 0;
// Standard output has been written since it was last flushed.
bool unflushed = false;

void flush_held() {
  if (!held.active) return;
  held.active = false;
  HWND box = held.box;
  if (held.drop > 0 || held.length > 0) {
    // The control's default limit would stop an append at 32767 characters.
    SendMessageA(box, EM_SETLIMITTEXT, static_cast<WPARAM>(kTextCapacity), 0);
    if (held.drop > 0) {
      SendMessageA(box, EM_SETSEL, 0, static_cast<LPARAM>(held.drop));
      SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
    }
    if (held.length > 0) {
      const WPARAM end = static_cast<WPARAM>(held.box_length - held.drop);
      held.text[held.length] = '\0';
      SendMessageA(box, EM_SETSEL, end, static_cast<LPARAM>(end));
      SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(held.text));
    }
  }
  if (held.scroll) {
    // Setting the whole text showed it from its first line and scrolling by
    // num_lines then landed where the control clamps num_lines; scrolling by
    // the distance from the line shown now lands on the same line.
    const int64_t first = SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0);
    const int64_t by = std::clamp<int64_t>(int64_t{num_lines} - first, INT32_MIN, INT32_MAX);
    SendMessageA(box, EM_LINESCROLL, 0, static_cast<LPARAM>(by));
  }
}

void hold(HWND box) {
  if (held.active && held.box == box) return;
  flush_held();
  held.active = true;
  held.box = box;
  const int length = GetWindowTextLengthA(box);
  held.box_length = length > 0 ? static_cast<size_t>(length) : 0;
  held.drop = 0;
  held.length = 0;
  held.scroll = false;
  held.head_length = 0;
}

// The first line feed of the box's kept text at or after index `from` of it,
// as an index of that kept text; the kept text's length when there is none.
size_t line_feed_in_box(size_t from) {
  const size_t kept = held.box_length - held.drop;
  const size_t start = held.drop + from;
  size_t searched = start;
  for (;;) {
    if (searched < held.head_length) {
      const void* found = memchr(held.head + searched, '\n', held.head_length - searched);
      if (found != nullptr)
        return static_cast<size_t>(static_cast<const char*>(found) - held.head) - held.drop;
      searched = held.head_length;
    }
    if (held.head_length >= held.box_length) return kept;
    // Read further into the box, twice as far each time, so that a long
    // search still reads each byte a bounded number of times.
    const size_t wanted = std::min(held.box_length, std::max(start + 256, held.head_length * 2));
    const int got = GetWindowTextA(held.box, held.head, static_cast<int>(wanted + 1));
    const size_t read = got > 0 ? static_cast<size_t>(got) : 0;
    if (read <= held.head_length) return kept;  // the box gave no more
    held.head_length = read;
  }
}

// The first line start at or after index `from` of the box's kept text and
// the held text taken as one, `from` at least 1; the total length when none
// is there.
size_t line_start_from(size_t from) {
  const size_t kept = held.box_length - held.drop;
  const size_t total = kept + held.length;
  if (from - 1 < kept) {
    const size_t at = line_feed_in_box(from - 1);
    if (at < kept) return at + 1;
  }
  const size_t in_text = from - 1 > kept ? from - 1 - kept : 0;
  if (in_text < held.length) {
    const void* found = memchr(held.text + in_text, '\n', held.length - in_text);
    if (found != nullptr)
      return kept + static_cast<size_t>(static_cast<const char*>(found) - held.text) + 1;
  }
  return total;
}

// Makes room for `needed` more characters. When they would pass the bound,
// the oldest whole lines go until about kOutputTextKept is left with them,
// so that a box that has filled drops text once in many commands rather
// than a little at every one (the system's control lays its whole text out
// again at each drop). Where no line starts past that point before the end,
// as little as fits goes; where none starts past that either, the whole
// history.
void make_room(size_t needed) {
  const size_t kept = held.box_length - held.drop;
  const size_t total = kept + held.length;
  if (total + needed <= kTextCapacity) return;
  const size_t least = total + needed - kTextCapacity;
  size_t cut = line_start_from(total + needed - kTextKept);
  if (cut >= total) cut = line_start_from(least);
  if (cut <= kept) {
    held.drop += cut;
    return;
  }
  const size_t from_text = cut - kept;
  held.drop = held.box_length;
  memmove(held.text, held.text + from_text, held.length - from_text);
  held.length -= from_text;
}

void append_to_box(const char* piece, size_t n) {
  make_room(n);
  memcpy(held.text + held.length, piece, n);
  held.length += n;
}

// A piece goes to the box and, unchanged, to standard output.
void write_piece(const char* piece, size_t n) {
  append_to_box(piece, n);
  if (n > 0) {
    fwrite(piece, 1, n, stdout);
    unflushed = true;
  }
}

void scroll() {
  held.scroll = true;
}

bool is_break(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool is_skipped_after_break(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Breaks the pending text (`length` characters) into lines until what is left
// fits.
void wrap(const char* pending, size_t length, uint32_t entry_column) {
  const int64_t last_index = 99 - static_cast<int64_t>(entry_column);
  for (;;) {
    int64_t found = -1;
    for (int64_t i = std::min<int64_t>(last_index, static_cast<int64_t>(length)); i >= 0; --i) {
      if (static_cast<size_t>(i) == length || is_break(pending[i])) {
        found = i;
        break;
      }
    }
    if (found < 0) {
      write_piece("\r\n", 2);
      write_piece(pending, length);
      ++num_lines;
      scroll();
      if (length <= kOutputWidth) current_column = static_cast<uint32_t>(length);
      return;
    }
    const size_t p = static_cast<size_t>(found);
    append_to_box(pending, p);
    append_to_box("\r", 1);
    append_to_box("\n", 1);
    fwrite(pending, 1, p, stdout);
    fputc('\n', stdout);
    unflushed = true;
    ++num_lines;
    scroll();
    if (p >= length) {
      // The end of the text was the break: nothing follows it.
      current_column = 0;
      return;
    }
    current_column = static_cast<uint32_t>(length - p - 1);
    const char* rest = pending + p + 1;
    while (is_skipped_after_break(*rest)) ++rest;
    length -= static_cast<size_t>(rest - pending);
    pending = rest;
    if (length <= 99) {
      write_piece(pending, length);
      scroll();
      return;
    }
  }
}

// A pipe whose reader has gone ends the program at once, with status 1, as
// SIGPIPE ends it on POSIX systems; Windows fails the write instead, and the
// game would play on for nobody. exit() runs the at-exit check of standard
// output, which says why on standard error. Any other failure (a full disk)
// is only reported at the end.
void end_if_reader_gone() {
  const DWORD why = GetLastError();
  if (why == ERROR_NO_DATA || why == ERROR_PIPE_NOT_CONNECTED || why == ERROR_BROKEN_PIPE) exit(1);
}

}  // namespace

void output(HWND box, const char* format, ...) {
  char message[kOutputMessageSize];
  va_list args;
  va_start(args, format);
  if (vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
  va_end(args);

  hold(box);
  const uint32_t entry_column = current_column;
  if (entry_column == 0 && message[0] >= 'a' && message[0] <= 'z') message[0] -= 'a' - 'A';

  // Only the line-feed test is bounded, and by the entry column for the whole
  // call; the unsigned bound lets no line feed through at column 100 and every
  // one beyond it.
  // Every character counts a column, so the column after the scan is the
  // count of characters after the last line feed taken (modulo 2^32, as a
  // count one by one would give); the line feeds are looked for a block at a
  // time.
  const uint32_t bound = kOutputWidth - entry_column;
  const char* pending = message;
  size_t pending_length = strlen(message);
  for (;;) {
    const size_t searched = std::min<size_t>(bound, pending_length);
    const void* found = memchr(pending, '\n', searched);
    if (found == nullptr) {
      current_column += static_cast<uint32_t>(pending_length);
      break;
    }
    const size_t i = static_cast<size_t>(static_cast<const char*>(found) - pending);
    write_piece(pending, i + 1);
    ++num_lines;
    scroll();
    pending += i + 1;
    pending_length -= i + 1;
    current_column = 0;
  }

  if (current_column > kOutputWidth) {
    wrap(pending, pending_length, entry_column);
  } else if (current_column > 0) {
    write_piece(pending, pending_length);
    scroll();
  }
  if (batch_depth == 0) flush_held();
}

void begin_output_batch() {
  ++batch_depth;
}

void end_output_batch() {
  if (batch_depth > 0) --batch_depth;
  if (batch_depth != 0) return;
  flush_held();
  // A file or a pipe gets each answer as it is given, whatever buffering
  // the C runtime chose for it (Windows' buffers a file fully until exit),
  // so that a reader follows the game and a killed game loses nothing.
  if (unflushed) {
    unflushed = false;
    if (fflush(stdout) != 0) end_if_reader_gone();
  }
}

void flush_output() {
  flush_held();
}

#ifdef VORLINDAR_FAULT_INJECTION
OutputState get_output_state() {
  return OutputState{current_column, num_lines};
}
void set_output_state(OutputState state) {
  current_column = state.current_column;
  num_lines = state.num_lines;
}
#endif
