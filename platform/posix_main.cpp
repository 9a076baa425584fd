// main(): what the Windows GUI entry does for a program, on glibc-based Linux.
// It picks a front end, then calls WinMain with an instance handle, no
// previous instance, the command line and SW_SHOWDEFAULT, and returns its
// result as the exit code.
//
// The options are read first (platform/options.h): --help, --version and a bad
// argument are answered here and no window is made. Front ends: --console
// forces the console; --window insists on the X11 window and fails when no
// display opens. Without a flag: the window when DISPLAY is set and the
// display opens, otherwise the console.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/frontend.h"
#include "platform/options.h"
#include "platform/standard_output.h"
#include "platform/win32.h"

namespace {

// The command line as Windows hands it to WinMain: the arguments after the
// program name, separated by blanks, those with blanks (or empty) quoted.
// The front-end flags are part of it, as any argument is.
std::string command_line(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    std::string_view arg = argv[i];
    bool quote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
    if (quote) line += '"';
    line += arg;
    if (quote) line += '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::CommandLineOptions options = platform::parse_options(argc, argv);
  if (!options.run) {
    std::fputs(options.out.c_str(), stdout);
    std::fputs(options.err.c_str(), stderr);
    return options.exit_code;
  }
  using platform::FrontEndChoice;
  const std::string program = platform::program_name(argv[0]);

  platform::set_message_prefix(program.c_str());
  platform::watch_standard_output();
  const platform::FrontEnd* fe = nullptr;
  switch (options.front_end) {
    case FrontEndChoice::Window: {
      fe = platform::find_front_end("x11");
      if (!fe) {
        std::fprintf(stderr, "%s: --window: this build has no window front end (X11).\n",
                     program.c_str());
        return 1;
      }
      if (!fe->run.open || !fe->run.open()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: --window: cannot open the X display \"%s\".\n", program.c_str(),
                     display ? display : "");
        return 1;
      }
      break;
    }
    case FrontEndChoice::Default:
      // The first front end of the table that opens here.
      for (const platform::FrontEndEntry& entry : platform::front_ends()) {
        const platform::FrontEnd* candidate = entry.front_end;
        if (!candidate->run.open || candidate->run.open()) {
          fe = candidate;
          break;
        }
      }
      break;
    case FrontEndChoice::Console:
      fe = platform::find_front_end("console");
      if (fe->run.open) fe->run.open();
      break;
  }
  if (!fe) {
    std::fprintf(stderr, "%s: no front end can run here.\n", program.c_str());
    return 1;
  }
  platform::set_front_end(fe);

  std::string line = command_line(argc, argv);
  int result = WinMain(platform::program_instance(), nullptr, line.data(), SW_SHOWDEFAULT);
  std::fflush(nullptr);
  platform::front_end()->run.close();
  // The game played on; the transcript it meant to write is not whole.
  if (!platform::finish_standard_output()) return 1;
  return result;
}
