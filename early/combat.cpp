#include "early/combat.h"

#include <cmath>

#include "common/console_writer.h"

double calculate_attack_speed(HWND box, const Creature* creature) {
  double speed = 0.25;
  output(box, "attack speed = %lf\r\n", speed);

  // A figure that is not a number compares unequal to zero, so it counts.
  const Item* weapon = creature->right_hand;
  if (creature->strength > 0 && weapon != nullptr &&
      (weapon->weapon_stats[0] != 0.0f || weapon->weapon_stats[1] != 0.0f ||
       weapon->weapon_stats[2] != 0.0f)) {
    speed += std::log(static_cast<double>(weapon->weight)) / std::log(creature->strength);
  }
  output(box, "attack speed = %lf (after applying weapon weight & strength modifier)\r\n", speed);

  // No guard: a dexterity of 1 divides by zero, as in vorlindar's trace.
  speed += 1.0 / (10.0 * std::log(creature->dexterity));
  output(box, "attack speed = %lf (after applying dexterity modifier)\r\n", speed);

  const double max_endurance = creature->max_endurance;
  speed *= (max_endurance - creature->endurance) / max_endurance + 1.0;
  output(box, "attack speed = %lf (after applying endurance modifier)\r\n", speed);

  // The early records have no skills, so this step leaves the figure alone.
  output(box, "attack speed = %lf (after applying weapon skill modifier)\r\n", speed);
  return speed;
}

double calculate_chance_to_hit(HWND box) {
  const double chance = 0.0;
  output(box, "chance to hit = %lf\r\n", chance);
  return chance;
}
