// The cost of one output() piece as the box's history grows, beside a plain
// copy of the same amount of text measured in the same run: output() reads
// the whole box and writes it back for every piece, so it should cost a small
// multiple of the copy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/console_writer.h"
#include "platform/headless/headless.h"

namespace {

// Box text of `size` bytes in lines of 100 characters.
std::string history(size_t size) {
  std::string text;
  while (text.size() < size) text += std::string(98, 'h') + "\r\n";
  text.resize(size);
  return text;
}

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

void BM_output_piece(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  headless::reset();
  HWND box = CreateWindowExA(0, "EDIT", "", WS_VSCROLL | ES_MULTILINE | ES_READONLY, 10, 10, 770,
                             310, nullptr, nullptr, headless::instance(), nullptr);
  const std::string text = history(size);
  QuietStdout quiet;
  for (auto _ : state) {
    state.PauseTiming();
    SetWindowTextA(box, text.c_str());
    state.ResumeTiming();
    output(box, "%s", "You see an ugly goblin.\r\n");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_plain_copy(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const std::string text = history(size);
  std::vector<char> copy(size + 1);
  for (auto _ : state) {
    memcpy(copy.data(), text.data(), size);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// 256 KiB - 1 is the fullest box: there every piece first drops the oldest
// line.
const std::vector<int64_t> kSizes = {0, 64 * 1024, 256 * 1024 - 1};

}  // namespace

BENCHMARK(BM_output_piece)->ArgsProduct({kSizes});
BENCHMARK(BM_plain_copy)->ArgsProduct({kSizes});
