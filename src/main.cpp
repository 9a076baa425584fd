// vorlindar's entry: the window and loop around the opening scene, the spawn
// and wander clock, and the teardown.
#include "src/main.h"

#include <cstdlib>
#include <cstring>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "common/teardown.h"
#include "common/window.h"
#include "src/command.h"

const StartupLines kMainLines = {
    122,  // register_class
    141,  // create_window
    148,  // update_window
    153,  // create_input_box
    158,  // create_output_box
    163,  // create_font
    169,  // query_frequency
    171,  // query_counter
    183,  // set_focus
    370,  // restore_focus
    387,  // idle_counter
};

namespace {

// Takes `monster` out of the room's list wherever it stands.
void unlink_creature(Room* room, Creature* monster) {
  for (Creature** link = &room->creatures; *link != nullptr; link = &(*link)->next) {
    if (*link == monster) {
      *link = monster->next;
      return;
    }
  }
}

int roll() {
  return rand() % 100 + 1;
}

void run_spawn_groups(HWND box, Room* room, double seconds) {
  for (SpawnGroup* group = room->spawn_groups; group != nullptr; group = group->next) {
    group->spawn_timer += seconds;
    if (group->spawn_timer < group->spawn_interval) continue;
    if (!(group->spawn_chance > static_cast<float>(roll()))) {
      group->spawn_timer *= 0.9;
      continue;
    }
    // A capped group rolls again at the next step and never spawns again,
    // since neither count is ever lowered.
    if (group->spawned_count >= group->max_spawned) continue;
    if (room->creature_count >= room->max_creatures) continue;
    Creature* goblin = create_creature("goblin", group->wander_time);
    if (goblin == nullptr) continue;  // reported by the constructor; try again next step
    strcpy(goblin->description, "an ugly goblin");
    goblin->room = room;
    ++room->creature_count;
    goblin->next = room->creatures;
    room->creatures = goblin;
    group->spawn_timer = 0.0;
    ++group->spawned_count;
    output(box, "%s wanders into the room.\r\n\r\n", goblin->description);
  }
}

void run_departures(HWND box, Room* room, Creature* first, double seconds) {
  Creature* monster = first;
  while (monster != nullptr) {
    monster->wander_elapsed = static_cast<float>(monster->wander_elapsed + seconds);
    if (monster->wander_elapsed < monster->wander_limit || monster->wander_limit == 0.0f) {
      monster = monster->next;
      continue;
    }
    if (roll() > 84) {
      monster->wander_limit = static_cast<float>(monster->wander_limit * 1.05);
      monster = monster->next;
      continue;
    }
    Creature* next = monster->next;
    unlink_creature(room, monster);
    output(box, "%s lumbers away.\r\n\r\n", monster->description);
    release_record(monster);
    monster = next;
  }
}

void run_command(GameWindow& w, World& world, char* line) {
  HWND box = w.output_box;
  Creature* player = world.player;
  switch (process_input(line)) {
    case kCommandQuit:
      w.running = 0;
      break;
    case kCommandInventory:
      command_inventory(box, player);
      break;
    case kCommandEquipment:
      command_equipment(box, player);
      break;
    case kCommandWear:
      command_wear(box, player, line);
      break;
    case kCommandRemove:
      command_remove(box, player, line);
      break;
    case kCommandAttack:
      command_attack(box, player, line);
      break;
    case kCommandSwap:
      command_swap(box, player);
      break;
    case kCommandLook:
      command_look(box, player != nullptr ? player->room : nullptr, player, line);
      break;
    case kCommandHealth:
      command_health(box, player);
      break;
    default:  // no verb matched, or sit, stand and help, which have no handler
      output(box, "What?");
      break;
  }
}

}  // namespace

void advance_spawn_clock(HWND box, Room* start_room, double elapsed_ms) {
  const double seconds = elapsed_ms / 1000.0;
  for (Room* room = start_room; room != nullptr; room = room->next) {
    // A monster that arrives in this step is not examined before the next.
    Creature* first = room->creatures;
    run_spawn_groups(box, room, seconds);
    run_departures(box, room, first, seconds);
  }
}

int tear_down(World& world) {
  release_record(world.spawn_group);
  world.spawn_group = nullptr;
  const int answer = shut_down(world.player, kRightHandReportLine, kLeftHandReportLine);
  world.player = nullptr;
  free_world(world.start_room);
  world.start_room = nullptr;
  return answer;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev_instance, LPSTR, int show_command) {
  GameWindow w{};
  if (!start_game_window(w, instance, prev_instance, show_command, kMainLines, kInputBoxWidth))
    return 0;
  World world = build_opening_scene(w.output_box);
  run_game_loop(
      w, kMainLines, "\r\n\r\n", [&](char* line) { run_command(w, world, line); },
      [&](double elapsed_ms) { advance_spawn_clock(w.output_box, world.start_room, elapsed_ms); });
  tear_down(world);
  return static_cast<int>(w.message.wParam);
}
