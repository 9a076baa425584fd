/*
 * Recomputes a creature's vitality from its body parts and writes a report: a vitality line, a
 * fatigue line and one sentence listing the injuries. display_health drives it. It stores the
 * vitality, counts the injured parts, then hands that total and a running position to
 * display_body_part_health part by part, which writes a clause and the separator after it. The
 * word and phrase functions return null where no text fits, so their result is tested before it is
 * printed.
 */
#include "src/health.h"

#include <cstring>
#include <initializer_list>

#include "common/console_writer.h"

float calculate_vitality(const Creature* creature) {
  // The figure is summed in extended precision (a 64-bit significand on x86)
  // and rounded to single precision only at the end; the stored and printed
  // vitality of every creature depends on that.
  const double kLossPerPoint = -0.5218015182;
  const double kLossAtZero = 52.18015446;
  long double vitality = 100.0L;
  for (float condition : creature->body_parts) {
    // The loss is a straight line: about 52.18 for a part at 0, 26.09 at 50 and almost nothing at
    // 100. One part at 50 therefore leaves about 73.9 before the constitution multiplier, and two
    // parts at 0 already take the sum below zero, which is not clamped.
    const long double term =
        static_cast<long double>(kLossPerPoint) * static_cast<long double>(condition) +
        static_cast<long double>(kLossAtZero);
    vitality -= term;
  }
  // Constitution 10 gives a multiplier of 1.2, so an unhurt creature can stand above 100. The 0.02
  // is a double widened afterwards; as a long double literal it would be a slightly different
  // number and could change the rounded result.
  const long double multiplier =
      static_cast<long double>(creature->constitution) * static_cast<long double>(0.02) + 1.0L;
  return static_cast<float>(vitality * multiplier);
}

// The total places the commas, the "and" and the full stop of the injury sentence, so its test has
// to agree with the one display_body_part_health uses to skip a part. For conditions up to 100
// both pick the same parts.
int32_t get_number_of_injured_body_parts(const Creature* creature) {
  int32_t count = 0;
  for (float condition : creature->body_parts) {
    if (condition < 100.0f) ++count;
  }
  return count;
}

namespace {

// The `_first` texts begin the injury sentence and so are capitalised; the `_later` ones follow a
// separator. Only `other_first` is a format string, the rest are printed as they stand.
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

// Chooses between "are" and "is" by exact comparison, so these spellings must match the part names
// passed in.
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
  // A value on a boundary belongs to the band below it: 20 is "nearly useless", 20.5 is "torn
  // apart". The words carry no full stop because a separator follows them.
  if (condition == 0.0f) return "completely useless";
  if (condition > 0.0f && condition <= 20.0f) return "nearly useless";
  if (condition > 20.0f && condition <= 30.0f) return "torn apart";
  if (condition > 30.0f && condition <= 50.0f) return "severely bleeding";
  if (condition > 50.0f && condition <= 70.0f) return "bleeding";
  if (condition > 70.0f && condition <= 80.0f) return "cut";
  if (condition > 80.0f && condition <= 90.0f) return "bruised";
  if (condition > 90.0f && condition < 100.0f) return "scratched";
  return nullptr;
}

// Unlike condition_word this has a phrase for exactly 100, and each phrase brings its own full
// stop. A vitality of 90 reads "somewhat battered.", 90.5 "slightly battered.".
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

// The figure is the percentage of endurance left, so a high value means rested and 0 means
// exhausted.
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

// `position` counts the clauses already written, not the index of the body part, and `total` is
// the number expected. The caller adds the return value to its position, so a part at 100, which
// writes nothing and returns 0, does not use up a place.
int32_t display_body_part_health(HWND box, const Creature* creature, const char* part_name,
                                 float condition, int32_t position, int32_t total) {
  if (condition == 100.0f) return 0;
  const bool player = creature->perspective == kPerspectivePlayer;
  const bool first = position == 0;

  const Opening* digits = nullptr;
  for (const Opening& opening : kDigitOpenings) {
    if (std::strcmp(part_name, opening.part) == 0) digits = &opening;
  }
  if (digits != nullptr) {
    if (player) {
      output(box, "%s", first ? digits->player_first : digits->player_later);
    } else if (first) {
      // The table text is itself the format here, because it holds the place for the creature's
      // name.
      output(box, digits->other_first, creature->name);
    } else {
      output(box, "%s", digits->other_later);
    }
  } else if (player) {
    output(box, first ? "Your %s " : "your %s ", part_name);
  } else if (first) {
    output(box, "A %s's %s ", creature->name, part_name);
  } else {
    output(box, "its %s ", part_name);
  }

  output(box, is_plural_part(part_name) ? "are " : "is ");
  if (const char* word = condition_word(condition)) output(box, "%s", word);

  // With three injuries, positions 0, 1 and 2 are followed by ", ", " and " and "."; a single
  // injury goes straight to the full stop. The last clause is tested first.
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
  // Stored before anything is printed, so later readers of the creature, such as the combat
  // traces, see this figure.
  creature->vitality = calculate_vitality(creature);
  output(box, "  [DEBUG] actual vitality: %lf\r\n", static_cast<double>(creature->vitality));

  const char* opening = creature->perspective == kPerspectivePlayer ? "You are " : "It is ";
  output(box, "%s", opening);
  if (const char* phrase = vitality_phrase(creature->vitality)) output(box, "%s", phrase);
  output(box, "\r\n");

  // A creature with no maximum endurance keeps 0 and reads as completely exhausted, which also
  // avoids the division by zero. Otherwise endurance 45 of 60 gives 75, "tired.".
  float fatigue = 0.0f;
  if (creature->max_endurance != 0.0f) {
    fatigue = static_cast<float>(static_cast<double>(creature->endurance) /
                                 static_cast<double>(creature->max_endurance) * 100.0);
  }
  output(box, "%s", opening);
  if (const char* phrase = fatigue_phrase(fatigue)) output(box, "%s", phrase);
  output(box, "\r\n");

  const int32_t total = get_number_of_injured_body_parts(creature);
  int32_t position = 0;
  // Clauses come out in body part order. An unhurt creature gets no injury sentence, and no line
  // end is written after the last clause.
  for (int part = 0; part < kBodyPartCount; ++part) {
    position += display_body_part_health(box, creature, body_part_names[part],
                                         creature->body_parts[part], position, total);
  }
}
