// main() of the pages: what the Windows GUI entry does for a program, in the
// browser. Standard output is unbuffered, so that every byte the game writes
// reaches the page's transcript at once.
#include <cstdio>
#include <cstdlib>

#include "platform/frontend.h"
#include "platform/web/page.h"
#include "platform/win32.h"

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  platform::set_front_end(platform::find_front_end("web"));
  platform::front_end()->run.open();
  char command_line[] = "";
  int result = WinMain(platform::program_instance(), nullptr, command_line, SW_SHOWDEFAULT);
  std::fflush(nullptr);
  platform::front_end()->run.close();
  web_page_ended(result);
  // A main that was suspended to let the browser run does not return into
  // the runtime's exit path by itself.
  std::exit(result);
}
