// terminfo through ncurses' tinfo: setupterm, tigetstr, tiparm.
#include "platform/console/terminfo.h"

#include <curses.h>
#include <term.h>

namespace platform::console {

namespace {

std::string capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  // (char*)-1: not a string capability; null: absent from the entry.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

}  // namespace

TerminalControls load_terminal_controls(int fd) {
  TerminalControls c;
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK || status != 1) return c;
  c.cr = capability("cr");
  c.el = capability("el");
  c.ed = capability("ed");
  c.cuu1 = capability("cuu1");
  c.cuf = capability("cuf");
  c.cuf1 = capability("cuf1");
  if (c.cr.empty()) c.cr.push_back('\r');
  if (c.ed.empty()) c.ed = c.el;
  c.cursor = !c.el.empty() && !c.cuu1.empty() && (!c.cuf.empty() || !c.cuf1.empty());
  return c;
}

std::string move_right(const TerminalControls& c, int n) {
  if (n <= 0) return {};
  if (!c.cuf.empty()) {
    if (const char* s = tiparm(c.cuf.c_str(), n)) return s;
  }
  std::string out;
  for (int i = 0; i < n; ++i) out += c.cuf1;
  return out;
}

}  // namespace platform::console
