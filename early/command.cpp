#include "early/command.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/error.h"
#include "early/combat.h"
#include "early/search.h"

const Command_Entry Command_Table[11] = {
    {"quit", kCommandQuit},
    {"inventory", kCommandInventory},
    {"equipment", kCommandEquipment},
    {"wear", kCommandWear},
    {"attack", kCommandAttack},
    {"swap", kCommandSwap},
    {"sit", kCommandSit},
    {"stand", kCommandStand},
    {"help", kCommandHelp},
    {"look", kCommandLook},
    {"", kCommandNone},
};

namespace {
const char* const kReportPath = "src/command";
}  // namespace

CommandId process_input(char* line) {
  return lookup_command(Command_Table, line);
}

void input(char* line) {
  if (std::fgets(line, kLineBufferSize, stdin) == nullptr && std::ferror(stdin)) {
    error("Failed to get a string from stdin.", kReportPath, 41);
  }
  // Bounded by the buffer: after a failed first read the caller's buffer may
  // hold no terminating zero at all.
  for (int i = 0; i < kLineBufferSize && line[i] != '\0'; ++i) {
    line[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
  }
}

namespace {

void wear(HWND box, Creature* player, Item*& hand) {
  Item* item = hand;
  item->next = player->equipment;
  player->equipment = item;
  hand = nullptr;
  output(box, "You equip %s.", item->description);
}

}  // namespace

void command_wear(HWND box, Creature* player, char* line) {
  if (line == nullptr || player == nullptr) return;
  const std::size_t length = std::strlen(line);
  if (player->right_hand != nullptr) {
    std::printf("string = %s, item = %s\n", line, player->right_hand->name);
    if (std::strncmp(player->right_hand->name, line, length) == 0) {
      wear(box, player, player->right_hand);
      return;
    }
  }
  // The left hand's item is compared without the line's last character. An
  // empty line has no last character to leave out: like the empty text
  // everywhere else, it fits whatever the hand holds.
  const std::size_t compared = length > 0 ? length - 1 : 0;
  if (player->left_hand != nullptr && std::strncmp(player->left_hand->name, line, compared) == 0) {
    wear(box, player, player->left_hand);
    return;
  }
  output(box, "You are not holding that.");
}

void command_attack(HWND box, Creature* player, char* line) {
  if (player == nullptr) return;
  // A missing line finds no creature, so it is answered like a wrong name.
  if (find_creature_in_room(line, player->room) == nullptr) {
    output(box, "What do you want to attack?");
    return;
  }
  player->in_combat = 1;
  calculate_attack_speed(box, player);
}

void command_look(HWND box, Room* room, Creature* player, char* line) {
  if (room == nullptr) return;
  // A missing line is taken as an empty one: the room is shown.
  if (line == nullptr || line[0] == '\0') {
    output(box, "[%s]\r\n%s", room->name, room->description);
    return;
  }
  Creature* creature = find_creature_in_room(line, room);
  if (creature != nullptr && creature != player) {
    output(box, "You see %s.", creature->description);
    return;
  }
  Item* item = find_item_in_room(line, room);
  if (item == nullptr) item = find_item_in_hands(line, player);
  if (item == nullptr && player != nullptr) item = find_item_in_inventory(line, player->inventory);
  if (item == nullptr && player != nullptr) item = find_item_in_inventory(line, player->equipment);
  if (item != nullptr) {
    output(box, "You see %s.", item->description);
    return;
  }
  output(box, "What are you trying to look at?");
}
