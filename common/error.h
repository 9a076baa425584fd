// The two ways the game reports a failure; neither stops the program, and
// each caller decides what happens next. Both programs use them unchanged.
#pragma once

// Writes a framed block to standard error naming the description, the
// module's source path ("src/main", "src/unsorted", ...) and the line passed.
void error(const char* description, const char* path, int line);

// Shows a message box (caption "Error") with the last error code of the
// calling thread, the description, the system's text for the code, the path
// and the line passed minus one. The code is read before anything else runs,
// so call it straight after the failed system call.
void win_error(const char* description, const char* path, int line);

// The size of the buffer win_error() composes its text in; a longer text is
// cut at it.
constexpr int kWinErrorTextSize = 8192;

// Shown in place of the system's text when the system has none for the code.
constexpr const char kWinErrorNoSystemText[] =
    "(The system has no description for this error code.)";
