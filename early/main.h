// The early edition's module main: its opening scene and its spawn clock,
// used by its WinMain and open to the tests.
#pragma once

#include "common/window.h"
#include "early/world.h"
#include "platform/win32.h"

// The early edition's report line numbers (path "src/main").
extern const StartupLines EARLY_LINES;
constexpr int RIGHT_HAND_REPORT_LINE = 417;
constexpr int LEFT_HAND_REPORT_LINE = 428;
// As wide as the output box.
constexpr int EARLY_INPUT_BOX_WIDTH = 770;

// What the opening scene leaves for WinMain to own. A constructor that failed
// leaves its record null (it has reported already) and the scene goes on with
// the rest.
struct EarlyScene {
  Creature* player;
  Room* room;  // the starting room, head of the world list
  SpawnGroup* spawn_group;
};

// Builds the player, its gear and the room, writes the start-up test texts and
// the room banner to `box`, and makes the room's spawn group.
EarlyScene open_early_scene(HWND box);

// One step of the early spawn clock over the world list that starts at `world`:
// each group whose timer reaches its interval rolls once and starts again from
// 0; a roll at or above spawn_chance brings a goblin while the room has room.
void advance_spawn_clock(Room* world, HWND box, double elapsed_ms);
