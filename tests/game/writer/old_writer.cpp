#include "tests/game/writer/old_writer.h"

#include <cstring>

#include "common/console_writer.h"

namespace {

struct BoxText {
  HWND box;
  char* text;
  size_t length;
};

// The first line start at or after `from` (at least 1); the length when none.
size_t line_start_from(const BoxText& t, size_t from) {
  if (from > t.length) return t.length;
  const char* line_end =
      static_cast<const char*>(memchr(t.text + from - 1, '\n', t.length - (from - 1)));
  return line_end != nullptr ? static_cast<size_t>(line_end - t.text) + 1 : t.length;
}

// Makes room for `needed` more characters when they would pass the bound:
// the oldest whole lines go down to kOutputTextKept with them, or, where no
// line starts past that point before the end, as few as make room; if no
// line boundary frees enough, the whole history goes.
void make_room(BoxText& t, size_t needed) {
  const size_t capacity = kOutputTextSize - 1;
  if (t.length + needed <= capacity) return;
  const size_t excess = t.length + needed - capacity;
  size_t cut = line_start_from(t, t.length + needed - kOutputTextKept);
  if (cut >= t.length) cut = line_start_from(t, excess);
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

struct Writing {
  OldWriter& w;
  BoxText t;

  void write_piece(const char* piece, size_t n) {
    append_to_box(t, piece, n);
    w.out.append(piece, n);
  }
  void scroll() { SendMessageA(t.box, EM_LINESCROLL, 0, static_cast<LPARAM>(w.num_lines)); }
};

bool is_break(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool is_skipped_after_break(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void wrap(Writing& wr, const char* pending, uint32_t entry_column) {
  OldWriter& w = wr.w;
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
      wr.write_piece("\r\n", 2);
      wr.write_piece(pending, length);
      ++w.num_lines;
      wr.scroll();
      if (length <= kOutputWidth) w.current_column = static_cast<uint32_t>(length);
      return;
    }
    const size_t p = static_cast<size_t>(found);
    append_to_box(wr.t, pending, p);
    append_to_box(wr.t, "\r", 1);
    append_to_box(wr.t, "\n", 1);
    w.out.append(pending, p);
    w.out += '\n';
    ++w.num_lines;
    wr.scroll();
    if (p >= length) {
      w.current_column = 0;
      return;
    }
    w.current_column = static_cast<uint32_t>(length - p - 1);
    pending += p + 1;
    while (is_skipped_after_break(*pending)) ++pending;
    if (strlen(pending) <= 99) {
      wr.write_piece(pending, strlen(pending));
      wr.scroll();
      return;
    }
  }
}

}  // namespace

void old_output(OldWriter& w, HWND box, const char* format_result) {
  // Buffers of the old writer's sizes; static rather than on the stack, so
  // that the tests' threads need no large stack, and not cleared, as the old
  // writer's were not.
  static char text[kOutputTextSize];
  static char message[kOutputMessageSize];
  text[0] = '\0';
  GetWindowTextA(box, text, kOutputTextSize);
  text[kOutputTextSize - 1] = '\0';
  Writing wr{w, BoxText{box, text, strlen(text)}};

  strncpy(message, format_result, kOutputMessageSize - 1);
  message[kOutputMessageSize - 1] = '\0';

  const uint32_t entry_column = w.current_column;
  if (entry_column == 0 && message[0] >= 'a' && message[0] <= 'z') message[0] -= 'a' - 'A';

  const uint32_t bound = kOutputWidth - entry_column;
  const char* pending = message;
  for (uint32_t i = 0; pending[i] != '\0'; ++i) {
    ++w.current_column;
    if (i < bound && pending[i] == '\n') {
      wr.write_piece(pending, i + 1);
      ++w.num_lines;
      wr.scroll();
      pending += i + 1;
      w.current_column = 0;
      i = static_cast<uint32_t>(-1);
    }
  }

  if (w.current_column == 0) return;
  if (w.current_column <= kOutputWidth) {
    wr.write_piece(pending, strlen(pending));
    wr.scroll();
    return;
  }
  wrap(wr, pending, entry_column);
}
