// Sequences of pieces run through the old writer and the writer in use, side
// by side in two boxes of the same size and font, with the box's text and the
// first line it shows compared after every piece. Runs on our layer (the test
// suite) and on Windows (a small program under Wine) alike.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/game/writer/old_writer.h"

struct WriterCase {
  std::string what;
  std::string before;               // the box's text when the case starts
  std::vector<std::string> pieces;  // each written with output(box, "%s", piece)
};

std::vector<WriterCase> writer_cases();

// A box like the game's output box (size, styles, font), at `x` in `parent`
// (a child when there is a parent).
HWND make_writer_box(HWND parent, HINSTANCE instance, int x);

enum class Batching {
  None,      // every output() call reaches the box on its own
  OneBatch,  // the whole sequence in one batch, flushed halfway and at its end
};

// Runs one case: the old writer writes into `old_box`, output() into `box`.
// Both writers' column and line count must be equal on entry (both start at 0
// and stay equal while they agree); the case first brings the column back to
// 0 through both. Returns what differed, one line each; empty when they agree.
std::vector<std::string> run_writer_case(const WriterCase& c, Batching batching, OldWriter& old,
                                         HWND old_box, HWND box);
