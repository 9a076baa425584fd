// The early edition's name lookups: no ordinal words, no lowering of the typed
// text.
#pragma once

#include "early/world.h"

// Each lookup returns the first record whose name begins with the whole of
// `text`, compared byte for byte (so case matters and "" matches the first
// record met), or nullptr; a null text or place finds nothing.
Creature* find_creature_in_room(const char* text, Room* room);
Item* find_item_in_room(const char* text, Room* room);
Item* find_item_in_hands(const char* text, Creature* creature);
// Each item of the list, then the items directly inside it.
Item* find_item_in_inventory(const char* text, Item* list);
