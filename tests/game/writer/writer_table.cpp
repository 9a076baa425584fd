#include "tests/game/writer/writer_table.h"

#include <cstdio>
#include <string_view>

#include "common/console_writer.h"

namespace {

std::string rep(std::string_view s, size_t n) {
  std::string r;
  for (size_t i = 0; i < n; ++i) r += s;
  return r;
}

std::string box_text(HWND box) {
  const int length = GetWindowTextLengthA(box);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  const int got = GetWindowTextA(box, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

int first_line(HWND box) {
  return static_cast<int>(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0));
}

int line_count(HWND box) {
  return static_cast<int>(SendMessageA(box, EM_GETLINECOUNT, 0, 0));
}

// Where two texts first differ, for the report.
std::string difference(const std::string& expected, const std::string& got) {
  size_t at = 0;
  while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
  char line[160];
  snprintf(line, sizeof line, "lengths %zu (old) and %zu (new), first difference at %zu",
           expected.size(), got.size(), at);
  return line;
}

void compare(std::vector<std::string>& found, const char* when, size_t piece, HWND old_box,
             HWND box) {
  char where[96];
  snprintf(where, sizeof where, "%s %zu: ", when, piece);
  const std::string expected = box_text(old_box);
  const std::string got = box_text(box);
  if (expected != got)
    found.push_back(where + std::string("box text: ") + difference(expected, got));
  if (first_line(old_box) != first_line(box))
    found.push_back(where + std::string("first visible line ") +
                    std::to_string(first_line(old_box)) + " (old) and " +
                    std::to_string(first_line(box)) + " (new)");
  if (line_count(old_box) != line_count(box))
    found.push_back(where + std::string("line count ") + std::to_string(line_count(old_box)) +
                    " (old) and " + std::to_string(line_count(box)) + " (new)");
}

// Lines of 99 characters and a line end, then `tail` filler, `size` bytes in
// all: a history that a piece of more than `kOutputTextSize - 1 - size`
// bytes overflows.
std::string history(size_t size, std::string_view line_end = "\r\n") {
  const std::string line = rep("h", 99) + std::string(line_end);
  std::string text;
  while (text.size() + line.size() <= size) text += line;
  text += rep("t", size - text.size());
  return text;
}

constexpr size_t kCapacity = kOutputTextSize - 1;

}  // namespace

namespace {
LRESULT CALLBACK writer_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}
}  // namespace

HWND make_writer_window(HINSTANCE instance, int width) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = writer_window_proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "writer_table";
  RegisterClassExA(&wc);
  HWND window =
      CreateWindowExA(WS_EX_CLIENTEDGE, "writer_table", "writer_table", WS_OVERLAPPEDWINDOW, 0, 0,
                      width, 400, nullptr, nullptr, instance, nullptr);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  return window;
}

HWND make_writer_box(HWND parent, HINSTANCE instance, int x) {
  const DWORD style = WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY |
                      (parent != nullptr ? WS_CHILD : 0);
  HWND box =
      CreateWindowExA(0, "EDIT", "", style, x, 10, 770, 310, parent, nullptr, instance, nullptr);
  HFONT font =
      CreateFontA(14, 7, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Courier New");
  if (box != nullptr) SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
  return box;
}

std::vector<WriterCase> writer_cases() {
  std::vector<WriterCase> cases;
  // A line feed (alone and after a carriage return) at every place of a
  // piece, written at columns on both sides of the scan bound and the wrap.
  const std::string word = "abc de fgh";
  for (size_t column : {0, 1, 50, 90, 98, 99, 100, 101, 150}) {
    for (size_t at = 0; at <= word.size(); ++at) {
      for (std::string_view end : {"\n", "\r\n"}) {
        WriterCase c;
        c.what = "line end at " + std::to_string(at) + " after column " + std::to_string(column) +
                 (end.size() == 2 ? " (CR LF)" : " (LF)");
        if (column > 0) c.pieces.push_back(rep("c", column));
        c.pieces.push_back(word.substr(0, at) + std::string(end) + word.substr(at));
        c.pieces.push_back("next");
        cases.push_back(c);
      }
    }
  }
  // Long words and long messages.
  const std::string description =
      "a large mahogany table sits in the center of the room.  Two dwarves are arguing about "
      "metals in the corner.  You notice a person shrouded in dark cloth, clearly not wanting to "
      "be seen.";
  cases.push_back({"a description broken at its last blank", "", {description, "\r\n"}});
  cases.push_back({"a word of 150 characters at column 0", "", {rep("x", 150), "y"}});
  cases.push_back({"a word of 150 characters at column 40", "", {rep("q", 40), rep("x", 150)}});
  cases.push_back({"a word of exactly 100 and one of 101", "", {rep("x", 100), rep("y", 101)}});
  cases.push_back({"a long word after a blank", "", {"go " + rep("w", 120)}});
  cases.push_back({"further lines hold 99 - E characters", "", {rep("q", 50), rep("abcd ", 50)}});
  cases.push_back({"tabs, blanks and carriage returns at the break",
                   "",
                   {rep("a", 98) + " \t \r\r\n tail" + rep(" b", 80)}});
  cases.push_back({"an empty line at column 99", "", {rep("n", 99), "\r\n\r\n", "after"}});
  cases.push_back({"empty messages at columns 0 and 100", "old", {"", rep("z", 100), "", "x"}});
  // Many lines, more than the box shows, and the scroll that follows them.
  {
    WriterCase c{"more lines than the box shows, one at a time", "", {}};
    for (int i = 0; i < 60; ++i) c.pieces.push_back("line " + std::to_string(i) + "\r\n");
    cases.push_back(c);
  }
  cases.push_back({"a piece of more lines than the box shows", "", {rep("many\r\n", 70), "end"}});
  cases.push_back({"a piece of more lines than the box shows, wrapped", "", {rep("word ", 3000)}});
  // The full box: the oldest lines go, down to about three quarters of the
  // bound at a line start, with and without a line end in the part that
  // must go.
  const std::string nearly_full = history(kCapacity - 10);
  cases.push_back({"full box: fits exactly", nearly_full, {"0123456789"}});
  cases.push_back({"full box: one byte over cuts back to three quarters", nearly_full, {"0123456789a"}});
  cases.push_back({"full box: a line feed of a piece, one drop",
                   nearly_full,
                   {"abcdefgh\r\nij", "klm\r\n"}});
  cases.push_back({"full box: a wrapped piece, one drop for its parts",
                   nearly_full,
                   {rep("q", 40), rep("abcd ", 60)}});
  cases.push_back({"full box: the largest message drops many lines",
                   nearly_full,
                   {rep("m", kOutputMessageSize - 1)}});
  cases.push_back({"full box of lone line feeds", history(kCapacity - 3, "\n"), {"abcdef\n"}});
  const std::string one_line = rep("z", kCapacity);
  cases.push_back({"full box without a line end: the whole history goes", one_line, {"new"}});
  cases.push_back({"full box, its only line end in the part that must go",
                   "ab\r\n" + rep("z", kCapacity - 4),
                   {"new\r\n", "more"}});
  cases.push_back({"full box, its only line end just after that part: as little as fits goes",
                   rep("z", 20) + "\r\n" + rep("y", kCapacity - 22),
                   {rep("p", 20)}});
  cases.push_back({"full box, its only line start near the end: what is before it goes",
                   rep("y", kCapacity - 12) + "\r\n" + rep("y", 8), {"0123456789ab"}});
  {
    // Pieces that together hold more than the box: within one batch the
    // oldest text that must go is text of the batch itself.
    WriterCase c{"more than the box holds, piece by piece", history(64 * 1024), {}};
    for (int i = 0; i < 24; ++i)
      c.pieces.push_back(rep("k", 20) + "\r\n" + rep("u", 15900) + " piece " + std::to_string(i));
    cases.push_back(c);
  }
  {
    WriterCase c{"more than the box holds without a line end", rep("z", 1000), {}};
    for (int i = 0; i < 20; ++i) c.pieces.push_back(rep("u", 16000));
    c.pieces.push_back("end\r\n");
    cases.push_back(c);
  }
  return cases;
}

bool has_long_paragraphs(const WriterCase& c) {
  // The sum of the squared paragraph lengths, in units of 1 KB squared.
  double cost = 0;
  size_t paragraph = 0;
  auto add = [&](std::string_view text) {
    for (char ch : text) {
      if (ch == '\n') {
        cost += static_cast<double>(paragraph) * static_cast<double>(paragraph) / (1024.0 * 1024.0);
        paragraph = 0;
      } else {
        ++paragraph;
      }
    }
  };
  add(c.before);
  add("\n");
  for (const std::string& piece : c.pieces) add(piece);
  add("\n");
  // One paragraph of 32 KB, or four of 16 KB.
  return cost > 1024.0;
}

std::vector<std::string> run_writer_case(const WriterCase& c, Batching batching, OldWriter& old,
                                         HWND old_box, HWND box) {
  std::vector<std::string> found;
  // Column 0 whatever the last case left: a line end counts at any column
  // below 99, and above 100 every one does.
  for (int i = 0; i < 3 && old.current_column != 0; ++i) {
    old_output(old, old_box, "\r\n");
    output(box, "%s", "\r\n");
  }
  if (old.current_column != 0) found.push_back("the column did not come back to 0");
  SetWindowTextA(old_box, c.before.c_str());
  SetWindowTextA(box, c.before.c_str());

  if (batching == Batching::OneBatch) begin_output_batch();
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    old_output(old, old_box, c.pieces[i].c_str());
    output(box, "%s", c.pieces[i].c_str());
    if (batching == Batching::None) {
      compare(found, "after piece", i, old_box, box);
    } else if (i == c.pieces.size() * 3 / 4) {
      // As a message box opened in the middle of a command would show it.
      flush_output();
      compare(found, "flushed after piece", i, old_box, box);
    }
  }
  if (batching == Batching::OneBatch) {
    end_output_batch();
    compare(found, "after the batch of", c.pieces.size(), old_box, box);
  }
  return found;
}
