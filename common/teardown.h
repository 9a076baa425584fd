// The end of a run, shared by both programs: freeing the player with what it
// carries, waiting for the user at the console, and freeing the world.
//
// Templates over each program's own records, which share the field names used
// here (Creature: right_hand, left_hand, inventory, equipment, next; Item:
// contents, next; Room: creatures, next). Every record was made through
// allocate_record() and goes back through release_record().
//
// Order in WinMain after the loop: free the spawn group, shut_down(player,
// right_line, left_line), free_world(start_room), return the message's wParam.
#pragma once

#include <cstdio>

#include "common/alloc.h"
#include "common/error.h"

namespace teardown_detail {

// The teardown's reports are those of the module main.
inline constexpr const char* kReportPath = "src/main";

// An item owns the items directly inside it; items kept inside those are not
// visited.
template <typename ItemT>
void free_contents(ItemT* item) {
  while (item->contents != nullptr) {
    ItemT* next = item->contents->next;
    release_record(item->contents);
    item->contents = next;
  }
}

template <typename ItemT>
void free_held(ItemT* held, const char* report, int line) {
  if (held == nullptr) return;
  // A hand holds one item; anything linked after it is not the hand's and is
  // left alone.
  if (held->next != nullptr) error(report, kReportPath, line);
  free_contents(held);
  release_record(held);
}

template <typename ItemT>
void free_list(ItemT* list) {
  while (list != nullptr) {
    ItemT* next = list->next;
    free_contents(list);
    release_record(list);
    list = next;
  }
}

}  // namespace teardown_detail

// Frees the player and everything it holds, wears and carries, writes
// "\nPress Enter to quit..." to standard output and returns the one character
// then read from standard input (EOF at the end of the input). The two line
// numbers are those of the right-hand and left-hand reports (536 and 547 in
// vorlindar). A null player skips straight to the prompt.
template <typename CreatureT>
int shut_down(CreatureT* player, int right_hand_line, int left_hand_line) {
  if (player != nullptr) {
    teardown_detail::free_held(
        player->right_hand,
        "The player's right hand is holding a list of items.  This shouldn't be possible.",
        right_hand_line);
    player->right_hand = nullptr;
    teardown_detail::free_held(
        player->left_hand,
        "The player's left hand is holding a list of items.  This shouldn't be possible.",
        left_hand_line);
    player->left_hand = nullptr;
    teardown_detail::free_list(player->inventory);
    teardown_detail::free_list(player->equipment);
    release_record(player);
  }
  fputs("\nPress Enter to quit...", stdout);
  // Everything the game printed must be out before the program waits.
  fflush(stdout);
  return getchar();
}

// Frees every room of the world list with the monsters in it.
template <typename RoomT>
void free_world(RoomT* room) {
  while (room != nullptr) {
    RoomT* next_room = room->next;
    while (room->creatures != nullptr) {
      auto* next = room->creatures->next;
      release_record(room->creatures);
      room->creatures = next;
    }
    release_record(room);
    room = next_room;
  }
}
