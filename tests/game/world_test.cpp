// The world's records, their constructors and the BodyPart table.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/alloc.h"
#include "src/world.h"

namespace {

// ---------------------------------------------------------------------------
// Constructors

TEST(CreateCreature, StartsWithTheCommonDefaultsAndFiveInjuries) {
  Creature* creature = create_creature("goblin", 8.0);
  // An assertion that ends the test here, since everything below reads through the pointer.
  ASSERT_NE(creature, nullptr);
  EXPECT_STREQ(creature->name, "goblin");
  EXPECT_STREQ(creature->description, "");
  EXPECT_STREQ(creature->reserved_table_1[0].text, "");
  EXPECT_EQ(creature->reserved_table_1[0].value, 0);
  EXPECT_STREQ(creature->reserved_table_3[0].text, "");
  EXPECT_EQ(creature->perspective, 2);
  EXPECT_EQ(creature->reserved_1, 2);
  EXPECT_EQ(creature->reserved_2, 100.0f);
  EXPECT_EQ(creature->room, nullptr);
  // The seconds passed to the constructor land here, while the elapsed time starts from 0.
  EXPECT_EQ(creature->wander_limit, 8.0f);
  EXPECT_EQ(creature->wander_elapsed, 0.0f);
  for (int16_t attribute :
       {creature->strength, creature->dexterity, creature->constitution, creature->attribute_4,
        creature->attribute_5, creature->attribute_6, creature->attribute_7}) {
    EXPECT_EQ(attribute, 1);
  }
  EXPECT_EQ(creature->max_endurance, 10.0f);
  EXPECT_EQ(creature->endurance, 10.0f);
  // Every part is checked, so a sixth injury or one on the wrong part fails too. The name in the
  // message tells which part it was.
  for (int part = 0; part < kBodyPartCount; ++part) {
    float expected = 100.0f;
    if (part == kBodyForehead) expected = 80.0f;
    if (part == kBodyChest) expected = 30.0f;
    if (part == kBodyRightHand) expected = 85.0f;
    if (part == kBodyRightFingers) expected = 95.0f;
    if (part == kBodyLeftFoot) expected = 70.0f;
    EXPECT_EQ(creature->body_parts[part], expected) << body_part_names[part];
  }
  // The comparison is exact, with no tolerance, so even a change in rounding shows up here.
  EXPECT_EQ(creature->vitality, 27.486602783203125f);
  EXPECT_EQ(creature->right_hand, nullptr);
  EXPECT_EQ(creature->left_hand, nullptr);
  EXPECT_EQ(creature->inventory, nullptr);
  EXPECT_EQ(creature->equipment, nullptr);
  for (float skill : creature->skills) EXPECT_EQ(skill, 0.0f);
  for (int32_t value : creature->reserved_values) EXPECT_EQ(value, 0);
  EXPECT_EQ(creature->in_combat, 0);
  EXPECT_EQ(creature->next, nullptr);
  release_record(creature);
}

TEST(CreateCreature, StoresTheWanderSecondsInSinglePrecision) {
  struct Case {
    double seconds;
    float stored;
  };
  // 8.0 and 0.0 fit a float exactly, but 0.1 does not and is rounded to the nearest one, about
  // 0.1000000015.
  for (const Case& c : {Case{8.0, 8.0f}, Case{0.0, 0.0f}, Case{0.1, 0.100000001490116f}}) {
    Creature* creature = create_creature("goblin", c.seconds);
    EXPECT_EQ(creature->wander_limit, c.stored) << c.seconds;
    // Widened to double, the rounded 0.1 still differs from the double 0.1 passed in, so the lost
    // precision must be visible in the field.
    EXPECT_EQ(static_cast<double>(creature->wander_limit), static_cast<double>(c.stored));
    release_record(creature);
  }
}

TEST(CreateArmor, StartsAsPlainGear) {
  Item* item = create_armor("boots", "a pair of moccassin boots");
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->name, "boots");
  EXPECT_STREQ(item->description, "a pair of moccassin boots");
  EXPECT_EQ(item->item_type, 5);
  EXPECT_EQ(item->item_kind, 0);  // neither a container nor a bow
  EXPECT_EQ(item->reserved_1, 2);
  EXPECT_EQ(item->weight, 20.0f);
  // The slots holding 100 are 0, 6 to 9, 11, 13 and 14; the rest are 0. A failure prints the index
  // of the slot.
  const float stats[25] = {100, 0,   0, 0, 0, 0, 100, 100, 100, 100, 0, 100, 0,
                           100, 100, 0, 0, 0, 0, 0,   0,   0,   0,   0, 0};
  for (int i = 0; i < 25; ++i) EXPECT_EQ(item->reserved_stats[i], stats[i]) << i;
  EXPECT_EQ(item->reserved_codes[0], 4);
  EXPECT_EQ(item->reserved_codes[1], 3);
  // New gear holds nothing and is in no list; the caller links it through next.
  EXPECT_EQ(item->contents, nullptr);
  EXPECT_EQ(item->reserved_3[0], 25.0f);
  EXPECT_EQ(item->reserved_3[1], 15.0f);
  EXPECT_EQ(item->reserved_3[2], 45.0f);
  for (float stat : item->weapon_stats) EXPECT_EQ(stat, 0.0f);
  EXPECT_EQ(item->next, nullptr);
  release_record(item);
}

TEST(CreateRoom, StartsEmpty) {
  Room* room = create_room("Alcove", "A quiet corner.");
  ASSERT_NE(room, nullptr);
  EXPECT_STREQ(room->name, "Alcove");
  EXPECT_STREQ(room->description, "A quiet corner.");
  EXPECT_EQ(room->reserved_1, 0);
  // The limit is set from the start although no creature is counted yet.
  EXPECT_EQ(room->max_creatures, 3);
  EXPECT_EQ(room->creature_count, 0);
  EXPECT_EQ(room->spawn_groups, nullptr);
  // All the lists start as null, so a caller can push onto them at once without any setup.
  EXPECT_EQ(room->players, nullptr);
  EXPECT_EQ(room->creatures, nullptr);
  EXPECT_EQ(room->items, nullptr);
  EXPECT_EQ(room->extra_items, nullptr);
  EXPECT_EQ(room->next, nullptr);
  release_record(room);
}

TEST(CreateSpawnGroup, TakesItsArgumentsAndStartsIdle) {
  // The two times are doubles and the chance is a float. Values like 5.0, 8.0 and 25 are exact in
  // both, so plain equality is enough.
  SpawnGroup* group = create_spawn_group("goblin", 3, 5.0, 8.0, 25.0f);
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->name, "goblin");
  // Idle means that nothing has been spawned and the timer stands at 0, whatever the arguments
  // are.
  EXPECT_EQ(group->spawned_count, 0);
  EXPECT_EQ(group->max_spawned, 3);
  EXPECT_EQ(group->spawn_interval, 5.0);
  EXPECT_EQ(group->wander_time, 8.0);
  EXPECT_EQ(group->spawn_timer, 0.0);
  EXPECT_EQ(group->spawn_chance, 25.0f);
  EXPECT_EQ(group->next, nullptr);
  release_record(group);
}

// Texts are stored whole up to 255 and 1023 characters and cut beyond that;
// nothing is ever written past a field.
TEST(Constructors, CutTextsToTheirFields) {
  struct Case {
    size_t name_length;
    size_t description_length;
  };
  // The three rows are an exact fit, one character too many and far too many. All must end up with
  // the same lengths: 256 is cut to 255, and 1024 to 1023.
  for (const Case& c : {Case{255, 1023}, Case{256, 1024}, Case{600, 3000}}) {
    const std::string name(c.name_length, 'n');
    const std::string description(c.description_length, 'd');
    Item* item = create_armor(name.c_str(), description.c_str());
    EXPECT_EQ(std::strlen(item->name), 255u) << c.name_length;
    // The terminator takes the last place, index 255, so a name has room for 255 characters.
    EXPECT_EQ(item->name[255], '\0');
    EXPECT_EQ(std::strlen(item->description), 1023u) << c.description_length;
    EXPECT_EQ(item->description[1023], '\0');
    EXPECT_EQ(item->item_type, 5);  // the field after the description is intact
    release_record(item);

    Room* room = create_room(name.c_str(), description.c_str());
    EXPECT_EQ(std::strlen(room->name), 255u);
    EXPECT_EQ(std::strlen(room->description), 1023u);
    // As with the item, a value outside the texts is checked to show that the long description did
    // not spill over.
    EXPECT_EQ(room->reserved_1, 0);
    release_record(room);

    Creature* creature = create_creature(name.c_str(), 0.0);
    EXPECT_EQ(std::strlen(creature->name), 255u);
    // A creature takes no description, so the field must stay empty even when the name given is
    // too long.
    EXPECT_STREQ(creature->description, "");
    release_record(creature);

    SpawnGroup* group = create_spawn_group(name.c_str(), 3, 5.0, 8.0, 25.0f);
    EXPECT_EQ(std::strlen(group->name), 255u);
    // The number passed in must survive next to a name that had to be cut.
    EXPECT_EQ(group->max_spawned, 3);
    release_record(group);
  }
}

TEST(BodyPartTable, NamesEveryIndexInReportOrder) {
  // The count is pinned because the loops over the parts, here and in the creature test, run up to
  // it.
  EXPECT_EQ(kBodyPartCount, 52);
  // Samples from head to toes tie the constants to their names; an entry added or dropped in the
  // middle would shift the later ones and fail here.
  EXPECT_STREQ(body_part_names[kBodyScalp], "scalp");
  EXPECT_STREQ(body_part_names[kBodyLips], "lips");
  EXPECT_STREQ(body_part_names[kBodyChest], "chest");
  EXPECT_STREQ(body_part_names[kBodyRightElbow], "right elbow");
  EXPECT_STREQ(body_part_names[kBodyLeftHand], "left hand");
  EXPECT_STREQ(body_part_names[kBodyRightFingers], "right fingers");
  EXPECT_STREQ(body_part_names[kBodyRightCalf], "right calf");
  EXPECT_STREQ(body_part_names[kBodyLeftFoot], "left foot");
  EXPECT_STREQ(body_part_names[kBodyRightToes], "right toes");
  for (int i = 0; i < kBodyPartCount; ++i) {
    // Starting at i + 1 compares each pair once and no name with itself, 52 * 51 / 2 = 1326 pairs
    // in all.
    for (int j = i + 1; j < kBodyPartCount; ++j) {
      // The contents are compared, not the pointers, so the same name written twice in the table
      // is caught.
      EXPECT_STRNE(body_part_names[i], body_part_names[j]);
    }
  }
}

}  // namespace
