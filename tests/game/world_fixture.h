// Helpers for the world, command and combat tests: capturing what output()
// writes, and small worlds built by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "src/health.h"
#include "src/scene.h"
#include "src/search.h"
#include "src/world.h"

namespace world_test {

// output() keeps its column between calls for the whole process. Two line
// ends bring it back to 0 from any column (the first may be swallowed into a
// wrap at columns 99 and 100, the second never is), so that each case starts
// where a fresh command would and the order of cases does not matter.
inline void reset_column(HWND box) {
  output(box, "\r\n");
  output(box, "\r\n");
}

// An output box like the game's, in the headless front end: a read-only
// multi-line EDIT. Made once per test process.
inline HWND test_box() {
  static HWND box = [] {
    platform::headless::reset();
    HWND parent = CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400, nullptr,
                                  nullptr, platform::headless::instance(), nullptr);
    return CreateWindowExA(
        0, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10,
        770, 310, parent, nullptr, platform::headless::instance(), nullptr);
  }();
  return box;
}

// The box's copy of a text written to standard output: a line that the wrap
// ends gets "\n" on standard output and "\r\n" in the box.
inline std::string as_box_text(const std::string& standard_output) {
  std::string box;
  for (size_t i = 0; i < standard_output.size(); ++i) {
    if (standard_output[i] == '\n' && (i == 0 || standard_output[i - 1] != '\r')) box += '\r';
    box += standard_output[i];
  }
  return box;
}

// Captures what output() writes between start() and text(): standard output,
// and the text that the box gained (the box is emptied at the start, so that
// its whole text is the new text).
class Transcript {
 public:
  explicit Transcript(HWND box = test_box()) : box_(box) {}
  ~Transcript() {
    if (capturing_) testing::internal::GetCapturedStdout();
  }

  void start() {
    reset_column(box_);
    SetWindowTextA(box_, "");
    testing::internal::CaptureStdout();
    capturing_ = true;
  }

  // Standard output written since start(); ends the capture.
  std::string text() {
    capturing_ = false;
    return testing::internal::GetCapturedStdout();
  }

  std::string box_text() const { return platform::headless::text(box_); }

  HWND box() const { return box_; }

 private:
  HWND box_;
  bool capturing_ = false;
};

// Runs `body` with the test box and returns what it wrote to standard
// output, starting at column 0. The box must show the same text.
template <typename Body>
std::string written_by(Body body) {
  Transcript transcript;
  transcript.start();
  body(transcript.box());
  const std::string text = transcript.text();
  EXPECT_EQ(transcript.box_text(), as_box_text(text)) << "the box differs from standard output";
  return text;
}

inline void free_items(Item* item) {
  while (item != nullptr) {
    Item* next = item->next;
    free_items(item->contents);
    release_record(item);
    item = next;
  }
}

inline void free_creature(Creature* creature) {
  if (creature == nullptr) return;
  free_items(creature->right_hand);
  free_items(creature->left_hand);
  free_items(creature->inventory);
  free_items(creature->equipment);
  release_record(creature);
}

// The opening scene's room and player (name, attributes, injuries, skills and
// starting gear, as the game builds them) and whatever a test adds. Owns
// everything it holds and frees it at the end of the test.
struct Scene {
  Room* room = nullptr;
  Creature* player = nullptr;

  Scene() {
    room = create_opening_room();
    player = create_player();
    room->players = player;
    player->room = room;
  }

  ~Scene() {
    for (Creature* list : {room->players, room->creatures}) {
      while (list != nullptr) {
        Creature* next = list->next;
        free_creature(list);
        list = next;
      }
    }
    free_items(room->items);
    free_items(room->extra_items);
    release_record(room);
  }

  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // A monster pushed at the head of the room's creatures, as arrivals are.
  Creature* add_monster(const char* name, const char* description) {
    Creature* monster = create_creature(name, 8.0);
    std::snprintf(monster->description, sizeof monster->description, "%s", description);
    monster->room = room;
    monster->next = room->creatures;
    room->creatures = monster;
    return monster;
  }
};

// The player's report as it appears after the opening scene; the injury
// sentence is broken by output() after "bruised, the", where its piece
// "the fingers on your right hand " crosses the 100th column.
inline constexpr char kOpeningPlayerReport[] =
    "  [DEBUG] actual vitality: 16.127029\r\n"
    "You are in extremely bad shape.\r\n"
    "You are full of energy.\r\n"
    "Your forehead is cut, your lips are cut, your chest is torn apart, your right hand is "
    "bruised, the\n"
    "fingers on your right hand are scratched and your left foot is bleeding.";

// Pushes an item at the head of a list.
inline Item* push_item(Item** list, const char* name, const char* description) {
  Item* item = create_armor(name, description);
  item->next = *list;
  *list = item;
  return item;
}

}  // namespace world_test
