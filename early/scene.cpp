#include "early/scene.h"

#include <cstdio>

#include "common/alloc.h"
#include "common/console_writer.h"

namespace {

// Texts the start-up writes to exercise the console writer: a backslash-n that
// is not a line end, a line end inside a long text, wraps across calls and a
// word too long for any line.
constexpr const char* kStartupTestTexts[] = {
    "Test with newline\\n22\r\n",
    "Test that goes beyond the word wrap. . . . . . . . . . . .60\r\n"
    ". . . . . . . . . . . . . . . . . . . . . .107",
    "This text will go beyond the word wrap on the next output.",
    ".....................................",
    "TestTestTestTestTestTestTestTestTestTestTestTestTestTestTestTestTestTestTestTest"
    "TestTestTestTestTestTestTestTest",
    "\r\n\r\n\r\n\r\n",
};

// Wears `item` if there is a player to wear it; otherwise it has no owner and
// goes back at once.
void put_on(Creature* player, Item* item) {
  if (item == nullptr) return;
  if (player == nullptr) {
    release_record(item);
    return;
  }
  item->next = player->equipment;
  player->equipment = item;
}

}  // namespace

void set_up_player(Creature* player) {
  player->strength = 8;
  player->dexterity = 8;
  player->constitution = 8;
  player->max_endurance = 80.0f;
  player->endurance = 80.0f;
}

EarlyScene open_early_scene(HWND box) {
  EarlyScene scene{};
  Creature* player = create_creature("Halvek");
  if (player != nullptr) set_up_player(player);
  scene.player = player;

  put_on(player, create_armor("mail", "Dark-forged Plate Mail"));
  put_on(player, create_armor("helmet", "really long-winded description of a helmet"));
  Item* boots = create_armor("boots", "a pair of moccassin boots");
  if (player != nullptr) {
    player->right_hand = boots;
  } else if (boots != nullptr) {
    release_record(boots);
  }

  // The texts hold no per cent sign; they go through "%s" all the same, so
  // that none of them is ever read as a format.
  for (const char* text : kStartupTestTexts) output(box, "%s", text);

  Room* room = create_room("Whistling Wind Tavern, Alcove",
                           "A large mahogany table sits in the center of the room.  Two dwarves "
                           "are arguing about metals in the corner.  You notice a person shrouded "
                           "in dark cloth, clearly not wanting to be seen.");
  scene.room = room;
  // The player is not entered in the room's players list: no lookup ever
  // finds the player, so 'look Halvek' is not understood.
  if (player != nullptr) player->room = room;
  if (room != nullptr) {
    output(box, "[%s]\r\n", room->name);
    output(box, "%s\r\n", room->description);
    output(box, "Obvious exits:  none\r\n");
  }

  SpawnGroup* group = create_spawn("goblin", 5.0, 60.0, 25.0f, 95.0f);
  if (group != nullptr && room != nullptr) {
    group->next = room->spawn_groups;
    room->spawn_groups = group;
  }
  scene.spawn_group = group;
  return scene;
}
