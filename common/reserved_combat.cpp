/*
 * Every function here is a constant: no arguments, no shared state, result 0.0.
 */
#include "common/reserved_combat.h"

double calculate_chance_to_evade() {
  return 0.0;
}
double calculate_chance_to_parry() {
  return 0.0;
}
double calculate_chance_to_block() {
  return 0.0;
}
double calculate_damage() {
  return 0.0;
}
double calculate_damage_reduction() {
  return 0.0;
}
