// Combat: the weapon skill a creature fights with, and the traces of attack
// speed and chance to hit, each written step by step to the output box. The
// returned figures are not used by any command yet.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "src/world.h"

// The skill the creature has with what it holds in `hand` (1 = right, any
// other value = left).
float get_weapon_skill(const Creature* creature, int32_t hand);

// `weapon` drives only the weight and strength step; `hand` (1 = right, any
// other value = left) chooses the arm chain and the skill looked up.
double calculate_attack_speed(HWND box, const Creature* creature, const Item* weapon, int32_t hand);

// Writes five lines, the last without a line end.
double calculate_chance_to_hit(HWND box, const Creature* creature, int32_t hand);
