// process_input on arbitrary typed lines, against each program's own table.
//
// The input is one line (up to its first zero byte, at most the line buffer).
// Checked: the id is 0 or one of the table's ids, and it is the id of the
// first entry that the typed verb abbreviates; on 0 the whole line buffer is
// byte for byte as it was; otherwise the buffer holds exactly the words after
// the verb, a suffix of the line, with one trailing line feed removed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#ifdef VORLINDAR_FUZZ_EARLY
#include "early/command.h"
#else
#include "src/command.h"
#endif
#include "common/window.h"

namespace {

#include "fuzz/check.h"

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// What the line should give, worked out from the typed line alone.
struct Expected {
  CommandId id;
  std::string argument;
};

Expected expected_for(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && is_blank(line[at])) ++at;
  if (at < line.size() && (line[at] == '\n' || line[at] == '\r')) return {0, {}};
  const size_t verb_begin = at;
  while (at < line.size() && !is_blank(line[at]) && line[at] != '\n' && line[at] != '\r') ++at;
  const std::string_view verb = line.substr(verb_begin, at - verb_begin);
  if (verb.empty()) return {0, {}};
  while (at < line.size() && is_blank(line[at])) ++at;
  std::string argument(line.substr(at));
  for (const Command_Entry* e = Command_Table; e->verb[0] != '\0'; ++e) {
    const std::string_view entry = e->verb;
    if (verb.size() <= entry.size() && entry.substr(0, verb.size()) == verb) {
      if (!argument.empty() && argument.back() == '\n') argument.pop_back();
      return {e->id, argument};
    }
  }
  return {0, {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char line[kLineBufferSize];
  static char before[kLineBufferSize];
  // Whatever the previous line left behind stays in the buffer after the
  // terminator, as in the game's own buffer; fill it with a marker so that a
  // change past the terminator shows too.
  std::memset(line, 0x5A, sizeof line);
  const size_t n = std::min(size, sizeof line - 1);
  std::memcpy(line, data, n);
  line[n] = '\0';
  std::memcpy(before, line, sizeof line);
  const std::string typed(line);  // up to the first zero byte

  const Expected want = expected_for(typed);
  const CommandId id = process_input(line);

  CHECK(id >= 0);
  bool known = id == 0;
  for (const Command_Entry* e = Command_Table; e->verb[0] != '\0'; ++e) known |= e->id == id;
  CHECK(known);
  CHECK(id == want.id);
  if (id == 0) {
    CHECK(std::memcmp(line, before, sizeof line) == 0);
  } else {
    const std::string argument(line);
    CHECK(argument == want.argument);
    // A suffix of the typed line, give or take the line feed at its end.
    CHECK(ends_with(typed, argument) || ends_with(typed, argument + "\n"));
  }
  CHECK(process_input(nullptr) == 0);
  return 0;
}
