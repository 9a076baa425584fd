// What tests reach of the console front end beyond its hooks.
#pragma once

#include "platform/frontend.h"

namespace platform::console {

// The file descriptor the console front end reads (default 0), for tests.
// Takes effect at the next open.
void set_input_fd(int fd);

// The console front end: the build's table of front ends (front_end_table.cpp)
// and tests name it.
extern const FrontEnd kFrontEnd;

}  // namespace platform::console
