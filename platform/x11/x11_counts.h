// What the X11 front end has drawn and sent, for the tests that check that it
// draws only what changed.
#pragma once

namespace platform::x11 {

struct Counts {
  long lines = 0;              // text lines of EDIT boxes drawn
  long scroll_bars = 0;        // scroll bars drawn
  long frames = 0;             // windows drawn whole (exposed, new or resized)
  long flushes = 0;            // flushes after drawing
  unsigned long requests = 0;  // the connection's next request number
};

// Zero when the front end is not open.
Counts counts();

}  // namespace platform::x11
