// The world of vorlindar: its records, the BodyPart table and the records'
// constructors.
//
// Every record is one heap block made by its constructor (see alloc.h) and
// released whole with release_record(). Texts are fixed-size and
// zero-terminated; lists are singly linked through `next`, newest first.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct Item;
struct Room;
struct SpawnGroup;

// Indices of Creature::body_parts. The order is that of the health report and
// of the vitality sum.
enum BodyPart : int32_t {
  BODY_SCALP,
  BODY_FOREHEAD,
  BODY_LEFT_EAR,
  BODY_RIGHT_EAR,
  BODY_LEFT_EYE,
  BODY_RIGHT_EYE,
  BODY_NOSE,
  BODY_LIPS,
  BODY_LEFT_CHEEK,
  BODY_RIGHT_CHEEK,
  BODY_CHIN,
  BODY_JAW,
  BODY_NECK,
  BODY_LEFT_SHOULDER,
  BODY_RIGHT_SHOULDER,
  BODY_CHEST,
  BODY_BACK,
  BODY_BUTT,
  BODY_ABDOMEN,
  BODY_GROIN,
  BODY_LEFT_BICEP,
  BODY_RIGHT_BICEP,
  BODY_LEFT_FOREARM,
  BODY_RIGHT_FOREARM,
  BODY_LEFT_WRIST,
  BODY_RIGHT_WRIST,
  BODY_LEFT_ELBOW,
  BODY_RIGHT_ELBOW,
  BODY_LEFT_HAND,
  BODY_RIGHT_HAND,
  BODY_LEFT_PALM,
  BODY_RIGHT_PALM,
  BODY_LEFT_FINGERS,
  BODY_RIGHT_FINGERS,
  BODY_LEFT_THUMB,
  BODY_RIGHT_THUMB,
  BODY_LEFT_THIGH,
  BODY_RIGHT_THIGH,
  BODY_LEFT_CALF,
  BODY_RIGHT_CALF,
  BODY_LEFT_KNEECAP,
  BODY_RIGHT_KNEECAP,
  BODY_LEFT_SHIN,
  BODY_RIGHT_SHIN,
  BODY_LEFT_ANKLE,
  BODY_RIGHT_ANKLE,
  BODY_LEFT_HEEL,
  BODY_RIGHT_HEEL,
  BODY_LEFT_FOOT,
  BODY_RIGHT_FOOT,
  BODY_LEFT_TOES,
  BODY_RIGHT_TOES,
  BODY_PART_COUNT
};

// The printed name of each body part, indexed by BodyPart.
extern const char* const body_part_names[BODY_PART_COUNT];

constexpr int NAME_SIZE = 256;
constexpr int DESCRIPTION_SIZE = 1024;
constexpr int SKILL_COUNT = 17;

// perspective value of the player, narrated in the second person.
constexpr int32_t PERSPECTIVE_PLAYER = 0;
// item_kind values with a meaning.
constexpr int32_t ITEM_KIND_CONTAINER = 2;
constexpr int32_t ITEM_KIND_BOW = 20;

// One entry of a creature's reserved tables; nothing reads them yet.
struct ReservedEntry {
  char text[NAME_SIZE];
  int32_t value;
};

struct Creature {
  char name[NAME_SIZE];
  char description[DESCRIPTION_SIZE];
  ReservedEntry reserved_table_1[256];
  ReservedEntry reserved_table_2[256];
  ReservedEntry reserved_table_3[256];
  int32_t perspective;  // PERSPECTIVE_PLAYER for the player, anything else for others
  int32_t reserved_1;
  float reserved_2;
  Room* room;
  float wander_limit;  // seconds; 0 never leaves
  float wander_elapsed;
  int16_t strength;
  int16_t dexterity;
  int16_t constitution;
  int16_t attribute_4;
  int16_t attribute_5;
  int16_t attribute_6;
  int16_t attribute_7;
  float max_endurance;
  float endurance;
  float vitality;
  float body_parts[BODY_PART_COUNT];  // percent, 100 = unhurt
  Item* right_hand;
  Item* left_hand;
  Item* inventory;
  Item* equipment;
  float skills[SKILL_COUNT];
  int32_t reserved_values[35];
  int32_t in_combat;
  Creature* next;
};

struct Item {
  char name[NAME_SIZE];
  char description[DESCRIPTION_SIZE];
  int32_t item_type;  // weapon type: 11 to 21 select a skill
  int32_t item_kind;  // ITEM_KIND_CONTAINER, ITEM_KIND_BOW or 0
  int32_t reserved_1;
  float weight;
  float reserved_stats[25];
  int32_t reserved_codes[2];
  Item* contents;
  float reserved_3[3];
  float weapon_stats[3];
  Item* next;
};

struct Room {
  char name[NAME_SIZE];
  char description[DESCRIPTION_SIZE];
  int32_t reserved_1;
  SpawnGroup* spawn_groups;
  int32_t max_creatures;
  int32_t creature_count;
  Creature* players;
  Creature* creatures;
  Item* items;
  Item* extra_items;
  Room* next;
};

struct SpawnGroup {
  char name[NAME_SIZE];
  int16_t spawned_count;
  int16_t max_spawned;
  double spawn_interval;  // seconds
  double wander_time;     // seconds, handed to create_creature
  double spawn_timer;     // seconds
  float spawn_chance;     // percent
  SpawnGroup* next;
};

// Constructors. Each allocates one record, fills in its defaults and returns
// it; on allocation failure it reports through error() and returns null.
// Texts longer than their field are cut to fit. None links the record anywhere.
Creature* create_creature(const char* name, double wander_seconds);
Item* create_armor(const char* name, const char* description);
Room* create_room(const char* name, const char* description);
SpawnGroup* create_spawn_group(const char* name, int16_t max_spawned, double spawn_interval,
                               double wander_time, float spawn_chance);
