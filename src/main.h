// vorlindar's module main: the spawn-and-wander clock, the teardown and the
// line numbers of its reports. WinMain itself is in main.cpp.
#pragma once

#include "common/window.h"
#include "platform/win32.h"
#include "src/scene.h"

// vorlindar's report line numbers (path "src/main").
extern const StartupLines kMainLines;
constexpr int kRightHandReportLine = 536;
constexpr int kLeftHandReportLine = 547;

// One step of the spawn-and-wander clock over the world list from
// `start_room`, `elapsed_ms` milliseconds after the previous step. Draws its
// rolls from rand(). When a goblin cannot be made, nothing arrives and the
// group stays as it was, so it rolls again at the next step.
void advance_spawn_clock(HWND box, Room* start_room, double elapsed_ms);

// Frees the world after the loop, in teardown order, and returns what
// shut_down read from standard input.
int tear_down(World& world);
