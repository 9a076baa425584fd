// The opening scene, the spawn-and-wander clock and the teardown of module
// main. Clock rolls come from rand(): each test picks a seed whose first rolls
// it needs, found by replaying the generator here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "common/teardown.h"
#include "platform/headless/headless.h"
#include "src/main.h"
#include "tests/stdout_capture.h"

namespace {

// One call to rand() gives one roll from 1 to 100. The helpers predict the clock's rolls only
// while the clock draws and scales them in this same way.
int roll() {
  return rand() % 100 + 1;
}

// The first seed whose first rolls satisfy `wanted` (one predicate per roll).
unsigned seed_for(const std::vector<std::function<bool(int)>>& wanted) {
  for (unsigned seed = 1;; ++seed) {
    srand(seed);
    bool ok = true;
    for (const auto& w : wanted) ok = ok && w(roll());
    if (ok) {
      // The search itself used up the rolls. Seeding again puts the generator back at the start,
      // so the code under test receives the first roll that was checked.
      srand(seed);
      return seed;
    }
  }
}

// These limits follow the clock's rules for a chance of 25: a roll of 24 brings a goblin and 25
// does not. At its wander limit a goblin leaves on 84 or less and stays on 85 or more.
const auto spawn_succeeds = [](int r) { return r < 25; };
const auto spawn_fails = [](int r) { return r >= 25; };
const auto leaves = [](int r) { return r <= 84; };
const auto stays = [](int r) { return r > 84; };

// The next roll the generator would give, without disturbing what a test
// expects of later steps: used to check that a step rolled nothing.
int peek_roll(unsigned seed, int already_drawn) {
  srand(seed);
  for (int i = 0; i < already_drawn; ++i) roll();
  return roll();
}

// Each test gets one empty room and fills its lists by hand, so that timers, limits and list order
// are known exactly. Time moves only through step().
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VORLINDAR_FAIL_ALLOC");
    // The output state outlives a single test. Starting from zeros makes the first announcement
    // begin a line, which is what turns "an ugly goblin" into "An ugly goblin".
    set_output_state({0, 0});
    room = create_room("Alcove", "A room.");
    ASSERT_NE(room, nullptr);
  }
  void TearDown() override {
    unsetenv("VORLINDAR_FAIL_ALLOC");
    // The groups are released here, before the room that points to them is given to free_world.
    // The next pointer is read first because the record is gone after release_record.
    for (SpawnGroup* g = room->spawn_groups; g != nullptr;) {
      SpawnGroup* next = g->next;
      release_record(g);
      g = next;
    }
    free_world(room);
  }
  // The numbers 5.0 and 8.0 are the spawn interval and the wander time of the goblins, both in
  // seconds. The group is put at the head of the room's list, and from then on TearDown releases
  // it.
  SpawnGroup* add_group(int16_t max_spawned = 3, float chance = 25.0f) {
    SpawnGroup* g = create_spawn_group("goblin", max_spawned, 5.0, 8.0, chance);
    g->next = room->spawn_groups;
    room->spawn_groups = g;
    return g;
  }
  // The goblin is put at the head, so the one added last is examined first. The room's
  // creature_count is not raised, which the tests on leaving rely on.
  Creature* add_goblin(float wander_limit, float wander_elapsed) {
    Creature* c = create_creature("goblin", wander_limit);
    strcpy(c->description, "an ugly goblin");
    c->room = room;
    c->wander_elapsed = wander_elapsed;
    c->next = room->creatures;
    room->creatures = c;
    return c;
  }
  // Runs one step and returns what it printed.
  std::string step(double elapsed_ms) {
    StreamCapture out(stdout);
    advance_spawn_clock(nullptr, room, elapsed_ms);
    return out.finish();
  }
  int creatures_in_room() const {
    int n = 0;
    for (Creature* c = room->creatures; c != nullptr; c = c->next) ++n;
    return n;
  }
  Room* room = nullptr;
};

// One millisecond short of the interval the timer only grows. Checking the generator as well
// proves that no roll was made and thrown away, which the empty output alone could not show.
TEST_F(ClockTest, GathersTimeWithoutRollingBeforeTheInterval) {
  SpawnGroup* g = add_group();
  const unsigned seed = seed_for({spawn_succeeds});
  EXPECT_EQ(step(4999.0), "");
  EXPECT_DOUBLE_EQ(g->spawn_timer, 4.999);
  // Nothing was drawn: the generator still gives the seed's first roll.
  const int next = roll();
  EXPECT_EQ(next, peek_roll(seed, 0));
}

// Reaching the interval exactly is enough for a roll. A success sets the timer back to 0 and
// raises both counts. The newcomer takes its limit from the group's wander time and starts with no
// time elapsed, although the step that brought it was five seconds long.
TEST_F(ClockTest, FirstGoblinArrivesAtFiveSecondsWithCapitalisedAnnouncement) {
  SpawnGroup* g = add_group();
  seed_for({spawn_succeeds});
  EXPECT_EQ(step(5000.0), "An ugly goblin wanders into the room.\r\n\r\n");
  ASSERT_NE(room->creatures, nullptr);
  Creature* goblin = room->creatures;
  EXPECT_STREQ(goblin->name, "goblin");
  EXPECT_STREQ(goblin->description, "an ugly goblin");
  EXPECT_EQ(goblin->room, room);
  EXPECT_EQ(goblin->wander_limit, 8.0f);
  EXPECT_EQ(goblin->wander_elapsed, 0.0f);
  EXPECT_EQ(room->creature_count, 1);
  EXPECT_EQ(g->spawned_count, 1);
  EXPECT_EQ(g->spawn_timer, 0.0);
}

TEST_F(ClockTest, FailedRollKeepsNineTenthsAndRollsAgainAtTheInterval) {
  SpawnGroup* g = add_group();
  const unsigned seed = seed_for({spawn_fails, spawn_succeeds});
  EXPECT_EQ(step(5000.0), "");
  EXPECT_DOUBLE_EQ(g->spawn_timer, 4.5);
  EXPECT_EQ(room->creatures, nullptr);
  // 0.4 s later the timer is still under the interval: no roll.
  EXPECT_EQ(step(400.0), "");
  EXPECT_DOUBLE_EQ(g->spawn_timer, 4.9);
  EXPECT_EQ(step(100.0), "An ugly goblin wanders into the room.\r\n\r\n");
  EXPECT_EQ(g->spawned_count, 1);
  const int next = roll();
  // Two rolls have been used, one for each time the interval was reached, so the generator must
  // now give the seed's third.
  EXPECT_EQ(next, peek_roll(seed, 2));
}

TEST_F(ClockTest, ChanceIsStrictlyGreaterThanTheRoll) {
  // With a chance of 25 a roll of exactly 25 fails.
  SpawnGroup* g = add_group();
  // The seed is chosen for the exact edge. With a comparison that allowed equality this roll would
  // bring a goblin; as it is, 24 of the 100 values succeed, and the timer shows the 4.5 of a
  // failure.
  seed_for({[](int r) { return r == 25; }});
  EXPECT_EQ(step(5000.0), "");
  EXPECT_DOUBLE_EQ(g->spawn_timer, 4.5);
}

// The group's limit covers its whole life, not the goblins present at one time. Three arrive and
// three leave, yet spawned_count and creature_count both stay at 3 over an empty list, so no
// fourth ever comes in the 2000 seconds.
TEST_F(ClockTest, NoMoreThanThreeGoblinsArriveInARun) {
  SpawnGroup* g = add_group();
  srand(7);
  int arrivals = 0;
  int departures = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string text = step(1000.0);
    // One step can print several announcements, so every occurrence is counted, not just whether
    // the text appears.
    for (size_t at = text.find("wanders into"); at != std::string::npos;
         at = text.find("wanders into", at + 1))
      ++arrivals;
    for (size_t at = text.find("lumbers away"); at != std::string::npos;
         at = text.find("lumbers away", at + 1))
      ++departures;
  }
  EXPECT_EQ(arrivals, 3);
  EXPECT_EQ(departures, 3);
  EXPECT_EQ(g->spawned_count, 3);
  EXPECT_EQ(room->creature_count, 3);
  EXPECT_EQ(room->creatures, nullptr);
}

TEST_F(ClockTest, EachCapStopsArrivalsWithoutTouchingTheTimer) {
  struct Case {
    const char* what;
    int16_t max_spawned;
    int32_t max_creatures;
  };
  // In each case one limit is 1 and the other 3, so it is clear which of them stops the second
  // arrival.
  for (const Case& c : {Case{"group cap", 1, 3}, Case{"room cap", 3, 1}}) {
    SCOPED_TRACE(c.what);
    SpawnGroup* g = add_group(c.max_spawned);
    room->max_creatures = c.max_creatures;
    seed_for({spawn_succeeds, spawn_succeeds});
    EXPECT_NE(step(5000.0), "");
    EXPECT_EQ(step(5000.0), "");
    EXPECT_EQ(g->spawned_count, 1);
    EXPECT_EQ(room->creature_count, 1);
    // The first arrival set the timer to 0 and the second step added 5. A roll would have changed
    // it to 0 on success or 4.5 on failure, so 5.0 shows that the limit is checked before any
    // roll. The goblin itself has waited 5 of its 8 seconds and is not yet due to leave.
    EXPECT_DOUBLE_EQ(g->spawn_timer, 5.0);
    // Undo for the next case.
    room->spawn_groups = g->next;
    release_record(g);
    // The goblins are released by hand below, which leaves the count alone. Without this line the
    // next case would begin with the room already holding one on paper, and a room limit of 1
    // would block its first arrival.
    room->creature_count = 0;
    while (room->creatures != nullptr) {
      Creature* next = room->creatures->next;
      release_record(room->creatures);
      room->creatures = next;
    }
  }
}

// At 7.999 seconds no roll is made; one more millisecond reaches 8.0, and reaching the limit is
// enough.
TEST_F(ClockTest, GoblinLeavesAtItsWanderLimit) {
  add_goblin(8.0f, 0.0f);
  const unsigned seed = seed_for({leaves});
  EXPECT_EQ(step(7999.0), "");
  const int next = roll();
  EXPECT_EQ(next, peek_roll(seed, 0));
  // Checking the generator used up and reseeded it, so the favourable roll has to be set up again
  // before the step that needs it.
  seed_for({leaves});
  EXPECT_EQ(step(1.0), "An ugly goblin lumbers away.\r\n\r\n");
  EXPECT_EQ(room->creatures, nullptr);
  // Leaving lowers no count.
  EXPECT_EQ(room->creature_count, 0);
}

// The limit grows and the elapsed time is kept, so the goblin waits only for the difference: 8.0 *
// 1.05 = 8.4, which is 0.4 seconds more. At 8.39 nothing happens; at 8.41 the second roll is taken
// and it leaves.
TEST_F(ClockTest, StayingRaisesTheLimitByOneTwentieth) {
  Creature* goblin = add_goblin(8.0f, 0.0f);
  seed_for({stays, leaves});
  EXPECT_EQ(step(8000.0), "");
  // The product is formed in double and then narrowed to float. The expected value is written the
  // same way because the comparison is exact.
  EXPECT_EQ(goblin->wander_limit, static_cast<float>(8.0f * 1.05));
  EXPECT_EQ(goblin->wander_elapsed, 8.0f);
  EXPECT_EQ(step(390.0), "");  // 8.39 s: under the raised limit, no roll
  EXPECT_EQ(step(20.0), "An ugly goblin lumbers away.\r\n\r\n");
}

// A limit of 0 switches wandering off instead of meaning "leave at once". A million seconds pass
// here without effect. The player's record has the same limit.
TEST_F(ClockTest, NeverLeavesWithAZeroLimit) {
  add_goblin(0.0f, 0.0f);
  srand(1);
  EXPECT_EQ(step(1e9), "");
  EXPECT_EQ(creatures_in_room(), 1);
}

// All three are past their limit of 8 seconds, so each takes one roll in the same step, in list
// order. The cases remove the head, the middle and the tail, alone or together, to show that the
// walk goes on correctly after unlinking and that the survivors keep their order.
TEST_F(ClockTest, SeveralGoblinsLeaveInOneStepWhereverTheyStand) {
  struct Case {
    const char* what;
    std::vector<std::function<bool(int)>> rolls;  // head of the list first
    std::vector<bool> remaining;                  // head first
  };
  const std::vector<Case> cases = {
      {"all three leave", {leaves, leaves, leaves}, {false, false, false}},
      {"the middle one stays", {leaves, stays, leaves}, {false, true, false}},
      {"only the middle one leaves", {stays, leaves, stays}, {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Creature* third = add_goblin(8.0f, 10.0f);
    Creature* second = add_goblin(8.0f, 10.0f);
    Creature* first = add_goblin(8.0f, 10.0f);
    seed_for(c.rolls);
    const std::string text = step(1.0);
    std::vector<Creature*> expected;
    // The goblins were added in reverse so that this order matches the list from its head. After
    // the step these pointers are only compared, never followed, since some of the goblins have
    // left.
    Creature* order[3] = {first, second, third};
    std::string expected_text;
    for (int i = 0; i < 3; ++i) {
      if (c.remaining[i]) {
        expected.push_back(order[i]);
      } else {
        expected_text += "An ugly goblin lumbers away.\r\n\r\n";
      }
    }
    EXPECT_EQ(text, expected_text);
    std::vector<Creature*> actual;
    for (Creature* m = room->creatures; m != nullptr; m = m->next) actual.push_back(m);
    EXPECT_EQ(actual, expected);
    while (room->creatures != nullptr) {
      Creature* next = room->creatures->next;
      release_record(room->creatures);
      room->creatures = next;
    }
  }
}

TEST_F(ClockTest, ArrivalIsNotExaminedInItsOwnStep) {
  SpawnGroup* g = add_group();
  g->spawn_timer = 4.999;
  // The second roll is one on which a goblin would leave. If the newcomer were examined in the
  // same step, it would use that roll and walk out at once.
  seed_for({spawn_succeeds, leaves});
  // A long step: far beyond the newcomer's limit, but it is not walked.
  EXPECT_EQ(step(100000.0), "An ugly goblin wanders into the room.\r\n\r\n");
  ASSERT_NE(room->creatures, nullptr);
  EXPECT_EQ(room->creatures->wander_elapsed, 0.0f);
  // The next step examines it; the group is kept from rolling.
  g->spawn_interval = 1e9;
  EXPECT_EQ(step(8000.0), "An ugly goblin lumbers away.\r\n\r\n");
}

// The roll succeeds but no record can be made. Counts and timer are changed only once the goblin
// exists, so the timer stays at 5.0, unlike the 4.5 left by a failed roll.
TEST_F(ClockTest, AFailedGoblinLeavesTheGroupAsItWasSoItRollsAgain) {
  SpawnGroup* g = add_group();
  seed_for({spawn_succeeds, spawn_succeeds});
  setenv("VORLINDAR_FAIL_ALLOC", "creature", 1);
  StreamCapture err(stderr);
  EXPECT_EQ(step(5000.0), "");
  const std::string report = err.finish();
  EXPECT_NE(report.find("Failed to allocate memory for the player structure."), std::string::npos);
  EXPECT_EQ(room->creatures, nullptr);
  EXPECT_EQ(room->creature_count, 0);
  EXPECT_EQ(g->spawned_count, 0);
  EXPECT_DOUBLE_EQ(g->spawn_timer, 5.0);
  unsetenv("VORLINDAR_FAIL_ALLOC");
  // No time needs to pass: the timer is still at the interval, so the group rolls as soon as it is
  // looked at and uses the second good roll.
  EXPECT_EQ(step(0.0), "An ugly goblin wanders into the room.\r\n\r\n");
}

// The first room has no group, so the walk must go on past it. The arrival is counted in the room
// that owns the group and not in the first one.
TEST_F(ClockTest, WalksEveryRoomOfTheWorldList) {
  Room* second = create_room("Cellar", "Dark.");
  room->next = second;
  SpawnGroup* g = create_spawn_group("goblin", 3, 5.0, 8.0, 25.0f);
  second->spawn_groups = g;
  seed_for({spawn_succeeds});
  EXPECT_EQ(step(5000.0), "An ugly goblin wanders into the room.\r\n\r\n");
  EXPECT_EQ(second->creature_count, 1);
  EXPECT_EQ(room->creature_count, 0);
  // TearDown releases the groups of the first room only, so this one is released here and the
  // pointer cleared to leave nothing dangling in the second room.
  release_record(g);
  second->spawn_groups = nullptr;
}

// --- Opening scene ---------------------------------------------------------

const char* const kBanner =
    "[Whistling Wind Tavern, Alcove]\r\n"
    "A large mahogany table sits in the center of the room.  Two dwarves are arguing about metals "
    "in the\n"
    "corner.  You notice a person shrouded in dark cloth, clearly not wanting to be seen.\r\n"
    "Obvious exits: none\r\n\r\n";

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_output_state({0, 0});
    // Failure rules such as "item:2" refer to the number of the allocation, so counting has to
    // start anew for each test.
    reset_allocation_counts();
    // The teardown waits for a key. Reading from the null device gives end of file at once, so the
    // test does not hang.
    ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
  }
  void TearDown() override { unsetenv("VORLINDAR_FAIL_ALLOC"); }
};

TEST_F(SceneTest, BuildsThePlayerGearRoomAndSpawnGroup) {
  unsetenv("VORLINDAR_FAIL_ALLOC");
  StreamCapture out(stdout);
  World world = build_opening_scene(nullptr);
  EXPECT_EQ(out.finish(), kBanner);

  Creature* p = world.player;
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->name, "Halvek");
  EXPECT_EQ(p->perspective, 0);
  EXPECT_EQ(p->strength, 8);
  EXPECT_EQ(p->dexterity, 8);
  EXPECT_EQ(p->constitution, 8);
  EXPECT_EQ(p->max_endurance, 80.0f);
  EXPECT_EQ(p->endurance, 80.0f);
  EXPECT_EQ(p->wander_limit, 0.0f);
  EXPECT_EQ(p->vitality, 16.127029418945312f);
  // Six parts are below full and lack 20 + 25 + 70 + 15 + 5 + 30 = 165 points, from which the
  // vitality of 16.127 follows once constitution 8 is applied. The part's name is added to the
  // message so that a failure says where it is.
  for (int i = 0; i < kBodyPartCount; ++i) {
    float expected = 100.0f;
    if (i == kBodyForehead) expected = 80.0f;
    if (i == kBodyLips) expected = 75.0f;
    if (i == kBodyChest) expected = 30.0f;
    if (i == kBodyRightHand) expected = 85.0f;
    if (i == kBodyRightFingers) expected = 95.0f;
    if (i == kBodyLeftFoot) expected = 70.0f;
    EXPECT_EQ(p->body_parts[i], expected) << body_part_names[i];
  }
  const float skills[kSkillCount] = {100.0f, 25.6f, 10.8f,  14.2f, 15.0f, 45.33f,
                                     11.0f,  23.1f, 33.75f, 22.5f, 10.5f, 20.0f,
                                     0.0f,   0.0f,  45.0f,  50.0f, 75.0f};
  for (int i = 0; i < kSkillCount; ++i) EXPECT_EQ(p->skills[i], skills[i]) << i;

  // Worn items form a list whose order counts: the helmet first, then the mail. The boots are held
  // in the right hand, which is why the command "swap" in the loop tests moves boots to the left.
  ASSERT_NE(p->equipment, nullptr);
  EXPECT_STREQ(p->equipment->name, "helmet");
  EXPECT_STREQ(p->equipment->description, "really long-winded description of a helmet");
  ASSERT_NE(p->equipment->next, nullptr);
  EXPECT_STREQ(p->equipment->next->name, "mail");
  EXPECT_STREQ(p->equipment->next->description, "Dark-forged Plate Mail");
  EXPECT_EQ(p->equipment->next->next, nullptr);
  ASSERT_NE(p->right_hand, nullptr);
  EXPECT_STREQ(p->right_hand->name, "boots");
  EXPECT_STREQ(p->right_hand->description, "a pair of moccassin boots");
  EXPECT_EQ(p->left_hand, nullptr);
  EXPECT_EQ(p->inventory, nullptr);

  Room* room = world.start_room;
  ASSERT_NE(room, nullptr);
  EXPECT_STREQ(room->name, "Whistling Wind Tavern, Alcove");
  // The 184 characters are those of the description in the banner, counted with one character at
  // the place where the banner breaks the line.
  EXPECT_EQ(strlen(room->description), 184u);
  // The player stands in the room's own list of players and not among its creatures, so the walk
  // that lets creatures wander off does not meet the player there.
  EXPECT_EQ(room->players, p);
  EXPECT_EQ(p->next, nullptr);
  EXPECT_EQ(p->room, room);
  EXPECT_EQ(room->next, nullptr);
  EXPECT_EQ(room->creatures, nullptr);
  EXPECT_EQ(room->items, nullptr);

  SpawnGroup* g = world.spawn_group;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(room->spawn_groups, g);
  EXPECT_EQ(g->next, nullptr);
  EXPECT_STREQ(g->name, "goblin");
  EXPECT_EQ(g->max_spawned, 3);
  EXPECT_EQ(g->spawn_interval, 5.0);
  EXPECT_EQ(g->wander_time, 8.0);
  EXPECT_EQ(g->spawn_chance, 25.0f);

  StreamCapture end(stdout);
  tear_down(world);
  EXPECT_EQ(end.finish(), "\nPress Enter to quit...");
}

// A constructor that returns no record: the rest of the scene goes on without
// it, nothing dereferences it, and the teardown frees what exists.
TEST_F(SceneTest, SurvivesEachConstructorFailing) {
  struct Case {
    const char* rule;
    bool player, room, group;
    const char* banner;
  };
  // The flags say which records must exist after the failure. The banner describes the room, so it
  // disappears only when the room is missing; without a player or a spawn group it is printed as
  // usual.
  const Case cases[] = {
      {"creature", false, true, true, kBanner},
      {"room", true, false, true, ""},
      {"spawn_group", true, true, false, kBanner},
      {"item", true, true, true, kBanner},
      {"item:2", true, true, true, kBanner},
      {"creature,room,spawn_group,item", false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    reset_allocation_counts();
    setenv("VORLINDAR_FAIL_ALLOC", c.rule, 1);
    StreamCapture err(stderr);
    StreamCapture out(stdout);
    World world = build_opening_scene(nullptr);
    // The rule is lifted before the clock runs, so that goblins can be created again and only the
    // scene itself is built under failure.
    unsetenv("VORLINDAR_FAIL_ALLOC");
    EXPECT_EQ(out.finish(), c.banner);
    EXPECT_FALSE(err.finish().empty());
    EXPECT_EQ(world.player != nullptr, c.player);
    EXPECT_EQ(world.start_room != nullptr, c.room);
    EXPECT_EQ(world.spawn_group != nullptr, c.group);
    // Whatever exists is still linked, and a missing partner shows up as null on the other side:
    // with no room the player's room is null, and with no player the room's list of players is
    // empty.
    if (world.player != nullptr) {
      EXPECT_EQ(world.player->room, world.start_room);
    }
    if (world.start_room != nullptr) {
      EXPECT_EQ(world.start_room->players, world.player);
      EXPECT_EQ(world.start_room->spawn_groups, world.spawn_group);
    }
    if (std::string(c.rule) == "item:2") {
      // The helmet is missing; the mail is worn and the boots are held.
      ASSERT_NE(world.player->equipment, nullptr);
      EXPECT_STREQ(world.player->equipment->name, "mail");
      EXPECT_EQ(world.player->equipment->next, nullptr);
      ASSERT_NE(world.player->right_hand, nullptr);
    }
    // The clock and the teardown cope with what is there.
    srand(1);
    StreamCapture quiet(stdout);
    // A minute is long enough for a spawn roll where there is a group. When the room failed, null
    // is passed and the call must simply return.
    advance_spawn_clock(nullptr, world.start_room, 60000.0);
    tear_down(world);
    // A goblin may have been announced before the prompt, so the text is searched and not compared
    // as a whole.
    EXPECT_NE(quiet.finish().find("\nPress Enter to quit..."), std::string::npos);
  }
}

// --- Teardown --------------------------------------------------------------

class ShutDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VORLINDAR_FAIL_ALLOC");
    ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
    player = create_creature("Halvek", 0.0);
  }
  // Name and description are the same, as the tests here care only about where an item is linked,
  // not about what it is.
  Item* item(const char* name) { return create_armor(name, name); }
  Creature* player = nullptr;
};

// A hand holds one item. That item may contain a list, but its own next pointer must be null; a
// set one is reported on standard error, and the shutdown still frees, prompts and reads.
TEST_F(ShutDownTest, ReportsAHandHoldingAListAndGoesOn) {
  struct Case {
    bool right;
    const char* block;
  };
  const Case cases[] = {
      {true,
       "\n\n   ----------------------------------------\n"
       "   Error!\n"
       "   Description:  The player's right hand is holding a list of items.  This shouldn't be "
       "possible.\n"
       "   File:  src/main\n"
       "   Line:  536\n"
       "   ----------------------------------------\n\n"},
      {false,
       "\n\n   ----------------------------------------\n"
       "   Error!\n"
       "   Description:  The player's left hand is holding a list of items.  This shouldn't be "
       "possible.\n"
       "   File:  src/main\n"
       "   Line:  547\n"
       "   ----------------------------------------\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right ? "right" : "left");
    Creature* p = create_creature("Halvek", 0.0);
    Item* held = item("sack");
    held->contents = item("coin");
    // A list inside the held item is allowed, so these two belong to the normal case and must not
    // cause a report of their own.
    held->contents->next = item("gem");
    Item* stray = item("stray");
    held->next = stray;
    (c.right ? p->right_hand : p->left_hand) = held;
    StreamCapture err(stderr);
    StreamCapture out(stdout);
    EXPECT_EQ(shut_down(p, kRightHandReportLine, kLeftHandReportLine), EOF);
    EXPECT_EQ(out.finish(), "\nPress Enter to quit...");
    EXPECT_EQ(err.finish(), c.block);
    // The item linked after the held one is not visited.
    EXPECT_STREQ(stray->name, "stray");
    // The stray item is left alone by the shutdown, so it still belongs to the test. Reading its
    // name above also shows that it had not been released.
    release_record(stray);
  }
  // This test makes its own player for each case, and shut_down takes care of those. The one made
  // by SetUp was not used and has to be released here, because the fixture has no TearDown.
  release_record(player);
}

// Every place an item can be is filled: both hands, a bag in the hand, a box in the inventory, and
// the lists of inventory and equipment. Following items are normal in those two lists, so nothing
// may be reported.
TEST_F(ShutDownTest, FreesEverythingCarriedQuietlyAndReturnsTheCharacterRead) {
  player->right_hand = item("boots");
  player->left_hand = item("bag");
  player->left_hand->contents = item("apple");
  player->inventory = item("box");
  player->inventory->contents = item("ring");
  player->inventory->next = item("rope");
  player->equipment = item("helmet");
  player->equipment->next = item("mail");

  FILE* in = tmpfile();
  fputs("yes\n", in);
  rewind(in);
  const int saved = dup(0);
  // The shutdown reads the process's standard input, so the file is put in place of descriptor 0,
  // and the old one is kept in saved to be put back afterwards.
  dup2(fileno(in), 0);
  // An earlier read may have left the end-of-file mark on the stream. It would last beyond the
  // change of descriptor and could make the read fail without looking at the file.
  clearerr(stdin);
  StreamCapture err(stderr);
  StreamCapture out(stdout);
  // The result is an int so that end of file stays distinct from every character. Of the answer
  // "yes" only the first letter is returned.
  const int answer = shut_down(player, kRightHandReportLine, kLeftHandReportLine);
  EXPECT_EQ(out.finish(), "\nPress Enter to quit...");
  EXPECT_EQ(err.finish(), "");
  dup2(saved, 0);
  close(saved);
  fclose(in);
  EXPECT_EQ(answer, 'y');
}

TEST_F(ShutDownTest, NoPlayerStillPromptsAndReads) {
  // Null takes the place of the fixture's player, which is released first because nothing else
  // would do it.
  release_record(player);
  StreamCapture out(stdout);
  EXPECT_EQ(shut_down(static_cast<Creature*>(nullptr), 536, 547), EOF);
  EXPECT_EQ(out.finish(), "\nPress Enter to quit...");
}

// --- The window and the loop, through the headless front end ---------------

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VORLINDAR_FAIL_ALLOC");
    platform::headless::reset();
    // Message boxes are looked up in the recorded list, so err_text holds only what the game
    // itself writes to standard error and can be compared exactly.
    platform::headless::set_message_boxes_to_stderr(false);
    set_output_state({0, 0});
    ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
  }
  // Runs WinMain over `steps`; returns its exit code, standard output and
  // standard error.
  int run(
      std::vector<platform::headless::Step> steps,
      platform::headless::EndOfScript at_end = platform::headless::EndOfScript::CloseMainWindow) {
    StreamCapture err(stderr);
    StreamCapture out(stdout);
    const int rc = platform::headless::run_win_main(std::move(steps), at_end);
    out_text = out.finish();
    err_text = err.finish();
    return rc;
  }
  // What the run printed after the banner and before the teardown's prompt.
  std::string session() const {
    std::string s = out_text;
    if (s.rfind(kBanner, 0) == 0) s = s.substr(strlen(kBanner));
    const std::string prompt = "\nPress Enter to quit...";
    if (s.size() >= prompt.size() && s.substr(s.size() - prompt.size()) == prompt)
      s.resize(s.size() - prompt.size());
    return s;
  }
  std::string out_text;
  std::string err_text;
};

TEST_F(LoopTest, OpensTheWindowWithItsTwoBoxesAndTheBannerFirst) {
  std::string box_text;
  HWND focus = nullptr;
  HWND input = nullptr;
  const int rc = run({platform::headless::call([&] {
    box_text = platform::headless::text(platform::headless::output_box());
    focus = GetFocus();
    input = platform::headless::input_box();
  })});
  EXPECT_EQ(rc, 0);  // closed: the quit message's wParam
  // In the box the wrapped line ends in a carriage return and a line feed, while standard output
  // has a bare line feed at the same place. The two expected texts therefore differ although the
  // words are the same.
  EXPECT_EQ(
      box_text,
      "[Whistling Wind Tavern, Alcove]\r\nA large mahogany table sits in the center of the "
      "room.  Two dwarves are arguing about metals in the\r\ncorner.  You notice a person "
      "shrouded in dark cloth, clearly not wanting to be seen.\r\nObvious exits: none\r\n\r\n");
  EXPECT_NE(input, nullptr);
  EXPECT_EQ(focus, input);
  EXPECT_EQ(out_text, std::string(kBanner) + "\nPress Enter to quit...");
  EXPECT_EQ(err_text, "");
}

TEST_F(LoopTest, EnterOnAnEmptyBoxDoesNothing) {
  run({platform::headless::key(VK_RETURN), platform::headless::key(VK_RETURN)});
  EXPECT_EQ(session(), "");
}

// Percent signs must come back unchanged, so the echo may not use the line as a format. Verbs are
// matched with regard to case: "Look" is unknown, while "look" in a later test describes the room.
TEST_F(LoopTest, EchoesTheLineAsTypedAndAnswersWhatToUnknownVerbs) {
  std::string input_after;
  run({platform::headless::line("say %s and %d%%"), platform::headless::line("sit"),
       platform::headless::line("stand"), platform::headless::line("help"),
       platform::headless::line("Look"), platform::headless::call([&] {
         input_after = platform::headless::text(platform::headless::input_box());
       })});
  EXPECT_EQ(session(),
            ">say %s and %d%%\r\nWhat?\r\n\r\n"
            ">sit\r\nWhat?\r\n\r\n"
            ">stand\r\nWhat?\r\n\r\n"
            ">help\r\nWhat?\r\n\r\n"
            ">Look\r\nWhat?\r\n\r\n");
  EXPECT_EQ(input_after, "");
}

// After quit or Escape the messages already queued are still handled, and the
// loop ends at the next idle pass: the window is not closed.
TEST_F(LoopTest, QuitAndEscapeDrainTheQueueAndEndAfterOneIdlePass) {
  struct Case {
    const char* what;
    std::function<void()> queue;
  };
  const Case cases[] = {{"quit", [] { platform::headless::type_text("quit\nswap\n"); }},
                        {"escape", [] {
                           platform::headless::press_key(VK_ESCAPE);
                           platform::headless::type_text("swap\n");
                         }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    HWND main_window = nullptr;
    // All the input is queued within one step, so "swap" is already waiting when the quit is
    // handled. Given as separate steps, it would arrive after the loop had ended.
    const int rc = run({platform::headless::call([&] {
      main_window = platform::headless::main_window();
      c.queue();
    })});
    // Quit was typed, so it is echoed like any line; Escape is a key and leaves no echo.
    const std::string quit_echo = std::string(c.what) == "quit" ? ">quit\r\n\r\n\r\n" : "";
    EXPECT_EQ(session(), quit_echo + ">swap\r\nYou move boots to your left hand.\r\n\r\n");
    // One poll queued the input; the next found nothing at all, and that
    // idle pass ended the loop (one more would have closed the window).
    EXPECT_EQ(platform::headless::polls(), 2u);
    EXPECT_TRUE(IsWindow(main_window));
    // The wParam of the last message taken: the character of the last Enter.
    EXPECT_EQ(rc, '\r');
  }
}

TEST_F(LoopTest, ClosingTheWindowEndsTheRunWithExitCodeZero) {
  const int rc = run({platform::headless::line("swap"), platform::headless::close()});
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(session(), ">swap\r\nYou move boots to your left hand.\r\n\r\n");
  // The prompt has 23 characters, counting its line feed, and must be the last thing printed.
  EXPECT_EQ(out_text.substr(out_text.size() - 23), "\nPress Enter to quit...");
}

TEST_F(LoopTest, EnterRunsTheInputBoxLineWhereverTheFocusIs) {
  HWND focus_after = nullptr;
  HWND input = nullptr;
  std::string input_after;
  // Enter is pressed once with the focus on the output box and once with it on the main window.
  // Both times it acts on the text of the input box, and only the first finds any.
  run({platform::headless::call([&] { input = platform::headless::input_box(); }),
       platform::headless::text_step("swap"),
       platform::headless::call([] { SetFocus(platform::headless::output_box()); }),
       platform::headless::key(VK_RETURN),
       platform::headless::call([] { SetFocus(platform::headless::main_window()); }),
       platform::headless::key(VK_RETURN),
       platform::headless::call([&] { focus_after = GetFocus(); }),
       platform::headless::text_step("x"), platform::headless::call([&] {
         input_after = platform::headless::text(platform::headless::input_box());
         focus_after = GetFocus();
       })});
  // The second Enter found the box emptied by the first.
  EXPECT_EQ(session(), ">swap\r\nYou move boots to your left hand.\r\n\r\n");
  // A key typed elsewhere brings the focus back to the input box; that key
  // itself went to the window that had the focus.
  EXPECT_EQ(focus_after, input);
  EXPECT_EQ(input_after, "");
}

TEST_F(LoopTest, AFailedFocusRestoreIsReportedAndTheLoopGoesOn) {
  run({platform::headless::call([] {
         SetFocus(platform::headless::main_window());
         // The test moves the focus away before it plans the failure, so its own call succeeds and
         // the next one, made by the loop to bring the focus back, is the one that fails.
         platform::headless::fail_next(platform::ApiCall::SetFocus, ERROR_INVALID_WINDOW_HANDLE);
       }),
       platform::headless::text_step("x"),
       platform::headless::call([] { SetFocus(platform::headless::input_box()); }),
       platform::headless::line("swap")});
  ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
  const std::string& text = platform::headless::message_boxes()[0].text;
  EXPECT_EQ(text.rfind("--Description--\nerror 1400: Failed to set focus to the edit box.\n", 0),
            0u);
  EXPECT_NE(text.find("\n\nFILE: src/main\nLINE: 369\n"), std::string::npos);
  EXPECT_EQ(session(), ">swap\r\nYou move boots to your left hand.\r\n\r\n");
}

// Errors reported on the console have this layout, unlike the message boxes, which begin with
// "--Description--". The failures of the timer use it.
std::string error_block(const std::string& description, int line) {
  return "\n\n   ----------------------------------------\n   Error!\n   Description:  " +
         description + "\n   File:  src/main\n   Line:  " + std::to_string(line) +
         "\n   ----------------------------------------\n\n";
}

const char* const kTimerValue =
    "Failed to retrieve a value from the high resolution timer.  It may not be supported.";

TEST_F(LoopTest, StartUpFailuresAreReportedAndTheGameGoesOn) {
  // The class name narrows a failure of CreateWindowEx to windows of that class, so the edit boxes
  // can fail while the main window is created. An empty name sets no such limit, and times says
  // how many calls in a row fail.
  struct Case {
    const char* what;
    platform::ApiCall call;
    const char* class_name;
    int times;
    std::vector<std::string> boxes;  // description|LINE shown, of each box
    std::string stderr_text;
  };
  using platform::ApiCall;
  const Case cases[] = {
      // Without a main window the boxes, the update and the focus fail too;
      // each is reported and the start-up goes on.
      {"main window",
       ApiCall::CreateWindowEx,
       "vorlindar",
       1,
       {"Failed to create the window.|140", "Failed to update the window.|147",
        "Failed to create the player input edit box.|152",
        "Failed to create the output static box.|157", "Failed to set focus to the edit box.|182"},
       ""},
      {"update", ApiCall::UpdateWindow, "", 1, {"Failed to update the window.|147"}, ""},
      {"both edit boxes",
       ApiCall::CreateWindowEx,
       "EDIT",
       2,
       {"Failed to create the player input edit box.|152",
        "Failed to create the output static box.|157"},
       ""},
      {"font", ApiCall::CreateFont, "", 1, {"Failed to create the font.|162"}, ""},
      {"focus", ApiCall::SetFocus, "", 1, {"Failed to set focus to the edit box.|182"}, ""},
      {"frequency",
       ApiCall::QueryPerformanceFrequency,
       "",
       1,
       {},
       error_block("Failed to retrieve the frequency from the high resolution timer.  It may not "
                   "be supported.",
                   169)},
      {"counter", ApiCall::QueryPerformanceCounter, "", 1, {}, error_block(kTimerValue, 171)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture prepares only the first case. Calling SetUp again clears the boxes and failures
    // that the case before has left.
    SetUp();
    platform::headless::fail_next(c.call, ERROR_INVALID_PARAMETER, c.times, c.class_name);
    run({platform::headless::line("swap")});
    ASSERT_EQ(platform::headless::message_boxes().size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      const std::string& want = c.boxes[i];
      // An entry such as "Failed to create the font.|162" is split at the bar into the description
      // and the number that the box must show.
      const std::string description = want.substr(0, want.find('|'));
      const std::string line = want.substr(want.find('|') + 1);
      const std::string& text = platform::headless::message_boxes()[i].text;
      EXPECT_EQ(text.rfind("--Description--\nerror ", 0), 0u) << text;
      EXPECT_NE(text.find(": " + description + "\n\n--Microsoft"), std::string::npos) << text;
      // The line feed after the number belongs to the search; without it "LINE: 15" would also
      // match 152 or 157.
      EXPECT_NE(text.find("\n\nFILE: src/main\nLINE: " + line + "\n"), std::string::npos) << text;
    }
    EXPECT_EQ(err_text, c.stderr_text);
    // The game went on: the banner and the command still reach standard
    // output, and the run ends with the teardown.
    EXPECT_EQ(out_text.rfind(kBanner, 0), 0u);
    EXPECT_EQ(out_text.substr(out_text.size() - 23), "\nPress Enter to quit...");
  }
}

// This is the one start-up failure that ends the run. There is no banner, no window and no prompt,
// so neither the scene nor the teardown was reached, and the exit code is still 0.
TEST_F(LoopTest, AClassThatCannotBeRegisteredEndsAtOnce) {
  platform::headless::fail_next(platform::ApiCall::RegisterClassEx, ERROR_CLASS_ALREADY_EXISTS);
  const int rc = run({platform::headless::line("swap")});
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
  EXPECT_NE(
      platform::headless::message_boxes()[0].text.find("Failed to register the window class."),
      std::string::npos);
  EXPECT_NE(platform::headless::message_boxes()[0].text.find("LINE: 121\n"), std::string::npos);
  EXPECT_EQ(out_text, "");
  EXPECT_TRUE(platform::headless::windows().empty());
}

// The loop measures elapsed time with the counter and hands it to the clock.
TEST_F(LoopTest, TheCounterDrivesTheClock) {
  const unsigned seed = seed_for({spawn_succeeds});
  std::string box_text;
  // Seeding happens inside the run, right before the time is moved, so that nothing done during
  // start-up can use the chosen roll.
  run({platform::headless::call([&] { srand(seed); }), platform::headless::advance_ms(4999),
       platform::headless::call(
           [&] { box_text = platform::headless::text(platform::headless::output_box()); }),
       platform::headless::advance_ms(1), platform::headless::line("look")});
  // After 4999 ms the group is one millisecond short of its interval. The next step adds that
  // millisecond, and the announcement then comes before the echo of "look".
  EXPECT_EQ(box_text.find("wanders"), std::string::npos);
  EXPECT_EQ(session().rfind("An ugly goblin wanders into the room.\r\n\r\n>look\r\n", 0), 0u)
      << session();
  EXPECT_NE(session().find("\r\nYou also see an ugly goblin."), std::string::npos);
}

// Without a frequency no time passes; a failed reading is reported and
// counts as no time (the next good reading covers the gap).
TEST_F(LoopTest, ACounterThatCannotBeReadHandsTheClockNoTime) {
  {
    const unsigned seed = seed_for({spawn_succeeds});
    platform::headless::fail_next(platform::ApiCall::QueryPerformanceFrequency,
                                  ERROR_INVALID_FUNCTION);
    // A whole minute passes on the clock, twelve times the interval, and the good roll is ready,
    // yet the only output is the answer to "x".
    run({platform::headless::call([&] { srand(seed); }), platform::headless::advance_ms(60000),
         platform::headless::line("x")});
    EXPECT_EQ(session(), ">x\r\nWhat?\r\n\r\n");
  }
  SetUp();
  const unsigned seed = seed_for({spawn_succeeds});
  std::string after_failed_pass;
  run({platform::headless::call([&] {
         srand(seed);
         // The clock moves 6 seconds and the next reading fails. That pass counts as zero time, so
         // no goblin is in the box yet. The following reading is measured from the last good one,
         // gives the full 6 seconds and passes the interval of 5.
         platform::headless::advance_clock_ms(6000);
         platform::headless::fail_next(platform::ApiCall::QueryPerformanceCounter,
                                       ERROR_INVALID_FUNCTION);
       }),
       platform::headless::call(
           [&] { after_failed_pass = platform::headless::text(platform::headless::output_box()); }),
       platform::headless::line("x")});
  EXPECT_EQ(err_text, error_block(kTimerValue, 387));
  EXPECT_EQ(after_failed_pass.find("wanders"), std::string::npos);
  EXPECT_EQ(session(), "An ugly goblin wanders into the room.\r\n\r\n>x\r\nWhat?\r\n\r\n");
}

TEST(MainWndProc, ReportsAFailedDestroyAndStillDoesTheDefault) {
  platform::headless::reset();
  platform::headless::set_message_boxes_to_stderr(false);
  platform::headless::fail_next(platform::ApiCall::DestroyWindow, ERROR_INVALID_WINDOW_HANDLE);
  // The window procedure is called directly, without a window or a loop. WM_CLOSE leads to
  // DestroyWindow, whose planned failure must produce one message box and still let the call
  // return.
  MainWndProc(nullptr, WM_CLOSE, 0, 0);
  ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
  EXPECT_NE(platform::headless::message_boxes()[0].text.find("Failed to destroy the window."),
            std::string::npos);
  EXPECT_NE(platform::headless::message_boxes()[0].text.find("LINE: 31\n"), std::string::npos);
  initialize();  // does nothing
  EXPECT_EQ(platform::headless::message_boxes().size(), 1u);
}

}  // namespace
