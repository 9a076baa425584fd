// terminfo through ncurses' tinfo: setupterm, tigetstr, tiparm, and tputs for
// whatever is written, so that an entry's padding ($<50> in vt100's) becomes
// what the terminal needs (nothing, on a terminal with XON/XOFF flow control)
// instead of being shown.
#include "platform/console/terminfo.h"

#include <curses.h>
#include <term.h>

namespace platform::console {

namespace {

// tputs hands its output a character at a time to a plain function.
std::string* tputs_target = nullptr;
int append_to_target(int c) {
  tputs_target->push_back(static_cast<char>(c));
  return c;
}

std::string padded(const char* s) {
  std::string out;
  if (s == nullptr) return out;
  tputs_target = &out;
  tputs(s, 1, append_to_target);
  tputs_target = nullptr;
  return out;
}

std::string capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  // (char*)-1: not a string capability; null: absent from the entry.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

}  // namespace

TerminalControls load_terminal_controls(int fd) {
  TerminalControls c;
  // An entry loaded before (a test loads many) is given back first.
  if (cur_term != nullptr) del_curterm(cur_term);
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK || status != 1) return c;
  c.el = capability("el");
  c.cuu1 = capability("cuu1");
  c.cuf = capability("cuf");  // kept raw: its parameter is put in at each use
  std::string cuf1 = capability("cuf1");
  c.cursor = !c.el.empty() && !c.cuu1.empty() && (!c.cuf.empty() || !cuf1.empty());
  std::string ed = capability("ed");
  c.cr = padded(capability("cr").c_str());
  if (c.cr.empty()) c.cr.push_back('\r');
  c.ed = padded(ed.empty() ? c.el.c_str() : ed.c_str());
  c.el = padded(c.el.c_str());
  c.cuu1 = padded(c.cuu1.c_str());
  c.cuf1 = padded(cuf1.c_str());
  c.clear = padded(capability("clear").c_str());
  return c;
}

std::string move_right(const TerminalControls& c, int n) {
  if (n <= 0) return {};
  if (!c.cuf.empty()) {
    if (const char* s = tiparm(c.cuf.c_str(), n)) return padded(s);
  }
  std::string out;
  for (int i = 0; i < n; ++i) out += c.cuf1;
  return out;
}

}  // namespace platform::console
