// The command line of both programs: what parse_options() decides for each
// line, and what the built programs then print, where, and with which exit
// code, before any window exists.
#include "platform/options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell_run.h"
#include "vorlindar_version.h"

namespace {

using platform::FrontEndChoice;

// The outcome a row of the table expects. The first three match the flags `run`, `help` and
// `version` of the parsed options, and `Refused` stands for none of them being set.
enum class Answer { Run, Help, Version, Refused };

// One command line and what it must lead to. `front_end` is compared only for `Run` and `err` only
// for `Refused`, so what other rows put there has no effect on the result.
struct OptionsCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores.
  const char* label;
  std::vector<const char*> args;  // after the program name
  Answer answer;
  FrontEndChoice front_end;  // when the game runs
  // Only the middle of the first line: refused() puts the program's name before it and the hint
  // after it.
  const char* err;           // exact standard error when refused
};

const std::string kHint = "Try 'vorlindar --help' for more information.\n";

// Builds the whole error text from a row's message: "unknown option '-x'" becomes "vorlindar:
// unknown option '-x'", a newline, then the hint line. The name is fixed, so this suits only cases
// started as "vorlindar".
std::string refused(const std::string& line) {
  return "vorlindar: " + line + "\n" + kHint;
}

// Taken together the rows fix a reading from left to right. Front end options may repeat and the
// last one counts, but the first help, version or unacceptable argument settles the answer,
// whatever follows it: "--help --bogus" is help, "--bogus --help" is refused. After "--"
// everything is a stray argument, even a known option or a second "--".
const OptionsCase kCases[] = {
    {"Nothing", {}, Answer::Run, FrontEndChoice::Default, ""},
    {"Console", {"--console"}, Answer::Run, FrontEndChoice::Console, ""},
    {"Window", {"--window"}, Answer::Run, FrontEndChoice::Window, ""},
    // The tests' headless front end is linked into test programs only.
    {"Headless", {"--headless"}, Answer::Refused, FrontEndChoice::Default,
     "unknown option '--headless'"},
    {"LastFrontEndCountsWindow",
     {"--console", "--window"},
     Answer::Run,
     FrontEndChoice::Window,
     ""},
    {"LastFrontEndCountsConsole",
     {"--window", "--console"},
     Answer::Run,
     FrontEndChoice::Console,
     ""},
    {"DoubleDashAlone", {"--"}, Answer::Run, FrontEndChoice::Default, ""},
    {"DoubleDashAfterConsole", {"--console", "--"}, Answer::Run, FrontEndChoice::Console, ""},
    {"Help", {"--help"}, Answer::Help, FrontEndChoice::Default, ""},
    {"ShortHelp", {"-h"}, Answer::Help, FrontEndChoice::Default, ""},
    {"HelpAfterFrontEnd", {"--console", "--help"}, Answer::Help, FrontEndChoice::Console, ""},
    {"HelpBeforeUnknown", {"--help", "--bogus"}, Answer::Help, FrontEndChoice::Default, ""},
    {"HelpBeforeStray", {"-h", "look"}, Answer::Help, FrontEndChoice::Default, ""},
    {"Version", {"--version"}, Answer::Version, FrontEndChoice::Default, ""},
    {"VersionBeforeHelp", {"--version", "--help"}, Answer::Version, FrontEndChoice::Default, ""},
    {"HelpBeforeVersion", {"--help", "--version"}, Answer::Help, FrontEndChoice::Default, ""},
    {"Unknown", {"--bogus"}, Answer::Refused, FrontEndChoice::Default, "unknown option '--bogus'"},
    {"UnknownBeforeHelp",
     {"--bogus", "--help"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unknown option '--bogus'"},
    {"UnknownShort", {"-x"}, Answer::Refused, FrontEndChoice::Default, "unknown option '-x'"},
    {"ShortOptionsAreNotBundled",
     {"-hx"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unknown option '-hx'"},
    {"NoAbbreviations",
     {"--vers"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unknown option '--vers'"},
    {"NoValues",
     {"--help=all"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unknown option '--help=all'"},
    {"CaseMatters",
     {"--Console"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unknown option '--Console'"},
    {"UnknownAfterFrontEnd",
     {"--window", "--bogus"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unknown option '--bogus'"},
    {"Stray", {"look"}, Answer::Refused, FrontEndChoice::Default, "unexpected argument 'look'"},
    {"StrayAfterFrontEnd",
     {"--console", "look"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unexpected argument 'look'"},
    {"StrayBeforeHelp",
     {"look", "--help"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unexpected argument 'look'"},
    {"LoneDashIsStray", {"-"}, Answer::Refused, FrontEndChoice::Default, "unexpected argument '-'"},
    {"EmptyIsStray", {""}, Answer::Refused, FrontEndChoice::Default, "unexpected argument ''"},
    {"HelpAfterDoubleDashIsStray",
     {"--", "--help"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unexpected argument '--help'"},
    {"FrontEndAfterDoubleDashIsStray",
     {"--console", "--", "--window"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unexpected argument '--window'"},
    {"SecondDoubleDashIsStray",
     {"--", "--"},
     Answer::Refused,
     FrontEndChoice::Default,
     "unexpected argument '--'"},
};

class ParseOptions : public ::testing::TestWithParam<OptionsCase> {};

// Every row checks all three flags, then the texts and the exit code that belong to its answer.
// Output and error text are never both filled: help and version use `out`, a refusal uses `err`.
TEST_P(ParseOptions, DecidesAndSaysWhere) {
  const OptionsCase& c = GetParam();
  // The table leaves out the program's name, so it goes in front here: {"--console", "--"} is
  // passed with a count of 3. No null pointer ends the array, so the parser has to stop by the
  // count.
  std::vector<const char*> argv{"vorlindar"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const platform::CommandLineOptions o =
      platform::parse_options(static_cast<int>(argv.size()), argv.data());

  // Comparing each flag with the one expected answer also proves that no second flag is set beside
  // it.
  EXPECT_EQ(o.run, c.answer == Answer::Run);
  EXPECT_EQ(o.help, c.answer == Answer::Help);
  EXPECT_EQ(o.version, c.answer == Answer::Version);
  switch (c.answer) {
    case Answer::Run:
      EXPECT_EQ(o.front_end, c.front_end);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.exit_code, 0);
      break;
    case Answer::Help:
      EXPECT_EQ(o.out, platform::usage_text("vorlindar"));
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.exit_code, 0);
      break;
    case Answer::Version:
      EXPECT_EQ(o.out, std::string("vorlindar ") + VORLINDAR_VERSION + "\n");
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.exit_code, 0);
      break;
    case Answer::Refused:
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err, refused(c.err));
      // A refusal exits with 2, which sets it apart from help and version, both of which exit with
      // 0.
      EXPECT_EQ(o.exit_code, 2);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ParseOptions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OptionsCase>& info) {
                           // Gives names such as
                           // CommandLines/ParseOptions.DecidesAndSaysWhere/LoneDashIsStray in
                           // place of a bare index, so a failure names its row.
                           return std::string(info.param.label);
                         });

// A plain TEST, which doesn't use the parameterised fixture of the same name. It is listed as
// ParseOptions.NamesTheProgramAsStarted, without the CommandLines prefix, so a filter of
// "ParseOptions.*" leaves the table's rows out.
TEST(ParseOptions, NamesTheProgramAsStarted) {
  const char* argv[] = {"/usr/games/vorlindar-early", "--bogus"};
  const platform::CommandLineOptions o = platform::parse_options(2, argv);
  EXPECT_EQ(o.err,
            "vorlindar-early: unknown option '--bogus'\n"
            "Try 'vorlindar-early --help' for more information.\n");
  const char* help[] = {"./vorlindar-early", "-h"};
  EXPECT_EQ(platform::parse_options(2, help).out, platform::usage_text("vorlindar-early"));
  // rfind() with position 0 can match only at the very start, so this checks a prefix: 0 when the
  // text begins so, npos otherwise.
  EXPECT_EQ(platform::usage_text("vorlindar-early").rfind("Usage: vorlindar-early ", 0), 0u);
}

// With a count of 0 there isn't even a program name, and the array is null, so the parser must not
// read argv[0] before it looks at the count.
TEST(ParseOptions, WithoutArgumentsAtAllTheGameRuns) {
  const platform::CommandLineOptions o = platform::parse_options(0, nullptr);
  EXPECT_TRUE(o.run);
  EXPECT_EQ(o.front_end, FrontEndChoice::Default);
}

// A null pointer, an empty string and a path with nothing after its last slash all fall back to
// "vorlindar", so messages always have a name to start with.
TEST(ProgramName, IsTheLastPartOfThePath) {
  EXPECT_EQ(platform::program_name("/usr/games/vorlindar"), "vorlindar");
  EXPECT_EQ(platform::program_name("vorlindar-early"), "vorlindar-early");
  EXPECT_EQ(platform::program_name(nullptr), "vorlindar");
  EXPECT_EQ(platform::program_name(""), "vorlindar");
  EXPECT_EQ(platform::program_name("dir/"), "vorlindar");
}

// What a user looks for in the usage text: every option, the keys, and where
// the transcript goes.
TEST(UsageText, NamesTheOptionsKeysAndTranscript) {
  const std::string usage = platform::usage_text("vorlindar");
  // The spaces around "--" matter: without them the piece would be found inside "--console" and
  // prove nothing.
  for (const char* piece : {"--console", "--window", "-h, --help", "--version", "  --  ", "Enter",
                            "Escape", "standard output", "standard input"}) {
    EXPECT_NE(usage.find(piece), std::string::npos) << piece;
  }
  // Fits a terminal of 80 columns.
  std::istringstream lines(usage);
  // getline() drops the newline, so a line of exactly 80 characters still passes.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// regex_match() has to cover the whole text, so the closing newline is required and a suffix
// fails: "vorlindar 1.2.3" with a newline passes, "vorlindar 1.2.3-rc1" doesn't.
TEST(VersionText, IsNameAndThreePartVersion) {
  EXPECT_TRUE(std::regex_match(platform::version_text("vorlindar"),
                               std::regex("vorlindar [0-9]+\\.[0-9]+\\.[0-9]+\n")));
}

// --- The built programs: the options are answered before any window or game
// exists, so nothing of the game reaches standard output and standard input
// is never read.

ShellRun run_program(const std::string& program, const std::string& args) {
  // No display, and standard input that would end a game at once: were the
  // game started by mistake, its transcript would show on standard output.
  return run_shell("env -u DISPLAY '" + std::string(VORLINDAR_BIN_DIR) + "/" + program + "' " +
                   args + " < /dev/null");
}

// One run of a built program. Unlike OptionsCase, it holds the complete error text, because the
// two programs put different names in it.
struct ProgramCase {
  const char* label;
  const char* program;  // under the build folder
  // Pasted into the command unquoted, so the shell splits it at spaces: "-- --help" arrives as two
  // arguments.
  const char* args;     // for the shell
  int exit_code;
  const char* out;  // exact standard output; "usage" for the usage text
  const char* err;  // exact standard error
};

// The version rows join VORLINDAR_VERSION to its neighbours at compile time, which works only
// while the macro is a string literal.
const ProgramCase kProgramCases[] = {
    {"GameHelp", "src/vorlindar", "--help", 0, "usage", ""},
    {"GameShortHelp", "src/vorlindar", "--console -h", 0, "usage", ""},
    {"GameVersion", "src/vorlindar", "--version", 0, "vorlindar " VORLINDAR_VERSION "\n", ""},
    {"GameUnknown", "src/vorlindar", "--bogus", 2, "",
     "vorlindar: unknown option '--bogus'\nTry 'vorlindar --help' for more information.\n"},
    {"GameStray", "src/vorlindar", "--console look", 2, "",
     "vorlindar: unexpected argument 'look'\nTry 'vorlindar --help' for more information.\n"},
    {"GameDoubleDash", "src/vorlindar", "-- --help", 2, "",
     "vorlindar: unexpected argument '--help'\nTry 'vorlindar --help' for more information.\n"},
    {"EarlyHelp", "early/vorlindar-early", "-h", 0, "usage", ""},
    {"EarlyVersion", "early/vorlindar-early", "--version", 0,
     "vorlindar-early " VORLINDAR_VERSION "\n", ""},
    {"EarlyUnknown", "early/vorlindar-early", "-x", 2, "",
     "vorlindar-early: unknown option '-x'\n"
     "Try 'vorlindar-early --help' for more information.\n"},
};

class BuiltProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(BuiltProgram, AnswersBeforeAnyWindow) {
  const ProgramCase& c = GetParam();
  const ShellRun r = run_program(c.program, c.args);
  EXPECT_EQ(r.exit_code, c.exit_code);
  // The expected usage text carries the program's own name: "early/vorlindar-early" gives
  // "vorlindar-early".
  const std::string name = platform::program_name(c.program);
  // Wrapping `c.out` in a string makes this compare characters, where two plain pointers would
  // compare addresses.
  EXPECT_EQ(r.out, std::string(c.out) == "usage" ? platform::usage_text(name) : c.out);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, BuiltProgram, ::testing::ValuesIn(kProgramCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                           return std::string(info.param.label);
                         });

// "--" ends the options and the game then runs as with no options at all.
TEST(BuiltProgram, DoubleDashAloneStillPlays) {
  // Unlike the table's rows, this run does start the game. "--console" keeps it off the missing
  // display, and the empty standard input lets it end by itself.
  const ShellRun r = run_program("src/vorlindar", "--console --");
  EXPECT_EQ(r.exit_code, 0);
  // The two pieces show that play began and that the closing prompt was reached; the rest of the
  // transcript is left open.
  EXPECT_NE(r.out.find("[Whistling Wind Tavern, Alcove]"), std::string::npos);
  EXPECT_NE(r.out.find("Press Enter to quit..."), std::string::npos);
}

}  // namespace
