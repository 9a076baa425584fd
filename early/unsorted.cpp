/*
 * Makes the records of the game world, finds them by name and works out the figures of the combat
 * trace. The constructors get cleared memory through new_record, so a fresh record has null links
 * and zero counts until its caller fills them in. The lookups follow those null-ended links and
 * return the record in place. The attack speed starts from a base, adds weapon and dexterity
 * terms, then scales the sum by lost endurance, writing each stage to the box.
 */
#include "early/unsorted.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "common/error.h"

namespace {

constexpr const char* MODULE_PATH = "src/unsorted";

// A text longer than its field is cut to fit; the field always ends in a zero.
template <std::size_t N>
void copy_text(char (&field)[N], const char* text) {
  // N comes from the array itself, so the limit follows the field's declared size: a 300-character
  // name in a 256-byte field keeps its first 255 characters. A null text gives an empty field.
  std::snprintf(field, N, "%s", text != nullptr ? text : "");
}

// One zero-filled record, or nullptr after the constructor's report.
template <typename Record>
Record* new_record(const char* kind, const char* failure, int line) {
  auto* record = static_cast<Record*>(allocate_record(sizeof(Record), kind));
  if (record == nullptr) {
    error(failure, MODULE_PATH, line);
    return nullptr;
  }
  // Clearing comes before any field is set: list walks stop at a null link, and
  // calculate_attack_speed takes three zero weapon_stats to mean no weight term.
  std::memset(record, 0, sizeof(Record));
  return record;
}

bool name_begins_with(const char* name, const char* text) {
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

Creature* create_creature(const char* name) {
  auto* creature =
      new_record<Creature>("creature", "Failed to allocate memory for the player structure.", 24);
  if (creature == nullptr) return nullptr;
  copy_text(creature->name, name);
  // Attributes, both endurance figures and every list start at zero; so does
  // perspective, which nothing in this edition reads.
  creature->reserved_code = 2;
  creature->reserved_figure = 100.0f;
  return creature;
}

// weapon_stats stays at zero, so armour held in the right hand does not change the attack speed.
Item* create_armor(const char* name, const char* description) {
  auto* item =
      new_record<Item>("item", "Failed to allocate memory for the equipment structure.", 121);
  if (item == nullptr) return nullptr;
  copy_text(item->name, name);
  copy_text(item->description, description);
  item->item_type = 4;
  item->reserved_code = 2;
  item->weight = 20.0f;
  static constexpr float figures[25] = {100, 0,   0, 0, 0, 0, 100, 100, 100, 100, 0, 100, 0,
                                        100, 100, 0, 0, 0, 0, 0,   0,   0,   0,   0, 0};
  // The copy takes its size from the table, so the table and reserved_figures must keep the same
  // number of entries.
  std::memcpy(item->reserved_figures, figures, sizeof figures);
  item->reserved_marks[0] = 4;
  item->reserved_marks[1] = 3;
  item->reserved_ratings[0] = 25.0f;
  item->reserved_ratings[1] = 15.0f;
  item->reserved_ratings[2] = 45.0f;
  return item;
}

Room* create_room(const char* name, const char* description) {
  auto* room =
      new_record<Room>("room", "Failed to allocate memory for the equipment structure.", 178);
  if (room == nullptr) return nullptr;
  copy_text(room->name, name);
  copy_text(room->description, description);
  room->max_creatures = 3;
  return room;
}

// The spawn clock takes the interval in seconds and the chance as the lowest winning roll from 1
// to 100: with 25, the rolls 25 to 100 succeed, 76 of the 100.
SpawnGroup* create_spawn(const char* name, double spawn_interval, double reserved_interval,
                         float spawn_chance, float reserved_chance) {
  auto* group = new_record<SpawnGroup>("spawn_group", "", 207);
  if (group == nullptr) return nullptr;
  copy_text(group->name, name);
  group->spawn_interval = spawn_interval;
  group->reserved_interval = reserved_interval;
  group->spawn_chance = spawn_chance;
  group->reserved_chance = reserved_chance;
  return group;
}

Creature* find_creature_in_room(const char* text, Room* room) {
  if (room == nullptr || text == nullptr) return nullptr;
  Creature* found = first_named(room->players, text);
  // A matching player hides a creature whose name begins the same way.
  return found != nullptr ? found : first_named(room->creatures, text);
}

Item* find_item_in_room(const char* text, Room* room) {
  if (room == nullptr || text == nullptr) return nullptr;
  Item* found = first_named(room->items, text);
  return found != nullptr ? found : first_named(room->extra_items, text);
}

Item* find_item_in_hands(const char* text, Creature* creature) {
  if (creature == nullptr || text == nullptr) return nullptr;
  for (Item* hand : {creature->right_hand, creature->left_hand}) {
    if (hand != nullptr && name_begins_with(hand->name, text)) return hand;
  }
  return nullptr;
}

Item* find_item_in_inventory(const char* text, Item* list) {
  if (text == nullptr) return nullptr;
  for (Item* item = list; item != nullptr; item = item->next) {
    if (name_begins_with(item->name, text)) return item;
    // A container's contents are tried before the next item in the list. The search stops at this
    // depth, so an item in a bag inside another bag is not found.
    Item* inside = first_named(item->contents, text);
    if (inside != nullptr) return inside;
  }
  return nullptr;
}

double calculate_attack_speed(HWND box, const Creature* creature) {
  double speed = 0.25;
  output(box, "attack speed = %lf\r\n", speed);

  // A figure that is not a number compares unequal to zero, so it counts.
  const Item* weapon = creature->right_hand;
  if (creature->strength > 0 && weapon != nullptr &&
      (weapon->weapon_stats[0] != 0.0f || weapon->weapon_stats[1] != 0.0f ||
       weapon->weapon_stats[2] != 0.0f)) {
    // With strength 8 and a weapon of weight 20 this adds ln 20 / ln 8, about 1.44, to the base of
    // 0.25.
    speed += std::log(static_cast<double>(weapon->weight)) / std::log(creature->strength);
  }
  output(box, "attack speed = %lf (after applying weapon weight & strength modifier)\r\n", speed);

  // No guard: a dexterity of 1 divides by zero, as in vorlindar's trace.
  speed += 1.0 / (10.0 * std::log(creature->dexterity));
  output(box, "attack speed = %lf (after applying dexterity modifier)\r\n", speed);

  const double max_endurance = creature->max_endurance;
  // Full endurance multiplies by 1 and none by 2, so 40 left of 80 gives 1.5. The factor covers
  // the whole sum, so it has to follow the additions.
  speed *= (max_endurance - creature->endurance) / max_endurance + 1.0;
  output(box, "attack speed = %lf (after applying endurance modifier)\r\n", speed);

  // The early records have no skills, so this step leaves the figure alone.
  output(box, "attack speed = %lf (after applying weapon skill modifier)\r\n", speed);
  return speed;
}

double calculate_chance_to_hit(HWND box) {
  const double chance = 0.0;
  output(box, "chance to hit = %lf\r\n", chance);
  return chance;
}
