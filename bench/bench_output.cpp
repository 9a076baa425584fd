// The cost of output() as the box's history grows: one piece, and one whole
// command (the calls of a `health`, in one batch as the loop makes them),
// beside plain copies of the history and of the command's text measured in
// the same run. output() appends to the box and drops the oldest lines of a
// full box without reading the rest, so its cost should not follow the
// history: a full box should cost about what an empty one does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/health_command.h"
#include "common/console_writer.h"
#include "platform/headless/headless.h"
#include "tests/game/writer/old_writer.h"

namespace {

// Standard output goes to /dev/null while the benchmark runs, so that the
// terminal is not what is measured; the reporter gets it back afterwards.
class QuietStdout {
 public:
  QuietStdout() {
    fflush(stdout);
    saved_ = dup(1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    close(null_fd);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

HWND make_box() {
  platform::headless::reset();
  return CreateWindowExA(0, "EDIT", "", WS_VSCROLL | ES_MULTILINE | ES_READONLY, 10, 10, 770, 310,
                         nullptr, nullptr, platform::headless::instance(), nullptr);
}

// Sets the box back to its history when it has grown 4 KB beyond it; a full
// box stays full by itself, since every piece first drops the oldest lines.
void keep_history(benchmark::State& state, HWND box, const std::string& text) {
  if (static_cast<size_t>(GetWindowTextLengthA(box)) < text.size() + 4096) return;
  state.PauseTiming();
  SetWindowTextA(box, text.c_str());
  state.ResumeTiming();
}

void BM_output_piece(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  HWND box = make_box();
  const std::string text = box_history(size);
  SetWindowTextA(box, text.c_str());
  QuietStdout quiet;
  for (auto _ : state) {
    keep_history(state, box, text);
    output(box, "%s", "You see an ugly goblin.\r\n");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_output_command(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  HWND box = make_box();
  const std::string text = box_history(size);
  SetWindowTextA(box, text.c_str());
  QuietStdout quiet;
  for (auto _ : state) {
    keep_history(state, box, text);
    begin_output_batch();
    for (const char* piece : kHealthCommand) output(box, "%s", piece);
    end_output_batch();
  }
}

// The same piece and command through the old writer (tests/game/writer),
// which read and set the box's whole text for every piece.
void BM_old_output_piece(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  HWND box = make_box();
  const std::string text = box_history(size);
  SetWindowTextA(box, text.c_str());
  OldWriter old;
  for (auto _ : state) {
    keep_history(state, box, text);
    old.out.clear();
    old_output(old, box, "You see an ugly goblin.\r\n");
  }
}

void BM_old_output_command(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  HWND box = make_box();
  const std::string text = box_history(size);
  SetWindowTextA(box, text.c_str());
  OldWriter old;
  for (auto _ : state) {
    keep_history(state, box, text);
    old.out.clear();
    for (const char* piece : kHealthCommand) old_output(old, box, piece);
  }
}

// Copies `text` once per iteration: what writing it costs at the least.
void copy_each_iteration(benchmark::State& state, const std::string& text) {
  std::vector<char> copy(text.size() + 1);
  for (auto _ : state) {
    memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// The command's text copied once.
void BM_plain_copy_command(benchmark::State& state) {
  std::string command;
  for (const char* piece : kHealthCommand) command += piece;
  copy_each_iteration(state, command);
}

void BM_plain_copy(benchmark::State& state) {
  copy_each_iteration(state, box_history(static_cast<size_t>(state.range(0))));
}

// 256 KiB - 1 is the fullest box: there every piece first drops the oldest
// line.
const std::vector<int64_t> kSizes = {0, 1024, 64 * 1024, 256 * 1024 - 1};

}  // namespace

BENCHMARK(BM_output_piece)->ArgsProduct({kSizes});
BENCHMARK(BM_plain_copy)->ArgsProduct({kSizes});
BENCHMARK(BM_output_command)->ArgsProduct({kSizes});
BENCHMARK(BM_plain_copy_command);
BENCHMARK(BM_old_output_piece)->ArgsProduct({kSizes});
BENCHMARK(BM_old_output_command)->ArgsProduct({kSizes});
