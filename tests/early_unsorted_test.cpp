// The early edition's world: record defaults, allocation failures, the name
// lookups (no ordinals, no lowering) and the two combat traces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "early/unsorted.h"
#include "stdout_capture.h"

namespace {

// Frees every record handed to it at the end of a case.
class Records {
 public:
  // Records are freed in the order they were handed in. Each must be handed in once, as a second
  // entry would free it again. Pass a Records by reference, since a copy would hold the same
  // pointers and free them too.
  ~Records() {
    for (void* record : records_) release_record(record);
  }
  // Returns its argument with its type kept, so a constructor call can be wrapped in place. A null
  // record passes through unstored, which leaves the caller free to check for it.
  template <typename T>
  T* keep(T* record) {
    if (record != nullptr) records_.push_back(record);
    return record;
  }
  Item* item(const char* name, const char* description = "something") {
    return keep(create_armor(name, description));
  }
  // create_creature takes only a name, so the description is written afterwards, cut to the size
  // of its field. The "%s" format keeps a percent sign in the text literal. The record is written
  // to at once, so this helper is for cases where the allocation succeeds.
  Creature* creature(const char* name, const char* description = "") {
    Creature* c = keep(create_creature(name));
    snprintf(c->description, sizeof c->description, "%s", description);
    return c;
  }

 private:
  // Held as void pointers so that creatures, items, rooms and spawn groups can share one list.
  std::vector<void*> records_;
};

// Standard output written by output() with no box, starting from column 0.
class TraceTest : public testing::Test {
 protected:
  // The output state outlives a single case, so it is set again before each one. Otherwise a
  // column left by earlier output could affect a trace that is compared character for character.
  void SetUp() override { set_output_state({0, 0}); }
};

// The description and line vary between constructors; the frame and the file name are the same for
// each. The blank lines at both ends are part of the comparison.
std::string error_block(const std::string& description, int line) {
  return "\n\n   ----------------------------------------\n   Error!\n   Description:  " +
         description + "\n   File:  src/unsorted\n   Line:  " + std::to_string(line) +
         "\n   ----------------------------------------\n\n";
}

// Uses keep() on the bare constructor, not the creature() helper, whose later write to the
// description would mask the constructor's own default.
TEST(EarlyConstructors, CreatureStartsBareWithZeroEndurance) {
  Records r;
  Creature* c = r.keep(create_creature("goblin"));
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "goblin");
  EXPECT_STREQ(c->description, "");
  EXPECT_STREQ(c->reserved_text_1, "");
  EXPECT_STREQ(c->reserved_text_2, "");
  EXPECT_EQ(c->perspective, 0);
  EXPECT_EQ(c->reserved_code, 2);
  EXPECT_EQ(c->reserved_figure, 100.0f);
  EXPECT_EQ(c->room, nullptr);
  // The loop deduces a single type from the list, so the seven attributes have to keep the same
  // type for this to compile.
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

// The item() helper passes both texts straight to the constructor and changes nothing afterwards,
// so the values checked here are the constructor's own.
TEST(EarlyConstructors, ItemHasTypeFourAndTheReservedFigures) {
  Records r;
  Item* item = r.item("boots", "a pair of moccassin boots");
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->name, "boots");
  EXPECT_STREQ(item->description, "a pair of moccassin boots");
  EXPECT_EQ(item->item_type, 4);
  EXPECT_EQ(item->reserved_code, 2);
  EXPECT_EQ(item->weight, 20.0f);
  // The 100s stand at indexes 0, 6 to 9, 11, 13 and 14. A change to the constructor's figures must
  // be made at the same index here.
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

// A new room is linked to nothing: its lists are empty and its count is 0, while its limit of
// creatures is already 3.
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

  // Four different numbers are passed so that a mix-up between the two intervals or the two
  // chances would be caught.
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

// Tests both sides of the limit: 255 characters fit a name exactly, and 300 are cut to the first
// 255. The 1500-character description keeps its first 1023.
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

// The rule selects both the allocation that fails and the constructor that is called, so it must
// match a branch in the test below. The line is the number expected in the report.
struct AllocationCase {
  const char* rule;
  const char* description;
  int line;
};

// Gives GoogleTest a readable parameter in its messages. It is found through the namespace of
// AllocationCase and must stay beside it.
void PrintTo(const AllocationCase& c, std::ostream* os) {
  *os << c.rule;
}

class EarlyAllocationFailure : public testing::TestWithParam<AllocationCase> {
 protected:
  // Clears the process-wide setting even when the case has failed, so that later cases can
  // allocate again.
  void TearDown() override { unsetenv("VORLINDAR_FAIL_ALLOC"); }
};

// No Records is needed, since the call is expected to return null. Both the variable and the
// capture must be in place before the constructor is called.
TEST_P(EarlyAllocationFailure, ReportsAndReturnsNothing) {
  const AllocationCase& c = GetParam();
  setenv("VORLINDAR_FAIL_ALLOC", c.rule, 1);
  StreamCapture err(stderr);
  void* record = nullptr;
  const std::string rule = c.rule;
  if (rule == "creature") record = create_creature("goblin");
  if (rule == "item") record = create_armor("boots", "boots");
  if (rule == "room") record = create_room("room", "room");
  if (rule == "spawn_group") record = create_spawn("goblin", 5, 60, 25, 95);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(err.finish(), error_block(c.description, c.line));
}

// The item and room entries differ only in their rule and line, and the spawn group expects an
// empty description, so the line number is a needed part of each entry.
INSTANTIATE_TEST_SUITE_P(
    EachConstructor, EarlyAllocationFailure,
    testing::Values(
        AllocationCase{"creature", "Failed to allocate memory for the player structure.", 24},
        AllocationCase{"item", "Failed to allocate memory for the equipment structure.", 121},
        AllocationCase{"room", "Failed to allocate memory for the equipment structure.", 178},
        AllocationCase{"spawn_group", "", 207}),
    [](const testing::TestParamInfo<AllocationCase>& info) {
      // The rule becomes the end of the case's name, so it must be unique and hold only letters,
      // digits and underscores.
      return std::string(info.param.rule);
    });

// A room with a player-list creature and two monsters, and a carrier whose
// hands, inventory and equipment all hold something.
class EarlyLookups : public testing::Test {
 protected:
  // The links are set by hand, and each record is also given to r. A case can therefore empty a
  // list or a hand and the record is still freed.
  void SetUp() override {
    room = r.keep(create_room("Alcove", ""));
    elder = r.creature("goblin", "an old goblin");
    young = r.creature("goblin", "a young goblin");
    young->next = elder;
    // The list starts at young and goes on to elder. With equal names, the head is the one a
    // lookup should return.
    room->creatures = young;
    knight = r.creature("Knight");
    room->players = knight;
    floor_boots = r.item("boots", "boots on the floor");
    shelf_boots = r.item("boots", "boots on the shelf");
    room->items = floor_boots;
    // The bottle comes first so that finding the shelf boots takes a step along the list.
    room->extra_items = r.item("bottle");
    room->extra_items->next = shelf_boots;

    carrier = r.creature("Halvek");
    carrier->right_hand = r.item("sword");
    carrier->left_hand = r.item("shield");
    bag = r.item("bag");
    bag->contents = r.item("coin");
    // The key follows the coin inside the bag, so finding it needs a walk along the contents and
    // not just a look at the first one.
    bag->contents->next = r.item("key");
    bag->contents->next->contents = r.item("gem");  // two levels deep
    chest = r.item("chest");
    bag->next = chest;
    carrier->inventory = bag;
  }

  // The fixture, and r with it, is made anew for each case, so no case depends on the links
  // another has left.
  Records r;
  Room* room = nullptr;
  Creature* elder = nullptr;
  Creature* young = nullptr;
  Creature* knight = nullptr;
  Item* floor_boots = nullptr;
  Item* shelf_boots = nullptr;
  Creature* carrier = nullptr;
  Item* bag = nullptr;
  Item* chest = nullptr;
};

// A match needs the name to begin with the whole typed text. "gob" begins "goblin", but "goblins"
// has one letter too many. A null room gives a null result.
TEST_F(EarlyLookups, CreaturesByPrefixPlayersFirstCaseKept) {
  EXPECT_EQ(find_creature_in_room("goblin", room), young);
  EXPECT_EQ(find_creature_in_room("gob", room), young);
  // No ordinal words: the text is matched whole.
  EXPECT_EQ(find_creature_in_room("second goblin", room), nullptr);
  EXPECT_EQ(find_creature_in_room("goblins", room), nullptr);
  // No lowering: the case of the typed text counts.
  EXPECT_EQ(find_creature_in_room("Goblin", room), nullptr);
  EXPECT_EQ(find_creature_in_room("Knight", room), knight);
  EXPECT_EQ(find_creature_in_room("knight", room), nullptr);
  // The empty text matches the first creature met, from the players list.
  EXPECT_EQ(find_creature_in_room("", room), knight);
  EXPECT_EQ(find_creature_in_room("goblin", nullptr), nullptr);
}

// The capital K would reveal lowering in place, and a writable array would reveal a cut. Each of
// the four lookups gets the same array, so the one check at the end covers them together.
TEST_F(EarlyLookups, TextIsNotChanged) {
  char text[] = "Knight";
  find_creature_in_room(text, room);
  find_item_in_room(text, room);
  find_item_in_hands(text, carrier);
  find_item_in_inventory(text, bag);
  EXPECT_STREQ(text, "Knight");
}

// Both lists hold boots, so the first check proves the order, and the second, with the first list
// emptied, proves that the extra items are searched too.
TEST_F(EarlyLookups, RoomItemsThenExtraItems) {
  EXPECT_EQ(find_item_in_room("boots", room), floor_boots);
  room->items = nullptr;
  EXPECT_EQ(find_item_in_room("boots", room), shelf_boots);
  EXPECT_EQ(find_item_in_room("Boots", room), nullptr);
  EXPECT_EQ(find_item_in_room("boots", nullptr), nullptr);
  room->items = floor_boots;
}

// Sword and shield share their first letter, so "s" depends on the order of the hands and "sh"
// does not. The empty text fits any name and takes the right hand. Once that hand is empty, "s"
// reaches the shield.
TEST_F(EarlyLookups, HandsRightThenLeft) {
  EXPECT_EQ(find_item_in_hands("s", carrier), carrier->right_hand);
  EXPECT_EQ(find_item_in_hands("sh", carrier), carrier->left_hand);
  EXPECT_EQ(find_item_in_hands("", carrier), carrier->right_hand);
  EXPECT_EQ(find_item_in_hands("Sword", carrier), nullptr);
  Item* sword = carrier->right_hand;
  carrier->right_hand = nullptr;
  EXPECT_EQ(find_item_in_hands("s", carrier), carrier->left_hand);
  carrier->right_hand = sword;
  EXPECT_EQ(find_item_in_hands("s", nullptr), nullptr);
}

// The order is bag, coin, key, chest: an item, then its direct contents, then the next item. The
// gem is in the key, which is in the bag, so it is out of reach.
TEST_F(EarlyLookups, InventoryItemThenItsContentsOneLevel) {
  EXPECT_EQ(find_item_in_inventory("bag", bag), bag);
  EXPECT_EQ(find_item_in_inventory("coin", bag), bag->contents);
  EXPECT_EQ(find_item_in_inventory("key", bag), bag->contents->next);
  EXPECT_EQ(find_item_in_inventory("gem", bag), nullptr);
  EXPECT_EQ(find_item_in_inventory("chest", bag), chest);
  // A bag's contents come before the next item of the list.
  EXPECT_EQ(find_item_in_inventory("c", bag), bag->contents);
  EXPECT_EQ(find_item_in_inventory("", bag), bag);
  EXPECT_EQ(find_item_in_inventory("bag", nullptr), nullptr);
}

// The player as the opening scene leaves it.
Creature* opening_player(Records& r) {
  // These numbers are the base of the speed traces. Endurance is full, so that step changes
  // nothing, and the boots' weapon stats are 0, so their weight of 20 is not counted. r owns both
  // records and must outlive the returned pointer.
  Creature* player = r.creature("Halvek");
  player->strength = 8;
  player->dexterity = 8;
  player->constitution = 8;
  player->max_endurance = 80.0f;
  player->endurance = 80.0f;
  player->right_hand = r.item("boots", "a pair of moccassin boots");
  return player;
}

// Takes the speed as it stands after each of the five steps, in order. %lf prints six decimals, so
// the expected values must be right to that many places.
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

// Only dexterity changes the starting 0.25 here: 1 / (10 * ln 8) adds 0.048090 and gives 0.298090.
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
  // The trace shows six decimals, so the returned value is checked against the formula for the
  // digits that printing drops.
  EXPECT_NEAR(speed, 0.25 + 1.0 / (10.0 * std::log(8.0)), 1e-12);
}

// One weapon stat above 0 makes the boots count as a weapon. Weight 20 at strength 8 adds ln 20 /
// ln 8 = 1.440643, giving 1.690643. Dexterity adds 0.048090 for 1.738733, and endurance at 40 of
// 80 multiplies that by 1.5 for 2.608099.
TEST_F(TraceTest, AttackSpeedWeighsARealWeaponHeldInTheRightHand) {
  Records r;
  Creature* player = opening_player(r);
  player->right_hand->weapon_stats[2] = 1.0f;
  player->endurance = 40.0f;
  StreamCapture out(stdout);
  const double speed = calculate_attack_speed(nullptr, player);
  EXPECT_EQ(out.finish(), trace(0.25, 1.690643, 1.738733, 2.608099, 2.608099));
  EXPECT_NEAR(speed, (0.25 + std::log(20.0) / std::log(8.0) + 1.0 / (10.0 * std::log(8.0))) * 1.5,
              1e-12);
}

// The first check has a real weapon in the left hand and boots in the right, and the speed stays
// at that of the opening player. The second moves the sword to the right hand but sets strength to
// 0, where its weight adds nothing.
TEST_F(TraceTest, AttackSpeedIgnoresTheLeftHandAndWeakArms) {
  Records r;
  Creature* player = opening_player(r);
  Item* sword = r.item("sword");
  sword->weapon_stats[0] = 5.0f;
  player->left_hand = sword;
  // The expected value is rounded to six decimals, so the tolerance is wider than in the cases
  // that work out the formula.
  EXPECT_NEAR(calculate_attack_speed(nullptr, player), 0.298090, 1e-6);
  player->right_hand = sword;
  player->left_hand = nullptr;
  player->strength = 0;
  EXPECT_NEAR(calculate_attack_speed(nullptr, player), 0.298090, 1e-6);
  // A figure that is not a number counts as a real weapon stat.
  player->strength = 8;
  // NaN is unequal to 0 yet not greater than 0, so the result depends on how the stat is compared.
  // The weight is counted here: 0.25 + 1.440643 + 0.048090 = 1.738733.
  sword->weapon_stats[0] = NAN;
  EXPECT_NEAR(calculate_attack_speed(nullptr, player), 1.738733, 1e-6);
}

// A new creature has empty hands and zeros for its attributes and endurance, so this case shows
// what the formula gives when nothing has been filled in.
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
  // The search leaves out the equals sign because some C libraries print a NaN as "-nan", and this
  // text matches either form.
  EXPECT_NE(text.find("nan (after applying endurance modifier)"), std::string::npos);
  EXPECT_NE(text.find("nan (after applying weapon skill modifier)"), std::string::npos);
}

// ln 1 is 0, so the dexterity step divides 1 by 0. In floating point that gives infinity, not a
// crash, and the later steps leave it infinite. The equals sign in the searched text rules out a
// minus.
TEST_F(TraceTest, AttackSpeedWithDexterityOneIsInfinite) {
  Records r;
  Creature* player = opening_player(r);
  player->dexterity = 1;
  StreamCapture out(stdout);
  EXPECT_TRUE(std::isinf(calculate_attack_speed(nullptr, player)));
  EXPECT_NE(out.finish().find("= inf (after applying dexterity modifier)"), std::string::npos);
}

// A null argument is accepted, and the call still writes its one line of trace.
TEST_F(TraceTest, ChanceToHitIsAlwaysZero) {
  StreamCapture out(stdout);
  EXPECT_EQ(calculate_chance_to_hit(nullptr), 0.0);
  EXPECT_EQ(out.finish(), "Chance to hit = 0.000000\r\n");
}

}  // namespace
