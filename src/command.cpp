#include "src/command.h"

#include <cstring>

#include "src/combat.h"
#include "src/health.h"
#include "src/search.h"

const Command_Entry Command_Table[13] = {
    {"quit", kCommandQuit},
    {"inventory", kCommandInventory},
    {"equipment", kCommandEquipment},
    {"wear", kCommandWear},
    {"remove", kCommandRemove},
    {"attack", kCommandAttack},
    {"swap", kCommandSwap},
    {"sit", kCommandSit},
    {"stand", kCommandStand},
    {"help", kCommandHelp},
    {"look", kCommandLook},
    {"health", kCommandHealth},
    {"", kCommandNone},
};

CommandId process_input(char* line) {
  return lookup_command(Command_Table, line);
}

namespace {

// Wear compares the name as typed: unlike the searches it does not lower the
// first letter.
bool item_fits(const Item* item, const char* name) {
  return item != nullptr && std::strncmp(item->name, name, std::strlen(name)) == 0;
}

void wear_from(HWND box, Creature* player, Item** hand) {
  Item* item = *hand;
  item->next = player->equipment;
  player->equipment = item;
  *hand = nullptr;
  output(box, "You equip %s.", item->description);
}

void list_container(HWND box, const Item* container) {
  const Item* first = container->contents;
  if (first == nullptr) {
    output(box, "Your %s is empty.", container->description);
    return;
  }
  if (first->next == nullptr) {
    output(box, "You see %s in your %s.", first->description, container->description);
    return;
  }
  if (first->next->next == nullptr) {
    // Two items are named last one first.
    output(box, "You see %s and %s in your %s.", first->next->description, first->description,
           container->description);
    return;
  }
  // Three or more: every item once, in list order, the last two joined by
  // "and" and followed by the container.
  output(box, "You see %s, ", first->description);
  const Item* item = first->next;
  for (; item->next->next != nullptr; item = item->next) output(box, "%s, ", item->description);
  output(box, "%s and %s in your %s.", item->description, item->next->description,
         container->description);
}

void show_room(HWND box, const Room* room) {
  output(box, "[%s]\r\n%s", room->name, room->description);
  const Creature* creature = room->creatures;
  if (creature == nullptr) return;
  output(box, "\r\nYou also see");
  if (creature->next == nullptr) {
    output(box, " %s.", creature->description);
  } else if (creature->next->next == nullptr) {
    output(box, " %s and %s.", creature->description, creature->next->description);
  } else {
    for (; creature->next != nullptr; creature = creature->next) {
      output(box, " %s,", creature->description);
    }
    output(box, " and %s.", creature->description);
  }
}

void look_at_thing(HWND box, Room* room, Creature* player, char* text) {
  int16_t counter = determine_ordinal(&text);
  Creature* creature = find_creature_in_room(text, room, &counter);
  if (creature != nullptr && creature == player) {
    output(box, "You see yourself, %s, <<description>>", player->name);
    return;
  }
  if (creature != nullptr) {
    output(box, "You see %s.", creature->description);
    display_health(box, creature);
    return;
  }
  Item* item = find_item_in_room(text, room, &counter);
  if (item == nullptr) item = find_item_in_hands(text, player, &counter);
  if (item == nullptr && player != nullptr) {
    item = find_item_in_inventory(text, player->inventory, &counter);
  }
  if (item == nullptr && player != nullptr) {
    item = find_item_in_inventory(text, player->equipment, &counter);
  }
  if (item != nullptr) {
    output(box, "You see %s.", item->description);
    return;
  }
  output(box, "What are you trying to look at?");
}

// Worn items are not searched: only what lies in the room, is held or is
// carried can be looked into.
void look_in_container(HWND box, Room* room, Creature* player, char* text) {
  int16_t counter = determine_ordinal(&text);
  const auto is_container = [](const Item* item) {
    return item != nullptr && item->item_kind == kItemKindContainer;
  };
  Item* item = find_item_in_room(text, room, &counter);
  if (!is_container(item)) item = find_item_in_hands(text, player, &counter);
  if (!is_container(item) && player != nullptr) {
    item = find_item_in_inventory(text, player->inventory, &counter);
  }
  if (is_container(item)) {
    list_container(box, item);
    return;
  }
  output(box, "What are you trying to look at?");
}

}  // namespace

void command_wear(HWND box, Creature* player, char* line) {
  if (line == nullptr) return;
  if (line[0] == '\0') {
    output(box, "What do you want to wear?");
    return;
  }
  if (player == nullptr) return;
  char* name = line;
  // The ordinal picks the hand: first (or none) the right, second the left.
  const int16_t ordinal = determine_ordinal(&name);
  if (ordinal == 1 && item_fits(player->right_hand, name)) {
    wear_from(box, player, &player->right_hand);
  } else if (ordinal == 2 && item_fits(player->left_hand, name)) {
    wear_from(box, player, &player->left_hand);
  } else {
    output(box, "You are not holding that.");
  }
}

void command_remove(HWND box, Creature* player, char* line) {
  if (line == nullptr) return;
  if (line[0] == '\0') {
    output(box, "What do you want to remove?");
    return;
  }
  if (player == nullptr) return;
  char* name = line;
  int16_t counter = determine_ordinal(&name);
  if (find_item_in_inventory(name, player->inventory, &counter) == nullptr) {
    output(box, "You are not wearing that.");
  }
  // An item found in the inventory has no answer: nothing in play ever puts
  // an item there, so this path is unreachable in a game. It moves nothing
  // and says nothing rather than invent a rule.
}

void command_look(HWND box, Room* room, Creature* player, char* line) {
  if (room == nullptr || line == nullptr) return;
  if (line[0] == '\0') {
    show_room(box, room);
    return;
  }
  char* text = line;
  if (std::strlen(text) > 4 && std::strncmp(text, "at ", 3) == 0) text += 3;
  if (std::strlen(text) > 4 && std::strncmp(text, "in ", 3) == 0) {
    look_in_container(box, room, player, text + 3);
  } else {
    look_at_thing(box, room, player, text);
  }
}

void command_attack(HWND box, Creature* player, char* line) {
  if (player == nullptr || line == nullptr) return;
  if (line[0] == '\0') {
    output(box, "What do you want to attack?");
    return;
  }
  char* name = line;
  int16_t counter = determine_ordinal(&name);
  // The target only lets the attack go on; no blow is struck yet.
  if (find_creature_in_room(name, player->room, &counter) == nullptr) {
    output(box, "What do you want to attack?");
    return;
  }
  player->in_combat = 1;

  Item* weapon = nullptr;
  if (player->right_hand != nullptr && player->left_hand != nullptr) {
    // A bow needs both hands; the left hand is looked at first.
    if (player->left_hand->item_kind == kItemKindBow) {
      output(box, "You cannot fire a bow with something in your right hand.");
      return;
    }
    if (player->right_hand->item_kind == kItemKindBow) {
      output(box, "You cannot fire a bow with something in your left hand.");
      return;
    }
    weapon = player->right_hand;
  } else if (player->right_hand != nullptr) {
    weapon = player->right_hand;
  } else {
    weapon = player->left_hand;
  }
  // Both traces always read the right side, whichever hand holds the weapon.
  calculate_attack_speed(box, player, weapon, 1);
  calculate_chance_to_hit(box, player, 1);
}

void command_health(HWND box, Creature* player) {
  if (player != nullptr) display_health(box, player);
}
