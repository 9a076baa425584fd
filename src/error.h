// The two ways the game reports a failure; neither stops the program.
#pragma once

// A framed block on standard error.
void error(const char* description, const char* path, int line);

// A message box with the system's text for the last error of a system call.
void win_error(const char* description, const char* path, int line);
