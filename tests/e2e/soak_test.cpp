// A long game through the headless front end, with the performance counter
// moved on between commands so that goblins come and go: the output box's
// text never outgrows its buffer, yet keeps the newest text whole, and the
// game answers the last command as it answered the first.
//
// Built twice: against vorlindar's WinMain and against the early edition's.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/console_writer.h"
#include "platform/frontend.h"
#include "platform/headless/headless.h"
#include "platform/testing.h"

namespace {

#ifdef VORLINDAR_SOAK_EARLY
const std::vector<std::string> kLines = {
    "look", "inventory", "equipment",  "swap", "wear boots", "attack goblin",     "look goblin",
    "sit",  "x",         "l at boots", "help", "%s%d",       "look second goblin"};
const char* const kAfterCommand = "\r\n";
#else
const std::vector<std::string> kLines = {
    "look",          "health",        "inventory",          "equipment",     "swap", "wear boots",
    "remove helmet", "attack goblin", "look goblin",        "look in boots", "sit",  "x",
    "hea",           "%s%d",          "look second goblin", "remove boots"};
const char* const kAfterCommand = "\r\n\r\n";
#endif

// Standard output goes nowhere for the duration: megabytes of game text.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    close(null_fd);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(Soak, TheBoxStaysWithinItsBufferAndKeepsTheNewestText) {
  constexpr int kCommands = 20000;
  constexpr size_t kLimit = kOutputTextSize - 1;
  platform::headless::reset();
  platform::headless::set_message_boxes_to_stderr(false);

  size_t largest = 0;
  int checks = 0;
  int bad_tail = 0;
  std::vector<platform::headless::Step> steps;
  for (int i = 0; i < kCommands; ++i) {
    const std::string& line = kLines[static_cast<size_t>(i) % kLines.size()];
    steps.push_back(platform::headless::line(line));
    steps.push_back(platform::headless::advance_ms(250));
    if (i % 97 == 0) {
      const std::string echo = ">" + line + "\r\n";
      steps.push_back(platform::headless::call([&, echo] {
        const std::string text = platform::headless::text(platform::headless::output_box());
        largest = std::max(largest, text.size());
        ++checks;
        // The command just run is in the box whole, with what it printed.
        if (text.rfind(echo) == std::string::npos) ++bad_tail;
      }));
    }
  }
  steps.push_back(platform::headless::line("quit"));

  int rc;
  {
    QuietStdout quiet;
    rc = platform::headless::run_win_main(std::move(steps));
  }
  (void)rc;
  EXPECT_TRUE(platform::headless::script_done());
  EXPECT_GT(checks, 200);
  EXPECT_EQ(bad_tail, 0);
  EXPECT_LE(largest, kLimit);
  // The history did reach the bound: older text had to go.
  EXPECT_GT(largest, kLimit - 4096);
  const std::string text = platform::headless::text(platform::headless::output_box());
  EXPECT_LE(text.size(), kLimit);
  const std::string last = std::string(">quit\r\n") + kAfterCommand;
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// A test program (the fuzzers, a long suite) resets the layer and registers
// its class again over and over: class atoms are 16 bits, and only reusing
// them after a reset keeps registration from failing after 16384 rounds.
TEST(Soak, TheLayerCanBeResetMoreTimesThanThereAreClassAtoms) {
  platform::headless::reset();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = plain_proc;
  wc.hInstance = platform::headless::instance();
  wc.lpszClassName = "vorlindar";
  int failures = 0;
  for (int round = 0; round < 20000; ++round) {
    platform::reset_core();
    if (RegisterClassExA(&wc) == 0) ++failures;
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
