// The writer in use against the old writer on the table of piece sequences,
// in two boxes of the headless front end: the same box text and the same first
// visible line after every piece (or at every flush of a batch), the same
// standard output, the same column and line count.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "common/console_writer.h"
#include "tests/stdout_capture.h"
#include "tests/game/writer/writer_table.h"

namespace {

void run_table(Batching batching) {
  platform::headless::reset();
  HWND window = make_writer_window(platform::headless::instance(), 1600);
  HWND old_box = make_writer_box(window, platform::headless::instance(), 10);
  HWND box = make_writer_box(window, platform::headless::instance(), 790);
  ASSERT_NE(old_box, nullptr);
  ASSERT_NE(box, nullptr);
  set_output_state({0, 0});
  OldWriter old;
  for (const WriterCase& c : writer_cases()) {
    StreamCapture out(stdout);
    old.out.clear();
    const std::vector<std::string> found = run_writer_case(c, batching, old, old_box, box);
    const std::string written = out.finish();
    for (const std::string& f : found) ADD_FAILURE() << c.what << ": " << f;
    EXPECT_TRUE(written == old.out) << c.what << ": standard output differs";
    const OutputState state = get_output_state();
    EXPECT_EQ(state.current_column, old.current_column) << c.what;
    EXPECT_EQ(state.num_lines, old.num_lines) << c.what;
    if (!found.empty() || written != old.out) return;  // one case's report is enough
  }
}

TEST(WriterTable, EveryPieceLeavesTheBoxAsTheOldWriterDid) {
  run_table(Batching::None);
}

TEST(WriterTable, ABatchLeavesTheBoxAsTheOldWriterDidAtEachFlush) {
  run_table(Batching::OneBatch);
}

}  // namespace
