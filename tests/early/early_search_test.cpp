// The early edition's name lookups.
#include <gtest/gtest.h>

#include "early/search.h"
#include "early/world.h"
#include "early_records.h"

namespace {

using early_test::Records;

// A room with a player-list creature and two monsters, and a carrier whose
// hands, inventory and equipment all hold something.
class EarlyLookups : public testing::Test {
 protected:
  // Each record goes through r whether or not another record links to it, so a case may cut or
  // change links without losing the record they led to.
  void SetUp() override {
    room = r.keep(create_room("Alcove", ""));
    elder = r.creature("goblin", "an old goblin");
    young = r.creature("goblin", "a young goblin");
    // Both goblins share a name, and young heads the list. A search for "goblin" that returns
    // young therefore shows that list order settles duplicates.
    young->next = elder;
    room->creatures = young;
    knight = r.creature("Knight");
    room->players = knight;
    floor_boots = r.item("boots", "boots on the floor");
    shelf_boots = r.item("boots", "boots on the shelf");
    room->items = floor_boots;
    // The bottle heads the extra list, so the shelf boots are found only by following next past an
    // item that does not match.
    room->extra_items = r.item("bottle");
    room->extra_items->next = shelf_boots;

    carrier = r.creature("Halvek");
    carrier->right_hand = r.item("sword");
    carrier->left_hand = r.item("shield");
    bag = r.item("bag");
    bag->contents = r.item("coin");
    bag->contents->next = r.item("key");
    bag->contents->next->contents = r.item("gem");  // two levels deep
    chest = r.item("chest");
    // "chest" and "coin" both start with "c", which lets a case tell whether the bag's contents or
    // the following item is tried first.
    bag->next = chest;
    carrier->inventory = bag;
  }

  // GoogleTest builds a new fixture for each case, so links changed in one case do not reach the
  // next.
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

// The typed text must be a prefix of the name: "gob" finds young, while "goblins" is longer than
// the name and finds nothing.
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

// The text is a writable array with a capital letter, so a lookup that lowered or cut it in place
// would fail the last comparison.
TEST_F(EarlyLookups, TextIsNotChanged) {
  char text[] = "Knight";
  find_creature_in_room(text, room);
  find_item_in_room(text, room);
  find_item_in_hands(text, carrier);
  find_item_in_inventory(text, bag);
  EXPECT_STREQ(text, "Knight");
}

TEST_F(EarlyLookups, RoomItemsThenExtraItems) {
  EXPECT_EQ(find_item_in_room("boots", room), floor_boots);
  // With this list empty, the same text falls through to the extra items. r still holds
  // floor_boots, so dropping the link loses nothing.
  room->items = nullptr;
  EXPECT_EQ(find_item_in_room("boots", room), shelf_boots);
  EXPECT_EQ(find_item_in_room("Boots", room), nullptr);
  EXPECT_EQ(find_item_in_room("boots", nullptr), nullptr);
  room->items = floor_boots;
}

// "s" fits both sword and shield, so the right hand wins; "sh" fits the shield alone. An empty
// right hand is passed over.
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

// The search takes the head of a list, not its owner, and tries bag, coin, key, then chest. The
// gem lies inside the key, one level too deep, and is not found.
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

}  // namespace
