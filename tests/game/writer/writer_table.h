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

// Whether a case's box holds paragraphs (text between line feeds) so long
// that the system's control, which lays a paragraph out in time that grows
// with the square of its length, takes minutes over it at every piece of the
// old writer: a full box without a line end, tens of pieces of 16 KB.
bool has_long_paragraphs(const WriterCase& c);

// A shown top-level window of `width` by 400 to hold the boxes, of a class
// registered here; null when it cannot be made.
HWND make_writer_window(HINSTANCE instance, int width);

// A box like the game's output box (size, styles, font), at `x` in `parent`
// (a child when there is a parent).
HWND make_writer_box(HWND parent, HINSTANCE instance, int x);

enum class Batching {
  None,      // every output() call reaches the box on its own
  OneBatch,  // the whole sequence in one batch, flushed after three quarters
             // of it and at its end
};

// Runs one case: the old writer writes into `old_box`, output() into `box`.
// Both writers' column and line count must be equal on entry (both start at 0
// and stay equal while they agree); the case first brings the column back to
// 0 through both. Returns what differed, one line each; empty when they agree.
std::vector<std::string> run_writer_case(const WriterCase& c, Batching batching, OldWriter& old,
                                         HWND old_box, HWND box);
