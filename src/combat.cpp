/*
 * Turns a creature's arm, stored vitality, attributes and weapon skill into two running figures,
 * and prints each one at its start and after every step. Both traces walk the same arm table and
 * use the same skill lookup, but weigh the steps differently. Nothing here changes the creature:
 * vitality is read as last stored, not recomputed. The steps mix sums with a product, so their
 * order decides the result.
 */
#include "src/combat.h"

#include <cmath>

#include "common/console_writer.h"

namespace {

// The logarithm of a part's condition is divided by `divisor`, so a larger one makes the part
// count for less: at condition 50 a hand takes 0.046 off the attack speed, a thumb 0.028.
struct ChainLink {
  BodyPart right;
  BodyPart left;
  double divisor;
};

// One arm from the shoulder to the thumb, in the order the traces apply it.
const ChainLink kArmChain[] = {
    {kBodyRightShoulder, kBodyLeftShoulder, 15.0}, {kBodyRightBicep, kBodyLeftBicep, 15.0},
    {kBodyRightForearm, kBodyLeftForearm, 15.0},   {kBodyRightElbow, kBodyLeftElbow, 15.0},
    {kBodyRightWrist, kBodyLeftWrist, 15.0},       {kBodyRightHand, kBodyLeftHand, 15.0},
    {kBodyRightPalm, kBodyLeftPalm, 20.0},         {kBodyRightFingers, kBodyLeftFingers, 25.0},
    {kBodyRightThumb, kBodyLeftThumb, 25.0},
};

double arm_condition(const Creature* creature, const ChainLink& link, int32_t hand) {
  return creature->body_parts[hand == 1 ? link.right : link.left];
}

// A value that is not a number counts as set.
bool has_weapon_stats(const Item* weapon) {
  return weapon->weapon_stats[0] != 0.0f || weapon->weapon_stats[1] != 0.0f ||
         weapon->weapon_stats[2] != 0.0f;
}

}  // namespace

float get_weapon_skill(const Creature* creature, int32_t hand) {
  const Item* item = hand == 1 ? creature->right_hand : creature->left_hand;
  if (item == nullptr) return creature->skills[0];
  const int16_t type = static_cast<int16_t>(item->item_type);
  // Types 11 to 21 map to skills 1 to 11, so type 14 reads skills[4]. Other types fall back to
  // slot 0, as an empty hand does.
  if (type >= 11 && type <= 21) return creature->skills[type - 10];
  return creature->skills[0];
}

// Degenerate inputs (a part at 0, a dexterity of 1, an empty endurance pool)
// are not screened: they follow floating-point arithmetic and the infinite or
// not-a-number figure is printed as the runtime spells it.
double calculate_attack_speed(HWND box, const Creature* creature, const Item* weapon,
                              int32_t hand) {
  double speed = 1.0;
  output(box, "attack speed = %lf\r\n", speed);

  for (const ChainLink& link : kArmChain) {
    // A part at 100 adds log(1) = 0 and a lower one subtracts. With the whole arm at 50 the nine
    // links take about 0.37 off.
    speed += std::log(arm_condition(creature, link, hand) / 100.0) / link.divisor;
  }
  output(box, "attack speed = %lf (after applying limb status modifier)\r\n", speed);

  const double vitality = creature->vitality;
  if (vitality < 100.0) speed += std::log(vitality / 100.0) / 5.0;
  output(box, "attack speed = %lf (after applying overall health status modifier)\r\n", speed);

  // The quotient is the logarithm of the weight to the base of the strength: weight 10 at strength
  // 100 adds 0.5. Without a weapon the figure stays as it was, but its line is still printed.
  if (creature->strength > 0 && weapon != nullptr && has_weapon_stats(weapon)) {
    speed += std::log(static_cast<double>(weapon->weight)) /
             std::log(static_cast<double>(creature->strength));
  }
  output(box, "attack speed = %lf (after applying weapon weight & strength modifier)\r\n", speed);

  speed += 1.0 / (10.0 * std::log(static_cast<double>(creature->dexterity)));
  output(box, "attack speed = %lf (after applying dexterity modifier)\r\n", speed);

  const double max_endurance = creature->max_endurance;
  const double endurance = creature->endurance;
  // Scales everything summed so far: by 1 at full endurance, 1.5 at half. The skill term is added
  // afterwards and so is not scaled.
  speed *= (max_endurance - endurance) / max_endurance + 1.0;
  output(box, "attack speed = %lf (after applying endurance modifier)\r\n", speed);

  speed = static_cast<double>(get_weapon_skill(creature, hand)) * 0.0001 + speed;
  output(box, "attack speed = %lf (after applying weapon skill modifier)\r\n", speed);
  return speed;
}

double calculate_chance_to_hit(HWND box, const Creature* creature, int32_t hand) {
  double chance = 100.0;
  output(box, "to hit chance = %lf\r\n", chance);

  for (const ChainLink& link : kArmChain) {
    chance += (std::log(arm_condition(creature, link, hand) / 100.0) * 100.0) / link.divisor;
  }
  output(box, "to hit chance = %lf (after applying limb status modifier)\r\n", chance);

  const double vitality = creature->vitality;
  if (vitality < 100.0) chance += std::log(vitality / 100.0) * 10.0;
  output(box, "to hit chance = %lf (after applying overall health status modifier)\r\n", chance);

  // Skill 0 halves the chance and skill 100 leaves it as it is. The dexterity bonus comes after
  // this product, and nothing caps the sum: an unhurt creature with skill 100 and dexterity 10
  // ends near 104.6.
  chance *= static_cast<double>(get_weapon_skill(creature, hand)) * 0.005 + 0.5;
  output(box, "to hit chance = %lf (after applying weapon skill modifier)\r\n", chance);

  if (creature->dexterity > 0) chance += 2.0 * std::log(static_cast<double>(creature->dexterity));
  // No line end: the blank lines the loop writes after the command end it.
  output(box, "to hit chance = %lf (after applying dexterity modifier)", chance);
  return chance;
}
