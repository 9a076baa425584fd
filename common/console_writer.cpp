#include "common/console_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Characters written on the current line since the last line end counted.
uint32_t current_column = 0;
// Line ends counted so far; only ever the scroll amount.
int32_t num_lines = 0;

// The box's text as this call sees it, and the box it goes back to.
struct BoxText {
  HWND box;
  char* text;
  size_t length;
};

// Makes room for `needed` more characters by dropping the oldest whole lines;
// if no line boundary frees enough, the whole history goes.
void make_room(BoxText& t, size_t needed) {
  const size_t capacity = kOutputTextSize - 1;
  if (t.length + needed <= capacity) return;
  const size_t excess = t.length + needed - capacity;
  size_t cut = t.length;
  const char* line_end =
      static_cast<const char*>(memchr(t.text + excess - 1, '\n', t.length - (excess - 1)));
  if (line_end != nullptr) cut = static_cast<size_t>(line_end - t.text) + 1;
  memmove(t.text, t.text + cut, t.length - cut);
  t.length -= cut;
  t.text[t.length] = '\0';
}

void append_to_box(BoxText& t, const char* piece, size_t n) {
  make_room(t, n);
  memcpy(t.text + t.length, piece, n);
  t.length += n;
  t.text[t.length] = '\0';
  SetWindowTextA(t.box, t.text);
}

// A piece goes to the box and, unchanged, to standard output.
void write_piece(BoxText& t, const char* piece, size_t n) {
  append_to_box(t, piece, n);
  if (n > 0) fwrite(piece, 1, n, stdout);
}

void scroll(HWND box) {
  SendMessageA(box, EM_LINESCROLL, 0, static_cast<LPARAM>(num_lines));
}

bool is_break(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool is_skipped_after_break(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Breaks the pending text into lines until what is left fits.
void wrap(BoxText& t, const char* pending, uint32_t entry_column) {
  const int64_t last_index = 99 - static_cast<int64_t>(entry_column);
  for (;;) {
    const size_t length = strlen(pending);
    int64_t found = -1;
    for (int64_t i = last_index; i >= 0; --i) {
      if (static_cast<size_t>(i) > length) continue;
      if (static_cast<size_t>(i) == length || is_break(pending[i])) {
        found = i;
        break;
      }
    }
    if (found < 0) {
      write_piece(t, "\r\n", 2);
      write_piece(t, pending, length);
      ++num_lines;
      scroll(t.box);
      if (length <= kOutputWidth) current_column = static_cast<uint32_t>(length);
      return;
    }
    const size_t p = static_cast<size_t>(found);
    append_to_box(t, pending, p);
    append_to_box(t, "\r", 1);
    append_to_box(t, "\n", 1);
    fwrite(pending, 1, p, stdout);
    fputc('\n', stdout);
    ++num_lines;
    scroll(t.box);
    if (p >= length) {
      // The end of the text was the break: nothing follows it.
      current_column = 0;
      return;
    }
    current_column = static_cast<uint32_t>(length - p - 1);
    pending += p + 1;
    while (is_skipped_after_break(*pending)) ++pending;
    if (strlen(pending) <= 99) {
      write_piece(t, pending, strlen(pending));
      scroll(t.box);
      return;
    }
  }
}

}  // namespace

void output(HWND box, const char* format, ...) {
  char text[kOutputTextSize];
  char message[kOutputMessageSize];
  text[0] = '\0';
  GetWindowTextA(box, text, kOutputTextSize);
  text[kOutputTextSize - 1] = '\0';
  BoxText t{box, text, strlen(text)};

  va_list args;
  va_start(args, format);
  if (vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
  va_end(args);

  const uint32_t entry_column = current_column;
  if (entry_column == 0 && message[0] >= 'a' && message[0] <= 'z') message[0] -= 'a' - 'A';

  // Only the line-feed test is bounded, and by the entry column for the whole
  // call; the unsigned bound lets no line feed through at column 100 and every
  // one beyond it.
  const uint32_t bound = kOutputWidth - entry_column;
  const char* pending = message;
  for (uint32_t i = 0; pending[i] != '\0'; ++i) {
    ++current_column;
    if (i < bound && pending[i] == '\n') {
      write_piece(t, pending, i + 1);
      ++num_lines;
      scroll(box);
      pending += i + 1;
      current_column = 0;
      i = static_cast<uint32_t>(-1);
    }
  }

  if (current_column == 0) return;
  if (current_column <= kOutputWidth) {
    write_piece(t, pending, strlen(pending));
    scroll(box);
    return;
  }
  wrap(t, pending, entry_column);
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
