// The game at a real terminal emulator: vorlindar --console inside tmux, its
// screen read back with capture-pane. The pty tests (console_test.cpp) check
// the bytes written; this checks what a player sees: the rows of the game's
// text as tmux lays them out at its default 80 columns and after a resize,
// where a terminal's own cut at the right edge would split words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(VORLINDAR_BIN_DIR) / "src" / "vorlindar";

// What a shell command printed on standard output.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

size_t non_blanks(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c != ' ' && c != '\r' && c != '\n';
  return n;
}

bool is_blank(char c) {
  return c == ' ' || c == '\r' || c == '\n';
}

// The game's answer to `look`, as its standard output has it (a pipe: the
// exact bytes, hard lines only).
std::string answer_to_look() {
  std::string out = output_of("printf 'look\\n' | '" + kGame.string() + "' --console 2>/dev/null");
  size_t at = out.find(">look");
  size_t end = out.find("Press Enter to quit");
  if (at == std::string::npos || end == std::string::npos || end < at) return {};
  at = out.find('\n', at);
  std::string text = out.substr(at + 1, end - at - 1);
  std::erase(text, '\r');
  return text;
}

// Checks the screen rows against the game's text: each row is the text's
// next piece (rows in order, blanks at the breaks dropped), ends where a
// word ends, and the word after a break would not have fitted on the row.
// Empty when they agree; otherwise what is wrong.
std::string check_rows(const std::vector<std::string>& rows, const std::string& text, int width) {
  size_t pos = 0;
  std::string previous;  // the row before, as shown
  for (const std::string& shown : rows) {
    const std::string row = shown.substr(0, shown.find_last_not_of(' ') + 1);
    const size_t lead = row.find_first_not_of(' ');
    if (lead == std::string::npos) continue;
    const size_t previous_end = pos;
    bool line_end = previous.empty();
    while (pos < text.size() && is_blank(text[pos])) line_end |= text[pos++] == '\n';
    // What follows is no longer the answer (a goblin come meanwhile is named
    // after the room's description).
    if (pos >= text.size()) return {};
    const std::string piece = row.substr(lead);
    if (text.compare(pos, piece.size(), piece) != 0)
      return "row \"" + row + "\" is not the game's next text: \"" + text.substr(pos, 40) + "\"";
    if (!line_end) {
      // Its first word after the row before, with the text's blanks between
      // them, would have passed the width.
      const size_t word = std::min(piece.find(' '), piece.size());
      const size_t would_end = previous.size() + (pos - previous_end) + word;
      if (static_cast<int>(would_end) <= width)
        return "\"" + piece.substr(0, word) + "\" would have fitted after \"" + previous +
               "\" at " + std::to_string(width) + " columns";
    }
    pos += piece.size();
    if (pos < text.size() && !is_blank(text[pos]))
      return "row \"" + row + "\" ends inside a word (\"" + text.substr(pos, 10) + "\" follows)";
    previous = row;
  }
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  return pos >= text.size() ? "" : "the screen ends before the text does";
}

class TerminalScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (output_of("command -v tmux").empty())
      GTEST_SKIP() << "tmux is not installed (`make deps-test` installs it)";
    char dir[] = "/tmp/vorlindar-tmux-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // A server of its own, without the user's configuration, and not taken
    // for a nested session when the tests run inside tmux.
    tmux_ = "env -u TMUX tmux -f /dev/null -S '" + (dir_ / "socket").string() + "' ";
  }
  void TearDown() override {
    if (dir_.empty()) return;
    output_of(tmux_ + "kill-server 2>/dev/null");
    fs::remove_all(dir_);
  }

  std::string tmux(const std::string& args) { return output_of(tmux_ + args + " 2>&1"); }

  // The pane's whole history and screen, one string a row.
  std::vector<std::string> screen() { return lines_of(tmux("capture-pane -p -S - -t game")); }

  // The size the program in the pane reads from its terminal.
  int pane_columns() {
    std::string tty = tmux("display-message -p -t game '#{pane_tty}'");
    while (!tty.empty() && is_blank(tty.back())) tty.pop_back();
    int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY);
    if (fd < 0) return -1;
    winsize size{};
    int r = ioctl(fd, TIOCGWINSZ, &size);
    close(fd);
    return r == 0 ? size.ws_col : -1;
  }

  // Waits for `done` over the screen's rows, for at most ten seconds.
  template <class Done>
  bool wait_for_screen(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (done(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  fs::path dir_;
  std::string tmux_;
};

std::string joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

// The rows after the nth (from 1) that shows the command typed; none before
// that row is there.
std::vector<std::string> rows_after_command(const std::vector<std::string>& rows, int nth) {
  for (auto row = rows.begin(); row != rows.end(); ++row)
    if (row->rfind(">look", 0) == 0 && --nth == 0) return {row + 1, rows.end()};
  return {};
}

// `look` at tmux's default size, then after resizing the window: each time
// the new answer's rows break between words at the pane's width. (What was
// on the screen before a resize is tmux's to lay out again, and it cuts.)
TEST_F(TerminalScreen, TheGamesTextBreaksBetweenWordsAtThePanesWidth) {
  const std::string text = answer_to_look();
  ASSERT_FALSE(text.empty()) << "the game answered no look on a pipe";
  tmux("new-session -d -s game -c '" + dir_.string() + "' \"exec '" + kGame.string() +
       "' --console\"");
  ASSERT_EQ(pane_columns(), 80) << "tmux's default window is 80 by 24";
  ASSERT_TRUE(wait_for_screen([](const std::vector<std::string>& rows) {
    return joined(rows).find("Obvious exits") != std::string::npos;
  })) << joined(screen());
  int commands = 0;
  for (int width : {80, 50, 33, 120}) {
    if (width != pane_columns()) {
      tmux("resize-window -t game -x " + std::to_string(width) + " -y 24");
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (pane_columns() != width && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_EQ(pane_columns(), width);
    }
    tmux("send-keys -t game look Enter");
    ++commands;
    std::vector<std::string> rows;
    // Every non-blank character of the answer is on the screen, however cut.
    wait_for_screen([&](const std::vector<std::string>& screen_rows) {
      rows = rows_after_command(screen_rows, commands);
      return non_blanks(joined(rows)) >= non_blanks(text);
    });
    EXPECT_EQ(check_rows(rows, text, width), "") << width << " columns:\n" << joined(rows);
  }
}

}  // namespace
