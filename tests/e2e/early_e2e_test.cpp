// End to end: the built vorlindar-early in the console front end, each
// tests/data/early_*.in piped into standard input, standard output compared
// byte for byte with the transcript beside it, worked out by hand from the
// console writer's rules.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string contents_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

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
  const std::string expected = contents_of(data + ".expected");
  ASSERT_FALSE(expected.empty()) << data << ".expected";

  char dir[] = "/tmp/vorlindar-early-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string out_path = std::string(dir) + "/out";
  const std::string err_path = std::string(dir) + "/err";
  const std::string command = "'" + std::string(VORLINDAR_BIN_DIR) +
                              "/early/vorlindar-early' --console < '" + data + ".in' > '" +
                              out_path + "' 2> '" + err_path + "'";
  const int status = std::system(command.c_str());
  const std::string out = contents_of(out_path);
  const std::string err = contents_of(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  rmdir(dir);

  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  if (session.exit_code >= 0) {
    EXPECT_EQ(WEXITSTATUS(status), session.exit_code);
  }
  EXPECT_EQ(out, expected);
  EXPECT_EQ(err, "");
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
