// The health of a creature: its vitality, its injured body parts and the
// health report that names them.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "src/world.h"

float calculate_vitality(const Creature* creature);
int32_t get_number_of_injured_body_parts(const Creature* creature);
// Writes one clause of the injury sentence; returns 1 when it wrote one.
int32_t display_body_part_health(HWND box, const Creature* creature, const char* part_name,
                                 float condition, int32_t position, int32_t total);
// The health report; stores the recomputed vitality in the creature.
void display_health(HWND box, Creature* creature);

// The words the health report chooses by figure: null where a figure (below 0,
// above 100, not a number) has none.
const char* condition_word(float condition);
const char* vitality_phrase(float vitality);
const char* fatigue_phrase(float fatigue);
