// A whole game through the headless front end, typed by the fuzzer: every
// command handler gets whatever argument text the bytes make, and the virtual
// clock moves on as the input says, so goblins come, are looked at and
// attacked, and go.
//
// Input bytes are typed as they are ('\n' and '\r' are Enter, 27 Escape),
// except byte 1, after which the next byte moves the clock on by that many
// tenths of a second. Checked: WinMain returns (Escape or quit may leave the
// rest of the script untyped); the run reaches the teardown's last words on standard output; the
// output box never outgrows its buffer.
//
// Built once per program: WinMain is vorlindar's, or the early edition's with
// VORLINDAR_FUZZ_EARLY.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console_writer.h"
#include "platform/frontend.h"
#include "platform/headless/headless.h"

#include "fuzz/check.h"

namespace {

// The teardown reads one character: never from the fuzzer's terminal.
bool quiet_stdin() {
  return std::freopen("/dev/null", "r", stdin) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = quiet_stdin();
  CHECK(ready);
  if (size > 4096) return 0;
  platform::headless::reset();
  platform::headless::set_message_boxes_to_stderr(false);
  set_output_state(OutputState{0, 0});

  std::vector<platform::headless::Step> steps;
  std::string text;
  size_t largest_box = 0;
  auto flush_text = [&] {
    if (text.empty()) return;
    steps.push_back(platform::headless::text_step(text));
    text.clear();
  };
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 1 && i + 1 < size) {
      flush_text();
      steps.push_back(platform::headless::advance_ms(100.0 * data[++i]));
      steps.push_back(platform::headless::call([&] {
        largest_box = std::max(largest_box,
                               platform::headless::text(platform::headless::output_box()).size());
      }));
    } else {
      text += static_cast<char>(data[i]);
    }
  }
  flush_text();

  char* captured = nullptr;
  size_t captured_size = 0;
  FILE* saved_stdout = stdout;
  FILE* memory = open_memstream(&captured, &captured_size);
  CHECK(memory != nullptr);
  stdout = memory;
  platform::headless::run_win_main(std::move(steps));
  std::fflush(stdout);
  stdout = saved_stdout;

  const std::string out(captured, captured_size);
  std::fclose(memory);
  std::free(captured);

  const std::string teardown = "\nPress Enter to quit...";
  CHECK(out.size() >= teardown.size() && out.substr(out.size() - teardown.size()) == teardown);
  CHECK(largest_box <= static_cast<size_t>(kOutputTextSize - 1));
  CHECK(platform::headless::text(platform::headless::output_box()).size() <=
        static_cast<size_t>(kOutputTextSize - 1));
  return 0;
}
