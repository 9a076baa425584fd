// Allocation failures injected into the world's constructors (test build):
// each reports its own block on standard error and returns no record.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "common/alloc.h"
#include "src/health.h"
#include "src/search.h"
#include "src/world.h"

namespace {

// Builds the full expected block, so a change in spacing or in the printed line number fails the
// comparison.
std::string report(const char* description, int line) {
  return std::string("\n\n   ----------------------------------------\n") + "   Error!\n" +
         "   Description:  " + description + "\n" + "   File:  src/unsorted\n" +
         "   Line:  " + std::to_string(line) + "\n" +
         "   ----------------------------------------\n\n";
}

// Both the variable and the allocation counts last beyond a case. The counts are reset before and
// after, since one left over would shift which allocation a rule such as "item:2" hits.
class AllocationFaults : public testing::Test {
 protected:
  void SetUp() override { reset_allocation_counts(); }
  void TearDown() override {
    unsetenv("VORLINDAR_FAIL_ALLOC");
    reset_allocation_counts();
  }
  // Replaces the whole list of rules instead of adding to it, so a case passes all the rules it
  // needs in one call.
  static void fail(const char* rules) { setenv("VORLINDAR_FAIL_ALLOC", rules, 1); }
};

// One list, parted by commas, makes four kinds fail together. Each constructor gets a capture of
// its own, so its report is compared alone.
TEST_F(AllocationFaults, EachConstructorReportsItsOwnFailure) {
  fail("creature,item,room,spawn_group");
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_creature("goblin", 8.0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            report("Failed to allocate memory for the player structure.", 23));

  testing::internal::CaptureStderr();
  EXPECT_EQ(create_armor("boots", "a pair of moccassin boots"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            report("Failed to allocate memory for the equipment structure.", 239));

  // The room reports with the item's text, under its own line.
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_room("Alcove", "A quiet corner."), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            report("Failed to allocate memory for the equipment structure.", 296));

  // The spawn group's report has an empty description.
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_spawn_group("goblin", 3, 5.0, 8.0, 25.0f), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), report("", 325));
}

// Allocations are counted by kind, starting at 1. With "item:2" the mail succeeds, the helmet
// fails and the boots succeed again.
TEST_F(AllocationFaults, ARuleWithACountFailsOnlyThatAllocation) {
  fail("item:2");
  testing::internal::CaptureStderr();
  Item* first = create_armor("mail", "Dark-forged Plate Mail");
  Item* second = create_armor("helmet", "a helmet");
  Item* third = create_armor("boots", "a pair of moccassin boots");
  Creature* creature = create_creature("Halvek", 0.0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  EXPECT_NE(creature, nullptr);  // other kinds are not affected
  EXPECT_EQ(errors, report("Failed to allocate memory for the equipment structure.", 239));
  // The second item is null, so there are three records to free.
  release_record(first);
  release_record(third);
  release_record(creature);

  // Counting starts again after a reset.
  reset_allocation_counts();
  // This is item 1 after the reset, and the helmet below is item 2 and fails. Without the reset
  // they would be items 4 and 5, and both would succeed.
  Item* again = create_armor("mail", "Dark-forged Plate Mail");
  EXPECT_NE(again, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(create_armor("helmet", "a helmet"), nullptr);
  // The text is dropped on purpose; the call is needed to end the capture.
  testing::internal::GetCapturedStderr();
  release_record(again);
}

// A kind must match as a whole word, so "creatures" and "creatur" do nothing. "item:3" is well
// formed, but each round makes just two items. "room:0" matches nothing because counting starts at
// 1.
TEST_F(AllocationFaults, RulesThatDoNotFitFailNothing) {
  for (const char* rules :
       {"", "creatures", "creatur", "item:", "item:x", "item:3", "room:0", ",", "spawn"}) {
    // Each round counts from the start, so "item:3" is judged on this round's two items and not on
    // those of earlier rounds.
    reset_allocation_counts();
    fail(rules);
    testing::internal::CaptureStderr();
    Creature* creature = create_creature("goblin", 0.0);
    Item* item = create_armor("boots", "boots");
    Item* other = create_armor("mail", "mail");
    Room* room = create_room("Alcove", "");
    SpawnGroup* group = create_spawn_group("goblin", 3, 5.0, 8.0, 25.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "'" << rules << "'";
    EXPECT_NE(creature, nullptr) << rules;
    EXPECT_NE(item, nullptr) << rules;
    EXPECT_NE(other, nullptr) << rules;
    EXPECT_NE(room, nullptr) << rules;
    EXPECT_NE(group, nullptr) << rules;
    // The casts give the entries one common type, which a braced list in a loop needs.
    for (void* record :
         {static_cast<void*>(creature), static_cast<void*>(item), static_cast<void*>(other),
          static_cast<void*>(room), static_cast<void*>(group)}) {
      release_record(record);
    }
  }
}

TEST_F(AllocationFaults, WithoutTheVariableNothingFails) {
  // The variable may have been set in the environment that started the tests, and SetUp does not
  // clear it.
  unsetenv("VORLINDAR_FAIL_ALLOC");
  Creature* creature = create_creature("goblin", 0.0);
  ASSERT_NE(creature, nullptr);
  // The literal gives the float in full, so this is an exact comparison without a tolerance.
  EXPECT_EQ(creature->vitality, 27.486602783203125f);
  release_record(creature);
}

}  // namespace
