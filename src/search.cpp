#include "src/search.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace {

// Whether `name` begins with the whole of `text` (case-sensitive).
bool name_begins_with(const char* name, const char* text) {
  return std::strncmp(name, text, std::strlen(text)) == 0;
}

// The countdown shared by all searches: a match either is the one asked for
// or uses up one step of the counter. A counter at 0 or below selects nothing.
bool select_match(const char* name, const char* text, int16_t* counter) {
  if (!name_begins_with(name, text) || *counter <= 0) return false;
  if (*counter == 1) return true;
  --*counter;
  return false;
}

// The search text is matched with its first letter lowered, so that 'Goblin'
// finds 'goblin'; the change is made in the caller's buffer on purpose.
void lower_first_character(char* text) {
  text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
}

struct OrdinalWord {
  const char* word;
  int16_t value;
};

// Tested in this order; each word carries the blank that must follow it.
const OrdinalWord kOrdinalWords[] = {
    {"first ", 1}, {"other ", 2},   {"second ", 2}, {"third ", 3}, {"fourth ", 4}, {"fifth ", 5},
    {"sixth ", 6}, {"seventh ", 7}, {"eighth ", 8}, {"ninth ", 9}, {"tenth ", 10},
};

}  // namespace

int16_t determine_ordinal(char** text) {
  for (const OrdinalWord& ordinal : kOrdinalWords) {
    const std::size_t length = std::strlen(ordinal.word);
    // strncmp stops at the first difference, so a shorter text is never
    // read past its end.
    if (std::strncmp(*text, ordinal.word, length) == 0) {
      *text += length;
      return ordinal.value;
    }
  }
  return 1;
}

Creature* find_creature_in_room(char* text, Room* room, int16_t* counter) {
  if (room == nullptr) return nullptr;
  lower_first_character(text);
  for (Creature* list : {room->players, room->creatures}) {
    for (Creature* creature = list; creature != nullptr; creature = creature->next) {
      if (select_match(creature->name, text, counter)) return creature;
    }
  }
  return nullptr;
}

Item* find_item_in_room(char* text, Room* room, int16_t* counter) {
  if (room == nullptr) return nullptr;
  lower_first_character(text);
  for (Item* list : {room->items, room->extra_items}) {
    for (Item* item = list; item != nullptr; item = item->next) {
      if (select_match(item->name, text, counter)) return item;
    }
  }
  return nullptr;
}

Item* find_item_in_hands(char* text, Creature* creature, int16_t* counter) {
  if (creature == nullptr) return nullptr;
  lower_first_character(text);
  for (Item* item : {creature->right_hand, creature->left_hand}) {
    if (item != nullptr && select_match(item->name, text, counter)) return item;
  }
  return nullptr;
}

Item* find_item_in_inventory(char* text, Item* list, int16_t* counter) {
  if (list == nullptr) return nullptr;
  lower_first_character(text);
  for (Item* item = list; item != nullptr; item = item->next) {
    if (select_match(item->name, text, counter)) return item;
    for (Item* inner = item->contents; inner != nullptr; inner = inner->next) {
      if (select_match(inner->name, text, counter)) return inner;
    }
  }
  return nullptr;
}
