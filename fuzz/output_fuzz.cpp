// output() on arbitrary sequences of pieces and entry columns, into an output
// box of the headless front end, with standard output captured in memory.
//
// The input is a list of records. Each starts with an operation byte:
//   0x00-0xEF  one piece: the low bits choose the entry column (keep the
//              column the previous piece left, or set one near 0, 99, 100,
//              101 or far beyond), then a length byte and that many bytes;
//   0xF0-0xFF  a long generated piece (up to 20000 bytes of a short pattern
//              taken from the input; from 0xF8 on, a line feed every so many
//              characters), to reach the message bound and the full box.
// At most 400 pieces, 36 of them long, and 1500 line feeds are taken from one
// input.
// A second writer, written here from the rules of the wrap, runs beside it.
// Checked after every piece: the column and the line count are the second
// writer's; standard output is byte for byte the second writer's, which is the
// box's text with the wrap's "\r\n" as "\n"; the box holds exactly the second
// writer's box text while no history had to go, and afterwards a suffix of it
// that fits the text buffer (compared whole every 16th piece and at the end,
// its newest 4 KB after the others); the box shows first the line that scrolling from
// the top by the line count gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/console_writer.h"
#include "platform/frontend.h"
#include "platform/headless/headless.h"
#include "platform/testing.h"
#include "platform/window_state.h"

#include "fuzz/check.h"

namespace {

// The second writer: the whole box text (never cut), standard output, the
// column and the line count.
struct Model {
  std::string box;
  std::string out;
  uint32_t column = 0;
  int32_t lines = 0;

  void both(std::string_view s) {
    box += s;
    out += s;
  }

  void write(std::string message) {
    if (message.size() > kOutputMessageSize - 1) message.resize(kOutputMessageSize - 1);
    const uint32_t entry = column;
    if (entry == 0 && !message.empty() && message[0] >= 'a' && message[0] <= 'z')
      message[0] = static_cast<char>(message[0] - 'a' + 'A');
    const uint32_t bound = 100u - entry;
    std::string_view pending = message;
    for (uint32_t i = 0; i < pending.size(); ++i) {
      ++column;
      if (i < bound && pending[i] == '\n') {
        both(pending.substr(0, i + 1));
        ++lines;
        pending.remove_prefix(i + 1);
        column = 0;
        i = static_cast<uint32_t>(-1);
      }
    }
    if (column == 0) return;
    if (column <= 100) {
      both(pending);
      return;
    }
    const int64_t last = 99 - static_cast<int64_t>(entry);
    for (;;) {
      int64_t p = -1;
      for (int64_t i = last; i >= 0; --i) {
        if (static_cast<size_t>(i) == pending.size()) {
          p = i;
          break;
        }
        if (static_cast<size_t>(i) < pending.size() &&
            (pending[i] == ' ' || pending[i] == '\t' || pending[i] == '\n')) {
          p = i;
          break;
        }
      }
      if (p < 0) {
        both("\r\n");
        both(pending);
        ++lines;
        if (pending.size() <= 100) column = static_cast<uint32_t>(pending.size());
        return;
      }
      const size_t at = static_cast<size_t>(p);
      box += pending.substr(0, at);
      box += "\r\n";
      out += pending.substr(0, at);
      out += "\n";
      ++lines;
      column = at < pending.size() ? static_cast<uint32_t>(pending.size() - at - 1) : 0;
      pending.remove_prefix(std::min(at + 1, pending.size()));
      while (!pending.empty() &&
             (pending[0] == ' ' || pending[0] == '\t' || pending[0] == '\n' || pending[0] == '\r'))
        pending.remove_prefix(1);
      if (pending.size() <= 99) {
        both(pending);
        return;
      }
    }
  }
};

uint32_t entry_column(uint8_t op, uint32_t carried) {
  switch (op & 7) {
    case 0:
    case 1:
    case 2:
      return carried;
    case 3:
      return (op >> 3) & 3;  // 0 to 3
    case 4:
      return 97 + ((op >> 3) & 3);  // 97 to 100
    case 5:
      return 100 + ((op >> 3) & 7);  // 100 to 107
    case 6:
      return 1000 + ((op >> 3) & 7);
    default:
      return 0xFFFFFFF0u + ((op >> 3) & 15);  // where the bound wraps round
  }
}

HWND make_box() {
  static bool ready = false;
  if (!ready) {
    headless::reset();
    ready = true;
  }
  platform::reset_core();
  return CreateWindowExA(0, "EDIT", "",
                         WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10,
                         10, 770, 310, nullptr, nullptr, headless::instance(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HWND box = make_box();
  CHECK(box != nullptr);
  set_output_state(OutputState{0, 0});
  Model model;

  char* captured = nullptr;
  size_t captured_size = 0;
  FILE* saved_stdout = stdout;
  FILE* memory = open_memstream(&captured, &captured_size);
  CHECK(memory != nullptr);
  stdout = memory;

  bool dropped = false;
  size_t out_checked = 0;
  // The checks after each piece compare the whole box and standard output: a
  // bound on the pieces keeps one input short while still filling the box
  // twice.
  int long_pieces = 0;
  int pieces = 0;
  size_t line_feeds = 0;
  size_t at = 0;
  while (at < size && pieces++ < 400) {
    const uint8_t op = data[at++];
    std::string piece;
    if (op >= 0xF0) {
      if (++long_pieces > 36) break;
      if (at + 2 > size) break;
      const size_t length = (static_cast<size_t>(data[at]) << 7 | data[at + 1]) % 20001;
      at += 2;
      size_t spacing = 0;
      if (op >= 0xF8) {
        if (at >= size) break;
        spacing = (static_cast<size_t>(data[at++]) + 1) * 32;
      }
      const size_t pattern = std::min<size_t>((op & 7) + 1, size - at);
      if (pattern == 0) break;
      std::string_view unit(reinterpret_cast<const char*>(data + at), pattern);
      at += pattern;
      piece.assign(unit);
      while (piece.size() < length) piece.append(piece);
      piece.resize(length);
      if (spacing > 0)
        for (size_t i = spacing - 1; i < piece.size(); i += spacing) piece[i] = '\n';
    } else {
      if (at >= size) break;
      const size_t wanted = data[at++];
      const size_t length = std::min(wanted, size - at);
      piece.assign(reinterpret_cast<const char*>(data + at), length);
      at += length;
    }
    piece = piece.substr(0, piece.find('\0'));
    // Each line feed is a piece of its own, with the whole box copied for it.
    for (const char* at = piece.data();
         (at = static_cast<const char*>(memchr(at, '\n', piece.data() + piece.size() - at))) !=
         nullptr;
         ++at)
      ++line_feeds;
    if (line_feeds > 1500) break;

    const uint32_t entry = entry_column(op, model.column);
    if (op < 0xF0) {
      set_output_state(OutputState{entry, model.lines});
      model.column = entry;
    }
    model.write(piece);
    output(box, "%s", piece.c_str());

    const OutputState state = get_output_state();
    CHECK(state.current_column == model.column);
    CHECK(state.num_lines == model.lines);
    // Standard output only grows: the bytes checked before stay checked.
    std::fflush(stdout);
    CHECK(captured_size == model.out.size());
    CHECK(std::memcmp(captured + out_checked, model.out.data() + out_checked,
                      captured_size - out_checked) == 0);
    out_checked = captured_size;

    // The box is compared whole every so many pieces and at the end; in
    // between, its length and its newest 4 KB, where a piece lands.
    const std::string_view shown = platform::window_text(box);
    CHECK(shown.size() <= static_cast<size_t>(kOutputTextSize - 1));
    if (model.box.size() > static_cast<size_t>(kOutputTextSize - 1)) dropped = true;
    CHECK(dropped ? shown.size() <= model.box.size() : shown.size() == model.box.size());
    const std::string_view expected =
        std::string_view(model.box).substr(model.box.size() - shown.size());
    const bool whole = pieces % 16 == 0;
    const size_t compared = whole ? shown.size() : std::min<size_t>(shown.size(), 4096);
    CHECK(shown.substr(shown.size() - compared) == expected.substr(expected.size() - compared));
    // The line shown first is where scrolling from the top by the line count
    // lands, clamped so that the last page stays full.
    const int last_page =
        std::max(0, platform::edit_line_count(box) - platform::edit_visible_lines(box));
    CHECK(platform::edit_first_visible_line(box) == std::clamp(model.lines, 0, last_page));
  }

  // However the input ended, the whole box is checked once more.
  const std::string_view shown = platform::window_text(box);
  CHECK(shown.size() <= model.box.size());
  CHECK(std::string_view(model.box).substr(model.box.size() - shown.size()) == shown);

  std::fclose(memory);
  stdout = saved_stdout;
  std::free(captured);
  return 0;
}
