// Standard output as command-line programs keep it: the first write that
// fails is remembered (a full disk, a closed descriptor, an I/O error), what
// follows is dropped so that the file keeps a clean beginning, and the
// program says so once at the end and exits with status 1. A reader that
// goes away still ends the program by SIGPIPE.
#pragma once

#include <cstddef>

namespace platform {

// The name the program's messages begin with ("vorlindar: ..."), as main()
// found it in argv[0]; "vorlindar" until it is set.
void set_message_prefix(const char* name);
const char* message_prefix();

// Puts stdout on our own writer. Called by main() before a front end opens.
// A closed descriptor 0, 1 or 2 is held by /dev/null (opened so that it
// cannot be written), so that no file opened later takes its number.
void watch_standard_output();
// Writes to descriptor 1 through the same bookkeeping (for a front end that
// puts a stream of its own over the terminal). Returns false once writing
// has failed.
bool write_standard_output(const char* data, size_t n);
// Writes all of it to a descriptor, through interrupted calls and, on a
// non-blocking descriptor, waiting for room; false on any other error
// (errno says which). Safe in a signal handler.
bool write_all(int fd, const char* data, size_t n);
// Flushes stdout; when a write failed, says so on standard error
// ("vorlindar: standard output: No space left on device") and returns
// false.
bool finish_standard_output();

}  // namespace platform
