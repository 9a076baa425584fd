// vorlindar-early's WinMain: the shared window and loop with the early line
// numbers and input box, its own opening scene with the start-up test texts,
// its spawn clock (no departures) and the shared teardown.
#include "early/main.h"

#include <cstdio>
#include <cstdlib>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "common/teardown.h"
#include "early/command.h"

const StartupLines kEarlyLines = {
    .register_class = 121,
    .create_window = 140,
    .update_window = 147,
    .create_input_box = 152,
    .create_output_box = 157,
    .create_font = 162,
    .query_frequency = 168,
    .query_counter = 170,
    .set_focus = 182,
    .restore_focus = 292,
    .idle_counter = 309,
};

namespace {

void run_command(GameWindow& w, const EarlyScene& scene, char* line) {
  HWND box = w.output_box;
  Creature* player = scene.player;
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
    case kCommandAttack:
      command_attack(box, player, line);
      break;
    case kCommandSwap:
      command_swap(box, player);
      break;
    case kCommandLook:
      command_look(box, player != nullptr ? player->room : nullptr, player, line);
      break;
    default:
      // sit, stand, help and unmatched verbs: this edition never answers "What?".
      break;
  }
}

}  // namespace

void advance_spawn_clock(Room* world, HWND box, double elapsed_ms) {
  const double elapsed_seconds = elapsed_ms / 1000.0;
  for (Room* room = world; room != nullptr; room = room->next) {
    for (SpawnGroup* group = room->spawn_groups; group != nullptr; group = group->next) {
      group->spawn_timer += elapsed_seconds;
      if (group->spawn_timer < group->spawn_interval) continue;
      // One roll each time the interval is reached; time beyond it is dropped.
      group->spawn_timer = 0.0;
      const int roll = std::rand() % 100 + 1;
      if (roll < group->spawn_chance) continue;
      if (room->creature_count >= room->max_creatures) continue;
      // A goblin that cannot be made has been reported by the constructor; it
      // does not count against the room, and the next interval rolls again.
      Creature* goblin = create_creature("goblin");
      if (goblin == nullptr) continue;
      std::snprintf(goblin->description, sizeof goblin->description, "%s", "an ugly goblin");
      goblin->room = room;
      ++room->creature_count;
      goblin->next = room->creatures;
      room->creatures = goblin;
      output(box, "%s wanders into the room.\r\n", goblin->description);
    }
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev_instance, LPSTR /*cmd_line*/,
                   int show_command) {
  GameWindow w{};
  if (!start_game_window(w, instance, prev_instance, show_command, kEarlyLines,
                         kEarlyInputBoxWidth)) {
    return 0;
  }
  EarlyScene scene = open_early_scene(w.output_box);

  run_game_loop(
      w, kEarlyLines, "\r\n", [&](char* line) { run_command(w, scene, line); },
      [&](double elapsed_ms) { advance_spawn_clock(scene.room, w.output_box, elapsed_ms); });

  release_record(scene.spawn_group);
  shut_down(scene.player, kRightHandReportLine, kLeftHandReportLine);
  free_world(scene.room);
  return static_cast<int>(w.message.wParam);
}
