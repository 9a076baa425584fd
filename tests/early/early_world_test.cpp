// The early edition's records: their defaults, texts cut to their fields, and
// the constructors' reports when an allocation fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/alloc.h"
#include "early/world.h"
#include "early_records.h"
#include "tests/stdout_capture.h"

namespace {

using early_test::Records;

// Builds the whole report expected on standard error, compared character for character. The line
// argument is the number printed in the report, so it belongs to the expected text.
std::string error_block(const std::string& description, int line) {
  return "\n\n   ----------------------------------------\n   Error!\n   Description:  " +
         description + "\n   File:  src/unsorted\n   Line:  " + std::to_string(line) +
         "\n   ----------------------------------------\n\n";
}

// The constructor is called directly because the creature() helper writes the description
// afterwards, which would hide the default checked here.
TEST(EarlyConstructors, CreatureStartsBareWithZeroEndurance) {
  Records r;
  Creature* c = r.keep(create_creature("goblin"));
  // An ASSERT leaves the case at once, so a null record is not read by the checks below.
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "goblin");
  EXPECT_STREQ(c->description, "");
  EXPECT_STREQ(c->reserved_text_1, "");
  EXPECT_STREQ(c->reserved_text_2, "");
  EXPECT_EQ(c->perspective, 0);
  EXPECT_EQ(c->reserved_code, 2);
  EXPECT_EQ(c->reserved_figure, 100.0f);
  EXPECT_EQ(c->room, nullptr);
  // The braced list compiles only if its entries share one type, so giving one attribute another
  // type breaks this loop as well as the record.
  for (int16_t attribute : {c->strength, c->dexterity, c->constitution, c->attribute_4,
                            c->attribute_5, c->attribute_6, c->attribute_7}) {
    EXPECT_EQ(attribute, 0);
  }
  EXPECT_EQ(c->max_endurance, 0.0f);
  EXPECT_EQ(c->endurance, 0.0f);
  EXPECT_EQ(c->right_hand, nullptr);
  EXPECT_EQ(c->left_hand, nullptr);
  EXPECT_EQ(c->inventory, nullptr);
  EXPECT_EQ(c->equipment, nullptr);
  for (float value : c->reserved_run) EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(c->in_combat, 0);
  EXPECT_EQ(c->next, nullptr);
}

TEST(EarlyConstructors, ItemHasTypeFourAndTheReservedFigures) {
  Records r;
  Item* item = r.item("boots", "a pair of moccassin boots");
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->name, "boots");
  EXPECT_STREQ(item->description, "a pair of moccassin boots");
  EXPECT_EQ(item->item_type, 4);
  EXPECT_EQ(item->reserved_code, 2);
  EXPECT_EQ(item->weight, 20.0f);
  // By index, 0, 6 to 9, 11, 13 and 14 hold 100 and the rest hold 0. The loop adds the index to a
  // failure message, since the values alone would not tell which entry differs.
  const float figures[25] = {100, 0,   0, 0, 0, 0, 100, 100, 100, 100, 0, 100, 0,
                             100, 100, 0, 0, 0, 0, 0,   0,   0,   0,   0, 0};
  for (int i = 0; i < 25; ++i) EXPECT_EQ(item->reserved_figures[i], figures[i]) << i;
  EXPECT_EQ(item->reserved_marks[0], 4);
  EXPECT_EQ(item->reserved_marks[1], 3);
  EXPECT_EQ(item->contents, nullptr);
  EXPECT_EQ(item->reserved_ratings[0], 25.0f);
  EXPECT_EQ(item->reserved_ratings[1], 15.0f);
  EXPECT_EQ(item->reserved_ratings[2], 45.0f);
  for (float stat : item->weapon_stats) EXPECT_EQ(stat, 0.0f);
  EXPECT_EQ(item->next, nullptr);
}

TEST(EarlyConstructors, RoomAndSpawnGroup) {
  Records r;
  Room* room = r.keep(create_room("Alcove", "A small room."));
  ASSERT_NE(room, nullptr);
  EXPECT_STREQ(room->name, "Alcove");
  EXPECT_STREQ(room->description, "A small room.");
  EXPECT_EQ(room->reserved_code, 0);
  EXPECT_EQ(room->spawn_groups, nullptr);
  EXPECT_EQ(room->max_creatures, 3);
  EXPECT_EQ(room->creature_count, 0);
  EXPECT_EQ(room->players, nullptr);
  EXPECT_EQ(room->creatures, nullptr);
  EXPECT_EQ(room->items, nullptr);
  EXPECT_EQ(room->extra_items, nullptr);
  EXPECT_EQ(room->next, nullptr);

  // The four numbers differ from one another, so two swapped arguments would show. The timer has
  // no argument and starts at 0.
  SpawnGroup* group = r.keep(create_spawn("goblin", 5.0, 60.0, 25.0f, 95.0f));
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->name, "goblin");
  EXPECT_EQ(group->spawn_interval, 5.0);
  EXPECT_EQ(group->reserved_interval, 60.0);
  EXPECT_EQ(group->spawn_timer, 0.0);
  EXPECT_EQ(group->spawn_chance, 25.0f);
  EXPECT_EQ(group->reserved_chance, 95.0f);
  EXPECT_EQ(group->next, nullptr);
}

// A name of 255 characters is kept whole and one of 300 loses its last 45. A description of 1500
// keeps 1023. The ending null character comes on top of these counts.
TEST(EarlyConstructors, LongTextsAreCutToTheirField) {
  Records r;
  const std::string name255(255, 'n');
  const std::string long_name(300, 'n');
  const std::string long_description(1500, 'd');
  Item* whole = r.item(name255.c_str());
  EXPECT_EQ(std::string(whole->name), name255);
  Item* cut = r.item(long_name.c_str(), long_description.c_str());
  EXPECT_EQ(std::string(cut->name), long_name.substr(0, 255));
  EXPECT_EQ(std::string(cut->description), long_description.substr(0, 1023));
  // The field after the description is untouched by the cut.
  EXPECT_EQ(cut->item_type, 4);
}

// The rule does three jobs: it is the value of the environment variable, it picks the constructor
// to call, and it names the case in the test output.
struct AllocationCase {
  const char* rule;
  const char* description;
  int line;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// AllocationCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const AllocationCase& c, std::ostream* os) {
  *os << c.rule;
}

class EarlyAllocationFailure : public testing::TestWithParam<AllocationCase> {
 protected:
  // The variable belongs to the whole process. Left set, it would make constructors fail in later
  // cases; TearDown also runs after a failed check.
  void TearDown() override { unsetenv("VORLINDAR_FAIL_ALLOC"); }
};

TEST_P(EarlyAllocationFailure, ReportsAndReturnsNothing) {
  const AllocationCase& c = GetParam();
  setenv("VORLINDAR_FAIL_ALLOC", c.rule, 1);
  // Capture has to start before the constructor runs, because the report is written during the
  // call.
  StreamCapture err(stderr);
  void* record = nullptr;
  const std::string rule = c.rule;
  // One branch runs for each listed rule. A rule without a branch would leave record null and pass
  // the first check, but the empty report would then fail the second.
  if (rule == "creature") record = create_creature("goblin");
  if (rule == "item") record = create_armor("boots", "boots");
  if (rule == "room") record = create_room("room", "room");
  if (rule == "spawn_group") record = create_spawn("goblin", 5, 60, 25, 95);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(err.finish(), error_block(c.description, c.line));
}

// Item and room share a description, so the line number, 121 or 178, is what tells their reports
// apart. A new constructor needs both an entry here and a branch in the test.
INSTANTIATE_TEST_SUITE_P(
    EachConstructor, EarlyAllocationFailure,
    testing::Values(
        AllocationCase{"creature", "Failed to allocate memory for the player structure.", 24},
        AllocationCase{"item", "Failed to allocate memory for the equipment structure.", 121},
        AllocationCase{"room", "Failed to allocate memory for the equipment structure.", 178},
        AllocationCase{"spawn_group", "", 207}),
    [](const testing::TestParamInfo<AllocationCase>& info) {
      // GoogleTest accepts letters, digits and underscores in these names and needs them unique,
      // so a rule with a colon or comma could not be used as it stands.
      return std::string(info.param.rule);
    });

}  // namespace
