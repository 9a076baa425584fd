// determine_ordinal and the four searches over a fixed small world, with one
// shared counter as a command uses it.
//
// Input: byte 0 picks where the counter starts (the ordinal read from the
// text, or the signed 16-bit figure of bytes 1-2), byte 3 the order of up to
// four searches (and which of them get a null place), the rest is the typed
// text. Checked: the ordinal is 1 to 10 and the pointer moved past exactly
// the word it names; every result is a candidate of its search whose name
// begins with the search text, and it is the one the counter selects; the
// counter only ever decreases; the text changes only in its first letter.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "src/search.h"
#include "src/world.h"

#include "fuzz/check.h"

namespace {

struct World {
  Room* room;
  Creature* holder;                       // has both hands full and an inventory with contents
  std::vector<Creature*> room_creatures;  // players, then creatures
  std::vector<Item*> room_items;          // items, then extra items
  std::vector<Item*> hand_items;          // right, then left
  std::vector<Item*> inventory_items;     // each item, then its contents
};

Item* item(const char* name) {
  Item* i = create_armor(name, "a thing");
  CHECK(i != nullptr);
  return i;
}

Creature* creature(const char* name) {
  Creature* c = create_creature(name, 0.0);
  CHECK(c != nullptr);
  return c;
}

// Pushed at the head, as the game pushes.
template <typename T>
void push(T*& list, T* record) {
  record->next = list;
  list = record;
}

World make_world() {
  World w{};
  w.room = create_room("Alcove", "a small room");
  CHECK(w.room != nullptr);
  w.holder = creature("Halvek");
  push(w.room->players, creature("goblin king"));
  push(w.room->players, w.holder);
  push(w.room->creatures, creature("gnoll"));
  push(w.room->creatures, creature("goblin"));
  push(w.room->creatures, creature("goblin"));
  push(w.room->items, item("sword"));
  push(w.room->items, item("boots"));
  push(w.room->extra_items, item("boots"));
  push(w.room->extra_items, item("Bag"));
  w.holder->right_hand = item("boots");
  w.holder->left_hand = item("bow");
  Item* bag = item("bag");
  push(bag->contents, item("gem"));
  push(bag->contents, item("boots"));
  Item* box = item("box");
  push(box->contents, item("boots"));  // inside an item inside the bag: never visited
  push(bag->contents, box);
  Item* shield = item("shield");
  push(shield->contents, item("sword"));
  push(w.holder->inventory, shield);
  push(w.holder->inventory, item("sword"));
  push(w.holder->inventory, bag);

  for (Creature* c = w.room->players; c; c = c->next) w.room_creatures.push_back(c);
  for (Creature* c = w.room->creatures; c; c = c->next) w.room_creatures.push_back(c);
  for (Item* i = w.room->items; i; i = i->next) w.room_items.push_back(i);
  for (Item* i = w.room->extra_items; i; i = i->next) w.room_items.push_back(i);
  w.hand_items = {w.holder->right_hand, w.holder->left_hand};
  for (Item* i = w.holder->inventory; i; i = i->next) {
    w.inventory_items.push_back(i);
    for (Item* c = i->contents; c; c = c->next) w.inventory_items.push_back(c);
  }
  return w;
}

const World& world() {
  static const World w = make_world();
  return w;
}

constexpr const char* kWords[] = {"first ", "other ",   "second ", "third ", "fourth ", "fifth ",
                                  "sixth ", "seventh ", "eighth ", "ninth ", "tenth "};
constexpr int16_t kValues[] = {1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10};

bool begins_with(const char* name, std::string_view text) {
  return std::strncmp(name, text.data(), text.size()) == 0 && std::strlen(name) >= text.size();
}

// The countdown over `names`, as the search should run it.
template <typename T>
T* expected_pick(const std::vector<T*>& candidates, std::string_view text, int16_t& counter) {
  for (T* c : candidates) {
    if (counter <= 0) return nullptr;
    if (!begins_with(c->name, text)) continue;
    if (counter == 1) return c;
    --counter;
  }
  return nullptr;
}

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const World& w = world();
  const uint8_t mode = data[0];
  const int16_t raw_counter = static_cast<int16_t>(data[1] | (data[2] << 8));
  const uint8_t order = data[3];
  std::string typed(reinterpret_cast<const char*>(data + 4), size - 4);
  typed = typed.substr(0, std::min(typed.find('\0'), size_t{1023}));

  std::vector<char> buffer(typed.begin(), typed.end());
  buffer.push_back('\0');
  char* text = buffer.data();

  // Ordinal word.
  char* start = text;
  const int16_t ordinal = determine_ordinal(&text);
  CHECK(ordinal >= 1 && ordinal <= 10);
  size_t word = 0;
  for (size_t i = 0; i < std::size(kWords); ++i) {
    if (typed.compare(0, std::strlen(kWords[i]), kWords[i]) == 0) {
      word = i + 1;
      break;
    }
  }
  if (word == 0) {
    CHECK(ordinal == 1 && text == start);
  } else {
    CHECK(ordinal == kValues[word - 1]);
    CHECK(text == start + std::strlen(kWords[word - 1]));
  }
  std::string name(text);

  int16_t counter = (mode & 1) ? raw_counter : ordinal;
  for (int step = 0; step < 4; ++step) {
    const int which = (order >> (2 * step)) & 3;
    const bool null_place = ((mode >> (1 + step)) & 1) != 0 && (mode & 0x80) != 0;
    const int16_t before = counter;
    int16_t want = counter;
    const std::string before_text(text);
    std::string search_text = name;
    if (!null_place && !search_text.empty()) search_text[0] = lowered(search_text[0]);
    const void* result = nullptr;
    const void* expected = nullptr;
    switch (which) {
      case 0:
        result = find_creature_in_room(text, null_place ? nullptr : w.room, &counter);
        if (!null_place) expected = expected_pick(w.room_creatures, search_text, want);
        break;
      case 1:
        result = find_item_in_room(text, null_place ? nullptr : w.room, &counter);
        if (!null_place) expected = expected_pick(w.room_items, search_text, want);
        break;
      case 2:
        result = find_item_in_hands(text, null_place ? nullptr : w.holder, &counter);
        if (!null_place) expected = expected_pick(w.hand_items, search_text, want);
        break;
      default:
        result = find_item_in_inventory(text, null_place ? nullptr : w.holder->inventory, &counter);
        if (!null_place) expected = expected_pick(w.inventory_items, search_text, want);
        break;
    }
    CHECK(result == expected);
    CHECK(counter == want);
    CHECK(counter <= before);
    if (result != nullptr) CHECK(counter == 1);
    // Only the first letter may change, and only to its lower case.
    CHECK(std::string(text) == search_text);
    if (null_place) CHECK(std::string(text) == before_text);
    name = text;
  }
  // The world is shared between runs: nothing may have been relinked.
  size_t n = 0;
  for (Creature* c = w.room->players; c; c = c->next) ++n;
  for (Creature* c = w.room->creatures; c; c = c->next) ++n;
  CHECK(n == w.room_creatures.size());
  return 0;
}
