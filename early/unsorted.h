// The early edition's world: its smaller records, their constructors, the
// name lookups (no ordinal words, no lowering of the typed text) and its two
// combat traces.
#pragma once

#include <cstdint>

#include "platform/win32.h"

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

// Each lookup returns the first record whose name begins with the whole of
// `text`, compared byte for byte (so case matters and "" matches the first
// record met), or nullptr; a null text or place finds nothing.
Creature* find_creature_in_room(const char* text, Room* room);
Item* find_item_in_room(const char* text, Room* room);
Item* find_item_in_hands(const char* text, Creature* creature);
// Each item of the list, then the items directly inside it.
Item* find_item_in_inventory(const char* text, Item* list);

// Writes the five-line attack-speed trace and returns the final figure. The
// weapon is whatever the creature holds in its right hand.
double calculate_attack_speed(HWND box, const Creature* creature);
// Writes a single line with the figure 0 and returns 0.
double calculate_chance_to_hit(HWND box);
