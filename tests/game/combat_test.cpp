// The attack-speed and chance-to-hit traces, and the reserved figures.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/reserved_combat.h"
#include "src/combat.h"
#include "src/health.h"
#include "src/search.h"
#include "src/world.h"
#include "world_fixture.h"

namespace {

using world_test::written_by;

// Indexed by printed line: entry 0 is the starting figure, which has no suffix, and entry i is the
// wording after step i. The order is the order in which the steps are applied, so swapping two
// entries breaks the checks. Since the empty entry matches whatever ends the first line, stray
// text there lands in the figure and shows up when the figures are compared.
const char* const kSpeedSteps[] = {
    "",
    " (after applying limb status modifier)",
    " (after applying overall health status modifier)",
    " (after applying weapon weight & strength modifier)",
    " (after applying dexterity modifier)",
    " (after applying endurance modifier)",
    " (after applying weapon skill modifier)",
};
// The hit trace has no weapon weight step and no endurance step, and here weapon skill comes
// before dexterity, the reverse of the speed trace. Index 3 is therefore the figure after skill,
// and index 4 the final one.
const char* const kHitSteps[] = {
    "",
    " (after applying limb status modifier)",
    " (after applying overall health status modifier)",
    " (after applying weapon skill modifier)",
    " (after applying dexterity modifier)",
};

// A creature that changes no figure: unhurt arms, full health and endurance,
// strength and dexterity 0, no skill, nothing held.
Creature* neutral_creature() {
  // The skills stay as create_creature() left them. The speed tests count on 0 there, and tests
  // that need another skill set it after this call. The caller hands the record to
  // release_record() when done.
  Creature* creature = create_creature("tester", 0.0);
  // A body part enters the limb step through the logarithm of its value over 100, so 100 gives ln
  // 1 = 0 and adds nothing.
  for (float& part : creature->body_parts) part = 100.0f;
  creature->vitality = 100.0f;
  // Strength 0 turns the weapon step off even when a weapon is passed in.
  creature->strength = 0;
  // Dexterity 1 would not be neutral for the speed trace: that step divides by 10 * ln(dexterity),
  // and ln 1 is 0.
  creature->dexterity = 0;
  return creature;
}

// Couples what a calculation printed with what it returned, so a test can check that both agree.
struct Traced {
  std::string text;
  std::vector<std::string> figures;  // the figure of each line, as printed
  // Holds the unrounded value, where the figures have six decimals. It has no initial value; the
  // callback in trace_speed() or trace_hit() fills it in.
  double result;
};

// Splits a trace into its figures, checking that every line has the wording
// of its step. Each line starts at column 0, so output() capitalises it.
std::vector<std::string> figures_of(const std::string& text, const char* opening,
                                    const char* const* steps, size_t count, bool last_ends) {
  std::vector<std::string> figures;
  // Start of the line being read. It moves past each line and its "\r\n", so after the loop it
  // must equal the length of the text.
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    // With last_ends false the final line has no "\r\n" to look for and runs to the end of the
    // text.
    const bool ends = i + 1 < count || last_ends;
    const size_t stop = ends ? text.find("\r\n", at) : text.size();
    if (stop == std::string::npos) {
      ADD_FAILURE() << "line " << i << " has no line end in:\n" << text;
      // Without a line end the later lines cannot be located, so the result stays short. Callers
      // check the number of figures before they index into them.
      break;
    }
    const std::string line = text.substr(at, stop - at);
    const std::string suffix = steps[i];
    // rfind() with position 0 tests whether the line starts with the opening. The length test
    // comes before compare() because a shorter line would make the subtraction in its first
    // argument wrap around, and it also keeps opening and suffix from overlapping.
    if (line.rfind(opening, 0) != 0 || line.size() < std::string(opening).size() + suffix.size() ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) {
      ADD_FAILURE() << "line " << i << " reads '" << line << "'";
      // The placeholder keeps later figures at their own index, so one badly worded line does not
      // shift the comparisons that follow.
      figures.push_back("?");
    } else {
      const size_t from = std::string(opening).size();
      // What remains between opening and suffix is the number: "To hit chance = 50.000000 (after
      // applying dexterity modifier)" yields "50.000000".
      figures.push_back(line.substr(from, line.size() - from - suffix.size()));
    }
    at = stop + (ends ? 2 : 0);
  }
  // Catches extra lines after the expected steps, and also a loop that stopped early.
  EXPECT_EQ(at, text.size()) << "text after the trace in:\n" << text;
  return figures;
}

// Runs the calculation inside written_by(), which collects what is printed, while the reference
// capture brings the return value out. A null weapon stands for attacking without one.
Traced trace_speed(const Creature* creature, const Item* weapon, int32_t hand) {
  Traced traced;
  traced.text = written_by(
      [&](HWND box) { traced.result = calculate_attack_speed(box, creature, weapon, hand); });
  // Seven lines, the last one closed by "\r\n".
  traced.figures = figures_of(traced.text, "Attack speed = ", kSpeedSteps, 7, true);
  return traced;
}

Traced trace_hit(const Creature* creature, int32_t hand) {
  Traced traced;
  traced.text =
      written_by([&](HWND box) { traced.result = calculate_chance_to_hit(box, creature, hand); });
  // Five lines, the last one left open, hence false.
  traced.figures = figures_of(traced.text, "To hit chance = ", kHitSteps, 5, false);
  return traced;
}

TEST(AttackSpeed, ANeutralCreaturePrintsOneOnEveryLine) {
  Creature* creature = neutral_creature();
  const Traced traced = trace_speed(creature, nullptr, 1);
  // Compares the raw text once in full, line ends included; the table tests below look at the
  // figures alone.
  EXPECT_EQ(traced.text,
            "Attack speed = 1.000000\r\n"
            "Attack speed = 1.000000 (after applying limb status modifier)\r\n"
            "Attack speed = 1.000000 (after applying overall health status modifier)\r\n"
            "Attack speed = 1.000000 (after applying weapon weight & strength modifier)\r\n"
            "Attack speed = 1.000000 (after applying dexterity modifier)\r\n"
            "Attack speed = 1.000000 (after applying endurance modifier)\r\n"
            "Attack speed = 1.000000 (after applying weapon skill modifier)\r\n");
  EXPECT_EQ(traced.result, 1.0);
  release_record(creature);
}

// One row of the table: setup changes a neutral creature and a fresh item, then the calculation
// runs for the given hand. setup is a plain function pointer, so the lambdas in the table cannot
// capture anything.
struct SpeedCase {
  const char* what;
  void (*setup)(Creature* creature, Item* weapon);
  // When false, setup still receives an item to change, but the calculation gets null. That lets
  // one setup serve both with and without a weapon.
  bool give_weapon;
  // 1 means the right side; the rows with 0 and 2 both read the left.
  int32_t hand;
  std::vector<std::string> figures;  // lines 1 to 6
};

void hurt_right_arm(Creature* c, Item*) {
  // The hand is divided by 15 and the fingers by 25: 1 + ln(0.85) / 15 + ln(0.95) / 25 = 1 -
  // 0.010835 - 0.002052 = 0.987114. On the hit scale the same loss is 100 times as large, giving
  // 98.711367.
  c->body_parts[kBodyRightHand] = 85.0f;
  c->body_parts[kBodyRightFingers] = 95.0f;
}
void hurt_left_arm(Creature* c, Item*) {
  // The same two values as on the right, so a row that reads the wrong side shows 1.000000 in
  // place of 0.987114.
  c->body_parts[kBodyLeftHand] = 85.0f;
  c->body_parts[kBodyLeftFingers] = 95.0f;
}
void armed_strength_8(Creature* c, Item* w) {
  // With these values the weapon step adds ln 20 / ln 8 = 2.995732 / 2.079442 = 1.440643, which
  // takes 1.000000 to 2.440643.
  c->strength = 8;
  w->weight = 20.0f;
  // One weapon stat other than zero is needed for the weapon step to count; the amount of the stat
  // does not enter the figure.
  w->weapon_stats[1] = 3.0f;
}

TEST(AttackSpeed, AppliesEachModifierInTurn) {
  const std::string one = "1.000000";
  // Since the steps run in order, a change shows from its own line onwards. Vitality 80 adds
  // ln(0.8) / 5 = -0.044629, dexterity 8 adds 1 / (10 * ln 8) = 0.048090, endurance 5 of 10
  // multiplies by 2 - 0.5 = 1.5, and skill 100 adds 0.01. Vitality above 100 or not a number
  // leaves the figure alone, and a body part at 0 gives ln 0, minus infinity, which no later step
  // brings back.
  const SpeedCase cases[] = {
      {"right arm hurt, right side",
       hurt_right_arm,
       false,
       1,
       {"0.987114", "0.987114", "0.987114", "0.987114", "0.987114", "0.987114"}},
      {"right arm hurt, left side (hand 0)",
       hurt_right_arm,
       false,
       0,
       {one, one, one, one, one, one}},
      {"left arm hurt, hand 0",
       hurt_left_arm,
       false,
       0,
       {"0.987114", "0.987114", "0.987114", "0.987114", "0.987114", "0.987114"}},
      {"left arm hurt, hand 2",
       hurt_left_arm,
       false,
       2,
       {"0.987114", "0.987114", "0.987114", "0.987114", "0.987114", "0.987114"}},
      {"left arm hurt, hand 1", hurt_left_arm, false, 1, {one, one, one, one, one, one}},
      {"one chain part at 50 (divisor 15)",
       [](Creature* c, Item*) { c->body_parts[kBodyRightShoulder] = 50.0f; },
       false,
       1,
       {"0.953790", "0.953790", "0.953790", "0.953790", "0.953790", "0.953790"}},
      {"vitality 80",
       [](Creature* c, Item*) { c->vitality = 80.0f; },
       false,
       1,
       {one, "0.955371", "0.955371", "0.955371", "0.955371", "0.955371"}},
      {"vitality above 100",
       [](Creature* c, Item*) { c->vitality = 150.0f; },
       false,
       1,
       {one, one, one, one, one, one}},
      {"vitality not a number",
       [](Creature* c, Item*) { c->vitality = std::numeric_limits<float>::quiet_NaN(); },
       false,
       1,
       {one, one, one, one, one, one}},
      {"strength 8 with a weapon of weight 20",
       armed_strength_8,
       true,
       1,
       {one, one, "2.440643", "2.440643", "2.440643", "2.440643"}},
      {"strength 8, weapon stats all zero",
       [](Creature* c, Item* w) {
         armed_strength_8(c, w);
         // Undoes the one stat that armed_strength_8() set, so the step is skipped although
         // strength and weight would allow it.
         w->weapon_stats[1] = 0.0f;
       },
       true,
       1,
       {one, one, one, one, one, one}},
      {"strength 8, a not-a-number weapon stat counts",
       [](Creature* c, Item* w) {
         armed_strength_8(c, w);
         w->weapon_stats[1] = 0.0f;
         // Not-a-number compares unequal to zero, so this stat counts as set. The figure stays
         // finite because the stat itself is not part of the sum.
         w->weapon_stats[2] = std::numeric_limits<float>::quiet_NaN();
       },
       true,
       1,
       {one, one, "2.440643", "2.440643", "2.440643", "2.440643"}},
      {"strength 8 without a weapon", armed_strength_8, false, 1, {one, one, one, one, one, one}},
      {"strength 0 skips the weapon step",
       [](Creature* c, Item* w) {
         armed_strength_8(c, w);
         // ln 0 is minus infinity and would spoil the division; the expected figures show the step
         // passed over instead.
         c->strength = 0;
       },
       true,
       1,
       {one, one, one, one, one, one}},
      {"negative strength skips the weapon step",
       [](Creature* c, Item* w) {
         armed_strength_8(c, w);
         // A negative strength has no real logarithm, and the step is passed over here too.
         c->strength = -3;
       },
       true,
       1,
       {one, one, one, one, one, one}},
      {"dexterity 8",
       [](Creature* c, Item*) { c->dexterity = 8; },
       false,
       1,
       {one, one, one, "1.048090", "1.048090", "1.048090"}},
      {"dexterity 1 is infinite",
       [](Creature* c, Item*) { c->dexterity = 1; },
       false,
       1,
       {one, one, one, "inf", "inf", "inf"}},
      {"half endurance",
       [](Creature* c, Item*) { c->endurance = 5.0f; },
       false,
       1,
       {one, one, one, one, "1.500000", "1.500000"}},
      {"no endurance left",
       [](Creature* c, Item*) { c->endurance = 0.0f; },
       false,
       1,
       {one, one, one, one, "2.000000", "2.000000"}},
      {"skill 100",
       [](Creature* c, Item*) { c->skills[0] = 100.0f; },
       false,
       1,
       {one, one, one, one, one, "1.010000"}},
      {"a part at 0 is minus infinity",
       [](Creature* c, Item*) { c->body_parts[kBodyRightThumb] = 0.0f; },
       false,
       1,
       {"-inf", "-inf", "-inf", "-inf", "-inf", "-inf"}},
  };
  for (const SpeedCase& c : cases) {
    Creature* creature = neutral_creature();
    // create_armor() serves for items of any sort in these tests; what makes this one a weapon is
    // what setup writes into it.
    Item* weapon = create_armor("sword", "a sword");
    c.setup(creature, weapon);
    const Traced traced = trace_speed(creature, c.give_weapon ? weapon : nullptr, c.hand);
    // An assertion that ends the test, because the lines below index the figures up to 6.
    ASSERT_EQ(traced.figures.size(), 7u) << c.what;
    EXPECT_EQ(traced.figures[0], "1.000000") << c.what;
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(traced.figures[i + 1], c.figures[i]) << c.what << ", line " << i + 1;
    }
    release_record(weapon);
    release_record(creature);
  }
}

// Not-a-number figures are spelled by the runtime; on x86 the sign bit of a
// computed not-a-number is usually set, so both spellings are accepted.
TEST(AttackSpeed, NotANumberFiguresAreSpelledNan) {
  // first_line is the index of the first figure that is not a number. Everything after it stays
  // that way, since arithmetic on not-a-number gives not-a-number again.
  struct Case {
    const char* what;
    void (*setup)(Creature*);
    size_t first_line;
  };
  const Case cases[] = {
      {"negative dexterity", [](Creature* c) { c->dexterity = -2; }, 4},
      {"no endurance pool",
       [](Creature* c) {
         // Both fields are cleared because the endurance step divides one by the other: 0 / 0 is
         // not a number, whereas 5 / 0 would be infinite.
         c->max_endurance = 0.0f;
         c->endurance = 0.0f;
       },
       5},
  };
  for (const Case& c : cases) {
    Creature* creature = neutral_creature();
    c.setup(creature);
    const Traced traced = trace_speed(creature, nullptr, 1);
    ASSERT_EQ(traced.figures.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
      if (i < c.first_line) {
        EXPECT_EQ(traced.figures[i], "1.000000") << c.what << ", line " << i;
      } else {
        EXPECT_TRUE(traced.figures[i] == "nan" || traced.figures[i] == "-nan")
            << c.what << ", line " << i << ": " << traced.figures[i];
      }
    }
    // isnan() is needed here, as not-a-number is unequal even to itself.
    EXPECT_TRUE(std::isnan(traced.result)) << c.what;
    release_record(creature);
  }
}

TEST(AttackSpeed, TheSkillComesFromTheChosenHandNotTheWeaponGiven) {
  Creature* creature = neutral_creature();
  creature->skills[0] = 0.0f;
  // Types 11 to 21 use entries 1 to 11. Entry 0 belongs to the empty hand and stays at 0, so the
  // last figure tells which entry was read: 1.000000 for entry 0, 1.010000 for entry 1.
  creature->skills[1] = 100.0f;  // weapon type 11
  Item* sword = create_armor("sword", "a sword");
  sword->item_type = 11;
  creature->left_hand = sword;
  // The sword is in the left hand, but hand 1 looks at the empty right hand.
  EXPECT_EQ(trace_speed(creature, sword, 1).figures[6], "1.000000");
  // No weapon is passed, yet the skill of the sword applies, because hand 0 looks into the left
  // hand.
  EXPECT_EQ(trace_speed(creature, nullptr, 0).figures[6], "1.010000");
  creature->right_hand = sword;
  creature->left_hand = nullptr;
  EXPECT_EQ(trace_speed(creature, nullptr, 1).figures[6], "1.010000");
  release_record(sword);
  release_record(creature);
}

TEST(AttackSpeed, ReturnsTheLastFigure) {
  Creature* creature = neutral_creature();
  creature->dexterity = 8;
  creature->endurance = 5.0f;
  const Traced traced = trace_speed(creature, nullptr, 1);
  // Dexterity adds before endurance multiplies: (1 + 0.048090) * 1.5 = 1.572135. In the other
  // order it would be 1.5 + 0.048090 = 1.548090.
  EXPECT_DOUBLE_EQ(traced.result, (1.0 + 1.0 / (10.0 * std::log(8.0))) * 1.5);
  EXPECT_EQ(traced.figures[6], "1.572135");
  release_record(creature);
}

TEST(ChanceToHit, ANeutralCreatureWithFullSkillPrintsOneHundredOnEveryLine) {
  Creature* creature = neutral_creature();
  // A skill of 0 would halve the figure at the third step, so a hit trace is neutral with full
  // skill only.
  creature->skills[0] = 100.0f;
  const Traced traced = trace_hit(creature, 1);
  // The last line has no line end of its own.
  EXPECT_EQ(traced.text,
            "To hit chance = 100.000000\r\n"
            "To hit chance = 100.000000 (after applying limb status modifier)\r\n"
            "To hit chance = 100.000000 (after applying overall health status modifier)\r\n"
            "To hit chance = 100.000000 (after applying weapon skill modifier)\r\n"
            "To hit chance = 100.000000 (after applying dexterity modifier)");
  EXPECT_EQ(traced.result, 100.0);
  release_record(creature);
}

// Like SpeedCase, but the hit calculation takes no weapon, so setup changes the creature alone.
struct HitCase {
  const char* what;
  void (*setup)(Creature* creature);
  int32_t hand;
  std::vector<std::string> figures;  // lines 1 to 4
};

TEST(ChanceToHit, AppliesEachModifierInTurn) {
  const std::string hundred = "100.000000";
  // Steps add on a scale of 100. Vitality 80 adds 10 * ln(0.8) = -2.231436 and dexterity 8 adds 2
  // * ln 8 = 4.158883, so the chance can pass 100; nothing caps it. Dexterity 1 adds 2 * ln 1 = 0,
  // where the speed trace turns infinite.
  const HitCase cases[] = {
      {"right arm hurt, right side",
       [](Creature* c) { hurt_right_arm(c, nullptr); },
       1,
       {"98.711367", "98.711367", "98.711367", "98.711367"}},
      {"right arm hurt, hand 2 reads the left side",
       [](Creature* c) { hurt_right_arm(c, nullptr); },
       2,
       {hundred, hundred, hundred, hundred}},
      {"left arm hurt, hand 0",
       [](Creature* c) { hurt_left_arm(c, nullptr); },
       0,
       {"98.711367", "98.711367", "98.711367", "98.711367"}},
      {"one chain part at 50 (divisor 15)",
       [](Creature* c) { c->body_parts[kBodyLeftWrist] = 50.0f; },
       0,
       {"95.379019", "95.379019", "95.379019", "95.379019"}},
      {"vitality 80",
       [](Creature* c) { c->vitality = 80.0f; },
       1,
       {hundred, "97.768564", "97.768564", "97.768564"}},
      {"vitality 100 or more changes nothing",
       [](Creature* c) { c->vitality = 101.0f; },
       1,
       {hundred, hundred, hundred, hundred}},
      {"skill 0 halves the chance",
       [](Creature* c) { c->skills[0] = 0.0f; },
       1,
       {hundred, hundred, "50.000000", "50.000000"}},
      {"dexterity 8",
       [](Creature* c) { c->dexterity = 8; },
       1,
       {hundred, hundred, hundred, "104.158883"}},
      {"dexterity 1 adds nothing",
       [](Creature* c) { c->dexterity = 1; },
       1,
       {hundred, hundred, hundred, hundred}},
      {"negative dexterity skips the step",
       [](Creature* c) { c->dexterity = -4; },
       1,
       {hundred, hundred, hundred, hundred}},
      {"a part at 0 is minus infinity",
       [](Creature* c) { c->body_parts[kBodyRightPalm] = 0.0f; },
       1,
       {"-inf", "-inf", "-inf", "-inf"}},
      {"vitality 0 is minus infinity",
       [](Creature* c) { c->vitality = 0.0f; },
       1,
       {hundred, "-inf", "-inf", "-inf"}},
  };
  for (const HitCase& c : cases) {
    Creature* creature = neutral_creature();
    // Set before setup runs, so that the row about skill 0 can override it.
    creature->skills[0] = 100.0f;
    c.setup(creature);
    const Traced traced = trace_hit(creature, c.hand);
    ASSERT_EQ(traced.figures.size(), 5u) << c.what;
    EXPECT_EQ(traced.figures[0], "100.000000") << c.what;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(traced.figures[i + 1], c.figures[i]) << c.what << ", line " << i + 1;
    }
    release_record(creature);
  }
}

TEST(ChanceToHit, TheSkillIsThatOfTheItemInTheChosenHand) {
  Creature* creature = neutral_creature();
  creature->skills[0] = 0.0f;
  // Entry 11 is the last of the typed entries, the upper end of the mapping from item type to
  // skill.
  creature->skills[11] = 100.0f;  // weapon type 21
  Item* bow = create_armor("bow", "a short bow");
  bow->item_type = 21;
  creature->right_hand = bow;
  EXPECT_EQ(trace_hit(creature, 1).figures[3], "100.000000");
  EXPECT_EQ(trace_hit(creature, 0).figures[3], "50.000000");  // the empty left hand
  release_record(bow);
  release_record(creature);
}

// Text written after the trace continues its last line.
TEST(ChanceToHit, LeavesTheLastLineOpen) {
  Creature* creature = neutral_creature();
  const std::string text = written_by([&](HWND box) {
    calculate_chance_to_hit(box, creature, 1);
    output(box, "!");
  });
  // Starting with "\r\n" proves that this is a line of its own, and the "!" right after the
  // bracket proves that no line end came between. The 50 comes from the untouched skill of 0.
  const std::string last = "\r\nTo hit chance = 50.000000 (after applying dexterity modifier)!";
  // Checked first because the subtraction below is unsigned and would wrap around for a shorter
  // text.
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  release_record(creature);
}

TEST(ReservedFigures, AreAllZero) {
  // These functions take no arguments and return a constant zero, so a caller gets no effect from
  // them.
  EXPECT_EQ(calculate_chance_to_evade(), 0.0);
  EXPECT_EQ(calculate_chance_to_parry(), 0.0);
  EXPECT_EQ(calculate_chance_to_block(), 0.0);
  EXPECT_EQ(calculate_damage(), 0.0);
  EXPECT_EQ(calculate_damage_reduction(), 0.0);
}

// ---------------------------------------------------------------------------
// Weapon skill

TEST(GetWeaponSkill, MapsWeaponTypesToSkillEntries) {
  Creature* creature = create_creature("goblin", 0.0);
  // Gives each entry its own value, 100 plus its index, so the returned skill names the entry it
  // was read from.
  for (int i = 0; i < kSkillCount; ++i) creature->skills[i] = 100.0f + static_cast<float>(i);
  EXPECT_EQ(get_weapon_skill(creature, 1), 100.0f);  // empty hand
  EXPECT_EQ(get_weapon_skill(creature, 0), 100.0f);
  Item* right = create_armor("sword", "a sword");
  Item* left = create_armor("dagger", "a dagger");
  creature->right_hand = right;
  creature->left_hand = left;
  struct Case {
    int32_t item_type;
    float skill;
  };
  // Types 11 to 21 map to type - 10, as 15 gives entry 5, and other types fall back to entry 0. 10
  // and 22 are the neighbours just outside the range. 65547 keeps 11 in its low 16 bits and so
  // gives entry 1.
  const Case cases[] = {
      {5, 100.0f},  {10, 100.0f}, {11, 101.0f}, {15, 105.0f},         {21, 111.0f},
      {22, 100.0f}, {-1, 100.0f}, {0, 100.0f},  {65536 + 11, 101.0f},  // read as a signed 16-bit
                                                                       // number
  };
  for (const Case& c : cases) {
    right->item_type = c.item_type;
    // Type 5 maps to entry 0, so the hand that is not meant to be read gives 100 and a mix-up
    // shows for the types with an entry of their own.
    left->item_type = 5;
    EXPECT_EQ(get_weapon_skill(creature, 1), c.skill) << c.item_type;
    EXPECT_EQ(get_weapon_skill(creature, 0), 100.0f) << c.item_type;
    left->item_type = c.item_type;
    right->item_type = 5;
    EXPECT_EQ(get_weapon_skill(creature, 0), c.skill) << c.item_type;
    // Any hand other than 1 means the left, out-of-range and negative numbers included.
    EXPECT_EQ(get_weapon_skill(creature, 2), c.skill) << c.item_type;
    EXPECT_EQ(get_weapon_skill(creature, -7), c.skill) << c.item_type;
    EXPECT_EQ(get_weapon_skill(creature, 1), 100.0f) << c.item_type;
  }
  release_record(right);
  release_record(left);
  release_record(creature);
}

}  // namespace
