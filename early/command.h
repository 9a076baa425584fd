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
  COMMAND_NONE = 0,
  COMMAND_QUIT = 1,
  COMMAND_INVENTORY = 2,
  COMMAND_EQUIPMENT = 3,
  COMMAND_WEAR = 4,
  COMMAND_ATTACK = 5,
  COMMAND_SWAP = 6,
  COMMAND_SIT = 7,
  COMMAND_STAND = 8,
  COMMAND_HELP = 9,
  COMMAND_LOOK = 10
};

// The verbs in lookup order, ended by {"", 0}.
extern const Command_Entry Command_Table[11];

// Looks the line's verb up in Command_Table; on a match the line keeps only
// the words after the verb.
CommandId process_input(char* line);

// Reads one line from standard input into `line` (LINE_BUFFER_SIZE bytes) and
// lower-cases it in place. Nothing in the early loop calls it.
void input(char* line);

void command_wear(HWND box, Creature* player, char* line);
void command_attack(HWND box, Creature* player, char* line);
void command_look(HWND box, Room* room, Creature* player, char* line);
