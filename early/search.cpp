/*
 * Finds creatures and items by the start of their names, walking the linked lists that rooms,
 * creatures and items hold. The room lookups try one list and fall back to a second, the hand
 * lookup tests two pointers, and the inventory lookup also goes one level into containers. Results
 * point at the live records, which stay linked where they are.
 */
#include "early/search.h"

#include <cstring>
#include <initializer_list>

namespace {

bool name_begins_with(const char* name, const char* text) {
  // The length of the typed text bounds the comparison: "hel" matches "helmet", but "helmets" does
  // not.
  return std::strncmp(name, text, std::strlen(text)) == 0;
}

template <typename Record>
Record* first_named(Record* list, const char* text) {
  for (Record* record = list; record != nullptr; record = record->next) {
    if (name_begins_with(record->name, text)) return record;
  }
  return nullptr;
}

}  // namespace

Creature* find_creature_in_room(const char* text, Room* room) {
  if (room == nullptr || text == nullptr) return nullptr;
  Creature* found = first_named(room->players, text);
  return found != nullptr ? found : first_named(room->creatures, text);
}

Item* find_item_in_room(const char* text, Room* room) {
  if (room == nullptr || text == nullptr) return nullptr;
  Item* found = first_named(room->items, text);
  return found != nullptr ? found : first_named(room->extra_items, text);
}

Item* find_item_in_hands(const char* text, Creature* creature) {
  if (creature == nullptr || text == nullptr) return nullptr;
  // The right hand wins when both match.
  for (Item* hand : {creature->right_hand, creature->left_hand}) {
    if (hand != nullptr && name_begins_with(hand->name, text)) return hand;
  }
  return nullptr;
}

Item* find_item_in_inventory(const char* text, Item* list) {
  if (text == nullptr) return nullptr;
  for (Item* item = list; item != nullptr; item = item->next) {
    if (name_begins_with(item->name, text)) return item;
    Item* inside = first_named(item->contents, text);
    if (inside != nullptr) return inside;
  }
  return nullptr;
}
