/*
 * Turns the argument vector into one CommandLineOptions value in a single left-to-right pass,
 * keeping no state between calls. The program name is worked out first, because the usage, version
 * and error texts all quote it. Help and version fill `out` and leave the loop, so `run` is
 * settled after it; a bad argument returns through refuse(), which fills `err` and the exit code.
 */
#include "platform/options.h"

#include "vorlindar_version.h"

namespace platform {

namespace {

std::string usage_hint(std::string_view program) {
  return "Try '" + std::string(program) + " --help' for more information.\n";
}

// Starts from a fresh result, so choices made by earlier arguments are dropped: after "--console
// --bad", front_end is Default again.
CommandLineOptions refuse(std::string_view program, std::string_view what,
                          std::string_view argument) {
  CommandLineOptions options;
  options.run = false;
  options.exit_code = kUsageExitCode;
  options.err = std::string(program) + ": " + std::string(what) + " '" + std::string(argument) +
                "'\n" + usage_hint(program);
  return options;
}

}  // namespace

// "/usr/games/foo" gives "foo". A path ending in a slash leaves nothing and gets the fallback, as
// a null or empty argv0 does.
std::string program_name(const char* argv0) {
  std::string_view path = argv0 ? argv0 : "";
  std::string_view::size_type slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return path.empty() ? "vorlindar" : std::string(path);
}

std::string usage_text(std::string_view program) {
  // Copied to a std::string because the literals below are joined to it with +, which a
  // string_view does not offer.
  const std::string p(program);
  return "Usage: " + p + " [--console | --window]\n" +  //
         "       " + p + " --help | --version\n" +
         "\n"
         "A text adventure: type a command into the box at the bottom and press Enter.\n"
         "\n"
         "Options:\n"
         "  --console    play in this terminal\n"
         "  --window     play in an X11 window; fail when no display can be opened\n"
         "  -h, --help   show this text and exit\n"
         "  --version    show the program's name and version and exit\n"
         "  --           end of the options\n"
         "\n"
         "Without --console or --window the game opens a window when DISPLAY is set and\n"
         "the display opens, and plays in the terminal otherwise.\n"
         "\n"
         "Keys: Enter runs the typed line; Escape, the quit command and closing the\n"
         "window end the game (Ctrl+C in the terminal closes it).\n"
         "\n"
         "Everything the game shows is copied to standard output. At the end it prints\n"
         "\"Press Enter to quit...\" there and waits for one key on standard input. When\n"
         "standard input is not a terminal each byte is typed as a key, so a session\n"
         "can be piped in:\n"
         "  printf 'look\\n' | " +
         p + " --console > transcript.txt\n" +
         "\n"
         "The commands of the game: man " +
         p + "\n";
}

std::string version_text(std::string_view program) {
  return std::string(program) + " " + VORLINDAR_VERSION + "\n";
}

CommandLineOptions parse_options(int argc, const char* const* argv) {
  const std::string program = program_name(argc > 0 ? argv[0] : nullptr);
  CommandLineOptions options;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    // A lone "-" or an empty argument is too short to be an option and is refused. After "--"
    // nothing counts as an option, so "--" is accepted only as the last argument, and a second one
    // is refused too.
    const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (!is_option) return refuse(program, "unexpected argument", arg);
    if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
      options.out = usage_text(program);
      // Later arguments stay unread: "--help --bad" shows the help, while "--bad --help" is
      // refused.
      break;
    } else if (arg == "--version") {
      options.version = true;
      options.out = version_text(program);
      break;
    } else if (arg == "--console") {
      options.front_end = FrontEndChoice::Console;
    } else if (arg == "--window") {
      options.front_end = FrontEndChoice::Window;
    } else {
      return refuse(program, "unknown option", arg);
    }
  }
  // Reached only when nothing was refused, so exit_code is still 0 here.
  options.run = !options.help && !options.version;
  return options;
}

}  // namespace platform
