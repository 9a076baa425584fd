// The console writer shared by both programs: what the game prints goes to the
// output box, wrapped, and to standard output.
#pragma once

#include <cstdint>

#include "platform/win32.h"

#if defined(__GNUC__)
#define VORLINDAR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define VORLINDAR_PRINTF(f, a)
#endif

// The box's text is kept below this size, terminating zero included. When the
// history and a new piece would not fit, the oldest whole lines of the box are
// dropped, down to about kOutputTextKept characters with the new piece (at a
// line start), so that the newest text always fits; standard output still
// receives every character.
constexpr int kOutputTextSize = 262144;
// About three quarters of the box: what is left of its text after a drop.
constexpr int kOutputTextKept = kOutputTextSize / 4 * 3;
// Size of the buffer a message is formatted into, terminating zero included;
// a longer message is cut at it.
constexpr int kOutputMessageSize = 16384;
// Column at which output() wraps.
constexpr uint32_t kOutputWidth = 100;

// Appends the formatted message to the output box, wrapped at 100 columns, and
// copies every character to standard output (a line ended by the wrap gets
// "\r\n" in the box and "\n" on standard output). The column reached is kept
// from one call to the next; a message written at column 0 gets its first
// letter upper-cased. Standard output is not flushed here.
//
// Never pass outside text as `format`: write it with output(box, "%s", text).
void output(HWND box, const char* format, ...) VORLINDAR_PRINTF(2, 3);

// Between these two, output() holds the box's changes back and puts them in
// at the end with one append and one scroll, so that a command or a clock
// step costs a few calls to the box whatever its history; standard output
// still gets every piece when it is written. Batches nest; the outermost end
// writes, and flushes standard output when anything went to it. The box must
// not be changed by anything else meanwhile.
void begin_output_batch();
void end_output_batch();
// Puts what a batch holds into the box now (the batch stays open): before
// anything shows the window to the player in the middle of a batch, such as
// a message box.
void flush_output();

#ifdef VORLINDAR_FAULT_INJECTION
// Test builds only: the column and line count that output() carries between
// calls, so that each test can start from a known state.
struct OutputState {
  uint32_t current_column;
  int32_t num_lines;
};
OutputState get_output_state();
void set_output_state(OutputState state);
#endif
