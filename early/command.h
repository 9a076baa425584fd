// The early edition's command table and the handlers that differ from
// vorlindar's: wear, attack and look. Inventory, equipment, swap and quit are
// the shared templates of common/gear.h over the early records.
#pragma once

#include "common/command_parser.h"
#include "common/console_writer.h"
#include "common/gear.h"
#include "common/window.h"
#include "early/world.h"
#include "platform/win32.h"

enum : CommandId {
  kCommandNone = 0,
  kCommandQuit = 1,
  kCommandInventory = 2,
  kCommandEquipment = 3,
  kCommandWear = 4,
  kCommandAttack = 5,
  kCommandSwap = 6,
  kCommandSit = 7,
  kCommandStand = 8,
  kCommandHelp = 9,
  kCommandLook = 10
};

// The verbs in lookup order, ended by {"", 0}.
extern const Command_Entry Command_Table[11];

// Looks the line's verb up in Command_Table; on a match the line keeps only
// the words after the verb.
CommandId process_input(char* line);

// Reads one line from standard input into `line` (kLineBufferSize bytes) and
// lower-cases it in place. Nothing in the early loop calls it.
void input(char* line);

void command_wear(HWND box, Creature* player, char* line);
void command_attack(HWND box, Creature* player, char* line);
void command_look(HWND box, Room* room, Creature* player, char* line);
