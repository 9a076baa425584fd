// Goblins that cannot be made, in a whole game through the headless front
// end: each failed allocation is reported with the constructor's exact block,
// nothing arrives for it, and the spawn group rolls on as if nothing had
// happened, so a later goblin does arrive and the game plays and quits as
// ever.
//
// Built twice: against vorlindar's WinMain and against the early edition's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "platform/headless/headless.h"
#include "tests/stdout_capture.h"

namespace {

#ifdef VORLINDAR_FAULT_EARLY
constexpr int kCreatureLine = 24;
const char* const kAfterCommand = "\r\n";
#else
constexpr int kCreatureLine = 23;
const char* const kAfterCommand = "\r\n\r\n";
#endif

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(GoblinFault, FailedGoblinsAreReportedAndALaterOneStillComes) {
  // The player is creature 1; goblins 1 to 3 cannot be made.
  setenv("VORLINDAR_FAIL_ALLOC", "creature:2,creature:3,creature:4", 1);
  reset_allocation_counts();
  platform::headless::reset();
  platform::headless::set_message_boxes_to_stderr(false);
  set_output_state(OutputState{0, 0});

  std::vector<platform::headless::Step> steps;
  steps.push_back(platform::headless::line("look"));
  // 1000 seconds of play: some 200 rolls of the spawn clock.
  for (int i = 0; i < 2000; ++i) steps.push_back(platform::headless::advance_ms(500));
  steps.push_back(platform::headless::line("look goblin"));
  steps.push_back(platform::headless::line("quit"));

  StreamCapture err(stderr);
  StreamCapture out(stdout);
  platform::headless::run_win_main(std::move(steps));
  const std::string output = out.finish();
  const std::string errors = err.finish();
  unsetenv("VORLINDAR_FAIL_ALLOC");

  const std::string block =
      "\n\n   ----------------------------------------\n"
      "   Error!\n"
      "   Description:  Failed to allocate memory for the player structure.\n"
      "   File:  src/unsorted\n"
      "   Line:  " +
      std::to_string(kCreatureLine) +
      "\n"
      "   ----------------------------------------\n\n";
  EXPECT_EQ(errors, block + block + block);
  EXPECT_GE(count(output, " wanders into the room.\r\n"), 1u) << output;
  EXPECT_NE(output.find(">look goblin\r\n"), std::string::npos);
  EXPECT_NE(output.find(std::string(">quit\r\n") + kAfterCommand), std::string::npos);
  EXPECT_EQ(output.substr(output.size() - 23), "\nPress Enter to quit...");
}

}  // namespace
