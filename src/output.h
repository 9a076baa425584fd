// The console writer and the command-line parser shared by both programs.
#pragma once

#include <cstdint>

#include "platform/win32.h"

#if defined(__GNUC__)
#define VORLINDAR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define VORLINDAR_PRINTF(f, a)
#endif

// Appends the formatted message to the output box, wrapped at 100 columns, and
// copies every character to standard output.
void output(HWND box, const char* format, ...) VORLINDAR_PRINTF(2, 3);

typedef int32_t CommandId;

// One verb of a program's command table; a table ends with the entry {"", 0}.
struct Command_Entry {
  const char* verb;
  CommandId id;
};

// Looks the line's verb up in `table` by abbreviation. On a match the line is
// rewritten to hold only the words after the verb and the verb's id is
// returned; otherwise 0, and the line is left as it was.
CommandId lookup_command(const Command_Entry* table, char* line);
