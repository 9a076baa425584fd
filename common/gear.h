// The gear commands that both programs share: listing what the player wears
// and carries, and swapping the hands. They are templates over the record
// types so that each program's own Creature and Item (which share these field
// names: right_hand, left_hand, inventory, equipment, name, description, next)
// use one body of code.
#pragma once

#include "common/console_writer.h"
#include "platform/win32.h"

namespace gear_detail {

// Lists a gear list after "You are wearing ". The inventory's sentence ends
// its line, the equipment's does not; that is all that differs.
template <typename ItemT>
void list_gear(HWND box, const ItemT* list, bool end_line) {
  const char* end = end_line ? "\r\n" : "";
  output(box, "You are wearing ");
  if (list == nullptr) {
    output(box, "nothing.%s", end);
    return;
  }
  if (list->next == nullptr) {
    output(box, "%s.", list->description);
    if (end_line) output(box, "\r\n");
    return;
  }
  if (list->next->next == nullptr) {
    output(box, "%s and %s.%s", list->description, list->next->description, end);
    return;
  }
  const ItemT* item = list;
  for (; item->next != nullptr; item = item->next) output(box, "%s, ", item->description);
  output(box, "and %s.%s", item->description, end);
}

}  // namespace gear_detail

template <typename CreatureT>
void command_inventory(HWND box, CreatureT* player) {
  if (player == nullptr) return;
  gear_detail::list_gear(box, player->inventory, true);
  output(box, "You are holding ");
  if (player->right_hand != nullptr) {
    output(box, "%s ", player->right_hand->description);
  } else {
    output(box, "nothing ");
  }
  output(box, "in your right hand and ");
  if (player->left_hand != nullptr) {
    output(box, "%s ", player->left_hand->description);
  } else {
    output(box, "nothing ");
  }
  output(box, "in your left.");
}

template <typename CreatureT>
void command_equipment(HWND box, CreatureT* player) {
  if (player == nullptr) return;
  gear_detail::list_gear(box, player->equipment, false);
}

// Swap names the items by their keyword, not their description.
template <typename CreatureT>
void command_swap(HWND box, CreatureT* player) {
  if (player == nullptr) return;
  auto* right = player->right_hand;
  auto* left = player->left_hand;
  if (right == nullptr && left == nullptr) {
    output(box, "You are not holding anything.");
  } else if (left == nullptr) {
    output(box, "You move %s to your left hand.", right->name);
  } else if (right == nullptr) {
    output(box, "You move %s to your right hand.", left->name);
  } else {
    output(box, "You move %s to your left hand and %s to your right.", right->name, left->name);
  }
  player->right_hand = left;
  player->left_hand = right;
}

// The quit verb is handled by the loop itself, which ends the run; this
// handler exists for the command set's completeness and does nothing.
inline void command_quit() {}
