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
  kBodyScalp,
  kBodyForehead,
  kBodyLeftEar,
  kBodyRightEar,
  kBodyLeftEye,
  kBodyRightEye,
  kBodyNose,
  kBodyLips,
  kBodyLeftCheek,
  kBodyRightCheek,
  kBodyChin,
  kBodyJaw,
  kBodyNeck,
  kBodyLeftShoulder,
  kBodyRightShoulder,
  kBodyChest,
  kBodyBack,
  kBodyButt,
  kBodyAbdomen,
  kBodyGroin,
  kBodyLeftBicep,
  kBodyRightBicep,
  kBodyLeftForearm,
  kBodyRightForearm,
  kBodyLeftWrist,
  kBodyRightWrist,
  kBodyLeftElbow,
  kBodyRightElbow,
  kBodyLeftHand,
  kBodyRightHand,
  kBodyLeftPalm,
  kBodyRightPalm,
  kBodyLeftFingers,
  kBodyRightFingers,
  kBodyLeftThumb,
  kBodyRightThumb,
  kBodyLeftThigh,
  kBodyRightThigh,
  kBodyLeftCalf,
  kBodyRightCalf,
  kBodyLeftKneecap,
  kBodyRightKneecap,
  kBodyLeftShin,
  kBodyRightShin,
  kBodyLeftAnkle,
  kBodyRightAnkle,
  kBodyLeftHeel,
  kBodyRightHeel,
  kBodyLeftFoot,
  kBodyRightFoot,
  kBodyLeftToes,
  kBodyRightToes,
  kBodyPartCount
};

// The printed name of each body part, indexed by BodyPart.
extern const char* const body_part_names[kBodyPartCount];

constexpr int kNameSize = 256;
constexpr int kDescriptionSize = 1024;
constexpr int kSkillCount = 17;

// perspective value of the player, narrated in the second person.
constexpr int32_t kPerspectivePlayer = 0;
// item_kind values with a meaning.
constexpr int32_t kItemKindContainer = 2;
constexpr int32_t kItemKindBow = 20;

// One entry of a creature's reserved tables; nothing reads them yet.
struct ReservedEntry {
  char text[kNameSize];
  int32_t value;
};

struct Creature {
  char name[kNameSize];
  char description[kDescriptionSize];
  ReservedEntry reserved_table_1[256];
  ReservedEntry reserved_table_2[256];
  ReservedEntry reserved_table_3[256];
  int32_t perspective;  // kPerspectivePlayer for the player, anything else for others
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
  float body_parts[kBodyPartCount];  // percent, 100 = unhurt
  Item* right_hand;
  Item* left_hand;
  Item* inventory;
  Item* equipment;
  float skills[kSkillCount];
  int32_t reserved_values[35];
  int32_t in_combat;
  Creature* next;
};

struct Item {
  char name[kNameSize];
  char description[kDescriptionSize];
  int32_t item_type;  // weapon type: 11 to 21 select a skill
  int32_t item_kind;  // kItemKindContainer, kItemKindBow or 0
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
  char name[kNameSize];
  char description[kDescriptionSize];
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
  char name[kNameSize];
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
