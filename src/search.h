// Finding things by name: the ordinal words of a typed line ("second goblin")
// and the searches through a room, a creature's hands and an item list.
#pragma once

#include <cstdint>

#include "src/world.h"

// Reads a leading ordinal word ("first ", "other ", "second " ... "tenth ")
// from *text: returns its value and advances *text past it, or returns 1 and
// leaves *text alone.
int16_t determine_ordinal(char** text);

// The searches pick the *counter-th candidate whose name begins with `text`,
// counting down *counter on every earlier match, so that one counter passed
// through several searches selects the n-th match across all of them. Each
// lowers the first character of `text` in place (unless its place is null).
Creature* find_creature_in_room(char* text, Room* room, int16_t* counter);
Item* find_item_in_room(char* text, Room* room, int16_t* counter);
Item* find_item_in_hands(char* text, Creature* creature, int16_t* counter);
// Walks `list` and, after each item, the items of its contents (one level).
Item* find_item_in_inventory(char* text, Item* list, int16_t* counter);
