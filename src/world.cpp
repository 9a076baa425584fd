#include "src/world.h"

#include <cstring>
#include <initializer_list>

#include "common/alloc.h"
#include "common/error.h"
#include "src/health.h"

namespace {

const char* const kReportPath = "src/unsorted";

// Copies `source` into a field of `size` bytes. A text longer than the field
// is cut to fit rather than refused: the callers pass short fixed texts, and
// a shortened name still works as a keyword, while nothing is ever written
// past the field.
void copy_text(char* field, std::size_t size, const char* source) {
  if (source == nullptr) source = "";
  std::size_t length = std::strlen(source);
  if (length > size - 1) length = size - 1;
  std::memcpy(field, source, length);
  field[length] = '\0';
}

}  // namespace

const char* const body_part_names[kBodyPartCount] = {
    "scalp",        "forehead",      "left ear",     "right ear",     "left eye",
    "right eye",    "nose",          "lips",         "left cheek",    "right cheek",
    "chin",         "jaw",           "neck",         "left shoulder", "right shoulder",
    "chest",        "back",          "butt",         "abdomen",       "groin",
    "left bicep",   "right bicep",   "left forearm", "right forearm", "left wrist",
    "right wrist",  "left elbow",    "right elbow",  "left hand",     "right hand",
    "left palm",    "right palm",    "left fingers", "right fingers", "left thumb",
    "right thumb",  "left thigh",    "right thigh",  "left calf",     "right calf",
    "left kneecap", "right kneecap", "left shin",    "right shin",    "left ankle",
    "right ankle",  "left heel",     "right heel",   "left foot",     "right foot",
    "left toes",    "right toes",
};

Creature* create_creature(const char* name, double wander_seconds) {
  auto* creature = static_cast<Creature*>(allocate_record(sizeof(Creature), "creature"));
  if (creature == nullptr) {
    error("Failed to allocate memory for the player structure.", kReportPath, 23);
    return nullptr;
  }
  copy_text(creature->name, sizeof creature->name, name);
  creature->description[0] = '\0';
  // Only the first entry of each reserved table is set, so that making a
  // creature costs the same whatever the tables will hold.
  for (ReservedEntry* table :
       {creature->reserved_table_1, creature->reserved_table_2, creature->reserved_table_3}) {
    table[0].text[0] = '\0';
    table[0].value = 0;
  }
  creature->perspective = 2;
  creature->reserved_1 = 2;
  creature->reserved_2 = 100.0f;
  creature->room = nullptr;
  creature->wander_limit = static_cast<float>(wander_seconds);
  creature->wander_elapsed = 0.0f;
  creature->strength = 1;
  creature->dexterity = 1;
  creature->constitution = 1;
  creature->attribute_4 = 1;
  creature->attribute_5 = 1;
  creature->attribute_6 = 1;
  creature->attribute_7 = 1;
  creature->max_endurance = 10.0f;
  creature->endurance = 10.0f;
  for (float& part : creature->body_parts) part = 100.0f;
  // Every creature starts out hurt in the same five places.
  creature->body_parts[kBodyForehead] = 80.0f;
  creature->body_parts[kBodyChest] = 30.0f;
  creature->body_parts[kBodyRightHand] = 85.0f;
  creature->body_parts[kBodyRightFingers] = 95.0f;
  creature->body_parts[kBodyLeftFoot] = 70.0f;
  creature->right_hand = nullptr;
  creature->left_hand = nullptr;
  creature->inventory = nullptr;
  creature->equipment = nullptr;
  for (float& skill : creature->skills) skill = 0.0f;
  for (int32_t& value : creature->reserved_values) value = 0;
  creature->in_combat = 0;
  creature->next = nullptr;
  creature->vitality = calculate_vitality(creature);
  return creature;
}

Item* create_armor(const char* name, const char* description) {
  auto* item = static_cast<Item*>(allocate_record(sizeof(Item), "item"));
  if (item == nullptr) {
    error("Failed to allocate memory for the equipment structure.", kReportPath, 239);
    return nullptr;
  }
  copy_text(item->name, sizeof item->name, name);
  copy_text(item->description, sizeof item->description, description);
  item->item_type = 5;
  // Nothing ever sets the kind of an item; 0 makes every item plain gear,
  // neither a container nor a bow.
  item->item_kind = 0;
  item->reserved_1 = 2;
  item->weight = 20.0f;
  static const float kReservedStats[25] = {
      100.0f, 0.0f,   0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 100.0f, 100.0f, 0.0f, 100.0f, 0.0f,
      100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,   0.0f,   0.0f,   0.0f,   0.0f, 0.0f};
  std::memcpy(item->reserved_stats, kReservedStats, sizeof kReservedStats);
  item->reserved_codes[0] = 4;
  item->reserved_codes[1] = 3;
  item->contents = nullptr;
  item->reserved_3[0] = 25.0f;
  item->reserved_3[1] = 15.0f;
  item->reserved_3[2] = 45.0f;
  item->weapon_stats[0] = 0.0f;
  item->weapon_stats[1] = 0.0f;
  item->weapon_stats[2] = 0.0f;
  item->next = nullptr;
  return item;
}

Room* create_room(const char* name, const char* description) {
  auto* room = static_cast<Room*>(allocate_record(sizeof(Room), "room"));
  if (room == nullptr) {
    // The room shares the item constructor's report text.
    error("Failed to allocate memory for the equipment structure.", kReportPath, 296);
    return nullptr;
  }
  copy_text(room->name, sizeof room->name, name);
  copy_text(room->description, sizeof room->description, description);
  room->reserved_1 = 0;
  room->spawn_groups = nullptr;
  room->max_creatures = 3;
  room->creature_count = 0;
  room->players = nullptr;
  room->creatures = nullptr;
  room->items = nullptr;
  room->extra_items = nullptr;
  room->next = nullptr;
  return room;
}

SpawnGroup* create_spawn_group(const char* name, int16_t max_spawned, double spawn_interval,
                               double wander_time, float spawn_chance) {
  auto* group = static_cast<SpawnGroup*>(allocate_record(sizeof(SpawnGroup), "spawn_group"));
  if (group == nullptr) {
    // This report has no description of its own.
    error("", kReportPath, 325);
    return nullptr;
  }
  copy_text(group->name, sizeof group->name, name);
  group->spawned_count = 0;
  group->max_spawned = max_spawned;
  group->spawn_interval = spawn_interval;
  group->wander_time = wander_time;
  group->spawn_timer = 0.0;
  group->spawn_chance = spawn_chance;
  group->next = nullptr;
  return group;
}
