// The early edition's world: its smaller records and their constructors.
#pragma once

#include <cstdint>

struct Room;

struct Item {
  char name[256];
  char description[1024];
  int32_t item_type;
  int32_t reserved_code;
  float weight;
  float reserved_figures[25];
  int32_t reserved_marks[2];
  Item* contents;
  float reserved_ratings[3];
  float weapon_stats[3];
  Item* next;
};

struct Creature {
  char name[256];
  char description[1024];
  char reserved_text_1[256];
  char reserved_text_2[256];
  int32_t perspective;
  int32_t reserved_code;
  float reserved_figure;
  Room* room;
  int16_t strength;
  int16_t dexterity;
  int16_t constitution;
  int16_t attribute_4;
  int16_t attribute_5;
  int16_t attribute_6;
  int16_t attribute_7;
  float max_endurance;
  float endurance;
  Item* right_hand;
  Item* left_hand;
  Item* inventory;
  Item* equipment;
  float reserved_run[52];
  int32_t in_combat;
  Creature* next;
};

struct SpawnGroup {
  char name[256];
  double spawn_interval;
  double reserved_interval;
  double spawn_timer;
  float spawn_chance;
  float reserved_chance;
  SpawnGroup* next;
};

struct Room {
  char name[256];
  char description[1024];
  int32_t reserved_code;
  SpawnGroup* spawn_groups;
  int32_t max_creatures;
  int32_t creature_count;
  Creature* players;
  Creature* creatures;
  Item* items;
  Item* extra_items;
  Room* next;
};

// Each constructor makes one zero-filled record and fills in its defaults; on
// a failed allocation it reports and returns nullptr. Texts longer than their
// field are cut to fit.
Creature* create_creature(const char* name);
Item* create_armor(const char* name, const char* description);
Room* create_room(const char* name, const char* description);
// `next` is left empty: the caller links the group into a room's list.
SpawnGroup* create_spawn(const char* name, double spawn_interval, double reserved_interval,
                         float spawn_chance, float reserved_chance);
