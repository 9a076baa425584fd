// The console writer as it was before it appended to the box: every piece
// reads the box's whole text, sets it back whole with the piece added, and
// scrolls from the top by the line count. Kept as the reference that the
// writer in use must match, piece for piece, in the box's text and in the
// line the box shows first. A full box drops its oldest text by the rule of
// the writer in use (console_writer.h), down to about three quarters.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

struct OldWriter {
  uint32_t current_column = 0;
  int32_t num_lines = 0;
  std::string out;  // what it wrote to standard output
};

// Writes `message` (already formatted, at most the message buffer's size) to
// `box` by the old rule.
void old_output(OldWriter& writer, HWND box, const char* message);
