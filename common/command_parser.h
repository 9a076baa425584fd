// The command-line parser shared by both programs: a typed verb is looked up by
// abbreviation in the program's own command table.
#pragma once

#include <cstdint>

typedef int32_t CommandId;

// One verb of a program's command table; a table ends with the entry {"", 0}.
struct Command_Entry {
  const char* verb;
  CommandId id;
};

// Looks the line's verb up in `table` by abbreviation: the first entry whose
// verb begins with the typed verb wins (case-sensitive). On a match the line
// is rewritten to hold only the words after the verb (a trailing line feed
// removed) and the verb's id is returned; otherwise 0, and the line is left as
// it was. Each program's process_input() is this over its own Command_Table.
CommandId lookup_command(const Command_Entry* table, char* line);
