// What a program's command line asks for, read before any window exists.
// Pure: parse_options() looks only at its arguments and prints nothing; the
// caller prints `out` and `err` and ends with `exit_code` unless `run` says
// to start the game. The game itself never sees any of this.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class FrontEndChoice { Default, Console, Window };

struct CommandLineOptions {
  FrontEndChoice front_end = FrontEndChoice::Default;
  bool help = false;     // --help or -h
  bool version = false;  // --version
  bool run = true;       // start the game: no help, no version, no error
  std::string out;       // for standard output (help, version)
  std::string err;       // for standard error (a bad argument and the usage hint)
  int exit_code = 0;     // when not run: 0, or 2 after a bad argument
};

// The exit code of a command line that names an unknown option or has an
// argument the programs do not take.
inline constexpr int kUsageExitCode = 2;

// The arguments are read in order and the first that decides wins: --help,
// -h and --version answer at once, as does an unknown option or a stray
// argument (one that is not an option, also after "--"). --console and
// --window choose the front end; the last one given counts. Options are matched whole: no abbreviations, no "=value".
CommandLineOptions parse_options(int argc, const char* const* argv);

// The name a program was started by (the last part of argv[0]), for its
// messages; "vorlindar" when there is none.
std::string program_name(const char* argv0);

std::string usage_text(std::string_view program);
std::string version_text(std::string_view program);

}  // namespace platform
