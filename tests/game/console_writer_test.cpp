// The console writer: wrap, scan bound, upper-casing, full box.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/console_writer.h"
#include "platform/headless/headless.h"
#include "tests/stdout_capture.h"

namespace {

// Checks the console writer by sending messages through output() and comparing what reaches the
// headless EDIT box with what reaches standard output. The column and line count are shared state
// that outlives one call, so a test sets them with set_output_state before it writes, and builds
// its box with make_box, which resets the headless layer. A table of cases drives the wrapping and
// upper-casing checks through one parameterised test. The tests after it cover formatting, the
// message size limit, scrolling and a box that has filled up. Captured output is collected with
// finish() before the box is examined.
std::string rep(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A fresh layer with one multi-line read-only EDIT like the game's output box.
HWND make_box(const std::string& text) {
  // The reset comes before the window is created, so each call starts from a new layer and a
  // handle from an earlier call must not be used again.
  platform::headless::reset();
  HWND box = CreateWindowExA(
      0, "EDIT", "", WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10,
      770, 310, nullptr, nullptr, platform::headless::instance(), nullptr);
  // A non-fatal check is needed here, because the ASSERT macros return without a value and so
  // cannot be used in a function that returns a handle.
  EXPECT_NE(box, nullptr);
  // This fills the box without going through output(), so neither the column nor the line count
  // follows from the text. The caller has to set both itself.
  SetWindowTextA(box, text.c_str());
  return box;
}

// One row of the table: the state before the calls, the messages, and the results expected in the
// box, on standard output and in the counters.
struct WriteCase {
  const char* what;
  uint32_t entry_column;
  std::string box_before;
  std::vector<std::string> messages;  // each written with output(box, "%s", m)
  std::string box_after;
  // Kept apart from box_after because the two can differ. A break made at a blank is "\r\n" in the
  // box but "\n" here, while the new line put before a whole message is "\r\n" in both.
  std::string stdout_bytes;
  // Not always the width of the last visible line. When a message is moved to a new line whole,
  // its full length counts, line ends included: "a\r\nb" at column 100 leaves 4.
  uint32_t column_after;
  // The increase in the writer's own count, which may be smaller than the number of line ends in
  // the box. At column 99, "\r\n\r\n" leaves three line ends in the box but adds 1.
  int lines_added;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the same namespace as WriteCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.what;
}

const std::string kDescription =
    "A large mahogany table sits in the center of the room.  Two dwarves are arguing about metals "
    "in the corner.  You notice a person shrouded in dark cloth, clearly not wanting to be seen.";
// The head is indexes 0 to 98 and the tail starts at 100; the blank at index 99 is the break and
// appears in neither. These constants are initialised from top to bottom, so kDescription has to
// stay above them.
const std::string kDescriptionHead = kDescription.substr(0, 99);
const std::string kDescriptionTail = kDescription.substr(100);

// Builds the expected texts by hand from the same pieces as the messages. For a wrapped message
// the final column is the length less what was consumed up to the break: kDescription has 184
// characters, the break takes 100, and 84 remain.
std::vector<WriteCase> write_cases() {
  const std::string x150 = rep("x", 150);
  const std::string abcd250 = rep("abcd ", 50);
  // 9 * 5 + 4 = 49 characters, the longest line allowed from entry column 50 (99 - 50). Four such
  // lines and their dropped blanks use 200 of the 250 characters, which leaves ten "abcd " groups
  // and column 50.
  const std::string abcd49 = rep("abcd ", 9) + "abcd";
  // The scan cases rest on a bound of 100 less the entry column. In "ab\r\ncd" the line feed is at
  // index 3: from column 96 the bound is 4, so it is seen and the column ends at 2. From column 98
  // the bound is 2, so the message goes on a new line and all 6 characters count.
  return {
      {"first message of a run is upper-cased", 0, "", {"look"}, "Look", "Look", 4, 0},
      {"only a to z are upper-cased", 0, "", {"\xe9t\xe9"}, "\xe9t\xe9", "\xe9t\xe9", 3, 0},
      {"no upper-casing after column 0", 5, "seen.", {"look"}, "seen.look", "look", 9, 0},
      {"a line feed read by the scan ends the line",
       0,
       "",
       {"abc\r\ndef"},
       "Abc\r\ndef",
       "Abc\r\ndef",
       3,
       1},
      {"both line feeds of an empty line at column 34, then a capital A",
       34,
       "",
       {"\r\n\r\n", "an ugly goblin wanders into the room.\r\n\r\n"},
       "\r\n\r\nAn ugly goblin wanders into the room.\r\n\r\n",
       "\r\n\r\nAn ugly goblin wanders into the room.\r\n\r\n",
       0,
       4},
      {"a message that ends exactly at column 100 is not wrapped",
       0,
       "",
       {rep("y", 100)},
       "Y" + rep("y", 99),
       "Y" + rep("y", 99),
       100,
       0},
      {"an empty message at column 0 writes nothing", 0, "old", {""}, "old", "", 0, 0},
      {"column 99: the scan bound is 1, the wrap finds no break",
       99,
       "",
       {"\r\n\r\n"},
       "\r\n\r\n\r\n",
       "\r\n\r\n\r\n",
       4,
       1},
      {"column 100: no line feed is seen, the message goes on a new line",
       100,
       "",
       {"a\r\nb"},
       "\r\na\r\nb",
       "\r\na\r\nb",
       4,
       1},
      {"column 100: an empty message leaves everything as it was",
       100,
       "old",
       {""},
       "old",
       "",
       100,
       0},
      {"scan bound: a line feed at index 3 is not seen at column 98",
       98,
       "",
       {"ab\r\ncd"},
       "\r\nab\r\ncd",
       "\r\nab\r\ncd",
       6,
       1},
      {"scan bound: the same line feed is seen at column 96",
       96,
       "",
       {"ab\r\ncd"},
       "ab\r\ncd",
       "ab\r\ncd",
       2,
       1},
      {"the bound stays that of the entry column after a line feed",
       50,
       "",
       {"x\n" + rep("a", 60) + "\nz"},
       "x\n" + rep("a", 60) + "\nz",
       "x\n" + rep("a", 60) + "\nz",
       62,
       1},
      {"184 characters break at the last blank up to index 99",
       0,
       "",
       {kDescription},
       kDescriptionHead + "\r\n" + kDescriptionTail,
       kDescriptionHead + "\n" + kDescriptionTail,
       84,
       1},
      {"no blank in the first 100: a new line, the column stays above 100",
       0,
       "",
       {x150},
       "\r\nX" + x150.substr(1),
       "\r\nX" + x150.substr(1),
       150,
       1},
      {"above column 100 every line feed is honoured", 150, "", {"x\ny"}, "x\ny", "x\ny", 1, 1},
      {"above column 100 a message without one goes on a new line",
       150,
       "",
       {"abc"},
       "\r\nabc",
       "\r\nabc",
       3,
       1},
      {"further lines of one call hold at most 99 - E characters",
       50,
       "",
       {abcd250},
       rep(abcd49 + "\r\n", 4) + rep("abcd ", 10),
       rep(abcd49 + "\n", 4) + rep("abcd ", 10),
       50,
       4},
      {"blanks and carriage returns after the break are skipped, not uncounted",
       0,
       "",
       {rep("a", 98) + "   \rtail"},
       "A" + rep("a", 97) + " \r\ntail",
       "A" + rep("a", 97) + " \ntail",
       6,
       1},
      {"a line feed beyond the scan is a break of a later line",
       0,
       "",
       {rep("a", 50) + " " + rep("b", 60) + "\n" + rep("c", 60)},
       "A" + rep("a", 49) + "\r\n" + rep("b", 60) + "\r\n" + rep("c", 60),
       "A" + rep("a", 49) + "\n" + rep("b", 60) + "\n" + rep("c", 60),
       60,
       2},
      {"a break at index 0 writes an empty line first",
       0,
       "",
       {" " + rep("x", 120)},
       "\r\n\r\n" + rep("x", 120),
       "\n\r\n" + rep("x", 120),
       120,
       2},
      {"a break at the last index the first line allows",
       1,
       "",
       {rep("w", 98) + " " + rep("v", 9)},
       rep("w", 98) + "\r\n" + rep("v", 9),
       rep("w", 98) + "\n" + rep("v", 9),
       9,
       1},
  };
}

class OutputTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(OutputTest, WritesBoxAndStandardOutput) {
  const WriteCase& c = GetParam();
  HWND box = make_box(c.box_before);
  // The line count starts at 7, not 0, so the check below also shows that the writer adds to the
  // count and does not restart it.
  set_output_state({c.entry_column, 7});
  StreamCapture out(stdout);
  // The column carries over from one message to the next. In the column 34 case the first message
  // ends at column 0, which is why the second one gets its capital A.
  for (const std::string& m : c.messages) output(box, "%s", m.c_str());
  EXPECT_EQ(out.finish(), c.stdout_bytes);
  EXPECT_EQ(platform::headless::text(box), c.box_after);
  EXPECT_EQ(get_output_state().current_column, c.column_after);
  EXPECT_EQ(get_output_state().num_lines, 7 + c.lines_added);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputTest, ::testing::ValuesIn(write_cases()),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // index is used; the wording in what would be rejected.
                           return "case" + std::to_string(info.index);
                         });

TEST(OutputFormat, FormatsItsArgumentsAndCutsAtTheMessageBuffer) {
  HWND box = make_box("");
  set_output_state({3, 0});
  {
    StreamCapture out(stdout);
    output(box, "[%s] %d%%", "x", 42);
    EXPECT_EQ(out.finish(), "[x] 42%");
  }
  set_output_state({0, 0});
  SetWindowTextA(box, "");
  // Without a blank or a line feed the text cannot be broken, so the part that survives the cut is
  // expected whole on a new line.
  const std::string huge(kOutputMessageSize + 5000, 'q');
  StreamCapture out(stdout);
  output(box, "%s", huge.c_str());
  // The capital Q and kOutputMessageSize - 2 more characters make kOutputMessageSize - 1, which
  // leaves one byte of the buffer for the terminator.
  const std::string cut = "Q" + std::string(kOutputMessageSize - 2, 'q');
  EXPECT_EQ(out.finish(), "\r\n" + cut);
  EXPECT_EQ(platform::headless::text(box), "\r\n" + cut);
}

TEST(OutputScroll, KeepsTheNewestLineInView) {
  HWND box = make_box("");
  set_output_state({0, 0});
  StreamCapture out(stdout);
  for (int i = 0; i < 60; ++i) output(box, "line %d\r\n", i);
  out.finish();
  // Sixty lines are more than the box can show, so a first visible line of 0 would mean that it
  // never scrolled.
  EXPECT_GT(platform::headless::first_visible_line(box), 0);
  const std::vector<std::string> shown = platform::headless::visible_lines(box);
  bool newest_shown = false;
  // Each message starts at column 0, hence the capital L. The whole list is searched because the
  // final "\r\n" leaves an empty line below the newest text.
  for (const std::string& l : shown) newest_shown = newest_shown || l == "Line 59";
  EXPECT_TRUE(newest_shown);
}

// A full box drops its oldest whole lines so that the newest text fits,
// down to about three quarters of the bound at a line start; standard output
// still gets every character.
TEST(OutputFullBox, DropsTheOldestWholeLines) {
  const std::string line = rep("h", 99) + "\r\n";  // 101 bytes
  // The longest text the box may hold, one less than kOutputTextSize.
  const int capacity = kOutputTextSize - 1;
  struct Case {
    const char* what;
    std::string before;
    std::string message;
    std::string after;
  };
  std::string nearly_full;
  while (nearly_full.size() + line.size() <= static_cast<size_t>(capacity) - 10)
    nearly_full += line;
  // Pads with a partial line to exactly 10 bytes below capacity, so a message of 10 bytes fits and
  // one of 11 is a single byte too long.
  nearly_full += std::string(capacity - 10 - nearly_full.size(), 't');
  const std::string one_line(capacity, 'z');
  // The first line start at or after what must go for the text to be left
  // at kOutputTextKept with the message.
  const size_t over = capacity + 1 - kOutputTextKept;
  // Rounds over up to a whole number of 101-byte lines. If over were 150, (150 + 100) / 101 gives
  // 2 and the cut would be 202.
  const size_t cut = (over + line.size() - 1) / line.size() * line.size();
  // Also 10 bytes below capacity, but its only line start is at index 4. Dropping those 4 bytes
  // and adding 11 gives capacity - 3, so nothing more has to go.
  const std::string last_quarter_one_line = "ab\r\n" + std::string(capacity - 14, 'y');
  const Case cases[] = {
      {"fits exactly: nothing dropped", nearly_full, "0123456789", nearly_full + "0123456789"},
      {"one byte over: cut back to three quarters at a line start", nearly_full, "0123456789a",
       nearly_full.substr(cut) + "0123456789a"},
      {"no line start past three quarters: as little as fits goes", last_quarter_one_line,
       "0123456789a", last_quarter_one_line.substr(4) + "0123456789a"},
      {"a history of one line goes whole", one_line, "new", "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND box = make_box(c.before);
    // Makes sure the box took the whole starting text; if it had been shortened here, the
    // comparison below would prove nothing about the drop.
    ASSERT_EQ(platform::headless::text(box).size(), c.before.size());
    // Column 5 keeps the messages from being upper-cased or wrapped, so they are appended exactly
    // as given.
    set_output_state({5, 0});
    StreamCapture out(stdout);
    output(box, "%s", c.message.c_str());
    EXPECT_EQ(out.finish(), c.message);
    const std::string text = platform::headless::text(box);
    EXPECT_EQ(text.size(), c.after.size());
    // Compared as a bool so that a mismatch does not print two very long strings.
    EXPECT_TRUE(text == c.after);
  }
}

// Once the box has filled, a drop comes once in many commands, not at every
// one: each frees a quarter of the box.
TEST(OutputFullBox, AFullBoxDropsOnceInManyCommands) {
  HWND box = make_box("");
  set_output_state({0, 0});
  StreamCapture out(stdout);
  const std::string answer_line = rep("w", 98) + "\r\n";
  std::vector<int> drops;  // the commands after which the box was shorter
  size_t length = 0;
  for (int command = 0; command < 1500; ++command) {
    begin_output_batch();
    output(box, ">look %d\r\n", command);
    for (int i = 0; i < 4; ++i) output(box, "%s", answer_line.c_str());
    output(box, "\r\n");
    end_output_batch();
    const size_t now = platform::headless::text(box).size();
    // Each command adds text, so the box can only be shorter afterwards if old lines were dropped.
    if (now < length) drops.push_back(command);
    length = now;
  }
  out.finish();
  // 1500 commands of about 420 bytes fill the box and then free a quarter
  // of it (some 156 commands' worth) at each drop.
  ASSERT_GE(drops.size(), 2u);
  for (size_t i = 1; i < drops.size(); ++i) EXPECT_GE(drops[i] - drops[i - 1], 150);
  // Even just after a drop the box should stay within about one command of kOutputTextKept, so a
  // drop that removed far too much would fail here.
  EXPECT_GE(length, static_cast<size_t>(kOutputTextKept) - 420);
}

TEST(OutputFullBox, ALongGameNeverLosesTheNewestText) {
  HWND box = make_box("");
  set_output_state({0, 0});
  StreamCapture out(stdout);
  for (int i = 0; i < 7500; ++i) output(box, "message number %d of a long game\r\n\r\n", i);
  const std::string all = out.finish();
  const std::string text = platform::headless::text(box);
  EXPECT_LE(text.size(), static_cast<size_t>(kOutputTextSize - 1));
  // The last message is 34 characters and two line ends, 38 bytes in all.
  EXPECT_EQ(text.substr(text.size() - 38), "Message number 7499 of a long game\r\n\r\n");
  // The oldest text kept starts on a whole line.
  EXPECT_TRUE(text.rfind("Message number", 0) == 0 || text.rfind("\r\nMessage number", 0) == 0);
  EXPECT_NE(all.find("Message number 0 of"), std::string::npos);
}

}  // namespace
