// vorlindar-early's WinMain under the headless front end: the start-up text,
// the window, the loop's answers, the reports with their early line numbers,
// the spawn clock and the teardown.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "common/teardown.h"
#include "early/main.h"
#include "platform/headless/headless.h"
#include "tests/stdout_capture.h"

namespace {

// The start-up text as the rules of the console writer place it. `wrap` is
// the line end that a wrap inserts: "\r\n" in the box, "\n" on standard
// output. Column by column:
// - text 2 ends at column 46; text 3 (58 characters) then passes column 100
//   and is broken at its last blank at or before index 53, leaving "output."
//   at column 7;
// - the 37 full stops bring the column to 44; the 112-character word has no
//   blank, so it goes whole onto a new line after "\r\n" (in the box and on
//   standard output alike) and leaves the column at 156;
// - past column 100 every line feed counts, so the four line ends of text 6
//   end four lines and bring the column back to 0;
// - the room's description with its line end (186 characters) breaks at the
//   blank after "metals in the"; its line feed lies beyond the bound and is
//   written as plain text, so the column stays at 86;
// - "Obvious exits:  none\r\n" at column 86 passes 100 and breaks at its first
//   blank, leaving the column at 14.
std::string startup_text(const std::string& wrap) {
  std::string test_word;
  for (int i = 0; i < 28; ++i) test_word += "Test";
  return "Test with newline\\n22\r\n"
         "Test that goes beyond the word wrap. . . . . . . . . . . .60\r\n"
         ". . . . . . . . . . . . . . . . . . . . . .107"
         "This text will go beyond the word wrap on the next" +
         wrap + "output." + std::string(37, '.') + "\r\n" + test_word +
         "\r\n\r\n\r\n\r\n"
         "[Whistling Wind Tavern, Alcove]\r\n"
         "A large mahogany table sits in the center of the room.  Two dwarves are arguing about "
         "metals in the" +
         wrap +
         "corner.  You notice a person shrouded in dark cloth, clearly not wanting to be seen.\r\n"
         "Obvious" +
         wrap + "exits:  none\r\n";
}

const std::string kBoxStartup = startup_text("\r\n");
const std::string kStdoutStartup = startup_text("\n");

const char* const kAttackTrace =
    "Attack speed = 0.250000\r\n"
    "Attack speed = 0.250000 (after applying weapon weight & strength modifier)\r\n"
    "Attack speed = 0.298090 (after applying dexterity modifier)\r\n"
    "Attack speed = 0.298090 (after applying endurance modifier)\r\n"
    "Attack speed = 0.298090 (after applying weapon skill modifier)\r\n";

const char* const kArrival = "An ugly goblin wanders into the room.\r\n";

// Standard input at end of file, so that the teardown's read returns at once.
class QuietStdin {
 public:
  QuietStdin() : saved_(dup(STDIN_FILENO)) {
    const int fd = open("/dev/null", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    close(fd);
    clearerr(stdin);
  }
  ~QuietStdin() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    clearerr(stdin);
  }

 private:
  int saved_;
};

// One WinMain run per case, from a fresh layer and column 0, with standard
// output and standard error captured.
class EarlyRun : public testing::Test {
 protected:
  void SetUp() override {
    platform::headless::reset();
    platform::headless::set_message_boxes_to_stderr(false);
    set_output_state({0, 0});
    reset_allocation_counts();
  }
  void TearDown() override { unsetenv("VORLINDAR_FAIL_ALLOC"); }

  // Runs WinMain on `steps`; the box's text is read by a last step, before
  // the script's end closes the window.
  int run(std::vector<platform::headless::Step> steps) {
    steps.push_back(platform::headless::call(
        [this] { box = platform::headless::text(platform::headless::output_box()); }));
    QuietStdin quiet;
    StreamCapture out_capture(stdout);
    StreamCapture err_capture(stderr);
    const int rc = platform::headless::run_win_main(std::move(steps));
    err = err_capture.finish();
    out = out_capture.finish();
    return rc;
  }

  std::string box;
  std::string out;
  std::string err;
};

TEST_F(EarlyRun, StartsWithTheTestTextsAndTheBanner) {
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(box, kBoxStartup);
  EXPECT_EQ(out, kStdoutStartup + "\nPress Enter to quit...");
  EXPECT_EQ(err, "");
  EXPECT_TRUE(platform::headless::message_boxes().empty());
}

TEST_F(EarlyRun, WindowAndBoxes) {
  platform::Rect input{}, output_rect{};
  std::string title;
  run({platform::headless::call([&] {
    input = platform::window_rect(platform::headless::input_box());
    output_rect = platform::window_rect(platform::headless::output_box());
    title = platform::headless::text(platform::headless::main_window());
  })});
  EXPECT_EQ(title, "vorlindar");
  // The early input box is as wide as the output box.
  EXPECT_EQ(input.x, 10);
  EXPECT_EQ(input.y, 330);
  EXPECT_EQ(input.width, 770);
  EXPECT_EQ(input.height, 18);
  EXPECT_EQ(output_rect.x, 10);
  EXPECT_EQ(output_rect.y, 10);
  EXPECT_EQ(output_rect.width, 770);
  EXPECT_EQ(output_rect.height, 310);
}

TEST_F(EarlyRun, EveryCommandEndsWithOneLineEndAndUnknownVerbsGetNothing) {
  run({platform::headless::line("sit"), platform::headless::line("stand"),
       platform::headless::line("help"), platform::headless::line("dance"),
       platform::headless::line("look"), platform::headless::line("equipment"),
       platform::headless::line("swap"), platform::headless::line("inventory"),
       platform::headless::line("remove boots"), platform::headless::line("health")});
  // The banner leaves the column at 14, so the first echo is not capitalised
  // (">" has no case anyway); look's and equipment's answers end without a
  // line end of their own, and the loop's one line end closes them.
  const std::string commands =
      ">sit\r\n\r\n"
      ">stand\r\n\r\n"
      ">help\r\n\r\n"
      ">dance\r\n\r\n"
      ">look\r\n"
      "[Whistling Wind Tavern, Alcove]\r\n"
      "A large mahogany table sits in the center of the room.  Two dwarves are arguing about "
      "metals in the\r\n"
      "corner.  You notice a person shrouded in dark cloth, clearly not wanting to be seen.\r\n"
      ">equipment\r\n"
      "You are wearing really long-winded description of a helmet and Dark-forged Plate Mail.\r\n"
      ">swap\r\n"
      "You move boots to your left hand.\r\n"
      ">inventory\r\n"
      "You are wearing nothing.\r\n"
      "You are holding nothing in your right hand and a pair of moccassin boots in your left.\r\n"
      ">remove boots\r\n\r\n"
      ">health\r\n\r\n";
  EXPECT_EQ(box, kBoxStartup + commands);
  EXPECT_EQ(err, "");
}

TEST_F(EarlyRun, WearWritesItsDebugLineToStandardOutputOnly) {
  run({platform::headless::line("wear boots"), platform::headless::line("wear boots")});
  const std::string box_commands =
      ">wear boots\r\n"
      "You equip a pair of moccassin boots.\r\n"
      ">wear boots\r\n"
      "You are not holding that.\r\n";
  EXPECT_EQ(box, kBoxStartup + box_commands);
  EXPECT_EQ(out, kStdoutStartup +
                     ">wear boots\r\n"
                     "string = boots, item = boots\n"
                     "You equip a pair of moccassin boots.\r\n"
                     ">wear boots\r\n"
                     "You are not holding that.\r\n"
                     "\nPress Enter to quit...");
}

TEST_F(EarlyRun, LeftHandWearIgnoresTheLastCharacter) {
  run({platform::headless::line("swap"), platform::headless::line("wear bootx"),
       platform::headless::line("equipment")});
  EXPECT_EQ(box, kBoxStartup +
                     ">swap\r\n"
                     "You move boots to your left hand.\r\n"
                     ">wear bootx\r\n"
                     "You equip a pair of moccassin boots.\r\n"
                     ">equipment\r\n"
                     // The last piece starts at column 87 and breaks after "and".
                     "You are wearing a pair of moccassin boots, really long-winded description of "
                     "a helmet, and\r\n"
                     "Dark-forged Plate Mail.\r\n");
}

TEST_F(EarlyRun, ThePlayerIsNotInTheRoom) {
  run({platform::headless::line("look Halvek"), platform::headless::line("look boots"),
       platform::headless::line("attack")});
  EXPECT_EQ(box, kBoxStartup +
                     ">look Halvek\r\n"
                     "What are you trying to look at?\r\n"
                     ">look boots\r\n"
                     "You see a pair of moccassin boots.\r\n"
                     ">attack\r\n"
                     "What do you want to attack?\r\n");
}

TEST_F(EarlyRun, QuitEndsTheRunAfterItsLineEnd) {
  run({platform::headless::line("quit")});
  EXPECT_EQ(out, kStdoutStartup + ">quit\r\n\r\n\nPress Enter to quit...");
}

// The rolls that srand(seed) gives, as the clock draws them.
std::vector<int> rolls_for(unsigned seed, int count) {
  srand(seed);
  std::vector<int> rolls;
  for (int i = 0; i < count; ++i) rolls.push_back(rand() % 100 + 1);
  return rolls;
}

// The first seed whose first roll fails (below 25), so that a run shows a
// failed roll before the first goblin.
unsigned seed_with_early_failure() {
  for (unsigned seed = 1;; ++seed) {
    const std::vector<int> rolls = rolls_for(seed, 2);
    if (rolls[0] < 25 && rolls[1] >= 25) return seed;
  }
}

TEST_F(EarlyRun, GoblinsArriveOnTheClockAndCanBeAttacked) {
  const unsigned seed = seed_with_early_failure();
  std::vector<platform::headless::Step> steps{platform::headless::call([seed] { srand(seed); })};
  // Ten intervals, then a look at the first goblin and an attack on it.
  for (int i = 0; i < 10; ++i) steps.push_back(platform::headless::advance_ms(5000));
  steps.push_back(platform::headless::line("look goblin"));
  steps.push_back(platform::headless::line("attack"));
  run(steps);

  int goblins = 0;
  for (int roll : rolls_for(seed, 10)) {
    if (roll >= 25 && goblins < 3) ++goblins;
  }
  ASSERT_EQ(goblins, 3);
  std::string arrivals;
  for (int i = 0; i < goblins; ++i) arrivals += kArrival;
  // The banner leaves the column at 14: the first arrival is not capitalised.
  arrivals[0] = 'a';
  EXPECT_EQ(box, kBoxStartup + arrivals +
                     ">look goblin\r\n"
                     "You see an ugly goblin.\r\n"
                     ">attack\r\n" +
                     kAttackTrace + "\r\n");
}

// One room with one group, as the opening scene makes them, driven directly.
class EarlyClock : public testing::Test {
 protected:
  void SetUp() override {
    set_output_state({0, 0});
    reset_allocation_counts();
    room = create_room("Alcove", "");
    group = create_spawn("goblin", 5.0, 60.0, 25.0f, 95.0f);
    room->spawn_groups = group;
  }
  void TearDown() override {
    unsetenv("VORLINDAR_FAIL_ALLOC");
    release_record(group);
    free_world(room);
  }

  // Advances the clock and returns what it wrote to standard output.
  std::string step(double ms) {
    StreamCapture out(stdout);
    advance_spawn_clock(room, nullptr, ms);
    return out.finish();
  }

  int goblins_in_room() const {
    int n = 0;
    for (Creature* c = room->creatures; c != nullptr; c = c->next) ++n;
    return n;
  }

  Room* room = nullptr;
  SpawnGroup* group = nullptr;
};

TEST_F(EarlyClock, OneRollEachTimeTheIntervalIsReachedAndTheTimerStartsAgain) {
  const unsigned seed = seed_with_early_failure();
  const std::vector<int> rolls = rolls_for(seed, 4);
  srand(seed);

  EXPECT_EQ(step(2000), "");
  EXPECT_EQ(step(2000), "");
  EXPECT_DOUBLE_EQ(group->spawn_timer, 4.0);
  // 5.5 seconds: the first roll fails, and the timer starts from 0 all the
  // same; the half second beyond the interval is dropped.
  EXPECT_EQ(step(1500), "");
  EXPECT_EQ(group->spawn_timer, 0.0);
  EXPECT_EQ(room->creature_count, 0);
  // Twelve seconds in one step still make a single roll, which succeeds.
  EXPECT_EQ(step(12000), kArrival);
  EXPECT_EQ(group->spawn_timer, 0.0);
  EXPECT_EQ(room->creature_count, 1);
  ASSERT_NE(room->creatures, nullptr);
  EXPECT_STREQ(room->creatures->name, "goblin");
  EXPECT_STREQ(room->creatures->description, "an ugly goblin");
  EXPECT_EQ(room->creatures->room, room);
  EXPECT_EQ(step(4999), "");
  // Two rolls were drawn, no more: the generator goes on with the third.
  EXPECT_EQ(rand() % 100 + 1, rolls[2]);
}

TEST_F(EarlyClock, AtMostThreeGoblinsAndNoneLeaves) {
  srand(7);
  std::string arrivals;
  for (int i = 0; i < 60; ++i) arrivals += step(5000);
  std::string three;
  for (int i = 0; i < 3; ++i) three += kArrival;
  EXPECT_EQ(arrivals, three);
  EXPECT_EQ(room->creature_count, 3);
  EXPECT_EQ(goblins_in_room(), 3);
  // Once the room is full the group still rolls at every interval.
  const std::vector<int> after = rolls_for(99, 2);
  srand(99);
  step(5000);
  EXPECT_EQ(rand() % 100 + 1, after[1]);
  EXPECT_EQ(goblins_in_room(), 3);
}

// A seed whose first roll is `roll`.
unsigned seed_for_first_roll(int roll) {
  for (unsigned seed = 1;; ++seed) {
    if (rolls_for(seed, 1)[0] == roll) return seed;
  }
}

TEST_F(EarlyClock, RollsAtOrAboveTheChanceBringAGoblin) {
  for (int roll : {1, 24, 25, 26, 100}) {
    srand(seed_for_first_roll(roll));
    room->creature_count = 0;  // room for one more, whatever came before
    const int before = goblins_in_room();
    step(5000);
    EXPECT_EQ(goblins_in_room() - before, roll >= 25 ? 1 : 0) << "roll " << roll;
  }
}

TEST_F(EarlyClock, ArrivalsArePushedAtTheHead) {
  group->spawn_chance = 0.0f;  // every roll succeeds
  std::vector<Creature*> heads;
  for (int i = 0; i < 3; ++i) {
    step(5000);
    heads.push_back(room->creatures);
  }
  // Newest first: each arrival links to the one before it.
  EXPECT_EQ(heads[2]->next, heads[1]);
  EXPECT_EQ(heads[1]->next, heads[0]);
  EXPECT_EQ(heads[0]->next, nullptr);
}

TEST_F(EarlyClock, VisitsEveryGroupOfEveryRoom) {
  SpawnGroup* second = create_spawn("goblin", 5.0, 60.0, 0.0f, 95.0f);
  group->next = second;
  group->spawn_chance = 0.0f;  // every roll succeeds
  Room* other = create_room("Cellar", "");
  SpawnGroup* third = create_spawn("goblin", 5.0, 60.0, 0.0f, 95.0f);
  other->spawn_groups = third;
  room->next = other;
  EXPECT_EQ(step(5000), std::string(kArrival) + kArrival + kArrival);
  EXPECT_EQ(room->creature_count, 2);
  EXPECT_EQ(other->creature_count, 1);
  EXPECT_EQ(other->creatures->room, other);
  release_record(second);
  release_record(third);
}

TEST_F(EarlyClock, AGoblinThatCannotBeMadeDoesNotCount) {
  group->spawn_chance = 0.0f;
  setenv("VORLINDAR_FAIL_ALLOC", "creature", 1);
  StreamCapture err(stderr);
  EXPECT_EQ(step(5000), "");
  EXPECT_NE(err.finish().find("Failed to allocate memory for the player structure."),
            std::string::npos);
  EXPECT_EQ(room->creature_count, 0);
  EXPECT_EQ(group->spawn_timer, 0.0);
  unsetenv("VORLINDAR_FAIL_ALLOC");
  EXPECT_EQ(step(5000), kArrival);
}

// A start-up call that fails, and the report it must give.
struct FailureCase {
  const char* name;
  platform::ApiCall call;
  int times;
  const char* class_name;
  std::vector<int> box_lines;     // LINE shown by each message box (one less than passed)
  std::vector<int> stderr_lines;  // Line of each error block
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class EarlyStartupFailure : public EarlyRun, public testing::WithParamInterface<FailureCase> {};

std::vector<int> reported_lines(const std::string& text, const std::string& marker) {
  std::vector<int> lines;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    lines.push_back(std::atoi(text.c_str() + at + marker.size()));
  }
  return lines;
}

TEST_P(EarlyStartupFailure, ReportsWithTheEarlyLineNumbers) {
  const FailureCase& c = GetParam();
  platform::headless::fail_next(c.call, 5, c.times, c.class_name);
  run({});
  std::vector<int> box_lines;
  for (const auto& record : platform::headless::message_boxes()) {
    EXPECT_NE(record.text.find("FILE: src/main\n"), std::string::npos) << record.text;
    for (int line : reported_lines(record.text, "LINE: ")) box_lines.push_back(line);
  }
  EXPECT_EQ(box_lines, c.box_lines);
  EXPECT_EQ(reported_lines(err, "   Line:  "), c.stderr_lines);
  // Whatever failed, the game went on to its teardown.
  EXPECT_NE(out.find("\nPress Enter to quit..."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    EachCall, EarlyStartupFailure,
    testing::Values(
        // Without a main window every later step fails too, and goes on.
        FailureCase{"MainWindow",
                    platform::ApiCall::CreateWindowEx,
                    1,
                    "vorlindar",
                    {139, 146, 151, 156, 181},
                    {}},
        FailureCase{"UpdateWindow", platform::ApiCall::UpdateWindow, 1, "", {146}, {}},
        FailureCase{"BothBoxes", platform::ApiCall::CreateWindowEx, 2, "EDIT", {151, 156}, {}},
        FailureCase{"Font", platform::ApiCall::CreateFont, 1, "", {161}, {}},
        FailureCase{"Frequency", platform::ApiCall::QueryPerformanceFrequency, 1, "", {}, {168}},
        FailureCase{"Counter", platform::ApiCall::QueryPerformanceCounter, 1, "", {}, {170}},
        FailureCase{
            "IdleCounter", platform::ApiCall::QueryPerformanceCounter, 2, "", {}, {170, 309}},
        FailureCase{"Focus", platform::ApiCall::SetFocus, 1, "", {181}, {}},
        // Closing the window at the end of the script: the shared window
        // procedure's report, and the run still ends.
        FailureCase{"DestroyWindow", platform::ApiCall::DestroyWindow, 1, "", {31}, {}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(EarlyRun, AClassThatCannotBeRegisteredEndsAtOnce) {
  platform::headless::fail_next(platform::ApiCall::RegisterClassEx, 5);
  EXPECT_EQ(run({}), 0);
  ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
  EXPECT_NE(
      platform::headless::message_boxes()[0].text.find("Failed to register the window class."),
      std::string::npos);
  EXPECT_NE(platform::headless::message_boxes()[0].text.find("LINE: 120\n"), std::string::npos);
  EXPECT_EQ(out, "");
}

TEST_F(EarlyRun, RestoringTheFocusReportsLine292) {
  run({platform::headless::call([] {
         SetFocus(platform::headless::output_box());
         platform::headless::fail_next(platform::ApiCall::SetFocus, 5);
       }),
       platform::headless::key('A')});
  ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
  EXPECT_NE(
      platform::headless::message_boxes()[0].text.find("Failed to set focus to the edit box."),
      std::string::npos);
  EXPECT_NE(platform::headless::message_boxes()[0].text.find("LINE: 291\n"), std::string::npos);
}

// The scene goes on without whatever could not be made.
struct SceneFaultCase {
  const char* rule;
  const char* report;
  bool banner;
};

void PrintTo(const SceneFaultCase& c, std::ostream* os) {
  *os << c.rule;
}

class EarlySceneFault : public EarlyRun, public testing::WithParamInterface<SceneFaultCase> {};

TEST_P(EarlySceneFault, TheGameGoesOnWithoutIt) {
  setenv("VORLINDAR_FAIL_ALLOC", GetParam().rule, 1);
  run({platform::headless::line("look"), platform::headless::line("wear boots"),
       platform::headless::line("inventory"), platform::headless::line("attack"),
       platform::headless::line("swap"), platform::headless::advance_ms(5000)});
  EXPECT_NE(err.find(GetParam().report), std::string::npos);
  EXPECT_EQ(box.find("[Whistling Wind Tavern, Alcove]") != std::string::npos, GetParam().banner);
  EXPECT_NE(out.find("\nPress Enter to quit..."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EachRecord, EarlySceneFault,
                         testing::Values(SceneFaultCase{"creature:1", "   Line:  24\n", true},
                                         SceneFaultCase{"item", "   Line:  121\n", true},
                                         SceneFaultCase{"room", "   Line:  178\n", false},
                                         SceneFaultCase{"spawn_group", "   Line:  207\n", true}),
                         [](const testing::TestParamInfo<SceneFaultCase>& info) {
                           std::string name = info.param.rule;
                           return name.substr(0, name.find(':'));
                         });

TEST(EarlyTeardown, HandReportsCarryTheEarlyLineNumbers) {
  Creature* player = create_creature("Halvek");
  player->right_hand = create_armor("boots", "");
  player->right_hand->next = create_armor("stray", "");
  player->left_hand = create_armor("sword", "");
  player->left_hand->next = player->right_hand->next;
  Item* stray = player->right_hand->next;
  QuietStdin quiet;
  StreamCapture out(stdout);
  StreamCapture err(stderr);
  shut_down(player, kRightHandReportLine, kLeftHandReportLine);
  const std::string errors = err.finish();
  out.finish();
  release_record(stray);
  EXPECT_EQ(reported_lines(errors, "   Line:  "), (std::vector<int>{417, 428}));
  EXPECT_NE(errors.find("The player's right hand is holding a list of items."), std::string::npos);
  EXPECT_NE(errors.find("The player's left hand is holding a list of items."), std::string::npos);
}

}  // namespace
