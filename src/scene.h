// vorlindar's opening scene: the player with its gear, the starting room and
// the goblins' spawn group.
#pragma once

#include "platform/win32.h"
#include "src/world.h"

// What WinMain owns of the world. Any of the three may be null when a
// constructor failed; nothing then dereferences it.
struct World {
  Creature* player;
  Room* start_room;  // head of the world list
  SpawnGroup* spawn_group;
};

// The player as the game starts: attributes, injuries, skills, and the gear it
// wears and holds. A piece of gear that cannot be made is left out.
void set_up_player(Creature* player);
// The player, set up; null (reported) when the creature cannot be made.
Creature* create_player();
// The starting room, empty; null (reported) when it cannot be made.
Room* create_opening_room();

// Builds the player, its gear, the room (with its banner in `box`) and the
// spawn group. A constructor that returns no record is skipped together with
// everything that needs its record.
World build_opening_scene(HWND box);
