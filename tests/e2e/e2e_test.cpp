// End to end: the built vorlindar in the console front end, a scripted
// session on standard input, standard output compared byte for byte with a
// transcript written out by hand under tests/data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/shell_run.h"

namespace {

const std::string kProgram = std::string(VORLINDAR_BIN_DIR) + "/src/vorlindar";
const std::string kData = VORLINDAR_TEST_DATA;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs `prefix` + vorlindar --console with `input_file` as standard input.
ShellRun run_with_input(const std::string& input_file, const std::string& prefix = "") {
  return run_shell(prefix + "'" + kProgram + "' --console < '" + input_file + "'");
}

struct TranscriptCase {
  const char* name;  // tests/data/<name>.in and <name>.expected
  int exit_code;     // -1: not looked at
};

class Transcript : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(Transcript, MatchesByteForByte) {
  const TranscriptCase& c = GetParam();
  const std::string expected = read_file(kData + "/" + c.name + ".expected");
  ASSERT_FALSE(expected.empty());
  const ShellRun r = run_with_input(kData + "/" + c.name + ".in");
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  if (c.exit_code >= 0) {
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, Transcript,
                         ::testing::Values(TranscriptCase{"gear", -1}, TranscriptCase{"attack", -1},
                                           TranscriptCase{"closed", 0}),
                         [](const ::testing::TestParamInfo<TranscriptCase>& info) {
                           return std::string(info.param.name);
                         });

// Standard input that is not connected ends the run at once after the banner.
TEST(EndToEnd, NoInputEndsTheRunAtOnceWithExitCodeZero) {
  const ShellRun r = run_with_input("/dev/null");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("[Whistling Wind Tavern, Alcove]\r\n", 0), 0u);
  EXPECT_EQ(r.out.substr(r.out.size() - 23), "\nPress Enter to quit...");
}

// A whole session under valgrind: nothing leaks, nothing is read or written
// out of bounds, the teardown included.
TEST(EndToEnd, ASessionFreesEverythingItMade) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "built with AddressSanitizer, which does the same checks and cannot run under "
                  "valgrind";
#endif
  if (std::system("command -v valgrind > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "valgrind is not installed";
  }
  const ShellRun r = run_with_input(kData + "/gear.in",
                                     "valgrind --quiet --leak-check=full "
                                     "--errors-for-leak-kinds=definite,indirect,possible "
                                     "--error-exitcode=99 ");
  EXPECT_NE(r.exit_code, 99) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find(">remove helmet\r\n"), std::string::npos);
}

// The game leaves standard output to the runtime's buffering; for a file
// that means nothing shows until exit. Watching a live run therefore goes
// through stdbuf, which makes the child's standard output line-buffered.
class LiveGame {
 public:
  LiveGame() {
    char path[] = "/tmp/vorlindar-goblins-XXXXXX";
    const int out_fd = mkstemp(path);
    path_ = path;
    int to_game[2];
    if (out_fd < 0 || pipe(to_game) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_game[0], 0);
      dup2(out_fd, 1);
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, 2);
      close(to_game[1]);
      execlp("stdbuf", "stdbuf", "-oL", kProgram.c_str(), "--console", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_game[0]);
    close(out_fd);
    input_ = to_game[1];
  }
  ~LiveGame() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    std::remove(path_.c_str());
  }
  bool started() const { return pid_ > 0 && input_ >= 0; }
  void send(const std::string& s) {
    if (write(input_, s.data(), s.size()) != static_cast<ssize_t>(s.size())) ADD_FAILURE();
  }
  std::string output() const { return read_file(path_); }
  bool wait_for(const std::string& what, size_t n, int seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (count(output(), what) >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Ends standard input (the window is closed) and waits; the exit status.
  int finish() {
    close(input_);
    input_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return status;
  }

 private:
  std::string path_;
  pid_t pid_ = -1;
  int input_ = -1;
  bool ended_ = false;
};

// Real time: standard input stays open until goblins have come; then one is
// looked at and attacked. Game time is real time, so a slow machine only
// makes the game take more rolls, never fewer arrivals than it should.
TEST(EndToEnd, GoblinsArriveInRealTimeAndNoMoreThanThree) {
  signal(SIGPIPE, SIG_IGN);
  LiveGame game;
  ASSERT_TRUE(game.started());
  const std::string arrival = "An ugly goblin wanders into the room.\r\n\r\n";
  // The first arrival is due after five seconds and then comes on about one
  // roll in four, every half second or so: four minutes cannot pass without.
  ASSERT_TRUE(game.wait_for(arrival, 1, 240)) << game.output();
  game.send("look goblin\n");
  game.send("attack goblin\n");
  ASSERT_TRUE(game.wait_for("To hit chance = ", 1, 120)) << game.output();
  // Let the clock run on: more goblins may come and go meanwhile.
  std::this_thread::sleep_for(std::chrono::seconds(20));
  const int status = game.finish();
  const std::string out = game.output();

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const size_t arrivals = count(out, "wanders into the room.");
  EXPECT_GE(arrivals, 1u);
  EXPECT_LE(arrivals, 3u);
  EXPECT_EQ(count(out, arrival), arrivals);
  EXPECT_LE(count(out, "An ugly goblin lumbers away.\r\n\r\n"), arrivals);
  EXPECT_EQ(count(out, "lumbers away."), count(out, "An ugly goblin lumbers away.\r\n\r\n"));
  // A goblin is there when we look: it stays at least eight seconds.
  EXPECT_NE(out.find(">look goblin\r\nYou see an ugly goblin.  [DEBUG] actual vitality: "
                     "27.486603\r\nIt is in very bad shape.\r\nIt is full of energy.\r\nA "
                     "goblin's forehead is "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(">attack goblin\r\nAttack speed = 1.000000\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 23), "\nPress Enter to quit...");
}

}  // namespace
