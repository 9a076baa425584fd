// vorlindar's command table and its handlers: gear, look, health and attack.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "src/command.h"
#include "world_fixture.h"

namespace {

using world_test::kOpeningPlayerReport;
using world_test::push_item;
using world_test::Scene;
using world_test::written_by;

// Runs a handler that takes a line on a copy of `line` in a buffer as large
// as the loop's.
template <typename Handler>
std::string run_with_line(const char* line, Handler handler) {
  // Static to keep 16 KB off the stack. Each call overwrites it, and the handler may change it
  // too, so callers can keep their lines as literals.
  static char buffer[16384];
  std::snprintf(buffer, sizeof buffer, "%s", line);
  return written_by([&](HWND box) { handler(box, buffer); });
}

// The lone "\n" is where the text was wrapped, unlike the "\r\n" that ends a printed line. There
// is no line end after the last sentence, so whatever follows the view has to bring its own.
const char kRoomView[] =
    "[Whistling Wind Tavern, Alcove]\r\n"
    "A large mahogany table sits in the center of the room.  Two dwarves are arguing about "
    "metals in the\n"
    "corner.  You notice a person shrouded in dark cloth, clearly not wanting to be seen.";

// ---------------------------------------------------------------------------
// Command table

TEST(ProcessInput, MatchesVerbsByAbbreviationInTableOrder) {
  // Uses plain numbers for the ids, which pins the values themselves and not just the names of the
  // constants.
  struct Case {
    const char* line;
    CommandId id;
    const char* rest;
  };
  const Case cases[] = {
      {"quit", 1, ""},
      {"q", 1, ""},
      {"inventory", 2, ""},
      {"i", 2, ""},
      {"equipment", 3, ""},
      {"e", 3, ""},
      {"wear boots", 4, "boots"},
      {"w", 4, ""},
      {"remove helmet", 5, "helmet"},
      {"r", 5, ""},
      {"attack first ", 6, "first "},
      {"a", 6, ""},
      {"swap", 7, ""},
      {"s", 7, ""},
      {"sit", 8, ""},
      {"si", 8, ""},
      {"stand", 9, ""},
      {"st", 9, ""},
      {"help", 10, ""},
      {"h", 10, ""},
      {"he", 10, ""},
      {"hea", 12, ""},
      {"health", 12, ""},
      {"look", 11, ""},
      {"l", 11, ""},
      {"look   at goblin", 11, "at goblin"},
      {"Look", 0, "Look"},
      {"looking", 0, "looking"},
      {"x", 0, "x"},
      {" \t ", 0, " \t "},
  };
  for (const Case& c : cases) {
    // Written with snprintf() into a buffer of its own, since process_input() changes the line in
    // place.
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.line);
    EXPECT_EQ(process_input(line), c.id) << c.line;
    EXPECT_STREQ(line, c.rest) << c.line;
  }
}

TEST(CommandTable, EndsWithTheEmptyVerb) {
  // The empty verb marks the end of the table for the lookup, so a new command has to go before
  // it.
  EXPECT_STREQ(Command_Table[12].verb, "");
  EXPECT_EQ(Command_Table[12].id, 0);
  // Ids run from 1 in table order. Id 0 is left for "no match", so no real verb can use it.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Command_Table[i].id, i + 1) << Command_Table[i].verb;
}

// ---------------------------------------------------------------------------
// Inventory, equipment, swap

TEST(GearLists, NameEveryItemInListOrder) {
  struct Case {
    int count;
    const char* inventory;
    const char* equipment;
  };
  // One item stands alone, two are joined by "and", and from three on there are commas with one
  // before the "and" too. The inventory text goes on with the hands, so its first sentence ends in
  // "\r\n"; the equipment text stops without one.
  const Case cases[] = {
      {0, "You are wearing nothing.\r\n", "You are wearing nothing."},
      {1, "You are wearing a cap.\r\n", "You are wearing a cap."},
      {2, "You are wearing a cap and a cloak.\r\n", "You are wearing a cap and a cloak."},
      {3, "You are wearing a cap, a cloak, and a belt.\r\n",
       "You are wearing a cap, a cloak, and a belt."},
      {4, "You are wearing a cap, a cloak, a belt, and a ring.\r\n",
       "You are wearing a cap, a cloak, a belt, and a ring."},
  };
  const char* const names[] = {"cap", "cloak", "belt", "ring"};
  for (const Case& c : cases) {
    Scene scene;
    // A new scene has worn gear and boots in the right hand. Both are freed and the pointers
    // cleared, so the lists hold nothing but the items pushed below.
    world_test::free_items(scene.player->equipment);
    scene.player->equipment = nullptr;
    world_test::free_items(scene.player->right_hand);
    scene.player->right_hand = nullptr;
    // Counts down because push_item() puts an item at the front: pushing the belt, the cloak and
    // then the cap leaves the cap first.
    for (int i = c.count - 1; i >= 0; --i) {
      const std::string description = std::string("a ") + names[i];
      push_item(&scene.player->inventory, names[i], description.c_str());
      push_item(&scene.player->equipment, names[i], description.c_str());
    }
    EXPECT_EQ(written_by([&](HWND box) { command_inventory(box, scene.player); }),
              std::string(c.inventory) +
                  "You are holding nothing in your right hand and nothing "
                  "in your left.")
        << c.count;
    EXPECT_EQ(written_by([&](HWND box) { command_equipment(box, scene.player); }), c.equipment)
        << c.count;
  }
}

TEST(GearLists, ShowTheStartingGear) {
  Scene scene;
  // The starting helmet and mail are in the equipment list, while the inventory is empty and
  // reports "nothing" under the same "You are wearing" wording.
  EXPECT_EQ(written_by([&](HWND box) { command_equipment(box, scene.player); }),
            "You are wearing really long-winded description of a helmet and Dark-forged Plate "
            "Mail.");
  EXPECT_EQ(written_by([&](HWND box) { command_inventory(box, scene.player); }),
            "You are wearing nothing.\r\n"
            "You are holding a pair of moccassin boots in your right hand and nothing in your "
            "left.");
  // Fills the second hand, so both halves of the hands sentence name an item.
  scene.player->left_hand = create_armor("dagger", "a bone dagger");
  EXPECT_EQ(written_by([&](HWND box) { command_inventory(box, scene.player); }),
            "You are wearing nothing.\r\n"
            "You are holding a pair of moccassin boots in your right hand and a bone dagger in "
            "your left.");
}

TEST(GearCommands, DoNothingWithoutAPlayer) {
  EXPECT_EQ(written_by([](HWND box) {
              // The gear commands are templates over the player's type, which a bare nullptr would
              // not let the compiler deduce.
              command_inventory(box, static_cast<Creature*>(nullptr));
              command_equipment(box, static_cast<Creature*>(nullptr));
              command_swap(box, static_cast<Creature*>(nullptr));
              command_quit();
            }),
            "");
  EXPECT_EQ(run_with_line("boots",
                          [](HWND box, char* line) {
                            command_wear(box, nullptr, line);
                            command_remove(box, nullptr, line);
                            command_attack(box, nullptr, line);
                            command_health(box, nullptr);
                          }),
            "");
  // An empty line is still answered.
  EXPECT_EQ(run_with_line("", [](HWND box, char* line) { command_wear(box, nullptr, line); }),
            "What do you want to wear?");
  EXPECT_EQ(run_with_line("", [](HWND box, char* line) { command_remove(box, nullptr, line); }),
            "What do you want to remove?");
  EXPECT_EQ(written_by([](HWND box) {
              Scene scene;
              // A null line differs from an empty one: it ends the command without the question.
              command_wear(box, scene.player, nullptr);
              command_remove(box, scene.player, nullptr);
              command_attack(box, scene.player, nullptr);
              command_look(box, scene.room, scene.player, nullptr);
            }),
            "");
}

// The gear templates ask nothing of the records but the shared field names,
// so that the early edition's smaller records work with them too.
struct MiniItem {
  // The templates use name, description and next by name, so array sizes and field order are free
  // to differ from those of Item.
  char name[8];
  char description[32];
  MiniItem* next;
};
struct MiniCreature {
  // Just the four pointers that inventory, equipment and swap reach for.
  MiniItem* right_hand;
  MiniItem* left_hand;
  MiniItem* inventory;
  MiniItem* equipment;
};

TEST(GearTemplates, WorkOnOtherRecordsWithTheSameFieldNames) {
  MiniItem cap = {"cap", "a felt cap", nullptr};
  // The cloak links to the cap, which makes a two-item list without push_item(). The records live
  // on the stack, so the templates must not free them.
  MiniItem cloak = {"cloak", "a grey cloak", &cap};
  MiniItem staff = {"staff", "an oak staff", nullptr};
  MiniCreature player = {&staff, nullptr, nullptr, &cloak};
  EXPECT_EQ(written_by([&](HWND box) { command_equipment(box, &player); }),
            "You are wearing a grey cloak and a felt cap.");
  EXPECT_EQ(written_by([&](HWND box) { command_inventory(box, &player); }),
            "You are wearing nothing.\r\nYou are holding an oak staff in your right hand and "
            "nothing in your left.");
  // Swap uses the short name "staff", where the two lists above print the description "an oak
  // staff".
  EXPECT_EQ(written_by([&](HWND box) { command_swap(box, &player); }),
            "You move staff to your left hand.");
  EXPECT_EQ(player.left_hand, &staff);
  EXPECT_EQ(player.right_hand, nullptr);
}

TEST(Swap, MovesItemsBetweenTheHandsAndNamesThemByKeyword) {
  Scene scene;
  // Kept to show that swap moves the record itself: the same pointer has to turn up in the other
  // hand.
  Item* boots = scene.player->right_hand;
  const auto swap = [&] { return written_by([&](HWND box) { command_swap(box, scene.player); }); };
  // With one item held, swap always moves it to the empty hand, so a second call brings it back.
  EXPECT_EQ(swap(), "You move boots to your left hand.");
  EXPECT_EQ(scene.player->right_hand, nullptr);
  EXPECT_EQ(scene.player->left_hand, boots);
  EXPECT_EQ(swap(), "You move boots to your right hand.");
  EXPECT_EQ(scene.player->right_hand, boots);
  EXPECT_EQ(scene.player->left_hand, nullptr);

  Item* dagger = create_armor("dagger", "a bone dagger");
  scene.player->left_hand = dagger;
  // With both hands full the message names the item that was in the right hand first.
  EXPECT_EQ(swap(), "You move boots to your left hand and dagger to your right.");
  EXPECT_EQ(scene.player->right_hand, dagger);
  EXPECT_EQ(scene.player->left_hand, boots);

  world_test::free_items(dagger);
  world_test::free_items(boots);
  // The items have just been freed, so the pointers must be cleared before swap or the end of the
  // scene can follow them.
  scene.player->right_hand = nullptr;
  scene.player->left_hand = nullptr;
  EXPECT_EQ(swap(), "You are not holding anything.");
  EXPECT_EQ(scene.player->right_hand, nullptr);
  EXPECT_EQ(scene.player->left_hand, nullptr);
}

// ---------------------------------------------------------------------------
// Wear and remove

enum class Hand { right, left };

TEST(Wear, TheOrdinalPicksTheHand) {
  struct Case {
    Hand boots_in;
    const char* line;
    bool worn;
  };
  // The ordinal chooses a hand and does not count matches. No ordinal or "first" means the right
  // hand, and "second" or "other" the left, so plain "boots" fails when the boots are in the left
  // hand even though nothing else is held. An ordinal with no name after it takes whatever that
  // hand holds. Names may be shortened, but case counts.
  const Case cases[] = {
      {Hand::right, "boots", true},         {Hand::right, "b", true},
      {Hand::right, "first boots", true},   {Hand::right, "first ", true},
      {Hand::right, "second boots", false}, {Hand::right, "other boots", false},
      {Hand::right, "Boots", false},        {Hand::right, "bootsx", false},
      {Hand::right, "helmet", false},       {Hand::left, "boots", false},
      {Hand::left, "other boots", true},    {Hand::left, "second boots", true},
      {Hand::left, "second ", true},        {Hand::left, "third boots", false},
      {Hand::left, "first boots", false},
  };
  for (const Case& c : cases) {
    Scene scene;
    Item* boots = scene.player->right_hand;
    // Front of the equipment list before the command. It tells an unchanged list from one with the
    // boots put ahead of it.
    Item* helmet = scene.player->equipment;
    if (c.boots_in == Hand::left) {
      // A move, not a copy: the right hand is cleared so that the boots are held in one place.
      scene.player->left_hand = boots;
      scene.player->right_hand = nullptr;
    }
    const std::string text =
        run_with_line(c.line, [&](HWND box, char* line) { command_wear(box, scene.player, line); });
    if (c.worn) {
      EXPECT_EQ(text, "You equip a pair of moccassin boots.") << c.line;
      // The worn item becomes the new front of the list, with the old list hanging off its next
      // pointer.
      EXPECT_EQ(scene.player->equipment, boots) << c.line;
      EXPECT_EQ(boots->next, helmet) << c.line;
      EXPECT_EQ(scene.player->right_hand, nullptr) << c.line;
      EXPECT_EQ(scene.player->left_hand, nullptr) << c.line;
    } else {
      EXPECT_EQ(text, "You are not holding that.") << c.line;
      EXPECT_EQ(scene.player->equipment, helmet) << c.line;
      // A refusal must leave the boots in the hand they started in.
      EXPECT_EQ(c.boots_in == Hand::right ? scene.player->right_hand : scene.player->left_hand,
                boots)
          << c.line;
    }
  }
}

TEST(Wear, AnEmptyLineAsksWhat) {
  Scene scene;
  EXPECT_EQ(run_with_line("", [&](HWND box, char* line) { command_wear(box, scene.player, line); }),
            "What do you want to wear?");
  // Asking the question leaves the held item where it was.
  EXPECT_NE(scene.player->right_hand, nullptr);
}

TEST(Remove, SearchesOnlyTheInventory) {
  struct Case {
    const char* line;
    const char* answer;
  };
  // "Pouch" with a capital is found here, while wear refuses "Boots", so the two commands compare
  // names by different rules. "second pouch" fails because there is one pouch, which shows that
  // the ordinal counts matches here.
  const Case cases[] = {
      {"", "What do you want to remove?"},
      {"helmet", "You are not wearing that."},  // worn items are in equipment, not inventory
      {"boots", "You are not wearing that."},
      {"second pouch", "You are not wearing that."},
      // Found in the inventory (or in an item's contents): nothing moves and
      // nothing is said.
      {"pouch", ""},
      {"coin", ""},
      {"Pouch", ""},
  };
  for (const Case& c : cases) {
    Scene scene;
    Item* pouch = push_item(&scene.player->inventory, "pouch", "a small pouch");
    // Put inside the pouch, so finding "coin" shows that the search goes into the contents of
    // items.
    Item* coin = push_item(&pouch->contents, "coin", "a copper coin");
    Item* helmet = scene.player->equipment;
    EXPECT_EQ(run_with_line(c.line,
                            [&](HWND box, char* line) { command_remove(box, scene.player, line); }),
              c.answer)
        << c.line;
    // Together these four checks show that a match changes neither the inventory, nor the contents
    // of the pouch, nor the worn gear.
    EXPECT_EQ(scene.player->inventory, pouch);
    EXPECT_EQ(pouch->contents, coin);
    EXPECT_EQ(pouch->next, nullptr);
    EXPECT_EQ(scene.player->equipment, helmet);
  }
}

// ---------------------------------------------------------------------------
// Look

TEST(Look, TheRoomViewListsOnlyTheMonsters) {
  struct Case {
    int goblins;
    const char* tail;
  };
  const Case cases[] = {
      {0, ""},
      {1, "\r\nYou also see an ugly goblin."},
      {2, "\r\nYou also see an ugly goblin and a sly goblin."},
      {3, "\r\nYou also see an ugly goblin, a sly goblin, and a big goblin."},
  };
  const char* const descriptions[] = {"a big goblin", "a sly goblin", "an ugly goblin"};
  for (const Case& c : cases) {
    Scene scene;
    // Lies in the room but is absent from the expected view, as is the player.
    push_item(&scene.room->items, "chair", "a wooden chair");
    // Takes descriptions from the end of the array, so the ugly goblin is in any non-empty group.
    // The monster added last is listed first: for two, the sly one is added, then the ugly one,
    // and the view names them the other way round.
    for (int i = 3 - c.goblins; i < 3; ++i) scene.add_monster("goblin", descriptions[i]);
    EXPECT_EQ(
        run_with_line(
            "", [&](HWND box, char* line) { command_look(box, scene.room, scene.player, line); }),
        std::string(kRoomView) + c.tail)
        << c.goblins;
  }
}

TEST(Look, DoesNothingWithoutARoom) {
  Scene scene;
  // Without a room there is no view, and the player alone does not produce any text.
  EXPECT_EQ(run_with_line(
                "", [&](HWND box, char* line) { command_look(box, nullptr, scene.player, line); }),
            "");
}

// The part of the report that precedes the injury sentence. "goblin." plus this text is compared
// as one piece, because no line end separates them.
const char kGoblinReport[] =
    "  [DEBUG] actual vitality: 27.486603\r\n"
    "It is in very bad shape.\r\n"
    "It is full of energy.\r\n";

TEST(Look, ThingsByNameAcrossRoomHandsInventoryAndEquipment) {
  struct Case {
    const char* line;
    const char* answer;  // "" marks the health report of the goblin looked at
  };
  // "second goblin" gives the sly one, since the goblin added last is met first. "first " without
  // a name gives the player, yet the player's own name finds nothing. "coin" is found inside the
  // pouch, and "stool" among the room's extra items, which the room view does not mention.
  const Case cases[] = {
      {"goblin", "You see an ugly goblin."},
      {"at goblin", "You see an ugly goblin."},
      {"at gob", "You see an ugly goblin."},
      {"second goblin", "You see a sly goblin."},
      {"third goblin", "What are you trying to look at?"},
      {"at g", "What are you trying to look at?"},  // only 4 characters: "at " stays
      {"first ", "You see yourself, Halvek, <<description>>"},
      {"Halvek", "What are you trying to look at?"},
      {"boots", "You see a pair of moccassin boots."},
      {"chair", "You see a wooden chair."},
      {"stool", "You see a low stool."},
      {"helmet", "You see really long-winded description of a helmet."},
      {"mail", "You see Dark-forged Plate Mail."},
      {"pouch", "You see a small pouch."},
      {"coin", "You see a copper coin."},
      {"dragon", "What are you trying to look at?"},
  };
  for (const Case& c : cases) {
    Scene scene;
    // Added before the ugly goblin, which puts it second in the search.
    scene.add_monster("goblin", "a sly goblin");
    scene.add_monster("goblin", "an ugly goblin");
    push_item(&scene.room->items, "chair", "a wooden chair");
    push_item(&scene.room->extra_items, "stool", "a low stool");
    Item* pouch = push_item(&scene.player->inventory, "pouch", "a small pouch");
    push_item(&pouch->contents, "coin", "a copper coin");
    const std::string text = run_with_line(
        c.line, [&](HWND box, char* line) { command_look(box, scene.room, scene.player, line); });
    const std::string answer = c.answer;
    // Answers that contain "goblin." are the ones about a creature. The rest must match the text
    // in full.
    if (answer.find("goblin.") != std::string::npos) {
      // A creature is followed by its health report, on the same line.
      EXPECT_EQ(text.substr(0, answer.size() + std::strlen(kGoblinReport)), answer + kGoblinReport)
          << c.line;
      // The injury sentence comes after the part compared above, so its beginning alone is looked
      // for here; the next test checks the whole report.
      EXPECT_NE(text.find("A goblin's forehead is cut"), std::string::npos) << c.line;
    } else {
      EXPECT_EQ(text, answer) << c.line;
    }
  }
}

TEST(Look, AtACreatureReportsItsHealthAsExactText) {
  Scene scene;
  Creature* goblin = scene.add_monster("goblin", "an ugly goblin");
  // A deliberately wrong value: the report has to work the vitality out again and store it, and
  // the last check sees it back at 27.4866.
  goblin->vitality = 0.0f;
  const std::string text = run_with_line(
      "goblin", [&](HWND box, char* line) { command_look(box, scene.room, scene.player, line); });
  EXPECT_EQ(text,
            "You see an ugly goblin.  [DEBUG] actual vitality: 27.486603\r\n"
            "It is in very bad shape.\r\n"
            "It is full of energy.\r\n"
            "A goblin's forehead is cut, its chest is torn apart, its right hand is bruised, the "
            "fingers on its\n"
            "right hand are scratched and its left foot is bleeding.");
  // The exact float behind the printed 27.486603, so the stored number is compared and not its
  // rounded text.
  EXPECT_EQ(goblin->vitality, 27.486602783203125f);
}

// One ordinal counter runs through all the searches of a look.
TEST(Look, TheOrdinalCountsAcrossEveryPlaceSearched) {
  Scene scene;
  // Three pairs share the keyword: one in the room, the starting pair in the right hand, and one
  // worn. The places are searched in that order, and each match uses up one count, so "third
  // boots" passes over the first two and gives the worn pair. A counter restarted in each place
  // would find nothing for "second boots", as no place holds two.
  push_item(&scene.room->items, "boots", "dusty boots");
  push_item(&scene.player->equipment, "boots", "worn boots");
  struct Case {
    const char* line;
    const char* answer;
  };
  for (const Case& c : {Case{"boots", "You see dusty boots."},
                        Case{"second boots", "You see a pair of moccassin boots."},
                        Case{"third boots", "You see worn boots."},
                        Case{"fourth boots", "What are you trying to look at?"}}) {
    EXPECT_EQ(run_with_line(
                  c.line,
                  [&](HWND box, char* line) { command_look(box, scene.room, scene.player, line); }),
              c.answer)
        << c.line;
  }
}

Item* make_bag(const char* name, const char* description, int contents) {
  // The bag belongs to no list yet; the caller puts it in a hand or links it into a room or
  // inventory.
  Item* bag = create_armor(name, description);
  // The kind is what lets "look in" accept the bag. Having contents is not enough.
  bag->item_kind = kItemKindContainer;
  const char* const names[] = {"ring", "coin", "key", "gem"};
  const char* const descriptions[] = {"a ring", "a coin", "a key", "a gem"};
  // Pushed from the back so that the list reads ring, coin, key, gem. contents must lie between 0
  // and 4, the length of the name arrays.
  for (int i = contents - 1; i >= 0; --i) push_item(&bag->contents, names[i], descriptions[i]);
  return bag;
}

TEST(Look, IntoContainersListsTheirContents) {
  struct Case {
    int contents;
    const char* answer;
  };
  // The wording differs from that of the gear lists: there is no comma before the last "and", even
  // with three or more items.
  const Case cases[] = {
      {0, "Your leather bag is empty."},
      {1, "You see a ring in your leather bag."},
      {2, "You see a coin and a ring in your leather bag."},  // two are named last one first
      {3, "You see a ring, a coin and a key in your leather bag."},
      {4, "You see a ring, a coin, a key and a gem in your leather bag."},
  };
  for (const Case& c : cases) {
    // The same bag has to give the same answer from each of these places, so the wording does not
    // depend on where it was found.
    for (const char* place : {"hand", "room", "inventory"}) {
      Scene scene;
      Item* bag = make_bag("bag", "leather bag", c.contents);
      if (std::strcmp(place, "hand") == 0) {
        scene.player->left_hand = bag;
      } else if (std::strcmp(place, "room") == 0) {
        // The bag exists already, so it is linked to the front by hand; push_item() would make a
        // new item.
        bag->next = scene.room->items;
        scene.room->items = bag;
      } else {
        bag->next = scene.player->inventory;
        scene.player->inventory = bag;
      }
      // "at" may stand before "in", an ordinal may follow it, and the name is matched without
      // regard to the capital. The four lines share one scene, as looking moves nothing.
      for (const char* line : {"in bag", "at in bag", "in Bag", "in first bag"}) {
        EXPECT_EQ(run_with_line(line,
                                [&](HWND box, char* text) {
                                  command_look(box, scene.room, scene.player, text);
                                }),
                  c.answer)
            << c.contents << " items, " << place << ", '" << line << "'";
      }
    }
  }
}

TEST(Look, IntoThingsThatAreNotContainersOrNotSearched) {
  struct Case {
    const char* line;
    const char* answer;
  };
  const Case cases[] = {
      {"in boots", "What are you trying to look at?"},   // not a container
      {"in helmet", "What are you trying to look at?"},  // worn: equipment is not searched
      {"in at bag", "What are you trying to look at?"},  // no "at " after "in "
      {"in b", "What are you trying to look at?"},       // 4 characters: a thing look for 'in b'
      {"in bag", "You see a ring in your leather bag."},
      // A search that finds a plain bag does not stop the look: the next
      // place is searched with the counter as that search left it. For
      // 'second' the room's plain bag uses up one step, then the held bag is
      // the one; for 'third' the held bag uses up another and nothing is left.
      {"in second bag", "You see a ring in your leather bag."},
      {"in third bag", "What are you trying to look at?"},
      {"in bags", "What are you trying to look at?"},
  };
  for (const Case& c : cases) {
    Scene scene;
    // Made a container so that "in helmet" can fail for one reason alone: worn items are not
    // searched.
    scene.player->equipment->item_kind = kItemKindContainer;  // the helmet
    // Same keyword as the held bag but a different description, so the answer shows which of the
    // two was opened. The room is searched before the hands.
    push_item(&scene.room->items, "bag", "plain bag");        // not a container
    scene.player->left_hand = make_bag("bag", "leather bag", 1);
    EXPECT_EQ(run_with_line(
                  c.line,
                  [&](HWND box, char* line) { command_look(box, scene.room, scene.player, line); }),
              c.answer)
        << c.line;
  }
}

// ---------------------------------------------------------------------------
// Health

TEST(Health, ReportsThePlayer) {
  Scene scene;
  // Written without any command line: health takes just the box and the player.
  EXPECT_EQ(written_by([&](HWND box) { command_health(box, scene.player); }), kOpeningPlayerReport);
}

// The box gets "\r\n" where the wrap breaks the injury sentence.
TEST(Health, ShowsTheReportInTheBox) {
  Scene scene;
  world_test::Transcript transcript;
  // start() has to come before the command, so that what it prints is recorded.
  transcript.start();
  command_health(transcript.box(), scene.player);
  // The returned text is not used here; what is compared is the content of the box itself.
  transcript.text();
  // The vitality of 16.127029 is the number behind the overall health step in the attack traces
  // further down.
  EXPECT_EQ(transcript.box_text(),
            "  [DEBUG] actual vitality: 16.127029\r\n"
            "You are in extremely bad shape.\r\n"
            "You are full of energy.\r\n"
            "Your forehead is cut, your lips are cut, your chest is torn apart, your right hand "
            "is bruised, the\r\n"
            "fingers on your right hand are scratched and your left foot is bleeding.");
}

// ---------------------------------------------------------------------------
// Attack

// The player of the opening scene attacking with the boots in the right hand.
const char kPlayerTraces[] =
    "Attack speed = 1.000000\r\n"
    "Attack speed = 0.987114 (after applying limb status modifier)\r\n"
    "Attack speed = 0.622179 (after applying overall health status modifier)\r\n"
    "Attack speed = 0.622179 (after applying weapon weight & strength modifier)\r\n"
    "Attack speed = 0.670269 (after applying dexterity modifier)\r\n"
    "Attack speed = 0.670269 (after applying endurance modifier)\r\n"
    "Attack speed = 0.680269 (after applying weapon skill modifier)\r\n"
    "To hit chance = 100.000000\r\n"
    "To hit chance = 98.711367 (after applying limb status modifier)\r\n"
    "To hit chance = 80.464633 (after applying overall health status modifier)\r\n"
    "To hit chance = 80.464633 (after applying weapon skill modifier)\r\n"
    "To hit chance = 84.623516 (after applying dexterity modifier)";

TEST(Attack, NeedsACreatureOfThatName) {
  struct Case {
    const char* line;
    bool goblin_present;
  };
  // Covers an empty line, an unknown name, an ordinal beyond the one goblin present, a goblin that
  // is not there, and the player's own name, which is not accepted as a target. All get the same
  // question.
  for (const Case& c : {Case{"", true}, Case{"dragon", true}, Case{"second goblin", true},
                        Case{"goblin", false}, Case{"Halvek", true}}) {
    Scene scene;
    if (c.goblin_present) scene.add_monster("goblin", "an ugly goblin");
    EXPECT_EQ(run_with_line(c.line,
                            [&](HWND box, char* line) { command_attack(box, scene.player, line); }),
              "What do you want to attack?")
        << c.line;
    // The flag must not be set before a target has been found.
    EXPECT_EQ(scene.player->in_combat, 0) << c.line;
  }
}

TEST(Attack, PrintsBothTracesForTheRightSide) {
  // An abbreviation works, and so does an ordinal without a name. Here "first " picks the goblin,
  // whereas for look it picks the player.
  for (const char* line : {"goblin", "gob", "first goblin", "first "}) {
    Scene scene;
    Creature* goblin = scene.add_monster("goblin", "an ugly goblin");
    // The player's hurt right arm gives 0.987114, and vitality 16.127029 then adds ln(0.16127) / 5
    // = -0.364935, leaving 0.622179. On the hit scale the same vitality adds 10 * ln(0.16127) =
    // -18.246734, from 98.711367 to 80.464633. Dexterity 8 adds 0.048090 to the speed and 4.158883
    // to the chance.
    EXPECT_EQ(
        run_with_line(line, [&](HWND box, char* text) { command_attack(box, scene.player, text); }),
        kPlayerTraces)
        << line;
    // An attack marks the player alone. The goblin's flag and vitality stay as they were, so the
    // command prints figures without dealing any damage.
    EXPECT_EQ(scene.player->in_combat, 1) << line;
    EXPECT_EQ(goblin->in_combat, 0) << line;
    EXPECT_EQ(goblin->vitality, 27.486602783203125f) << line;
  }
}

// Items for the bow rules. The weapon chosen shows in the weight and strength
// step: a bow of weight 20 adds ln 20 / ln 8, a sword of weight 8 adds 1.
Item* make_weapon(const char* name, int32_t kind, float weight) {
  // The name doubles as the description, since no expected text here shows either.
  Item* item = create_armor(name, name);
  item->item_kind = kind;
  item->weight = weight;
  // A weapon whose stats are all zero is passed over by the weight and strength step, and the
  // figure could then not tell which weapon was chosen.
  item->weapon_stats[0] = 1.0f;
  return item;
}

TEST(Attack, ABowNeedsBothHands) {
  struct Case {
    const char* what;
    // 0 is a plain weapon, neither bow nor container.
    int32_t right_kind;  // -1: empty hand
    int32_t left_kind;
    const char* refusal;      // null when the traces are printed
    const char* weapon_step;  // the figure of the weight and strength step
  };
  // The step starts from 0.622179, so 0.622179 + 1.440643 = 2.062822 means the bow and 0.622179 +
  // 1 = 1.622179 the weapon of weight 8. With two bows the refusal names the right hand, so the
  // left bow is looked at first. A bow held alone on the left gives the same figure as one on the
  // right, so the limb step still reads the hurt right arm.
  const Case cases[] = {
      {"bow left, sword right", 0, kItemKindBow,
       "You cannot fire a bow with something in your right hand.", nullptr},
      {"bow right, sword left", kItemKindBow, 0,
       "You cannot fire a bow with something in your left hand.", nullptr},
      {"a bow in each hand", kItemKindBow, kItemKindBow,
       "You cannot fire a bow with something in your right hand.", nullptr},
      {"a bow alone in the right hand", kItemKindBow, -1, nullptr, "2.062822"},
      {"a bow alone in the left hand", -1, kItemKindBow, nullptr, "2.062822"},
      {"two plain weapons: the right one", 0, 0, nullptr, "1.622179"},
      {"a container is no bow", kItemKindContainer, -1, nullptr, "1.622179"},
      {"nothing held", -1, -1, nullptr, "0.622179"},
  };
  for (const Case& c : cases) {
    Scene scene;
    // The boots would otherwise fill the right hand, and a bow in the left would be refused in the
    // row that expects it to fire.
    world_test::free_items(scene.player->right_hand);
    scene.player->right_hand = nullptr;
    // The bow weighs 20, the other weapons 8 (ln 8 / ln 8 = 1).
    if (c.right_kind >= 0) {
      scene.player->right_hand =
          make_weapon("right", c.right_kind, c.right_kind == kItemKindBow ? 20.0f : 8.0f);
    }
    if (c.left_kind >= 0) {
      // A plain weapon on the left weighs 16, not 8. Choosing it by mistake would add ln 16 / ln 8
      // = 1.333333 and print 1.955512 where 1.622179 is expected.
      scene.player->left_hand =
          make_weapon("left", c.left_kind, c.left_kind == kItemKindBow ? 20.0f : 16.0f);
    }
    scene.add_monster("goblin", "an ugly goblin");
    const std::string text = run_with_line(
        "goblin", [&](HWND box, char* line) { command_attack(box, scene.player, line); });
    // Set for the refused shots too: combat begins once the target is found, before the hands are
    // checked.
    EXPECT_EQ(scene.player->in_combat, 1) << c.what;
    if (c.refusal != nullptr) {
      // The whole text is compared, so a refusal is printed without any trace line.
      EXPECT_EQ(text, c.refusal) << c.what;
    } else {
      const std::string step = std::string("Attack speed = ") + c.weapon_step +
                               " (after applying weapon weight & strength modifier)\r\n";
      // Looks for this one line only; the full traces are compared in
      // PrintsBothTracesForTheRightSide.
      EXPECT_NE(text.find(step), std::string::npos) << c.what << "\n" << text;
      EXPECT_NE(text.find("To hit chance = "), std::string::npos) << c.what;
    }
  }
}

}  // namespace
