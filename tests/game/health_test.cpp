// Vitality, the injury count, the body-part clauses and the health report.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "src/health.h"
#include "src/world.h"
#include "world_fixture.h"

namespace {

using world_test::kOpeningPlayerReport;
using world_test::Scene;
using world_test::written_by;

// Not-a-number compares false with everything, itself included, so it falls through any chain of
// range tests. The tables below use it to show that such a figure gets no words.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A figure and the words a band function gives for it (none: nullptr).
struct Band {
  float figure;
  const char* words;
};

// The table is taken as a reference to an array so that N is deduced and the loop covers the whole
// table without a separate count. Failures print the figure, which tells which row went wrong.
template <size_t N>
void expect_bands(const char* (*words_of)(float), const Band (&cases)[N]) {
  for (const Band& c : cases) {
    const char* words = words_of(c.figure);
    // A row with no words needs a null result, not an empty string. The other rows compare the
    // characters, so the function may return any pointer to the right text.
    if (c.words == nullptr) {
      EXPECT_EQ(words, nullptr) << c.figure;
    } else {
      EXPECT_STREQ(words, c.words) << c.figure;
    }
  }
}

// ---------------------------------------------------------------------------
// Vitality and injury count

struct VitalityCase {
  const char* what;
  float all_parts;
  int zero_parts;  // how many parts, from the scalp on, are set to 0
  int16_t constitution;
  float expected;
};

// EXPECT_EQ on floats allows no rounding. The expected figures fit a cost of about 0.5218 for each
// point a part lacks, then a factor of 1 + 0.02 * constitution. One part at 0 gives 99.99986 -
// 52.18 = 47.82, and constitution 1 makes that 48.776. With all 52 parts at 0 the sum is about
// -2613.37, times 1.02 = -2665.64, so the result is not held at zero.
TEST(CalculateVitality, MatchesTheFiguresBitForBit) {
  const VitalityCase cases[] = {
      {"unhurt, constitution 0", 100.0f, 0, 0, 99.99986267089844f},
      {"unhurt, constitution 1", 100.0f, 0, 1, 101.99986267089844f},
      {"unhurt, constitution 8", 100.0f, 0, 8, 115.99983978271484f},
      {"unhurt, constitution -1", 100.0f, 0, -1, 97.99986267089844f},
      {"one part at 0, constitution 0", 100.0f, 1, 0, 47.81970977783203f},
      {"one part at 0, constitution 1", 100.0f, 1, 1, 48.77610397338867f},
      {"every part at 0, constitution 1", 0.0f, 0, 1, -2665.635498046875f},
  };
  for (const VitalityCase& c : cases) {
    Creature* creature = create_creature("goblin", 0.0);
    // A new creature already has injuries, so every part is overwritten first. The zeroed parts
    // must come after this, or the loop would fill them again.
    for (float& part : creature->body_parts) part = c.all_parts;
    for (int i = 0; i < c.zero_parts; ++i) creature->body_parts[i] = 0.0f;
    creature->constitution = c.constitution;
    EXPECT_EQ(calculate_vitality(creature), c.expected) << c.what;
    release_record(creature);
  }
}

// These two figures tie the formula to real records. The goblin lacks 20 + 70 + 15 + 5 + 30 = 140
// points, which leaves about 26.95, and a factor of 1.02 gives 27.4866. The player lacks 25 more
// at the lips, 165 in all, which leaves about 13.90, and the factor 1.16 for constitution 8 gives
// 16.127.
TEST(CalculateVitality, OfANewCreatureAndOfTheOpeningPlayer) {
  Creature* creature = create_creature("goblin", 8.0);
  EXPECT_EQ(calculate_vitality(creature), 27.486602783203125f);
  release_record(creature);
  Scene scene;
  EXPECT_EQ(calculate_vitality(scene.player), 16.127029418945312f);
  EXPECT_EQ(scene.player->vitality, 16.127029418945312f);
}

// The function only returns its result. A caller that wants the record to hold the new figure must
// store it, as display_health does; the 3.0 planted here has to survive the call and must not
// affect the answer.
TEST(CalculateVitality, ChangesNothing) {
  Scene scene;
  const float before = scene.player->vitality;
  scene.player->vitality = 3.0f;
  EXPECT_EQ(calculate_vitality(scene.player), before);
  EXPECT_EQ(scene.player->vitality, 3.0f);
}

// The test is a plain "less than 100" on each part. The count serves as the total for the
// separators of the health report, so a part that is counted differently there would end the
// sentence in the wrong place.
TEST(GetNumberOfInjuredBodyParts, CountsPartsStrictlyBelowFull) {
  Creature* creature = create_creature("goblin", 0.0);
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 5);
  for (float& part : creature->body_parts) part = 100.0f;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 0);
  // Only the nose counts here: 99.99 is below full by the smallest margin tried. The jaw at 150
  // and the neck at not-a-number then leave the count at 1, since neither is less than 100.
  creature->body_parts[kBodyNose] = 99.99f;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 1);
  creature->body_parts[kBodyJaw] = 150.0f;  // above full
  creature->body_parts[kBodyNeck] = kNaN;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 1);
  // Zero and negative values both count, so the nose, the back and the butt make 3, while the jaw
  // and the neck are still left out.
  creature->body_parts[kBodyBack] = -5.0f;
  creature->body_parts[kBodyButt] = 0.0f;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 3);
  for (float& part : creature->body_parts) part = 0.0f;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 52);
  release_record(creature);

  Scene scene;
  EXPECT_EQ(get_number_of_injured_body_parts(scene.player), 6);
}

// ---------------------------------------------------------------------------
// Body-part clauses

TEST(ConditionWord, FollowsTheBandsAtTheirEdges) {
  // Each band includes its upper edge: 20 is still "nearly useless" and 20.0001 is already "torn
  // apart". Zero is a band of its own, and -0.0 belongs to it because it compares equal to 0.
  // Below 0, and from 100 up, there is no word.
  const Band cases[] = {
      {0.0f, "completely useless"},
      {-0.0f, "completely useless"},
      {0.0001f, "nearly useless"},
      {20.0f, "nearly useless"},
      {20.0001f, "torn apart"},
      {30.0f, "torn apart"},
      {30.0001f, "severely bleeding"},
      {50.0f, "severely bleeding"},
      {50.0001f, "bleeding"},
      {70.0f, "bleeding"},
      {70.0001f, "cut"},
      {80.0f, "cut"},
      {80.0001f, "bruised"},
      {90.0f, "bruised"},
      {90.0001f, "scratched"},
      {99.99f, "scratched"},
      {100.0f, nullptr},
      {100.5f, nullptr},
      {-1.0f, nullptr},
      {kNaN, nullptr},
  };
  expect_bands(condition_word, cases);
}

// Perspective 0 addresses the player as "you"; other values speak of the creature. The position
// counts clauses from 0. A clause ends in a full stop when position + 1 equals the total, in " and
// " when position + 2 does, and in a comma when more are to come; past the total it ends in
// nothing.
struct ClauseCase {
  int32_t perspective;
  const char* part;
  float condition;
  int32_t position;
  int32_t total;
  const char* text;  // what the clause writes, starting at column 0
  int32_t result;
};

TEST(DisplayBodyPartHealth, WritesOpeningVerbWordAndSeparator) {
  // Only a condition of exactly 100 writes nothing and returns 0. A condition of -1 or 150 has no
  // word yet still gets its clause, so the sentence reads "is ." or "is  and ". The result of 1
  // therefore means that a clause was written, not that the part is hurt.
  const ClauseCase cases[] = {
      {0, "nose", 100.0f, 0, 1, "", 0},
      {0, "nose", 99.99f, 0, 1, "Your nose is scratched.", 1},
      {0, "nose", -1.0f, 0, 1, "Your nose is .", 1},
      {0, "nose", 150.0f, 1, 3, "Your nose is  and ", 1},  // position 1 at column 0 is capitalised
      {0, "chest", 30.0f, 0, 2, "Your chest is torn apart and ", 1},
      {0, "chest", 30.0f, 0, 3, "Your chest is torn apart, ", 1},
      {0, "right fingers", 95.0f, 4, 6, "The fingers on your right hand are scratched and ", 1},
      {0, "right fingers", 95.0f, 0, 1, "The fingers on your right hand are scratched.", 1},
      {0, "left fingers", 10.0f, 0, 1, "The fingers on your left hand are nearly useless.", 1},
      {0, "left toes", 0.0f, 0, 1, "The toes on your left toes are completely useless.", 1},
      {0, "right toes", 85.0f, 0, 1, "The toes on your right toes are bruised.", 1},
      {0, "lips", 75.0f, 0, 1, "Your lips are cut.", 1},
      {0, "left hand", 75.0f, 0, 1, "Your left hand is cut.", 1},
      {0, "right hand", 85.0f, 0, 1, "Your right hand is bruised.", 1},
      {2, "left toes", 50.0f, 0, 2, "The goblin's toes on its left toes are severely bleeding and ",
       1},
      {2, "right toes", 50.0f, 0, 1, "The goblin's toes on its right toes are severely bleeding.",
       1},
      {2, "left fingers", 60.0f, 0, 1, "The goblin's fingers on its left hand are bleeding.", 1},
      {2, "right fingers", 60.0f, 0, 1, "The goblin's fingers on its right hand are bleeding.", 1},
      {2, "chest", 30.0f, 0, 1, "A goblin's chest is torn apart.", 1},
      {2, "lips", 75.0f, 0, 1, "A goblin's lips are cut.", 1},
      {1, "chest", 30.0f, 0, 1, "A goblin's chest is torn apart.", 1},  // any perspective but 0
      {2, "chest", 100.0f, 0, 1, "", 0},
  };
  for (const ClauseCase& c : cases) {
    Creature* creature = create_creature("goblin", 0.0);
    creature->perspective = c.perspective;
    // The start value is neither 0 nor 1, so a call that never ran could not pass for a valid
    // result.
    int32_t result = -1;
    const std::string text = written_by([&](HWND box) {
      result = display_body_part_health(box, creature, c.part, c.condition, c.position, c.total);
    });
    EXPECT_EQ(text, c.text) << c.part << " " << c.condition;
    EXPECT_EQ(result, c.result) << c.part << " " << c.condition;
    release_record(creature);
  }
}

// Later clauses use the lower-case openings; the text is written after a
// first clause so that output() does not capitalise it.
TEST(DisplayBodyPartHealth, LaterClausesOpenInLowerCase) {
  // The opening depends on the position, not on the column: position 0 names the goblin with a
  // capital even after "X: ", while later positions use "its". Three rows also put the position at
  // or past the total (0 of 0, 3 of 2, 5 of 3), and their text stops after the word.
  const ClauseCase cases[] = {
      {0, "nose", 90.0f, 1, 3, "X: your nose is bruised and ", 1},
      {0, "right fingers", 95.0f, 1, 2, "X: the fingers on your right hand are scratched.", 1},
      {0, "left fingers", 95.0f, 1, 2, "X: the fingers on your left hand are scratched.", 1},
      {0, "left toes", 95.0f, 2, 3, "X: the toes on your left toes are scratched.", 1},
      {0, "right toes", 95.0f, 1, 3, "X: the toes on your right toes are scratched and ", 1},
      {2, "chest", 30.0f, 1, 3, "X: its chest is torn apart and ", 1},
      {2, "lips", 30.0f, 1, 2, "X: its lips are torn apart.", 1},
      {2, "left fingers", 95.0f, 1, 2, "X: the fingers on its left hand are scratched.", 1},
      {2, "right fingers", 95.0f, 2, 4, "X: the fingers on its right hand are scratched and ", 1},
      {2, "left toes", 95.0f, 0, 0, "X: The goblin's toes on its left toes are scratched", 1},
      {2, "right toes", 95.0f, 3, 2, "X: the toes on its right toes are scratched", 1},
      {0, "back", 95.0f, 5, 3, "X: your back is scratched", 1},
  };
  for (const ClauseCase& c : cases) {
    Creature* creature = create_creature("goblin", 0.0);
    creature->perspective = c.perspective;
    const std::string text = written_by([&](HWND box) {
      output(box, "X: ");
      display_body_part_health(box, creature, c.part, c.condition, c.position, c.total);
    });
    EXPECT_EQ(text, c.text) << c.part << " " << c.position << "/" << c.total;
    release_record(creature);
  }
}

// The openings with the creature's name print the name as text, whatever it
// holds.
TEST(DisplayBodyPartHealth, PrintsTheCreatureNameLiterally) {
  // Used as a printf-style format, this name would make the output code look for an argument at
  // %s. The toes and the scalp choose the two kinds of opening that contain the name, "The ...'s
  // toes" and "A ...'s". The perspective is left as created, which already selects the third
  // person.
  Creature* creature = create_creature("100%s goblin", 0.0);
  EXPECT_EQ(written_by([&](HWND box) {
              display_body_part_health(box, creature, "left toes", 50.0f, 0, 1);
            }),
            "The 100%s goblin's toes on its left toes are severely bleeding.");
  EXPECT_EQ(
      written_by([&](HWND box) { display_body_part_health(box, creature, "scalp", 50.0f, 0, 1); }),
      "A 100%s goblin's scalp is severely bleeding.");
  release_record(creature);
}

// ---------------------------------------------------------------------------
// Health report

TEST(VitalityPhrase, FollowsTheBandsAtTheirEdges) {
  // Upper edges belong to the lower band here too. "At full health" needs exactly 100, so an
  // unhurt creature with constitution 0, at 99.99986, is "slightly battered", and one with
  // constitution 1, at about 102, gets no phrase at all.
  const Band cases[] = {
      {0.0f, "dead."},
      {0.0001f, "at death's door."},
      {10.0f, "at death's door."},
      {10.0001f, "in extremely bad shape."},
      {16.127029418945312f, "in extremely bad shape."},
      {20.0f, "in extremely bad shape."},
      {20.0001f, "in very bad shape."},
      {27.486602783203125f, "in very bad shape."},
      {30.0f, "in very bad shape."},
      {40.0f, "in bad shape."},
      {50.0f, "extremely beat up."},
      {60.0f, "very beat up."},
      {70.0f, "beat up."},
      {80.0f, "battered."},
      {90.0f, "somewhat battered."},
      {90.0001f, "slightly battered."},
      {99.99986f, "slightly battered."},
      {100.0f, "at full health."},
      {101.99986267089844f, nullptr},
      {-0.0001f, nullptr},
      {kNaN, nullptr},
  };
  expect_bands(vitality_phrase, cases);
}

TEST(FatiguePhrase, FollowsTheBandsAtTheirEdges) {
  // The figure is endurance as a percentage of its maximum: 5 of 10 is 50 and reads "very
  // fatigued". Only 0 means unable to move and only 100 means full of energy; every figure between
  // belongs to the band whose upper edge it does not pass.
  const Band cases[] = {
      {0.0f, "completely exhausted and unable to move."},
      {0.0001f, "completely exhausted."},
      {10.0f, "completely exhausted."},
      {10.0001f, "on the verge of complete exhaustion."},
      {20.0f, "on the verge of complete exhaustion."},
      {30.0f, "extremely fatigued."},
      {40.0f, "extremely tired."},
      {50.0f, "very fatigued."},
      {50.0001f, "very tired."},
      {60.0f, "very tired."},
      {70.0f, "fatigued."},
      {80.0f, "tired."},
      {90.0f, "somewhat tired."},
      {90.0001f, "slightly fatigued."},
      {99.9999f, "slightly fatigued."},
      {100.0f, "full of energy."},
      {100.0001f, nullptr},
      {-1.0f, nullptr},
      {kNaN, nullptr},
  };
  expect_bands(fatigue_phrase, cases);
}

TEST(DisplayHealth, ReportsThePlayerAfterTheOpeningScene) {
  Scene scene;
  scene.player->vitality = 0.0f;  // stale; the report recomputes and stores it
  const std::string text = written_by([&](HWND box) { display_health(box, scene.player); });
  EXPECT_EQ(text, kOpeningPlayerReport);
  EXPECT_EQ(scene.player->vitality, 16.127029418945312f);
}

// Five injuries give positions 0 to 4 of 5, so commas follow the first three clauses, " and " the
// fourth and a full stop the last. The long sentence is wrapped with a bare line feed in place of
// a space, while the lines the report ends itself use a carriage return and a line feed.
TEST(DisplayHealth, ReportsANewCreatureInTheThirdPerson) {
  Creature* goblin = create_creature("goblin", 8.0);
  const std::string text = written_by([&](HWND box) { display_health(box, goblin); });
  EXPECT_EQ(text,
            "  [DEBUG] actual vitality: 27.486603\r\n"
            "It is in very bad shape.\r\n"
            "It is full of energy.\r\n"
            "A goblin's forehead is cut, its chest is torn apart, its right hand is bruised, the "
            "fingers on its\n"
            "right hand are scratched and its left foot is bleeding.");
  release_record(goblin);
}

TEST(DisplayHealth, WritesNoPhraseForFiguresOutsideTheBands) {
  struct Case {
    const char* what;
    float body_value;  // every part
    int16_t constitution;
    float max_endurance;
    float endurance;
    const char* expected;
  };
  // The phrase is left out but the line is still written, as "It is " with nothing after it. A
  // maximum of 0 is treated as 0 percent whatever the endurance, so 7 of 0 reads as unable to
  // move; 12 of 10 is 120 percent and lies above the last band.
  const Case cases[] = {
      {"unhurt and strong: vitality above 100, no injury sentence", 100.0f, 1, 10.0f, 10.0f,
       "  [DEBUG] actual vitality: 101.999863\r\nIt is \r\nIt is full of energy.\r\n"},
      {"unhurt, constitution 0, half endurance", 100.0f, 0, 10.0f, 5.0f,
       "  [DEBUG] actual vitality: 99.999863\r\nIt is slightly battered.\r\n"
       "It is very fatigued.\r\n"},
      {"no endurance pool", 100.0f, 0, 0.0f, 7.0f,
       "  [DEBUG] actual vitality: 99.999863\r\nIt is slightly battered.\r\n"
       "It is completely exhausted and unable to move.\r\n"},
      {"more endurance than the pool", 100.0f, 0, 10.0f, 12.0f,
       "  [DEBUG] actual vitality: 99.999863\r\nIt is slightly battered.\r\nIt is \r\n"},
  };
  for (const Case& c : cases) {
    Creature* creature = create_creature("goblin", 0.0);
    for (float& part : creature->body_parts) part = c.body_value;
    creature->constitution = c.constitution;
    creature->max_endurance = c.max_endurance;
    creature->endurance = c.endurance;
    const std::string text = written_by([&](HWND box) { display_health(box, creature); });
    EXPECT_EQ(text, c.expected) << c.what;
    release_record(creature);
  }
}

// One such part spoils the whole sum, so the vitality itself becomes not-a-number and matches no
// band.
TEST(DisplayHealth, ANotANumberPartGivesNoVitalityPhrase) {
  Creature* creature = create_creature("goblin", 0.0);
  for (float& part : creature->body_parts) part = 100.0f;
  creature->body_parts[kBodyScalp] = kNaN;
  creature->perspective = kPerspectivePlayer;
  const std::string text = written_by([&](HWND box) { display_health(box, creature); });
  // The not-a-number part is not counted as injured, but it is not 100 either,
  // so it writes a clause with no word; being the clause at the total, it gets
  // no separator.
  EXPECT_TRUE(std::isnan(creature->vitality));
  // The search starts after the debug line, because the way a not-a-number is printed differs
  // between platforms.
  EXPECT_NE(text.find("\r\nYou are \r\nYou are full of energy.\r\nYour scalp is "),
            std::string::npos)
      << text;
  // The 14 characters are the length of "Your scalp is ". Comparing the end of the text shows that
  // neither a separator nor another clause follows.
  EXPECT_EQ(text.substr(text.size() - 14), "Your scalp is ");
  release_record(creature);
}

}  // namespace
