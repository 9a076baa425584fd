/*
 * Builds the records of the game world, finds them again by typed name, and puts a creature's
 * health into words. The constructors return an unlinked record, or null after reporting, and
 * leave the linking to the caller. For a search, determine_ordinal strips a word such as "second "
 * and its value becomes the counter that the find functions count down. For a health report,
 * display_health refreshes the vitality, counts the injuries and then feeds a running position to
 * display_body_part_health, which needs it to punctuate the sentence.
 */
#include "src/unsorted.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "common/error.h"

namespace {

// Goes to error() together with a line number. Those numbers are plain literals, so moving code
// about in this file does not change what is reported.
const char* const kPath = "src/unsorted";

// Copies `source` into a field of `size` bytes. A text longer than the field
// is cut to fit rather than refused: the callers pass short fixed texts, and
// a shortened name still works as a keyword, while nothing is ever written
// past the field.
void copy_text(char* field, std::size_t size, const char* source) {
  if (source == nullptr) source = "";
  // One byte is kept for the terminator: "goblin" in a field of 4 bytes becomes "gob". The size
  // must be at least 1, because size - 1 is unsigned and would wrap at 0.
  std::size_t length = std::strlen(source);
  if (length > size - 1) length = size - 1;
  std::memcpy(field, source, length);
  field[length] = '\0';
}

// Whether `name` begins with the whole of `text` (case-sensitive).
bool name_begins_with(const char* name, const char* text) {
  // Only the length of the typed text is compared, so "gob" finds "goblin" but "goblins" does not.
  // An empty text matches any name.
  return std::strncmp(name, text, std::strlen(text)) == 0;
}

// The countdown shared by all searches: a match either is the one asked for
// or uses up one step of the counter. A counter at 0 or below selects nothing.
bool select_match(const char* name, const char* text, int16_t* counter) {
  // With the counter at 2 and two goblins in a list, the first lowers it to 1 and is passed over,
  // and the second is chosen. The counter stays at 1 after a hit, so callers must go by the
  // returned pointer, not by the counter, to know whether to search further.
  if (!name_begins_with(name, text) || *counter <= 0) return false;
  if (*counter == 1) return true;
  --*counter;
  return false;
}

// The search text is matched with its first letter lowered, so that 'Goblin'
// finds 'goblin'; the change is made in the caller's buffer on purpose.
void lower_first_character(char* text) {
  // tolower is defined only for EOF and values that fit an unsigned char, hence the inner cast for
  // characters that are negative as plain char. The text must be writable. An empty one is left
  // empty, since the terminator maps to itself.
  text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
}

// A typed word and the match number it stands for, in the same 16-bit type as the search counters.
struct OrdinalWord {
  const char* word;
  int16_t value;
};

// Tested in this order; each word carries the blank that must follow it.
const OrdinalWord kOrdinalWords[] = {
    {"first ", 1}, {"other ", 2},   {"second ", 2}, {"third ", 3}, {"fourth ", 4}, {"fifth ", 5},
    {"sixth ", 6}, {"seventh ", 7}, {"eighth ", 8}, {"ninth ", 9}, {"tenth ", 10},
};

}  // namespace

// Indexed in step with a creature's body_parts, so the order here must agree with the BODY_
// constants. The spelling matters too: kDigitOpenings and is_plural_part compare these texts
// whole, and a name changed only here would lose its special wording.
const char* const body_part_names[BODY_PART_COUNT] = {
    "scalp",        "forehead",      "left ear",     "right ear",     "left eye",
    "right eye",    "nose",          "lips",         "left cheek",    "right cheek",
    "chin",         "jaw",           "neck",         "left shoulder", "right shoulder",
    "chest",        "back",          "butt",         "abdomen",       "groin",
    "left bicep",   "right bicep",   "left forearm", "right forearm", "left wrist",
    "right wrist",  "left elbow",    "right elbow",  "left hand",     "right hand",
    "left palm",    "right palm",    "left fingers", "right fingers", "left thumb",
    "right thumb",  "left thigh",    "right thigh",  "left calf",     "right calf",
    "left kneecap", "right kneecap", "left shin",    "right shin",    "left ankle",
    "right ankle",  "left heel",     "right heel",   "left foot",     "right foot",
    "left toes",    "right toes",
};

// Returns a creature that is in no room and on no list, with empty hands and all skills at 0. Its
// attributes start at 1; set_up_player later overwrites some of these values for the player.
Creature* create_creature(const char* name, double wander_seconds) {
  auto* creature = static_cast<Creature*>(allocate_record(sizeof(Creature), "creature"));
  if (creature == nullptr) {
    error("Failed to allocate memory for the player structure.", kPath, 23);
    return nullptr;
  }
  copy_text(creature->name, sizeof creature->name, name);
  creature->description[0] = '\0';
  // Only the first entry of each reserved table is set, so that making a
  // creature costs the same whatever the tables will hold.
  for (ReservedEntry* table :
       {creature->reserved_table_1, creature->reserved_table_2, creature->reserved_table_3}) {
    table[0].text[0] = '\0';
    table[0].value = 0;
  }
  creature->perspective = 2;
  creature->reserved_1 = 2;
  creature->reserved_2 = 100.0f;
  creature->room = nullptr;
  creature->wander_limit = static_cast<float>(wander_seconds);
  creature->wander_elapsed = 0.0f;
  creature->strength = 1;
  creature->dexterity = 1;
  creature->constitution = 1;
  creature->attribute_4 = 1;
  creature->attribute_5 = 1;
  creature->attribute_6 = 1;
  creature->attribute_7 = 1;
  creature->max_endurance = 10.0f;
  creature->endurance = 10.0f;
  // The whole array is filled first and the injuries are written over it, so the order of these
  // steps matters.
  for (float& part : creature->body_parts) part = 100.0f;
  // Every creature starts out hurt in the same five places.
  creature->body_parts[BODY_FOREHEAD] = 80.0f;
  creature->body_parts[BODY_CHEST] = 30.0f;
  creature->body_parts[BODY_RIGHT_HAND] = 85.0f;
  creature->body_parts[BODY_RIGHT_FINGERS] = 95.0f;
  creature->body_parts[BODY_LEFT_FOOT] = 70.0f;
  creature->right_hand = nullptr;
  creature->left_hand = nullptr;
  creature->inventory = nullptr;
  creature->equipment = nullptr;
  for (float& skill : creature->skills) skill = 0.0f;
  for (int32_t& value : creature->reserved_values) value = 0;
  creature->in_combat = 0;
  creature->next = nullptr;
  // Comes last because it reads the body parts and the constitution. The five injuries total 140
  // points, which leaves about 26.95, and a constitution of 1 raises that to about 27.49.
  creature->vitality = calculate_vitality(creature);
  return creature;
}

// The new item belongs to no list or hand until the caller links it through next or stores it in a
// hand.
Item* create_armor(const char* name, const char* description) {
  auto* item = static_cast<Item*>(allocate_record(sizeof(Item), "item"));
  if (item == nullptr) {
    error("Failed to allocate memory for the equipment structure.", kPath, 239);
    return nullptr;
  }
  copy_text(item->name, sizeof item->name, name);
  copy_text(item->description, sizeof item->description, description);
  // Lies outside the 11 to 21 range that get_weapon_skill looks for, so armor held in a hand is
  // rated with skills[0], just as an empty hand is.
  item->item_type = 5;
  // Nothing ever sets the kind of an item; 0 makes every item plain gear,
  // neither a container nor a bow.
  item->item_kind = 0;
  item->reserved_1 = 2;
  item->weight = 20.0f;
  static const float kReservedStats[25] = {
      100.0f, 0.0f,   0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 100.0f, 100.0f, 0.0f, 100.0f, 0.0f,
      100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,   0.0f,   0.0f,   0.0f,   0.0f, 0.0f};
  // The byte count comes from the local table, so reserved_stats must have room for all 25 floats.
  std::memcpy(item->reserved_stats, kReservedStats, sizeof kReservedStats);
  item->reserved_codes[0] = 4;
  item->reserved_codes[1] = 3;
  // A null list here makes the inner loop of find_item_in_inventory end at once for this item.
  item->contents = nullptr;
  item->reserved_3[0] = 25.0f;
  item->reserved_3[1] = 15.0f;
  item->reserved_3[2] = 45.0f;
  item->weapon_stats[0] = 0.0f;
  item->weapon_stats[1] = 0.0f;
  item->weapon_stats[2] = 0.0f;
  item->next = nullptr;
  return item;
}

// The room starts with all its lists empty and outside the world list. Callers attach occupants,
// items and spawn groups afterwards.
Room* create_room(const char* name, const char* description) {
  auto* room = static_cast<Room*>(allocate_record(sizeof(Room), "room"));
  if (room == nullptr) {
    // The room shares the item constructor's report text.
    error("Failed to allocate memory for the equipment structure.", kPath, 296);
    return nullptr;
  }
  copy_text(room->name, sizeof room->name, name);
  copy_text(room->description, sizeof room->description, description);
  room->reserved_1 = 0;
  room->spawn_groups = nullptr;
  room->max_creatures = 3;
  room->creature_count = 0;
  room->players = nullptr;
  room->creatures = nullptr;
  room->items = nullptr;
  room->extra_items = nullptr;
  room->next = nullptr;
  return room;
}

// The limits and chances are stored as given, without a range check. The count and the timer start
// at 0, so a new group has made nothing and waited no time yet.
SpawnGroup* create_spawn_group(const char* name, int16_t max_spawned, double spawn_interval,
                               double wander_time, float spawn_chance) {
  auto* group = static_cast<SpawnGroup*>(allocate_record(sizeof(SpawnGroup), "spawn_group"));
  if (group == nullptr) {
    // This report has no description of its own.
    error("", kPath, 325);
    return nullptr;
  }
  copy_text(group->name, sizeof group->name, name);
  group->spawned_count = 0;
  group->max_spawned = max_spawned;
  group->spawn_interval = spawn_interval;
  group->wander_time = wander_time;
  group->spawn_timer = 0.0;
  group->spawn_chance = spawn_chance;
  group->next = nullptr;
  return group;
}

// For "second goblin" the pointer moves 7 characters on to "goblin" and 2 is returned. The
// characters themselves stay unchanged. The default of 1 suits the searches, where it means the
// first match. Case counts, so "Second goblin" is taken as a name without an ordinal.
int16_t determine_ordinal(char** text) {
  // No word in the table begins with another one, so at most one entry can match.
  for (const OrdinalWord& ordinal : kOrdinalWords) {
    const std::size_t length = std::strlen(ordinal.word);
    // strncmp stops at the first difference, so a shorter text is never
    // read past its end.
    if (std::strncmp(*text, ordinal.word, length) == 0) {
      *text += length;
      return ordinal.value;
    }
  }
  return 1;
}

// Players are numbered before the other creatures: if one player matches, a counter of 2 selects
// the first matching creature. Only the typed text is lowered, so a name must itself begin in
// lower case to be found. The result is still linked in its room and the caller does not gain
// ownership.
Creature* find_creature_in_room(char* text, Room* room, int16_t* counter) {
  if (room == nullptr) return nullptr;
  lower_first_character(text);
  for (Creature* list : {room->players, room->creatures}) {
    for (Creature* creature = list; creature != nullptr; creature = creature->next) {
      if (select_match(creature->name, text, counter)) return creature;
    }
  }
  return nullptr;
}

Item* find_item_in_room(char* text, Room* room, int16_t* counter) {
  if (room == nullptr) return nullptr;
  lower_first_character(text);
  // The counter carries over from items to extra_items, so both lists are numbered as one
  // sequence.
  for (Item* list : {room->items, room->extra_items}) {
    for (Item* item = list; item != nullptr; item = item->next) {
      if (select_match(item->name, text, counter)) return item;
    }
  }
  return nullptr;
}

Item* find_item_in_hands(char* text, Creature* creature, int16_t* counter) {
  if (creature == nullptr) return nullptr;
  lower_first_character(text);
  // The right hand is numbered before the left. An empty hand is passed over without using up a
  // step of the counter.
  for (Item* item : {creature->right_hand, creature->left_hand}) {
    if (item != nullptr && select_match(item->name, text, counter)) return item;
  }
  return nullptr;
}

Item* find_item_in_inventory(char* text, Item* list, int16_t* counter) {
  if (list == nullptr) return nullptr;
  lower_first_character(text);
  for (Item* item = list; item != nullptr; item = item->next) {
    if (select_match(item->name, text, counter)) return item;
    // Contents are numbered directly after their holder. Given a bag with a ring inside, followed
    // by a loose ring, "ring" with a counter of 1 selects the one in the bag and with 2 the loose
    // one.
    for (Item* inner = item->contents; inner != nullptr; inner = inner->next) {
      if (select_match(inner->name, text, counter)) return inner;
    }
  }
  return nullptr;
}

// Starts at 100, subtracts a loss for each body part and scales the rest by the constitution. The
// result is not clamped: two parts at 0 cost about 104.36 together and take it below zero, while a
// high constitution can lift an unhurt creature above 100.
float calculate_vitality(const Creature* creature) {
  // The figure is summed in extended precision (a 64-bit significand on x86)
  // and rounded to single precision only at the end; the stored and printed
  // vitality of every creature depends on that.
  const double kLossPerPoint = -0.5218015182;
  const double kLossAtZero = 52.18015446;
  long double vitality = 100.0L;
  for (float condition : creature->body_parts) {
    // The loss is a straight line in the condition: about 52.18 at 0, 10.44 at 80 and almost
    // nothing at 100. Both constants are doubles widened afterwards, so adding an L suffix to them
    // would change their values slightly.
    const long double term =
        static_cast<long double>(kLossPerPoint) * static_cast<long double>(condition) +
        static_cast<long double>(kLossAtZero);
    vitality -= term;
  }
  // Each point of constitution adds two percent: 1 gives a factor of 1.02, and 8 gives 1.16.
  const long double multiplier =
      static_cast<long double>(creature->constitution) * static_cast<long double>(0.02) + 1.0L;
  return static_cast<float>(vitality * multiplier);
}

int32_t get_number_of_injured_body_parts(const Creature* creature) {
  int32_t count = 0;
  for (float condition : creature->body_parts) {
    // This test has to agree with display_body_part_health, which skips a part at exactly 100. The
    // two match as long as no condition exceeds 100; otherwise the positions would run past the
    // total and the punctuation would go astray.
    if (condition < 100.0f) ++count;
  }
  return count;
}

namespace {

// The ways to begin a phrase about one body part, chosen by who is described and by whether the
// phrase opens the sentence. other_first is used as a format string, so it must hold exactly one
// %s and no other conversion; the remaining openings are printed as plain text.
struct Opening {
  const char* part;
  const char* player_first;
  const char* player_later;
  const char* other_first;  // takes the creature's name
  const char* other_later;
};

// Fingers and toes get openings of their own; the names are whole texts.
const Opening kDigitOpenings[] = {
    {"left fingers", "The fingers on your left hand ", "the fingers on your left hand ",
     "The %s's fingers on its left hand ", "the fingers on its left hand "},
    {"right fingers", "The fingers on your right hand ", "the fingers on your right hand ",
     "The %s's fingers on its right hand ", "the fingers on its right hand "},
    {"left toes", "The toes on your left toes ", "the toes on your left toes ",
     "The %s's toes on its left toes ", "the toes on its left toes "},
    {"right toes", "The toes on your right toes ", "the toes on your right toes ",
     "The %s's toes on its right toes ", "the toes on its right toes "},
};

// Decides between "are" and "is". A new plural name in body_part_names must be added here as well,
// because nothing is inferred from its ending.
bool is_plural_part(const char* part) {
  for (const char* plural : {"lips", "left toes", "right toes", "left fingers", "right fingers"}) {
    if (std::strcmp(part, plural) == 0) return true;
  }
  return false;
}

}  // namespace

// The bands exclude their lower bound and include their upper one; values
// outside 0 to 100 and not-a-number get no word.
const char* condition_word(float condition) {
  if (condition == 0.0f) return "completely useless";
  if (condition > 0.0f && condition <= 20.0f) return "nearly useless";
  if (condition > 20.0f && condition <= 30.0f) return "torn apart";
  if (condition > 30.0f && condition <= 50.0f) return "severely bleeding";
  if (condition > 50.0f && condition <= 70.0f) return "bleeding";
  if (condition > 70.0f && condition <= 80.0f) return "cut";
  if (condition > 80.0f && condition <= 90.0f) return "bruised";
  // Stops short of 100, so a whole part gets null like a value out of range.
  // display_body_part_health has already returned in that case.
  if (condition > 90.0f && condition < 100.0f) return "scratched";
  return nullptr;
}

// Bands work as in condition_word: exactly 30 is still "in very bad shape." and anything just
// above it is "in bad shape.". The input is the figure already scaled by constitution. Below 0 or
// above 100 there is no phrase, and the caller must check for null.
const char* vitality_phrase(float vitality) {
  if (vitality == 0.0f) return "dead.";
  if (vitality > 0.0f && vitality <= 10.0f) return "at death's door.";
  if (vitality > 10.0f && vitality <= 20.0f) return "in extremely bad shape.";
  if (vitality > 20.0f && vitality <= 30.0f) return "in very bad shape.";
  if (vitality > 30.0f && vitality <= 40.0f) return "in bad shape.";
  if (vitality > 40.0f && vitality <= 50.0f) return "extremely beat up.";
  if (vitality > 50.0f && vitality <= 60.0f) return "very beat up.";
  if (vitality > 60.0f && vitality <= 70.0f) return "beat up.";
  if (vitality > 70.0f && vitality <= 80.0f) return "battered.";
  if (vitality > 80.0f && vitality <= 90.0f) return "somewhat battered.";
  if (vitality > 90.0f && vitality < 100.0f) return "slightly battered.";
  if (vitality == 100.0f) return "at full health.";
  return nullptr;
}

// Despite its name, the argument is the percentage of endurance left, so low values mean tired. A
// creature with 45 of 80 has 56.25 and is "very tired.".
const char* fatigue_phrase(float fatigue) {
  if (fatigue == 0.0f) return "completely exhausted and unable to move.";
  if (fatigue > 0.0f && fatigue <= 10.0f) return "completely exhausted.";
  if (fatigue > 10.0f && fatigue <= 20.0f) return "on the verge of complete exhaustion.";
  if (fatigue > 20.0f && fatigue <= 30.0f) return "extremely fatigued.";
  if (fatigue > 30.0f && fatigue <= 40.0f) return "extremely tired.";
  if (fatigue > 40.0f && fatigue <= 50.0f) return "very fatigued.";
  if (fatigue > 50.0f && fatigue <= 60.0f) return "very tired.";
  if (fatigue > 60.0f && fatigue <= 70.0f) return "fatigued.";
  if (fatigue > 70.0f && fatigue <= 80.0f) return "tired.";
  if (fatigue > 80.0f && fatigue <= 90.0f) return "somewhat tired.";
  if (fatigue > 90.0f && fatigue < 100.0f) return "slightly fatigued.";
  if (fatigue == 100.0f) return "full of energy.";
  return nullptr;
}

// Writes one part's share of the injury sentence and returns 1, or returns 0 for a whole part, so
// that the caller can add the results up to get the next position. position counts from 0 among
// the injured parts only, and total is the number of them.
int32_t display_body_part_health(HWND box, const Creature* creature, const char* part_name,
                                 float condition, int32_t position, int32_t total) {
  if (condition == 100.0f) return 0;
  const bool player = creature->perspective == PERSPECTIVE_PLAYER;
  const bool first = position == 0;

  // Stays null for all parts but fingers and toes, which then take the general wording below.
  const Opening* digits = nullptr;
  for (const Opening& opening : kDigitOpenings) {
    if (std::strcmp(part_name, opening.part) == 0) digits = &opening;
  }
  if (digits != nullptr) {
    if (player) {
      output(box, "%s", first ? digits->player_first : digits->player_later);
    } else if (first) {
      output(box, digits->other_first, creature->name);
    } else {
      output(box, "%s", digits->other_later);
    }
  } else if (player) {
    // Only the first phrase takes a capital, since the later ones continue the same sentence.
    output(box, first ? "Your %s " : "your %s ", part_name);
  } else if (first) {
    output(box, "A %s's %s ", creature->name, part_name);
  } else {
    output(box, "its %s ", part_name);
  }

  output(box, is_plural_part(part_name) ? "are " : "is ");
  if (const char* word = condition_word(condition)) output(box, "%s", word);

  // With three injuries, positions 0, 1 and 2 are followed by a comma, "and" and a full stop. A
  // single injury goes straight to the full stop, which is why the last position is tested first.
  if (position == total - 1) {
    output(box, ".");
  } else if (position == total - 2) {
    output(box, " and ");
  } else if (position < total - 1) {
    output(box, ", ");
  }
  return 1;
}

void display_health(HWND box, Creature* creature) {
  // Stored back in the creature, which is why the parameter is not const; the report then reflects
  // the current injuries.
  creature->vitality = calculate_vitality(creature);
  output(box, "  [DEBUG] actual vitality: %lf\r\n", static_cast<double>(creature->vitality));

  const char* opening = creature->perspective == PERSPECTIVE_PLAYER ? "You are " : "It is ";
  output(box, "%s", opening);
  if (const char* phrase = vitality_phrase(creature->vitality)) output(box, "%s", phrase);
  output(box, "\r\n");

  // Keeps 0 when the maximum is 0, which avoids the division and reads as complete exhaustion. At
  // full endurance the quotient is exactly 1, so the result is exactly 100 and meets the equality
  // test in fatigue_phrase.
  float fatigue = 0.0f;
  if (creature->max_endurance != 0.0f) {
    fatigue = static_cast<float>(static_cast<double>(creature->endurance) /
                                 static_cast<double>(creature->max_endurance) * 100.0);
  }
  output(box, "%s", opening);
  if (const char* phrase = fatigue_phrase(fatigue)) output(box, "%s", phrase);
  output(box, "\r\n");

  // Counted before the loop because each phrase must know how many follow it to choose its
  // punctuation.
  const int32_t total = get_number_of_injured_body_parts(creature);
  int32_t position = 0;
  for (int part = 0; part < BODY_PART_COUNT; ++part) {
    // The position passed in is the value before the addition. A whole scalp adds 0, so a hurt
    // forehead still comes at position 0 and opens the sentence.
    position += display_body_part_health(box, creature, body_part_names[part],
                                         creature->body_parts[part], position, total);
  }
}

// A hand of 1 means the right one and any other value the left. An empty hand falls back to
// skills[0].
float get_weapon_skill(const Creature* creature, int32_t hand) {
  const Item* item = hand == 1 ? creature->right_hand : creature->left_hand;
  if (item == nullptr) return creature->skills[0];
  const int16_t type = static_cast<int16_t>(item->item_type);
  // Types 11 to 21 map to skills 1 to 11, so 11 reads skills[1] and 21 reads skills[11]. Widening
  // the range needs a skills array long enough for the new indexes.
  if (type >= 11 && type <= 21) return creature->skills[type - 10];
  return creature->skills[0];
}
