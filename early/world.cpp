/*
 * Builds the creatures, items, rooms and spawn groups that the scene and the spawn clock work on.
 * Each constructor takes a cleared record from new_record, gives up with nullptr if there is none,
 * then copies its texts and sets the fields that must not be zero. The caller receives an unlinked
 * record and has to put it in a list or release it.
 */
#include "early/world.h"

#include <cstdio>
#include <cstring>

#include "common/alloc.h"
#include "common/error.h"

namespace {

const char* const kReportPath = "src/unsorted";

// A text longer than its field is cut to fit; the field always ends in a zero.
template <std::size_t N>
void copy_text(char (&field)[N], const char* text) {
  // The "%s" keeps a per cent sign in a name or description from being read as a format.
  std::snprintf(field, N, "%s", text != nullptr ? text : "");
}

// One zero-filled record, or nullptr after the constructor's report.
template <typename Record>
Record* new_record(const char* kind, const char* failure, int line) {
  auto* record = static_cast<Record*>(allocate_record(sizeof(Record), kind));
  if (record == nullptr) {
    error(failure, kReportPath, line);
    return nullptr;
  }
  // The zero fill is what makes every link null and every count 0, so the constructors set only
  // the exceptions.
  std::memset(record, 0, sizeof(Record));
  return record;
}

}  // namespace

// The new creature stands in no room and no list; the caller sets room and next.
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
  // With creature_count at 0, the spawn clock can add three goblins before it finds the room full.
  room->max_creatures = 3;
  return room;
}

// spawn_timer stays at zero, so the first roll waits for a full spawn_interval to build up.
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
