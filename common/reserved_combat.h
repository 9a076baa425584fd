// Combat figures that have a place in the design but no rules yet: each gives
// 0 and nothing calls them. Shared by both programs.
#pragma once

double calculate_chance_to_evade();
double calculate_chance_to_parry();
double calculate_chance_to_block();
double calculate_damage();
double calculate_damage_reduction();
