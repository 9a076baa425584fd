// output() on arbitrary sequences of pieces and entry columns, into an output
// box of the headless front end, with standard output captured in memory.
//
// The first byte chooses the history the run starts from (its low two bits):
// an empty box, or one of three boxes filled close to the text buffer's
// bound, written once through output() and put back for every run: short
// lines of every length, lines far longer than the box is wide with long
// stretches without a line end, or a box so full that every piece drops
// lines. The rest is a list of records. Each starts with an operation byte:
//   0x00-0xEF  one piece: the low bits choose the entry column (keep the
//              column the previous piece left, or set one near 0, 99, 100,
//              101 or far beyond), then a length byte and that many bytes;
//   0xF0-0xFF  a long generated piece (up to 20000 bytes of a short pattern
//              taken from the input; from 0xF8 on, a line feed every so many
//              characters), to reach the message bound.
// At most 400 pieces, 4 of them long, and 1500 line feeds are taken from one
// input.
// A second writer, written here from the rules of the wrap, runs beside it.
// Checked after every piece: the column and the line count are the second
// writer's; standard output is byte for byte the second writer's, which is the
// box's text with the wrap's "\r\n" as "\n"; the box holds exactly the
// second writer's box text while no history had to go, and afterwards a
// suffix of it that fits the text buffer (compared whole after every piece
// while the box holds up to 64 KB, after every 8th piece and at the end;
// otherwise its first 4 KB and what the piece added, with 4 KB before it);
// the box shows first the line that scrolling from the top by the line count
// gives.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/console_writer.h"
#include "platform/frontend.h"
#include "platform/headless/headless.h"
#include "platform/testing.h"
#include "platform/window_state.h"

#include "fuzz/check.h"

namespace {

constexpr size_t kCapacity = static_cast<size_t>(kOutputTextSize) - 1;

bool is_break(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool is_skipped(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The second writer: the whole box text (never cut), standard output, the
// column and the line count. The box text is the history the run started
// from, which is not copied, and what the run wrote after it. Its strings
// keep their buffers from run to run.
struct Model {
  std::string_view history;
  std::string box;
  std::string out;
  uint32_t column = 0;
  int32_t lines = 0;

  size_t box_size() const { return history.size() + box.size(); }

  // Whether `s` is the box text from byte `at` on.
  bool box_holds_at(size_t at, std::string_view s) const {
    if (at < history.size()) {
      const size_t k = std::min(s.size(), history.size() - at);
      if (s.substr(0, k) != history.substr(at, k)) return false;
      s.remove_prefix(k);
      at = history.size();
    }
    return s == std::string_view(box).substr(at - history.size(), s.size());
  }

  void both(std::string_view s) {
    box += s;
    out += s;
  }

  // `message` is changed in place (its first letter, its length).
  void write(std::string& message) {
    if (message.size() > kOutputMessageSize - 1) message.resize(kOutputMessageSize - 1);
    const uint32_t entry = column;
    if (entry == 0 && !message.empty() && message[0] >= 'a' && message[0] <= 'z')
      message[0] = static_cast<char>(message[0] - 'a' + 'A');
    // Each character adds a column; a line feed at an index under the bound,
    // counted from the start of what is still pending, ends a line and
    // brings the column back to 0.
    const uint32_t bound = 100u - entry;
    std::string_view pending = message;
    for (;;) {
      const size_t feed = pending.substr(0, bound).find('\n');
      if (feed == std::string_view::npos) {
        column += static_cast<uint32_t>(pending.size());
        break;
      }
      both(pending.substr(0, feed + 1));
      ++lines;
      pending.remove_prefix(feed + 1);
      column = 0;
    }
    if (column == 0) return;
    if (column <= 100) {
      both(pending);
      return;
    }
    const int64_t last = 99 - static_cast<int64_t>(entry);
    for (;;) {
      int64_t p = -1;
      const char* text = pending.data();
      for (int64_t i = std::min<int64_t>(last, static_cast<int64_t>(pending.size())); i >= 0; --i) {
        if (static_cast<size_t>(i) == pending.size() || is_break(text[i])) {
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
      while (!pending.empty() && is_skipped(pending[0])) pending.remove_prefix(1);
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

// Standard output, gathered into a string that keeps its buffer from run to
// run.
std::string captured;
ssize_t capture_write(void*, const char* data, size_t size) {
  captured.append(data, size);
  return static_cast<ssize_t>(size);
}

// A history a run starts from: the box as the layer holds it, the box text
// the second writer holds for it, and the column and line count it left.
struct Start {
  std::shared_ptr<const platform::WindowSnapshot> box;
  std::string text;
  OutputState state;
};

// Writes `piece` through output() and the second writer alike, as long as
// the box keeps at least `room` bytes free before the bound, then shorter
// pieces of words to come closer; checks that they agree.
void fill(HWND box, Model& model, const std::string& piece, size_t room) {
  for (const std::string& each : {piece, std::string("a few words\n")}) {
    for (;;) {
      // What the piece adds, found by writing it into an empty model at the
      // same column.
      Model next;
      next.column = model.column;
      std::string message = each;
      next.write(message);
      if (model.box.size() + next.box.size() + room > kCapacity) break;
      message = each;
      model.write(message);
      output(box, "%s", each.c_str());
    }
  }
  CHECK(model.history.empty() && platform::window_text(box) == model.box);
}

struct Fixture {
  HWND box = nullptr;
  FILE* out = nullptr;
  std::array<Start, 4> starts;
};

Start keep(HWND box, const Model& model) {
  return Start{platform::save_window_state(box), model.box, get_output_state()};
}

// Everything made once: the box, the stream standing in for standard output
// and the four histories.
Fixture& fixture() {
  static Fixture* made = nullptr;
  if (made != nullptr) return *made;
  made = new Fixture;
  platform::headless::reset();
  platform::reset_core();
  made->box = CreateWindowExA(
      0, "EDIT", "", WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10,
      770, 310, nullptr, nullptr, platform::headless::instance(), nullptr);
  CHECK(made->box != nullptr);
  made->out =
      fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, capture_write, nullptr, nullptr});
  CHECK(made->out != nullptr);
  FILE* saved_stdout = stdout;
  stdout = made->out;
  HWND box = made->box;

  set_output_state(OutputState{0, 0});
  Model model;
  made->starts[0] = keep(box, model);

  // Short lines of every length from 1 to 150, words and blanks, ending in
  // the middle of a line a little below the bound.
  std::string lines;
  for (int n = 1; n <= 150; ++n) {
    for (int i = 0; i < n; ++i) lines += i % 7 == 6 ? ' ' : static_cast<char>('a' + (i + n) % 26);
    lines += n % 3 == 0 ? "\r\n" : "\n";
  }
  fill(box, model, lines, 3000);
  output(box, "%s", "half a line");
  std::string tail = "half a line";
  model.write(tail);
  made->starts[1] = keep(box, model);

  // Lines of 12000 characters without a blank, each put on a line of its own
  // with the wrap's "\r\n" before it, and lines of words between them far
  // longer than the box is wide.
  restore_window_state(box, *made->starts[0].box);
  set_output_state(OutputState{0, 0});
  model = Model{};
  std::string stretch(12000, 'x');
  for (size_t i = 5000; i < stretch.size(); i += 5000) stretch[i] = '\r';
  std::string words;
  for (int i = 0; i < 40; ++i) words += "some words of a paragraph ";
  fill(box, model, stretch + "\n" + words, 1000);
  made->starts[2] = keep(box, model);

  // Full to the last few bytes, so that the next piece drops lines.
  restore_window_state(box, *made->starts[1].box);
  set_output_state(made->starts[1].state);
  model.box = made->starts[1].text;
  model.column = made->starts[1].state.current_column;
  model.lines = made->starts[1].state.num_lines;
  fill(box, model, "word\n", 4);
  made->starts[3] = keep(box, model);

  std::fflush(stdout);
  stdout = saved_stdout;
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Fixture& f = fixture();
  HWND box = f.box;
  const Start& start = f.starts[data[0] & 3];
  CHECK(platform::restore_window_state(box, *start.box));
  set_output_state(start.state);
  static Model model;
  model.history = start.text;
  model.box.clear();
  model.out.clear();
  model.column = start.state.current_column;
  model.lines = start.state.num_lines;
  captured.clear();
  FILE* saved_stdout = stdout;
  stdout = f.out;

  bool dropped = false;
  int long_pieces = 0;
  int pieces = 0;
  size_t line_feeds = 0;
  size_t at = 1;
  static std::string piece;
  static std::string message;
  while (at < size && pieces++ < 400) {
    const uint8_t op = data[at++];
    if (op >= 0xF0) {
      if (++long_pieces > 4) break;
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
      piece.assign(reinterpret_cast<const char*>(data + at), pattern);
      at += pattern;
      // Doubled, so that the piece costs a few copies whatever its length.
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
    piece.resize(std::min(piece.size(), piece.find('\0')));
    // Each line feed is a piece of its own.
    for (const char* feed = piece.data();
         (feed = static_cast<const char*>(
              std::memchr(feed, '\n', piece.data() + piece.size() - feed))) != nullptr;
         ++feed)
      ++line_feeds;
    if (line_feeds > 1500) break;

    const uint32_t entry = entry_column(op, model.column);
    if (op < 0xF0) {
      set_output_state(OutputState{entry, model.lines});
      model.column = entry;
    }
    const size_t out_before = model.out.size();
    const size_t box_before = model.box_size();
    message = piece;
    model.write(message);
    output(box, "%s", piece.c_str());

    const OutputState state = get_output_state();
    CHECK(state.current_column == model.column);
    CHECK(state.num_lines == model.lines);
    // Standard output only grows: the bytes checked before stay checked.
    std::fflush(stdout);
    CHECK(captured.size() == model.out.size());
    CHECK(std::memcmp(captured.data() + out_before, model.out.data() + out_before,
                      captured.size() - out_before) == 0);

    const std::string_view shown = platform::window_text(box);
    CHECK(shown.size() <= kCapacity);
    const size_t total = model.box_size();
    if (total > kCapacity) dropped = true;
    CHECK(dropped ? shown.size() <= total : shown.size() == total);
    // The box is the newest part of the second writer's text: compared
    // whole while it is short and every 8th piece; in between, where a piece
    // changes it, its first 4 KB, where the oldest lines go, and what the
    // piece added with the 4 KB before it.
    const size_t base = total - shown.size();
    if (shown.size() <= 65536 || pieces % 8 == 0) {
      CHECK(model.box_holds_at(base, shown));
    } else {
      CHECK(model.box_holds_at(base, shown.substr(0, 4096)));
      const size_t changed = std::min(shown.size(), total - box_before + 4096);
      CHECK(model.box_holds_at(total - changed, shown.substr(shown.size() - changed)));
    }
    // The line shown first is where scrolling from the top by the line count
    // lands, clamped so that the last page stays full.
    const int last_page =
        std::max(0, platform::edit_line_count(box) - platform::edit_visible_lines(box));
    CHECK(platform::edit_first_visible_line(box) == std::clamp(model.lines, 0, last_page));
  }

  // However the input ended, the whole box is checked once more.
  const std::string_view shown = platform::window_text(box);
  CHECK(shown.size() <= model.box_size());
  CHECK(model.box_holds_at(model.box_size() - shown.size(), shown));

  std::fflush(stdout);
  stdout = saved_stdout;
  return 0;
}
