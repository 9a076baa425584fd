/*
 * Skips leading blanks, measures the typed verb in place and scans the table in order, so entry
 * order decides what an ambiguous abbreviation means.
 */
#include "common/command_parser.h"

#include <cstring>

CommandId lookup_command(const Command_Entry* table, char* line) {
  if (line == nullptr) return 0;
  char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\n' || *p == '\r') return 0;
  const char* verb = p;
  while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
  const size_t verb_length = static_cast<size_t>(p - verb);
  if (verb_length == 0) return 0;
  while (*p == ' ' || *p == '\t') ++p;
  char* argument = p;

  for (const Command_Entry* entry = table; entry->verb[0] != '\0'; ++entry) {
    if (strncmp(entry->verb, verb, verb_length) != 0) continue;
    size_t length = strlen(argument);
    if (length > 0 && argument[length - 1] == '\n') argument[--length] = '\0';
    // The argument lies inside line itself, so the ranges may overlap; length + 1 carries the
    // terminator along.
    memmove(line, argument, length + 1);
    return entry->id;
  }
  return 0;
}
