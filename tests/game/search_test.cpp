// Ordinal words and the searches by name.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "src/search.h"
#include "src/world.h"
#include "world_fixture.h"

namespace {

using world_test::Scene;

// ---------------------------------------------------------------------------
// Ordinals and searches

TEST(DetermineOrdinal, ReadsAndSkipsALeadingOrdinalWord) {
  // rest is what must remain at the moved pointer once the ordinal word has been read.
  struct Case {
    const char* text;
    int16_t value;
    const char* rest;
  };
  // The word counts only in lower case, from the known set and with a space after it, so "first",
  // "First goblin" and "eleventh goblin" give 1 and leave the text alone. Just one space is eaten,
  // which is why "first  goblin" leaves " goblin". "other" is a second word for 2.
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
    // The call moves this pointer, so buffer stays behind as the fixed start that the last check
    // measures from.
    char* text = buffer;
    EXPECT_EQ(determine_ordinal(&text), c.value) << c.text;
    EXPECT_STREQ(text, c.rest) << c.text;
    // The pointer must move within the same buffer rather than to a copy. For "second goblin" that
    // is 13 - 6 = 7 characters, the word and its space.
    EXPECT_EQ(text, buffer + (std::strlen(c.text) - std::strlen(c.rest))) << c.text;
  }
}

TEST(NameMatching, IsAPrefixTestAfterLoweringTheFirstLetter) {
  struct Case {
    const char* text;
    bool matches;
  };
  // Only the first letter is lowered, so "Goblin" matches while "GOB" turns into "gOB" and fails.
  // The typed text must be a prefix of the name, so "goblins" is too long, and the empty text is a
  // prefix of everything.
  const Case cases[] = {
      {"goblin", true}, {"gob", true},      {"g", true},        {"Goblin", true},
      {"GOB", false},   {"gOblin", false},  {"goblins", false}, {"goblinx", false},
      {"", true},       {" goblin", false}, {"oblin", false},
  };
  Scene scene;
  scene.add_monster("goblin", "an ugly goblin");
  for (const Case& c : cases) {
    // The search writes to its text, so each row gets a writable copy instead of the literal.
    char text[32];
    std::snprintf(text, sizeof text, "%s", c.text);
    int16_t counter = 2;  // skips the player when the empty text matches it
    if (c.text[0] != '\0') counter = 1;
    Creature* found = find_creature_in_room(text, scene.room, &counter);
    // A failed search returns null, which can't equal the list head because the monster added
    // above is there.
    EXPECT_EQ(found == scene.room->creatures, c.matches) << c.text;
  }
}

TEST(NameMatching, LowersTheFirstCharacterInPlaceEvenWithoutCandidates) {
  Scene scene;
  // One counter serves all the searches here: a search without a match leaves it alone, and a
  // match found at 1 leaves it at 1.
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

TEST(NameMatching, NullPlacesGiveNullWithoutTouchingTheText) {
  int16_t counter = 1;
  // All four calls can share this buffer because a null place returns before the first letter is
  // lowered. An empty but existing room does lower it, as the test above shows.
  char text[] = "Goblin";
  EXPECT_EQ(find_creature_in_room(text, nullptr, &counter), nullptr);
  EXPECT_EQ(find_item_in_room(text, nullptr, &counter), nullptr);
  EXPECT_EQ(find_item_in_hands(text, nullptr, &counter), nullptr);
  EXPECT_EQ(find_item_in_inventory(text, nullptr, &counter), nullptr);
  EXPECT_STREQ(text, "Goblin");
  EXPECT_EQ(counter, 1);
}

TEST(FindCreatureInRoom, SearchesPlayersBeforeCreaturesAndCountsDown) {
  Scene scene;
  Creature* older = scene.add_monster("goblin", "an ugly goblin");
  // Monsters are pushed at the head of the list, so the newer goblin is met first and is number 1.
  Creature* newer = scene.add_monster("goblin", "a second goblin");
  struct Case {
    const char* text;
    int16_t counter;
    Creature* expected;
    int16_t counter_after;
  };
  // Each match before the wanted one takes 1 off the counter. With "goblin" and 2, newer brings it
  // to 1 and older is returned. With 3, both goblins are used up and null comes back with 1 left.
  // A start of 0 or -1 finds nothing and stays as it was.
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
  // Linked in ahead of the player, the visitor belongs to the scene's list and is freed with it.
  // Its own room field is still null, so the search must go by the lists alone.
  visitor->next = scene.room->players;
  scene.room->players = visitor;
  char text[] = "goblin";
  int16_t counter = 1;
  EXPECT_EQ(find_creature_in_room(text, scene.room, &counter), visitor);
}

TEST(FindItemInRoom, SearchesItemsThenExtraItems) {
  Scene scene;
  // Created first but placed in the second list, so the expected order can only come from the
  // order of the lists, not of creation.
  Item* extra = world_test::push_item(&scene.room->extra_items, "sword", "a rusty sword");
  Item* first = world_test::push_item(&scene.room->items, "sword", "a shiny sword");
  world_test::push_item(&scene.room->items, "shield", "a round shield");
  struct Case {
    const char* text;
    int16_t counter;
    Item* expected;
  };
  // The shield was pushed last and heads the items. "s" therefore counts shield 1, first 2 and
  // extra 3, while "sword" passes over the shield without counting it.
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

  // The boots move from one hand to the other. Leaving them in both would make the scene free the
  // same item twice.
  scene.player->left_hand = boots;
  scene.player->right_hand = nullptr;
  counter = 1;
  EXPECT_EQ(find_item_in_hands(text, scene.player, &counter), boots);

  Item* other = create_armor("boots", "a second pair");
  scene.player->right_hand = other;
  // The boots in the right hand use up one count, 2 to 1, and the pair in the left hand is then
  // returned.
  counter = 2;
  EXPECT_EQ(find_item_in_hands(text, scene.player, &counter), boots);
  counter = 3;
  EXPECT_EQ(find_item_in_hands(text, scene.player, &counter), nullptr);
  // Both hands matched and took 3 down to 1, which is what a following search would go on with.
  EXPECT_EQ(counter, 1);
}

TEST(FindItemInInventory, VisitsEachItemThenItsContentsOneLevelDeep) {
  Item* list = nullptr;
  Item* pack = world_test::push_item(&list, "pack", "a leather pack");
  Item* belt = world_test::push_item(&list, "belt", "a worn belt");  // head of the list
  Item* pouch = world_test::push_item(&belt->contents, "pouch", "a small pouch");
  // The coin lies two levels down, inside the pouch in the belt, so no search may reach it.
  Item* coin = world_test::push_item(&pouch->contents, "coin", "a copper coin");
  Item* rope = world_test::push_item(&pack->contents, "rope", "a coil of rope");
  // Pushed after the rope, the pick comes before it in the pack.
  Item* pick = world_test::push_item(&pack->contents, "pick", "a lock pick");
  struct Case {
    const char* text;
    int16_t counter;
    Item* expected;
  };
  // The empty text shows the whole walk: belt, pouch, pack, pick, rope. With "p" and 3, pouch and
  // pack take the counter to 1 and pick is returned.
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
  // No scene owns this list, so the test frees it, nested contents included.
  world_test::free_items(list);
}

// One counter handed from search to search picks the n-th match over all of
// them, in the order the caller searches.
TEST(SharedCountdown, SelectsTheNthMatchAcrossSeveralPlaces) {
  Scene scene;
  Item* room_boots = world_test::push_item(&scene.room->items, "boots", "dusty boots");
  Item* hand_boots = scene.player->right_hand;
  // Pushed at the head of the equipment, this pair is the third match after the room and the hand.
  Item* worn_boots = world_test::push_item(&scene.player->equipment, "boots", "worn boots");
  const auto search = [&](const char* line) -> Item* {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", line);
    char* text = buffer;
    // The call also moves text past the ordinal, so the searches below see just the name.
    int16_t counter = determine_ordinal(&text);
    Item* item = find_item_in_room(text, scene.room, &counter);
    // The next place is tried only after a null, with whatever count is left. For "third boots"
    // the room takes 3 to 2, the hand takes 2 to 1, and the worn pair is returned.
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

}  // namespace
