// The early edition's combat traces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/console_writer.h"
#include "early/combat.h"
#include "early/scene.h"
#include "early/world.h"
#include "early_records.h"
#include "tests/stdout_capture.h"

namespace {

using early_test::Records;

// Standard output written by output() with no box, starting from column 0.
class TraceTest : public testing::Test {
 protected:
  // The writer's state outlives a single test, so it is put back here before each one; text left
  // over from an earlier test cannot shift the column.
  void SetUp() override { set_output_state({0, 0}); }
};

// The player as the opening scene leaves it.
Creature* opening_player(Records& r) {
  // The record belongs to r, so the returned pointer must not be used after r is gone.
  Creature* player = r.creature("Halvek");
  set_up_player(player);
  // Boots in the right hand carry no weapon stats, so the weapon step adds nothing and the speed
  // stays at 0.25 there.
  player->right_hand = r.item("boots", "a pair of moccassin boots");
  return player;
}

// Builds the expected five lines from the running speed after each step, rounded to six decimals
// as the game prints it.
std::string trace(double a, double b, double c, double d, double e) {
  char text[1024];
  snprintf(text, sizeof text,
           "Attack speed = %lf\r\n"
           "Attack speed = %lf (after applying weapon weight & strength modifier)\r\n"
           "Attack speed = %lf (after applying dexterity modifier)\r\n"
           "Attack speed = %lf (after applying endurance modifier)\r\n"
           "Attack speed = %lf (after applying weapon skill modifier)\r\n",
           a, b, c, d, e);
  return text;
}

TEST_F(TraceTest, AttackSpeedOfTheOpeningPlayer) {
  Records r;
  Creature* player = opening_player(r);
  StreamCapture out(stdout);
  const double speed = calculate_attack_speed(nullptr, player);
  EXPECT_EQ(out.finish(),
            "Attack speed = 0.250000\r\n"
            "Attack speed = 0.250000 (after applying weapon weight & strength modifier)\r\n"
            "Attack speed = 0.298090 (after applying dexterity modifier)\r\n"
            "Attack speed = 0.298090 (after applying endurance modifier)\r\n"
            "Attack speed = 0.298090 (after applying weapon skill modifier)\r\n");
  // The trace shows six decimals only, so the returned value is checked apart. With dexterity 8, 1
  // / (10 * ln 8) is about 0.048090, which gives 0.298090.
  EXPECT_NEAR(speed, 0.25 + 1.0 / (10.0 * std::log(8.0)), 1e-12);
}

TEST_F(TraceTest, AttackSpeedWeighsARealWeaponHeldInTheRightHand) {
  Records r;
  Creature* player = opening_player(r);
  // One stat above zero is enough to make the boots count as a weapon. The step then adds ln 20 /
  // ln 8, about 1.440643, taking 0.25 to 1.690643; endurance 40 later multiplies 1.738733 by 1.5.
  player->right_hand->weapon_stats[2] = 1.0f;
  player->endurance = 40.0f;
  StreamCapture out(stdout);
  const double speed = calculate_attack_speed(nullptr, player);
  EXPECT_EQ(out.finish(), trace(0.25, 1.690643, 1.738733, 2.608099, 2.608099));
  EXPECT_NEAR(speed, (0.25 + std::log(20.0) / std::log(8.0) + 1.0 / (10.0 * std::log(8.0))) * 1.5,
              1e-12);
}

TEST_F(TraceTest, AttackSpeedIgnoresTheLeftHandAndWeakArms) {
  Records r;
  Creature* player = opening_player(r);
  Item* sword = r.item("sword");
  sword->weapon_stats[0] = 5.0f;
  player->left_hand = sword;
  EXPECT_NEAR(calculate_attack_speed(nullptr, player), 0.298090, 1e-6);
  player->right_hand = sword;
  player->left_hand = nullptr;
  // With strength 0 the weapon step is skipped, although the sword is now in the right hand.
  player->strength = 0;
  EXPECT_NEAR(calculate_attack_speed(nullptr, player), 0.298090, 1e-6);
  // A figure that is not a number counts as a real weapon stat.
  player->strength = 8;
  sword->weapon_stats[0] = NAN;
  // Same sum as for a stat of 1.0 in the test above, before its endurance factor: the stat decides
  // whether the step applies, not how much it adds.
  EXPECT_NEAR(calculate_attack_speed(nullptr, player), 1.738733, 1e-6);
}

TEST_F(TraceTest, AttackSpeedOfAFreshCreatureIsNotANumber) {
  Records r;
  Creature* goblin = r.creature("goblin");
  StreamCapture out(stdout);
  const double speed = calculate_attack_speed(nullptr, goblin);
  const std::string text = out.finish();
  EXPECT_TRUE(std::isnan(speed));
  // Dexterity 0 adds the reciprocal of minus infinity; endurance 0 of 0 then
  // divides 0 by 0.
  EXPECT_NE(text.find("= 0.250000 (after applying dexterity modifier)"), std::string::npos);
  // Matched without the "= " before it, since the C library may print the value as "-nan".
  EXPECT_NE(text.find("nan (after applying endurance modifier)"), std::string::npos);
  EXPECT_NE(text.find("nan (after applying weapon skill modifier)"), std::string::npos);
}

TEST_F(TraceTest, AttackSpeedWithDexterityOneIsInfinite) {
  Records r;
  Creature* player = opening_player(r);
  // The logarithm of 1 is 0, so the dexterity step divides 1 by 0 and the later steps leave the
  // result infinite.
  player->dexterity = 1;
  StreamCapture out(stdout);
  EXPECT_TRUE(std::isinf(calculate_attack_speed(nullptr, player)));
  EXPECT_NE(out.finish().find("= inf (after applying dexterity modifier)"), std::string::npos);
}

TEST_F(TraceTest, ChanceToHitIsAlwaysZero) {
  StreamCapture out(stdout);
  EXPECT_EQ(calculate_chance_to_hit(nullptr), 0.0);
  EXPECT_EQ(out.finish(), "Chance to hit = 0.000000\r\n");
}

}  // namespace
