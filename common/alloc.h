// The one allocation function behind every record constructor of both
// programs, so that tests can make any constructor fail on purpose.
//
// In the ordinary build allocate_record() is malloc(). In the test build
// (VORLINDAR_FAULT_INJECTION defined) it consults the environment variable
// VORLINDAR_FAIL_ALLOC on every call. Its value is a comma-separated list of
// rules, each naming a record kind, the `what` argument of the call:
//
//   creature          every creature allocation fails
//   item:2            only the 2nd item allocation of the process fails
//   room,spawn_group  every room and every spawn group allocation fails
//
// The kinds used by the constructors are "creature", "item", "room" and
// "spawn_group" (the early edition's spawn constructor uses "spawn_group"
// too). The N of "kind:N" counts the allocations of that kind made since the
// process started (or since reset_allocation_counts()), starting at 1. The
// variable is read on every call, so a test may change it between calls.
#pragma once

#include <cstddef>

// Returns an uninitialised block of `size` bytes, or null when the
// allocation fails. `what` names the kind of record.
void* allocate_record(std::size_t size, const char* what);

// Gives back a block from allocate_record(); null is allowed.
void release_record(void* record);

#ifdef VORLINDAR_FAULT_INJECTION
// Forgets how many allocations of each kind were made, for tests that run
// several scenes in one process.
void reset_allocation_counts();
#endif
