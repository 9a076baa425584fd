// The framed error block and the system-error message box.
#include <gtest/gtest.h>

#include <string>

#include "common/error.h"
#include "platform/headless/headless.h"
#include "tests/stdout_capture.h"

namespace {

// Checks two ways of reporting an error: error(), which writes a framed block to standard error,
// and win_error(), which shows a message box with the last system error code and its text. The
// expected texts are put together here by block() and system_text() and compared with the captured
// streams or with the message boxes the headless layer recorded. The last error code is shared
// state, so the win_error() tests set it right before the call.
std::string block(const std::string& description, const std::string& path,
                  const std::string& line) {
  return "\n\n   ----------------------------------------\n"
         "   Error!\n"
         "   Description:  " +
         description + "\n   File:  " + path + "\n   Line:  " + line +
         "\n   ----------------------------------------\n\n";
}

TEST(Error, WritesTheFramedBlockToStandardError) {
  struct Case {
    const char* description;
    const char* path;
    int line;
    std::string expected;
  };
  // The last row has percent signs in the description, which must come out unchanged and not be
  // taken as a format. It also expects a negative line number to be printed as it is.
  const Case cases[] = {
      {"Failed to retrieve a value from the high resolution timer.  It may not be supported.",
       "src/main", 387,
       block("Failed to retrieve a value from the high resolution timer.  It may not be supported.",
             "src/main", "387")},
      {"", "src/unsorted", 325, block("", "src/unsorted", "325")},
      {"100% sure: %s", "src/main", -1, block("100% sure: %s", "src/main", "-1")},
  };
  for (const Case& c : cases) {
    StreamCapture err(stderr);
    StreamCapture out(stdout);
    error(c.description, c.path, c.line);
    // The block must go to standard error alone, so both streams are captured and standard output
    // has to stay empty.
    EXPECT_EQ(out.finish(), "");
    EXPECT_EQ(err.finish(), c.expected);
  }
  // The frame lines are 46 and 45 characters.
  EXPECT_EQ(std::string("\n\n   ----------------------------------------\n").size(), 46u);
}

// Asks the system for the text of a code, so the expected message is not tied to one language or
// wording. If there is no text, the result is kWinErrorNoSystemText.
std::string system_text(DWORD code) {
  LPSTR text = nullptr;
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
      nullptr, code, 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string s = text != nullptr ? text : kWinErrorNoSystemText;
  if (text != nullptr) LocalFree(text);
  return s;
}

class WinErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::reset();
    // Keeps message boxes off standard error, which the test that expects both streams to stay
    // empty relies on.
    platform::headless::set_message_boxes_to_stderr(false);
  }
};

TEST_F(WinErrorTest, ShowsTheComposedTextWithTheLineOneLess) {
  struct Case {
    DWORD code;
    const char* description;
    int line;
    const char* shown_line;
  };
  const Case cases[] = {
      {ERROR_INVALID_WINDOW_HANDLE, "Failed to set focus to the edit box.", 370, "369"},
      {0, "Failed to create the font.", 163, "162"},
      {ERROR_CLASS_ALREADY_EXISTS, "Failed to register the window class.", 122, "121"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // SetUp runs once per test, not once per case, so the loop resets the layer itself. Otherwise
    // the boxes would add up and the count of 1 would fail in the second round.
    platform::headless::reset();
    platform::headless::set_message_boxes_to_stderr(false);
    // Fetched before SetLastError, because the system calls inside system_text may change the last
    // error code that win_error is to read.
    const std::string sys = system_text(c.code);
    SetLastError(c.code);
    win_error(c.description, "src/main", c.line);
    ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
    const platform::headless::MessageBoxRecord& box = platform::headless::message_boxes()[0];
    // The line shown is one less than the line passed in, so 370 appears as 369.
    EXPECT_EQ(box.text, "--Description--\nerror " + std::to_string(c.code) + ": " + c.description +
                            "\n\n--Microsoft\xAE Description--\n" + sys +
                            "\n\nFILE: src/main\nLINE: " + c.shown_line + "\n");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_TOPMOST));
    // The registered sign is the one ANSI byte 0xAE.
    EXPECT_NE(box.text.find("Microsoft\xAE Description"), std::string::npos);
  }
}

TEST_F(WinErrorTest, ReadsTheErrorCodeBeforeAnythingElse) {
  SetLastError(ERROR_INVALID_HANDLE);
  win_error("x", "src/main", 1);
  ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // check. ERROR_INVALID_HANDLE is 6.
  EXPECT_EQ(platform::headless::message_boxes()[0].text.rfind("--Description--\nerror 6: x\n", 0),
            0u);
  EXPECT_NE(platform::headless::message_boxes()[0].text.find("LINE: 0\n"), std::string::npos);
}

TEST_F(WinErrorTest, NeverOverrunsItsBuffer) {
  // Three times the buffer size, so the description alone is more than the message can hold.
  const std::string long_description(3 * kWinErrorTextSize, 'd');
  SetLastError(0);
  win_error(long_description.c_str(), "src/main", 32);
  ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
  const std::string& text = platform::headless::message_boxes()[0].text;
  // The text fills the buffer up to its terminator. What is lost comes off the end, and the
  // heading and error code at the front remain.
  EXPECT_EQ(text.size(), static_cast<size_t>(kWinErrorTextSize - 1));
  EXPECT_EQ(text.rfind("--Description--\nerror 0: ddd", 0), 0u);
}

TEST_F(WinErrorTest, WritesNothingToTheStreams) {
  StreamCapture err(stderr);
  StreamCapture out(stdout);
  SetLastError(0);
  win_error("Failed to update the window.", "src/main", 148);
  EXPECT_EQ(out.finish(), "");
  EXPECT_EQ(err.finish(), "");
  EXPECT_EQ(platform::headless::message_boxes().size(), 1u);
}

}  // namespace
