// The early edition's opening scene: the player with its gear, the start-up
// test texts, the starting room and its spawn group.
#pragma once

#include "early/world.h"
#include "platform/win32.h"

// The player's attributes and endurance as the game starts.
void set_up_player(Creature* player);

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
