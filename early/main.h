// The early edition's module main: its spawn clock and the line numbers of its
// reports, used by its WinMain and open to the tests.
#pragma once

#include "common/window.h"
#include "early/scene.h"
#include "platform/win32.h"

// The early edition's report line numbers (path "src/main").
extern const StartupLines kEarlyLines;
constexpr int kRightHandReportLine = 417;
constexpr int kLeftHandReportLine = 428;
// As wide as the output box.
constexpr int kEarlyInputBoxWidth = 770;

// One step of the early spawn clock over the world list that starts at `world`:
// each group whose timer reaches its interval rolls once and starts again from
// 0; a roll at or above spawn_chance brings a goblin while the room has room.
void advance_spawn_clock(Room* world, HWND box, double elapsed_ms);
