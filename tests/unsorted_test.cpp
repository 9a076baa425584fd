// The world's records and constructors, name matching, vitality, the injury
// sentence and the health report.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "src/unsorted.h"
#include "world_fixture.h"

namespace {

using world_test::Scene;
using world_test::written_by;

// Checks run on records built with the create functions, or on a Scene that supplies a room and
// its player; a test changes fields directly, calls one function and compares the result. Many
// tests walk a table of local Case rows and stream the row's input into the check, so a failure
// names its row. The search functions share an in-out counter and a text buffer they may modify,
// so rows are copied into fresh local variables first. Text output is collected through
// written_by, which hands the code a box to write to and returns what was written. Floats are
// compared exactly, so a change in the order or precision of the arithmetic can fail a test.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------------------
// Constructors

TEST(CreateCreature, StartsWithTheCommonDefaultsAndFiveInjuries) {
  Creature* creature = create_creature("goblin", 8.0);
  // ASSERT_NE leaves the test at once on null, since the lines below dereference the pointer. The
  // EXPECT checks carry on after a failure, so the release at the end is still reached.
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
  EXPECT_EQ(creature->wander_limit, 8.0f);
  EXPECT_EQ(creature->wander_elapsed, 0.0f);
  for (int16_t attribute :
       {creature->strength, creature->dexterity, creature->constitution, creature->attribute_4,
        creature->attribute_5, creature->attribute_6, creature->attribute_7}) {
    EXPECT_EQ(attribute, 1);
  }
  EXPECT_EQ(creature->max_endurance, 10.0f);
  EXPECT_EQ(creature->endurance, 10.0f);
  // Five parts start below 100: forehead 80, chest 30, right hand 85, right fingers 95 and left
  // foot 70. Later tests rely on exactly these values, in the injury count of 5 and in the wording
  // of a new creature's report.
  for (int part = 0; part < BODY_PART_COUNT; ++part) {
    float expected = 100.0f;
    if (part == BODY_FOREHEAD) expected = 80.0f;
    if (part == BODY_CHEST) expected = 30.0f;
    if (part == BODY_RIGHT_HAND) expected = 85.0f;
    if (part == BODY_RIGHT_FINGERS) expected = 95.0f;
    if (part == BODY_LEFT_FOOT) expected = 70.0f;
    EXPECT_EQ(creature->body_parts[part], expected) << body_part_names[part];
  }
  // The stored vitality must already agree with the five injuries and constitution 1 set above;
  // calculate_vitality is expected to give the same figure for a new creature further down.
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
  for (const Case& c : {Case{8.0, 8.0f}, Case{0.0, 0.0f}, Case{0.1, 0.100000001490116f}}) {
    Creature* creature = create_creature("goblin", c.seconds);
    EXPECT_EQ(creature->wander_limit, c.stored) << c.seconds;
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
  // Compared index by index: entries 0, 6 to 9, 11, 13 and 14 are 100 and the rest are 0. The
  // index is streamed into the check so that a mismatch shows which entry moved.
  const float stats[25] = {100, 0,   0, 0, 0, 0, 100, 100, 100, 100, 0, 100, 0,
                           100, 100, 0, 0, 0, 0, 0,   0,   0,   0,   0, 0};
  for (int i = 0; i < 25; ++i) EXPECT_EQ(item->reserved_stats[i], stats[i]) << i;
  EXPECT_EQ(item->reserved_codes[0], 4);
  EXPECT_EQ(item->reserved_codes[1], 3);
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
  EXPECT_EQ(room->max_creatures, 3);
  EXPECT_EQ(room->creature_count, 0);
  EXPECT_EQ(room->spawn_groups, nullptr);
  EXPECT_EQ(room->players, nullptr);
  EXPECT_EQ(room->creatures, nullptr);
  EXPECT_EQ(room->items, nullptr);
  EXPECT_EQ(room->extra_items, nullptr);
  EXPECT_EQ(room->next, nullptr);
  release_record(room);
}

TEST(CreateSpawnGroup, TakesItsArgumentsAndStartsIdle) {
  SpawnGroup* group = create_spawn_group("goblin", 3, 5.0, 8.0, 25.0f);
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->name, "goblin");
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
  // The rows are an exact fit, one character too many, and far too many. A name of 256 characters
  // must keep its first 255 and put the terminator at index 255; a description of 1024 keeps 1023
  // and ends at index 1023.
  for (const Case& c : {Case{255, 1023}, Case{256, 1024}, Case{600, 3000}}) {
    const std::string name(c.name_length, 'n');
    const std::string description(c.description_length, 'd');
    Item* item = create_armor(name.c_str(), description.c_str());
    EXPECT_EQ(std::strlen(item->name), 255u) << c.name_length;
    EXPECT_EQ(item->name[255], '\0');
    EXPECT_EQ(std::strlen(item->description), 1023u) << c.description_length;
    EXPECT_EQ(item->description[1023], '\0');
    EXPECT_EQ(item->item_type, 5);  // the field after the description is intact
    release_record(item);

    Room* room = create_room(name.c_str(), description.c_str());
    EXPECT_EQ(std::strlen(room->name), 255u);
    EXPECT_EQ(std::strlen(room->description), 1023u);
    EXPECT_EQ(room->reserved_1, 0);
    release_record(room);

    // A creature's constructor takes no description, so the long name is the one text that could
    // spill, and the description must still be empty afterwards.
    Creature* creature = create_creature(name.c_str(), 0.0);
    EXPECT_EQ(std::strlen(creature->name), 255u);
    EXPECT_STREQ(creature->description, "");
    release_record(creature);

    SpawnGroup* group = create_spawn_group(name.c_str(), 3, 5.0, 8.0, 25.0f);
    EXPECT_EQ(std::strlen(group->name), 255u);
    EXPECT_EQ(group->max_spawned, 3);
    release_record(group);
  }
}

// The spot checks tie index constants to their names, so inserting or reordering a part in the
// enumeration without the same change in the name table shows up here.
TEST(BodyPartTable, NamesEveryIndexInReportOrder) {
  EXPECT_EQ(BODY_PART_COUNT, 52);
  EXPECT_STREQ(body_part_names[BODY_SCALP], "scalp");
  EXPECT_STREQ(body_part_names[BODY_LIPS], "lips");
  EXPECT_STREQ(body_part_names[BODY_CHEST], "chest");
  EXPECT_STREQ(body_part_names[BODY_RIGHT_ELBOW], "right elbow");
  EXPECT_STREQ(body_part_names[BODY_LEFT_HAND], "left hand");
  EXPECT_STREQ(body_part_names[BODY_RIGHT_FINGERS], "right fingers");
  EXPECT_STREQ(body_part_names[BODY_RIGHT_CALF], "right calf");
  EXPECT_STREQ(body_part_names[BODY_LEFT_FOOT], "left foot");
  EXPECT_STREQ(body_part_names[BODY_RIGHT_TOES], "right toes");
  // Compares each pair once, 52 * 51 / 2 = 1326 pairs, by text and not by address. A duplicate
  // name would make two parts indistinguishable in the health report.
  for (int i = 0; i < BODY_PART_COUNT; ++i) {
    for (int j = i + 1; j < BODY_PART_COUNT; ++j) {
      EXPECT_STRNE(body_part_names[i], body_part_names[j]);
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

// The figures fit a factor of 2% per point of constitution, not a fixed bonus: one point lifts
// 99.99986 by 2.0 but 47.81971 by about 0.956, to 48.77610. Constitution -1 lowers the unhurt
// figure to 97.99986. The last row shows that the result is not held at 0: a body with all parts
// at 0 gives about -2665.6.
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
    // This must come before the loop that zeroes parts, which it would otherwise undo. It also
    // clears the five injuries a new creature starts with.
    for (float& part : creature->body_parts) part = c.all_parts;
    for (int i = 0; i < c.zero_parts; ++i) creature->body_parts[i] = 0.0f;
    creature->constitution = c.constitution;
    EXPECT_EQ(calculate_vitality(creature), c.expected) << c.what;
    release_record(creature);
  }
}

// Ties the calculation to the values stored elsewhere: the constructor's vitality for a goblin,
// and the vitality the opening scene leaves in the player. If the formula changes, the stored
// figures have to change with it.
TEST(CalculateVitality, OfANewCreatureAndOfTheOpeningPlayer) {
  Creature* creature = create_creature("goblin", 8.0);
  EXPECT_EQ(calculate_vitality(creature), 27.486602783203125f);
  release_record(creature);
  Scene scene;
  EXPECT_EQ(calculate_vitality(scene.player), 16.127029418945312f);
  EXPECT_EQ(scene.player->vitality, 16.127029418945312f);
}

TEST(CalculateVitality, ChangesNothing) {
  Scene scene;
  const float before = scene.player->vitality;
  // 3.0 is a deliberately wrong stored value. The function must work from the body parts and
  // return the true figure, yet leave the 3.0 in place; storing the result is left to its caller,
  // as display_health does.
  scene.player->vitality = 3.0f;
  EXPECT_EQ(calculate_vitality(scene.player), before);
  EXPECT_EQ(scene.player->vitality, 3.0f);
}

TEST(GetNumberOfInjuredBodyParts, CountsPartsStrictlyBelowFull) {
  Creature* creature = create_creature("goblin", 0.0);
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 5);
  for (float& part : creature->body_parts) part = 100.0f;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 0);
  // 99.99 already counts, because the test is a plain comparison with 100 and no rounding takes
  // place.
  creature->body_parts[BODY_NOSE] = 99.99f;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 1);
  creature->body_parts[BODY_JAW] = 150.0f;  // above full
  // Comparisons with a not-a-number value are false, so the neck is not below 100 and goes
  // uncounted, like the jaw at 150. The count therefore stays at 1, for the nose.
  creature->body_parts[BODY_NECK] = kNaN;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 1);
  // Negative and zero parts count like other injuries, which makes three with the nose.
  creature->body_parts[BODY_BACK] = -5.0f;
  creature->body_parts[BODY_BUTT] = 0.0f;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 3);
  // Overwrites the not-a-number neck and the 150 jaw as well, so all 52 parts now count.
  for (float& part : creature->body_parts) part = 0.0f;
  EXPECT_EQ(get_number_of_injured_body_parts(creature), 52);
  release_record(creature);

  Scene scene;
  // The player has one injury more than a new creature's five: the lips, which the player's report
  // further down lists as cut.
  EXPECT_EQ(get_number_of_injured_body_parts(scene.player), 6);
}

// ---------------------------------------------------------------------------
// Ordinals and searches

TEST(DetermineOrdinal, ReadsAndSkipsALeadingOrdinalWord) {
  struct Case {
    const char* text;
    int16_t value;
    const char* rest;
  };
  // "first " has its space and leaves an empty rest, while "first" alone is kept as a name. Two
  // spaces leave one in front of the rest. "other" means 2, and "eleventh" is past the last known
  // word, so it is left in the text.
  const Case cases[] = {
      {"first goblin", 1, "goblin"},
      {"other sword", 2, "sword"},
      {"second goblin", 2, "goblin"},
      {"third goblin", 3, "goblin"},
      {"fourth goblin", 4, "goblin"},
      {"fifth goblin", 5, "goblin"},
      {"sixth goblin", 6, "goblin"},
      {"seventh goblin", 7, "goblin"},
      {"eighth goblin", 8, "goblin"},
      {"ninth goblin", 9, "goblin"},
      {"tenth goblin", 10, "goblin"},
      {"eleventh goblin", 1, "eleventh goblin"},
      {"first  goblin", 1, " goblin"},
      {"first ", 1, ""},
      {"first", 1, "first"},
      {"First goblin", 1, "First goblin"},
      {"goblin", 1, "goblin"},
      {"", 1, ""},
      {"sec", 1, "sec"},
      {"secondgoblin", 1, "secondgoblin"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    char* text = buffer;
    EXPECT_EQ(determine_ordinal(&text), c.value) << c.text;
    EXPECT_STREQ(text, c.rest) << c.text;
    // The pointer must move within the caller's buffer and not to a copy. For "second goblin" the
    // text is 13 characters and the rest 6, so it points 7 characters in.
    EXPECT_EQ(text, buffer + (std::strlen(c.text) - std::strlen(c.rest))) << c.text;
  }
}

TEST(NameMatching, IsAPrefixTestAfterLoweringTheFirstLetter) {
  struct Case {
    const char* text;
    bool matches;
  };
  // The typed text must be a prefix of the item or creature name, not the other way round, so
  // "goblins" fails against "goblin". Lowering touches the first letter alone: "Goblin" matches,
  // but "GOB" becomes "gOB" and does not. The empty text is a prefix of any name.
  const Case cases[] = {
      {"goblin", true}, {"gob", true},      {"g", true},        {"Goblin", true},
      {"GOB", false},   {"gOblin", false},  {"goblins", false}, {"goblinx", false},
      {"", true},       {" goblin", false}, {"oblin", false},
  };
  Scene scene;
  scene.add_monster("goblin", "an ugly goblin");
  for (const Case& c : cases) {
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.text);
    int16_t counter = 2;  // skips the player when the empty text matches it
    if (c.text[0] != '\0') counter = 1;
    Creature* found = find_creature_in_room(text, scene.room, &counter);
    EXPECT_EQ(found == scene.room->creatures, c.matches) << c.text;
  }
}

// The searches write to the text they are given, so callers must pass a writable buffer and not a
// string literal. The same counter serves all four calls, because neither a miss nor a match found
// at 1 changes it.
TEST(NameMatching, LowersTheFirstCharacterInPlaceEvenWithoutCandidates) {
  Scene scene;
  int16_t counter = 1;
  char text[] = "Boots";
  EXPECT_EQ(find_item_in_room(text, scene.room, &counter), nullptr);  // the room has no items
  EXPECT_STREQ(text, "boots");
  char again[] = "Boots";
  EXPECT_EQ(find_item_in_hands(again, scene.player, &counter), scene.player->right_hand);
  EXPECT_STREQ(again, "boots");
  char helmet[] = "Helmet";
  EXPECT_EQ(find_item_in_inventory(helmet, scene.player->equipment, &counter),
            scene.player->equipment);
  EXPECT_STREQ(helmet, "helmet");
  char player[] = "Halvek";
  EXPECT_EQ(find_creature_in_room(player, scene.room, &counter), nullptr);
  EXPECT_STREQ(player, "halvek");  // so the player's own capital name is never matched
}

// The null check comes before the lowering, so the capital G survives all four calls. A caller may
// pass an empty inventory list without testing it first.
TEST(NameMatching, NullPlacesGiveNullWithoutTouchingTheText) {
  int16_t counter = 1;
  char text[] = "Goblin";
  EXPECT_EQ(find_creature_in_room(text, nullptr, &counter), nullptr);
  EXPECT_EQ(find_item_in_room(text, nullptr, &counter), nullptr);
  EXPECT_EQ(find_item_in_hands(text, nullptr, &counter), nullptr);
  EXPECT_EQ(find_item_in_inventory(text, nullptr, &counter), nullptr);
  EXPECT_STREQ(text, "Goblin");
  EXPECT_EQ(counter, 1);
}

// Each match passed over lowers the counter by one, and the match met at 1 is returned without
// lowering it further. The counter after a miss therefore carries on into the next search.
TEST(FindCreatureInRoom, SearchesPlayersBeforeCreaturesAndCountsDown) {
  Scene scene;
  Creature* older = scene.add_monster("goblin", "an ugly goblin");
  Creature* newer = scene.add_monster("goblin", "a second goblin");
  struct Case {
    const char* text;
    int16_t counter;
    Creature* expected;
    int16_t counter_after;
  };
  // add_monster puts the newer goblin ahead of the older. Asking for a third goblin passes both, 3
  // to 2 to 1, and ends with null and 1. Counters of 0 and -1 select nothing and stay as they
  // were, and "troll" matches nobody, so its 2 is untouched.
  const Case cases[] = {
      {"goblin", 1, newer, 1},   {"goblin", 2, older, 1},     {"goblin", 3, nullptr, 1},
      {"", 1, scene.player, 1},  {"", 2, newer, 1},           {"", 3, older, 1},
      {"goblin", 0, nullptr, 0}, {"goblin", -1, nullptr, -1}, {"troll", 2, nullptr, 2},
  };
  for (const Case& c : cases) {
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.text);
    int16_t counter = c.counter;
    EXPECT_EQ(find_creature_in_room(text, scene.room, &counter), c.expected)
        << c.text << " " << c.counter;
    EXPECT_EQ(counter, c.counter_after) << c.text << " " << c.counter;
  }

  // A goblin among the players is found before any in the creatures list.
  Creature* visitor = create_creature("goblin", 0.0);
  // The visitor goes in front of the existing player, keeping that player on the list behind it.
  // Its next pointer must be set before the head is replaced, or the old head would be lost.
  visitor->next = scene.room->players;
  scene.room->players = visitor;
  char text[] = "goblin";
  int16_t counter = 1;
  EXPECT_EQ(find_creature_in_room(text, scene.room, &counter), visitor);
}

// The extra_items list is searched after items with the same countdown, so a second sword is found
// there even though items holds just one.
TEST(FindItemInRoom, SearchesItemsThenExtraItems) {
  Scene scene;
  Item* extra = world_test::push_item(&scene.room->extra_items, "sword", "a rusty sword");
  Item* first = world_test::push_item(&scene.room->items, "sword", "a shiny sword");
  world_test::push_item(&scene.room->items, "shield", "a round shield");
  struct Case {
    const char* text;
    int16_t counter;
    Item* expected;
  };
  // The shield was pushed last and heads the items list, so for "s" it is match 1, the shiny sword
  // match 2 and the rusty one match 3.
  for (const Case& c : {Case{"sword", 1, first}, Case{"sword", 2, extra}, Case{"sword", 3, nullptr},
                        Case{"s", 2, first}, Case{"s", 3, extra}}) {
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.text);
    int16_t counter = c.counter;
    EXPECT_EQ(find_item_in_room(text, scene.room, &counter), c.expected)
        << c.text << " " << c.counter;
  }
}

TEST(FindItemInHands, SearchesRightThenLeftSkippingEmptyHands) {
  Scene scene;
  Item* boots = scene.player->right_hand;
  char text[] = "boots";
  int16_t counter = 1;
  EXPECT_EQ(find_item_in_hands(text, scene.player, &counter), boots);

  // With the boots moved to the left hand and the right hand empty, the search must pass over the
  // null hand without using up the counter.
  scene.player->left_hand = boots;
  scene.player->right_hand = nullptr;
  counter = 1;
  EXPECT_EQ(find_item_in_hands(text, scene.player, &counter), boots);

  Item* other = create_armor("boots", "a second pair");
  scene.player->right_hand = other;
  // The new pair in the right hand takes the first count, 2 to 1, and the old boots in the left
  // hand are then returned.
  counter = 2;
  EXPECT_EQ(find_item_in_hands(text, scene.player, &counter), boots);
  counter = 3;
  EXPECT_EQ(find_item_in_hands(text, scene.player, &counter), nullptr);
  EXPECT_EQ(counter, 1);
}

// The walk order is belt, pouch, pack, pick, rope: an item comes before its contents, and its
// contents before the next item. push_item adds at the front, which is why the belt precedes the
// pack and the pick precedes the rope.
TEST(FindItemInInventory, VisitsEachItemThenItsContentsOneLevelDeep) {
  Item* list = nullptr;
  Item* pack = world_test::push_item(&list, "pack", "a leather pack");
  Item* belt = world_test::push_item(&list, "belt", "a worn belt");  // head of the list
  Item* pouch = world_test::push_item(&belt->contents, "pouch", "a small pouch");
  Item* coin = world_test::push_item(&pouch->contents, "coin", "a copper coin");
  Item* rope = world_test::push_item(&pack->contents, "rope", "a coil of rope");
  Item* pick = world_test::push_item(&pack->contents, "pick", "a lock pick");
  struct Case {
    const char* text;
    int16_t counter;
    Item* expected;
  };
  // The empty text matches all names and so spells out the walk order by counter. The coin lies in
  // the pouch inside the belt, two levels down, and is not reached even by its own name; that is
  // also why the sixth match is null.
  const Case cases[] = {
      {"", 1, belt},  {"", 2, pouch},       {"", 3, pack},     {"", 4, pick},
      {"", 5, rope},  {"", 6, nullptr},     {"p", 1, pouch},   {"p", 2, pack},
      {"p", 3, pick}, {"coin", 1, nullptr}, {"rope", 1, rope},
  };
  for (const Case& c : cases) {
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.text);
    int16_t counter = c.counter;
    EXPECT_EQ(find_item_in_inventory(text, list, &counter), c.expected)
        << "'" << c.text << "' " << c.counter;
  }
  (void)coin;
  world_test::free_items(list);
}

// One counter handed from search to search picks the n-th match over all of
// them, in the order the caller searches.
TEST(SharedCountdown, SelectsTheNthMatchAcrossSeveralPlaces) {
  Scene scene;
  Item* room_boots = world_test::push_item(&scene.room->items, "boots", "dusty boots");
  Item* hand_boots = scene.player->right_hand;
  Item* worn_boots = world_test::push_item(&scene.player->equipment, "boots", "worn boots");
  // Searches the room, then the hands, then the worn equipment, stopping at the first hit. The
  // counter is read from the line once and must not be reset between searches. "third boots"
  // starts at 3, drops to 2 in the room and 1 in the hands, and so picks the worn pair; "fourth
  // boots" uses up all three and finds nothing.
  const auto search = [&](const char* line) -> Item* {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", line);
    char* text = buffer;
    int16_t counter = determine_ordinal(&text);
    Item* item = find_item_in_room(text, scene.room, &counter);
    if (item == nullptr) item = find_item_in_hands(text, scene.player, &counter);
    if (item == nullptr) item = find_item_in_inventory(text, scene.player->equipment, &counter);
    return item;
  };
  EXPECT_EQ(search("boots"), room_boots);
  EXPECT_EQ(search("second boots"), hand_boots);
  EXPECT_EQ(search("third boots"), worn_boots);
  EXPECT_EQ(search("fourth boots"), nullptr);
  EXPECT_EQ(search("Boots"), room_boots);
}

// ---------------------------------------------------------------------------
// Body-part clauses

TEST(ConditionWord, FollowsTheBandsAtTheirEdges) {
  struct Case {
    float condition;
    const char* word;
  };
  // A band includes its upper edge and excludes its lower one: 20 is still "nearly useless" and
  // 20.0001 is "torn apart". Zero has a word to itself, and negative zero compares equal to it.
  // From 100 upwards, below 0 and for not-a-number there is no word, and null is returned.
  const Case cases[] = {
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
  for (const Case& c : cases) {
    const char* word = condition_word(c.condition);
    if (c.word == nullptr) {
      EXPECT_EQ(word, nullptr) << c.condition;
    } else {
      EXPECT_STREQ(word, c.word) << c.condition;
    }
  }
}

// One clause of the injury sentence. The position is the number of clauses already written,
// counted from 0, and total is the number expected in the sentence. The result is 1 when a clause
// was written and 0 when it was not, so a caller can add it to its position.
struct ClauseCase {
  int32_t perspective;
  const char* part;
  float condition;
  int32_t position;
  int32_t total;
  const char* text;  // what the clause writes, starting at column 0
  int32_t result;
};

// The separator follows from total minus position: 1 left gives a full stop, 2 gives " and ", more
// gives a comma. Position 0 of 3 thus ends in ", " and 4 of 6 in " and ".
TEST(DisplayBodyPartHealth, WritesOpeningVerbWordAndSeparator) {
  // A part at exactly 100 writes nothing and returns 0. Values outside the word bands, such as -1
  // and 150, still write a clause, with an empty place where the word would be. Lips, fingers and
  // toes take "are"; the other parts here take "is".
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
    // Starts at -1, which is neither of the two expected results, so a result that was not
    // assigned cannot pass.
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
  // The opening depends on the position and not on the column: the row at position 0 still says
  // "The goblin's" after "X: ". Where position has reached or passed total, as in 0 of 0, 3 of 2
  // and 5 of 3, no separator is written.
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
  // The name holds a printf conversion, so using it as part of a format string would change or
  // break the output. The two calls cover the two openings that contain the name: "The ...'s" for
  // toes and "A ...'s" for an ordinary part.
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
  struct Case {
    float vitality;
    const char* phrase;
  };
  // Bands include their upper edge, with "dead." for exactly 0 and "at full health." for exactly
  // 100. An unhurt creature with constitution 0 comes to 99.99986 and is therefore "slightly
  // battered.", while constitution 1 gives 101.99986, above the last band, and no phrase. Negative
  // vitality gives null too, not "dead.".
  const Case cases[] = {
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
  for (const Case& c : cases) {
    const char* phrase = vitality_phrase(c.vitality);
    if (c.phrase == nullptr) {
      EXPECT_EQ(phrase, nullptr) << c.vitality;
    } else {
      EXPECT_STREQ(phrase, c.phrase) << c.vitality;
    }
  }
}

TEST(FatiguePhrase, FollowsTheBandsAtTheirEdges) {
  struct Case {
    float fatigue;
    const char* phrase;
  };
  // The figure is the endurance left as a percentage of the maximum, so a low value means a tired
  // creature. The edges follow the same rule as for vitality: 50 is "very fatigued." and 50.0001
  // "very tired.". Anything above 100 or below 0 gets null.
  const Case cases[] = {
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
  for (const Case& c : cases) {
    const char* phrase = fatigue_phrase(c.fatigue);
    if (c.phrase == nullptr) {
      EXPECT_EQ(phrase, nullptr) << c.fatigue;
    } else {
      EXPECT_STREQ(phrase, c.phrase) << c.fatigue;
    }
  }
}

// The player's report as it appears after the opening scene; the injury
// sentence is broken by output() after "bruised, the", where its piece
// "the fingers on your right hand " crosses the 100th column.
const char kPlayerReport[] =
    "  [DEBUG] actual vitality: 16.127029\r\n"
    "You are in extremely bad shape.\r\n"
    "You are full of energy.\r\n"
    "Your forehead is cut, your lips are cut, your chest is torn apart, your right hand is "
    "bruised, the\n"
    "fingers on your right hand are scratched and your left foot is bleeding.";

TEST(DisplayHealth, ReportsThePlayerAfterTheOpeningScene) {
  Scene scene;
  scene.player->vitality = 0.0f;  // stale; the report recomputes and stores it
  const std::string text = written_by([&](HWND box) { display_health(box, scene.player); });
  EXPECT_EQ(text, kPlayerReport);
  // The report writes the recalculated vitality back into the creature, unlike calculate_vitality,
  // so printing it changes the record.
  EXPECT_EQ(scene.player->vitality, 16.127029418945312f);
}

TEST(DisplayHealth, ReportsANewCreatureInTheThirdPerson) {
  Creature* goblin = create_creature("goblin", 8.0);
  const std::string text = written_by([&](HWND box) { display_health(box, goblin); });
  // The creature is named in the first clause and is "its" after that. The line holds 98
  // characters up to "on its", and the next word would cross the 100th column, so output breaks
  // there with a bare line feed, while the report's own lines end in carriage return and line
  // feed.
  EXPECT_EQ(text,
            "  [DEBUG] actual vitality: 27.486603\r\n"
            "It is in very bad shape.\r\n"
            "It is full of energy.\r\n"
            "A goblin's forehead is cut, its chest is torn apart, its right hand is bruised, the "
            "fingers on its\n"
            "right hand are scratched and its left foot is bleeding.");
  release_record(goblin);
}

// A missing phrase leaves "It is " followed by the line end, so the report keeps its three lines.
// With all parts at 100 no clause is written and the text ends after the fatigue line.
TEST(DisplayHealth, WritesNoPhraseForFiguresOutsideTheBands) {
  struct Case {
    const char* what;
    float body_value;  // every part
    int16_t constitution;
    float max_endurance;
    float endurance;
    const char* expected;
  };
  // Endurance 5 of 10 is 50 percent, "very fatigued."; 12 of 10 is 120 percent, above the bands,
  // so no phrase. A maximum of 0 is reported as 0 percent even with 7 endurance, where a plain
  // division would give infinity and no phrase.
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

TEST(DisplayHealth, ANotANumberPartGivesNoVitalityPhrase) {
  Creature* creature = create_creature("goblin", 0.0);
  for (float& part : creature->body_parts) part = 100.0f;
  // One such part is enough to make the whole vitality not-a-number, which then falls outside all
  // the phrase bands, leaving "You are " with nothing after it.
  creature->body_parts[BODY_SCALP] = kNaN;
  creature->perspective = PERSPECTIVE_PLAYER;
  const std::string text = written_by([&](HWND box) { display_health(box, creature); });
  // The not-a-number part is not counted as injured, but it is not 100 either,
  // so it writes a clause with no word; being the clause at the total, it gets
  // no separator.
  EXPECT_TRUE(std::isnan(creature->vitality));
  EXPECT_NE(text.find("\r\nYou are \r\nYou are full of energy.\r\nYour scalp is "),
            std::string::npos)
      << text;
  // "Your scalp is " is 14 characters long, so this checks that the report ends right there, with
  // neither a word nor a separator behind it.
  EXPECT_EQ(text.substr(text.size() - 14), "Your scalp is ");
  release_record(creature);
}

// ---------------------------------------------------------------------------
// Weapon skill

TEST(GetWeaponSkill, MapsWeaponTypesToSkillEntries) {
  Creature* creature = create_creature("goblin", 0.0);
  // Gives each entry a value that reveals its index, so a returned 105 means entry 5 was read.
  for (int i = 0; i < SKILL_COUNT; ++i) creature->skills[i] = 100.0f + static_cast<float>(i);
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
  // Types 11 to 21 map to entries 1 to 11, the type minus 10: 15 gives entry 5, which holds 105.
  // Other types, such as 5, 10, 22 and -1, fall back to entry 0. 65536 + 11 keeps just its low 16
  // bits, 11, and so gives entry 1.
  const Case cases[] = {
      {5, 100.0f},  {10, 100.0f}, {11, 101.0f}, {15, 105.0f},         {21, 111.0f},
      {22, 100.0f}, {-1, 100.0f}, {0, 100.0f},  {65536 + 11, 101.0f},  // read as a signed 16-bit
                                                                       // number
  };
  for (const Case& c : cases) {
    right->item_type = c.item_type;
    // The other hand holds type 5, which gives entry 0, so reading the wrong hand returns 100 and
    // fails the rows that expect a higher value. The second half of the loop swaps the roles to
    // check the left hand in the same way.
    left->item_type = 5;
    EXPECT_EQ(get_weapon_skill(creature, 1), c.skill) << c.item_type;
    EXPECT_EQ(get_weapon_skill(creature, 0), 100.0f) << c.item_type;
    left->item_type = c.item_type;
    right->item_type = 5;
    EXPECT_EQ(get_weapon_skill(creature, 0), c.skill) << c.item_type;
    EXPECT_EQ(get_weapon_skill(creature, 2), c.skill) << c.item_type;
    EXPECT_EQ(get_weapon_skill(creature, -7), c.skill) << c.item_type;
    EXPECT_EQ(get_weapon_skill(creature, 1), 100.0f) << c.item_type;
  }
  release_record(right);
  release_record(left);
  release_record(creature);
}

}  // namespace
