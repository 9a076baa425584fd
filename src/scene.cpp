/*
 * Sets up the opening state of the game: a wounded, equipped player, one tavern room and a goblin
 * spawn group. build_opening_scene makes the three in turn and links them, so that the room's
 * lists lead to the player and the group. The returned World also holds each pointer directly,
 * which keeps a record reachable when the room it would hang from is null.
 */
#include "src/scene.h"

#include "common/console_writer.h"
#include "src/health.h"

void set_up_player(Creature* player) {
  player->strength = 8;
  player->dexterity = 8;
  player->constitution = 8;
  player->perspective = kPerspectivePlayer;
  player->max_endurance = 80.0f;
  player->endurance = 80.0f;
  // create_creature has already hurt five parts. Resetting all of them to 100 first makes the
  // lines below the player's complete set of injuries; the lips are the one place that other
  // creatures start out whole.
  for (float& part : player->body_parts) part = 100.0f;
  player->body_parts[kBodyForehead] = 80.0f;
  player->body_parts[kBodyLips] = 75.0f;
  player->body_parts[kBodyChest] = 30.0f;
  player->body_parts[kBodyRightHand] = 85.0f;
  player->body_parts[kBodyRightFingers] = 95.0f;
  player->body_parts[kBodyLeftFoot] = 70.0f;
  // Depends on the body parts and the constitution set above.
  player->vitality = calculate_vitality(player);

  static const float skills[kSkillCount] = {100.0f, 25.6f, 10.8f,  14.2f, 15.0f, 45.33f,
                                            11.0f,  23.1f, 33.75f, 22.5f, 10.5f, 20.0f,
                                            0.0f,   0.0f,  45.0f,  50.0f, 75.0f};
  for (int i = 0; i < kSkillCount; ++i) player->skills[i] = skills[i];

  // Gear is pushed onto the front of the list, so the finished equipment chain runs helmet, then
  // mail.
  if (Item* mail = create_armor("mail", "Dark-forged Plate Mail")) {
    mail->next = player->equipment;
    player->equipment = mail;
  }
  if (Item* helmet = create_armor("helmet", "really long-winded description of a helmet")) {
    helmet->next = player->equipment;
    player->equipment = helmet;
  }
  player->right_hand = create_armor("boots", "a pair of moccassin boots");
}

Creature* create_player() {
  Creature* player = create_creature("Halvek", 0.0);
  if (player != nullptr) set_up_player(player);
  return player;
}

Room* create_opening_room() {
  return create_room(
      "Whistling Wind Tavern, Alcove",
      "A large mahogany table sits in the center of the room.  Two dwarves are arguing about "
      "metals in the corner.  You notice a person shrouded in dark cloth, clearly not wanting to "
      "be seen.");
}

World build_opening_scene(HWND box) {
  World world{};
  world.player = create_player();
  world.start_room = create_opening_room();
  if (Room* room = world.start_room) {
    // With no player this stores null, which is simply an empty list of occupants.
    room->players = world.player;
    room->next = nullptr;
    if (world.player != nullptr) world.player->room = room;
    output(box, "[%s]\r\n", room->name);
    output(box, "%s", room->description);
    output(box, "\r\n");
    output(box, "Obvious exits: none\r\n\r\n");
  }

  world.spawn_group = create_spawn_group("goblin", 3, 5.0, 8.0, 25.0f);
  if (world.spawn_group != nullptr) {
    world.spawn_group->next = nullptr;
    if (world.start_room != nullptr) world.start_room->spawn_groups = world.spawn_group;
  }
  return world;
}
