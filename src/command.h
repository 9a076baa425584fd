// vorlindar's command table and command handlers. Every handler takes the
// output box first and the player second, prints its answer through output()
// and never the closing line ends, which the loop adds.
#pragma once

#include "common/command_parser.h"
#include "common/console_writer.h"
#include "common/gear.h"
#include "platform/win32.h"
#include "src/world.h"

enum : CommandId {
  kCommandNone = 0,
  kCommandQuit = 1,
  kCommandInventory = 2,
  kCommandEquipment = 3,
  kCommandWear = 4,
  kCommandRemove = 5,
  kCommandAttack = 6,
  kCommandSwap = 7,
  kCommandSit = 8,
  kCommandStand = 9,
  kCommandHelp = 10,
  kCommandLook = 11,
  kCommandHealth = 12
};

// The verbs in lookup order, ended by {"", 0}.
extern const Command_Entry Command_Table[13];

// Looks the line's verb up in Command_Table; on a match the line keeps only
// the words after the verb.
CommandId process_input(char* line);

// command_inventory, command_equipment, command_swap and command_quit are the
// shared templates of gear.h.
void command_wear(HWND box, Creature* player, char* line);
void command_remove(HWND box, Creature* player, char* line);
void command_look(HWND box, Room* room, Creature* player, char* line);
void command_attack(HWND box, Creature* player, char* line);
void command_health(HWND box, Creature* player);
