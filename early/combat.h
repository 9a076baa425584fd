// The early edition's two combat traces.
#pragma once

#include "early/world.h"
#include "platform/win32.h"

// Writes the five-line attack-speed trace and returns the final figure. The
// weapon is whatever the creature holds in its right hand.
double calculate_attack_speed(HWND box, const Creature* creature);
// Writes a single line with the figure 0 and returns 0.
double calculate_chance_to_hit(HWND box);
