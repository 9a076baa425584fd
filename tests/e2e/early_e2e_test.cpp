// End to end: the built vorlindar-early in the console front end, each
// tests/data/early_*.in piped into standard input, standard output compared
// byte for byte with the transcript beside it, worked out by hand from the
// console writer's rules.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/shell_run.h"

namespace {

struct Session {
  const char* name;
  int exit_code;  // -1 when the last message's wParam is not looked at
};

void PrintTo(const Session& s, std::ostream* os) {
  *os << s.name;
}

class EarlyTranscript : public testing::TestWithParam<Session> {};

TEST_P(EarlyTranscript, StandardOutputMatchesByteForByte) {
  const Session& session = GetParam();
  const std::string data = std::string(VORLINDAR_TEST_DATA) + "/" + session.name;
  const std::string expected = read_file(data + ".expected");
  ASSERT_FALSE(expected.empty()) << data << ".expected";

  const ShellRun r = run_shell("'" + std::string(VORLINDAR_BIN_DIR) +
                               "/early/vorlindar-early' --console < '" + data + ".in'");
  ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status;
  if (session.exit_code >= 0) {
    EXPECT_EQ(WEXITSTATUS(r.status), session.exit_code);
  }
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
}

// early_session: sit, an unknown verb, look, wear boots with its debug line,
// attack with no goblin yet, quit. early_left_hand: the left-hand wear quirk,
// a wrapped equipment list, look at the player and at worn boots. early_closed:
// no quit; the end of the input closes the window, and the run returns 0.
INSTANTIATE_TEST_SUITE_P(Sessions, EarlyTranscript,
                         testing::Values(Session{"early_session", -1},
                                         Session{"early_left_hand", -1},
                                         Session{"early_closed", 0}),
                         [](const testing::TestParamInfo<Session>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
