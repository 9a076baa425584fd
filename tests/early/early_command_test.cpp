// The early edition's command table and the handlers it has of its own:
// wear (with its left-hand quirk and debug line), attack, look and input.
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/console_writer.h"
#include "early/command.h"
#include "tests/stdout_capture.h"

namespace {

// Checks the early command code at three stages: process_input picks a command from a typed line
// and strips the verb, the handlers for wear, attack and look act on the remaining text, and input
// fills the line buffer from standard input. The handler cases share a fixture that builds a small
// world by hand, runs one handler at a time on a writable line and compares the captured standard
// output and the changed links. The parameterized suites feed tables of lines through the same
// body, with PrintTo naming each line in failure messages. The input cases replace descriptor 0
// for their own length and put it back afterwards.
struct VerbCase {
  const char* line;
  CommandId id;
  const char* rest;  // the buffer afterwards
};

void PrintTo(const VerbCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class EarlyCommandTable : public testing::TestWithParam<VerbCase> {};

// process_input edits its argument in place, so the case's literal is first copied into a writable
// buffer. On a match the verb, the blanks after it and a final newline are gone: "a goblin\n"
// leaves "goblin". Without a match the buffer must stay as it was.
TEST_P(EarlyCommandTable, LooksVerbsUpByAbbreviation) {
  const VerbCase& c = GetParam();
  char line[kLineBufferSize];
  snprintf(line, sizeof line, "%s", c.line);
  EXPECT_EQ(process_input(line), c.id) << c.line;
  EXPECT_STREQ(line, c.rest);
}

// Short forms are settled by precedence: "s" alone means swap, and a second letter is needed to
// reach sit or stand. "hea" fails because it is not the beginning of "help". Matching is
// case-sensitive, so "Look" fails here; input lowers a typed line before it gets this far.
INSTANTIATE_TEST_SUITE_P(
    Verbs, EarlyCommandTable,
    testing::Values(
        VerbCase{"quit", kCommandQuit, ""}, VerbCase{"q", kCommandQuit, ""},
        VerbCase{"i", kCommandInventory, ""}, VerbCase{"e", kCommandEquipment, ""},
        VerbCase{"wear boots", kCommandWear, "boots"},
        VerbCase{"a goblin\n", kCommandAttack, "goblin"}, VerbCase{"s", kCommandSwap, ""},
        VerbCase{"si", kCommandSit, ""}, VerbCase{"st", kCommandStand, ""},
        VerbCase{"h", kCommandHelp, ""}, VerbCase{"l", kCommandLook, ""},
        VerbCase{"look  at boots", kCommandLook, "at boots"},
        // The early table has neither remove nor health.
        VerbCase{"remove boots", kCommandNone, "remove boots"}, VerbCase{"r", kCommandNone, "r"},
        VerbCase{"hea", kCommandNone, "hea"}, VerbCase{"health", kCommandNone, "health"},
        VerbCase{"Look", kCommandNone, "Look"}, VerbCase{" \t ", kCommandNone, " \t "}));

// A player like the opening scene's, in a room of its own, with stdout and the
// column of output() under control.
class EarlyHandlers : public testing::Test {
 protected:
  // The starting state that the cases rely on: helmet then mail in the worn list, boots in the
  // right hand, and the left hand, inventory and room lists left as the create functions made
  // them.
  void SetUp() override {
    set_output_state({0, 0});
    room = keep(create_room("Whistling Wind Tavern, Alcove", "A quiet corner."));
    player = keep(create_creature("Halvek"));
    player->strength = 8;
    player->dexterity = 8;
    player->max_endurance = 80.0f;
    player->endurance = 80.0f;
    player->room = room;
    helmet = keep(create_armor("helmet", "really long-winded description of a helmet"));
    mail = keep(create_armor("mail", "Dark-forged Plate Mail"));
    helmet->next = mail;
    player->equipment = helmet;
    boots = keep(create_armor("boots", "a pair of moccassin boots"));
    player->right_hand = boots;
  }
  // Records are released from this list and not by walking the world, so a case may cut or
  // redirect links freely. Each record must be kept exactly once: twice would release it twice,
  // and never would leak it.
  void TearDown() override {
    for (void* record : records) release_record(record);
  }

  // Returns its argument so that a create call can be wrapped where the result is linked in.
  template <typename T>
  T* keep(T* record) {
    records.push_back(record);
    return record;
  }
  // Pushes at the head of the room's list, so the newest goblin comes first. It does not touch the
  // room's creature_count.
  Creature* add_goblin(const char* description = "an ugly goblin") {
    Creature* goblin = keep(create_creature("goblin"));
    snprintf(goblin->description, sizeof goblin->description, "%s", description);
    goblin->next = room->creatures;
    room->creatures = goblin;
    return goblin;
  }

  // Runs a handler on `text` and returns what it wrote to standard output.
  template <typename Handler>
  std::string run(const char* text, Handler handler) {
    // The handlers take a writable line, hence the copy into the member buffer. The output column
    // is set back to 0 on every run, because a case may call several handlers and the column left
    // by one answer would affect wrapping and capitals in the next.
    snprintf(line, sizeof line, "%s", text);
    set_output_state({0, 0});
    StreamCapture out(stdout);
    handler(line);
    return out.finish();
  }
  std::string wear(const char* text) {
    return run(text, [&](char* l) { command_wear(nullptr, player, l); });
  }
  std::string look(const char* text) {
    return run(text, [&](char* l) { command_look(nullptr, room, player, l); });
  }

  std::vector<void*> records;
  Room* room = nullptr;
  Creature* player = nullptr;
  Item* helmet = nullptr;
  Item* mail = nullptr;
  Item* boots = nullptr;
  char line[kLineBufferSize] = {};
};

// The debug line shows the item's name, while the answer uses its description. The worn item goes
// to the head of the equipment list, ahead of the helmet.
TEST_F(EarlyHandlers, WearFromTheRightHandWithItsDebugLine) {
  EXPECT_EQ(wear("boots"),
            "string = boots, item = boots\n"
            "You equip a pair of moccassin boots.");
  EXPECT_EQ(player->right_hand, nullptr);
  EXPECT_EQ(player->equipment, boots);
  EXPECT_EQ(boots->next, helmet);
}

TEST_F(EarlyHandlers, WearWithNoWordTakesWhateverTheRightHandHolds) {
  EXPECT_EQ(wear(""), "string = , item = boots\nYou equip a pair of moccassin boots.");
  EXPECT_EQ(player->equipment, boots);
}

// A different last letter, a capital and an extra letter all miss. A miss moves nothing, which is
// why three calls can share one setup.
TEST_F(EarlyHandlers, WearRightHandComparesTheWholeLine) {
  EXPECT_EQ(wear("bootx"), "string = bootx, item = boots\nYou are not holding that.");
  EXPECT_EQ(wear("Boots"), "string = Boots, item = boots\nYou are not holding that.");
  EXPECT_EQ(wear("bootss"), "string = bootss, item = boots\nYou are not holding that.");
  EXPECT_EQ(player->right_hand, boots);
  EXPECT_EQ(player->equipment, helmet);
}

struct LeftHandCase {
  const char* line;
  bool worn;
};

void PrintTo(const LeftHandCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

// EarlyHandlers already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EarlyWearLeftHand : public EarlyHandlers, public testing::WithParamInterface<LeftHandCase> {};

// The left hand's item is compared without the line's last character, and
// no debug line is written when the right hand is empty.
TEST_P(EarlyWearLeftHand, IgnoresTheLastCharacter) {
  // The right hand has to be emptied as well: otherwise the boots would be in both hands, and the
  // right-hand check would come first and write its debug line.
  player->right_hand = nullptr;
  player->left_hand = boots;
  const LeftHandCase& c = GetParam();
  const std::string out = wear(c.line);
  if (c.worn) {
    EXPECT_EQ(out, "You equip a pair of moccassin boots.") << c.line;
    EXPECT_EQ(player->left_hand, nullptr);
    EXPECT_EQ(player->equipment, boots);
  } else {
    EXPECT_EQ(out, "You are not holding that.") << c.line;
    EXPECT_EQ(player->left_hand, boots);
    EXPECT_EQ(player->equipment, helmet);
  }
}

// "bootx" is compared as "boot" and fits; "b" and "x" lose their only character, so nothing is
// left to differ. "bootsxx" becomes "bootsx", longer than the name, "Boots" still differs in its
// capital, and "mail" becomes "mai".
INSTANTIATE_TEST_SUITE_P(Lines, EarlyWearLeftHand,
                         testing::Values(LeftHandCase{"boots", true}, LeftHandCase{"bootx", true},
                                         LeftHandCase{"b", true}, LeftHandCase{"x", true},
                                         LeftHandCase{"", true}, LeftHandCase{"bootsxx", false},
                                         LeftHandCase{"Boots", false},
                                         LeftHandCase{"mail", false}));

// A right-hand miss writes its debug line but no refusal, since the left hand is still to be
// tried; only one answer follows.
TEST_F(EarlyHandlers, WearTriesTheLeftHandAfterARightHandMiss) {
  Item* sword = keep(create_armor("sword", "a short sword"));
  player->left_hand = sword;
  EXPECT_EQ(wear("sword"), "string = sword, item = boots\nYou equip a short sword.");
  EXPECT_EQ(player->right_hand, boots);
  EXPECT_EQ(player->left_hand, nullptr);
  EXPECT_EQ(player->equipment, sword);
}

// With both hands empty there is no item to name, so the refusal comes without a debug line. A
// null line or a null player yields no output at all.
TEST_F(EarlyHandlers, WearWithEmptyHandsOrNoArguments) {
  player->right_hand = nullptr;
  EXPECT_EQ(wear("boots"), "You are not holding that.");
  EXPECT_EQ(run("boots", [&](char*) { command_wear(nullptr, player, nullptr); }), "");
  EXPECT_EQ(run("boots", [&](char* l) { command_wear(nullptr, nullptr, l); }), "");
}

TEST_F(EarlyHandlers, AttackWithoutAGoblin) {
  EXPECT_EQ(run("", [&](char* l) { command_attack(nullptr, player, l); }),
            "What do you want to attack?");
  EXPECT_EQ(player->in_combat, 0);
}

// The figures belong to the strength, dexterity and endurance given in SetUp. Only the dexterity
// step changes the speed here, from 0.250000 to 0.298090.
TEST_F(EarlyHandlers, AttackTheFirstGoblinWithNoWordAndTraceTheSpeed) {
  add_goblin();
  const std::string expected =
      "Attack speed = 0.250000\r\n"
      "Attack speed = 0.250000 (after applying weapon weight & strength modifier)\r\n"
      "Attack speed = 0.298090 (after applying dexterity modifier)\r\n"
      "Attack speed = 0.298090 (after applying endurance modifier)\r\n"
      "Attack speed = 0.298090 (after applying weapon skill modifier)\r\n";
  for (const char* text : {"", "gob", "goblin"}) {
    // Cleared before each text so that the 1 checked below comes from this call and not from the
    // previous one.
    player->in_combat = 0;
    EXPECT_EQ(run(text, [&](char* l) { command_attack(nullptr, player, l); }), expected) << text;
    EXPECT_EQ(player->in_combat, 1);
  }
  EXPECT_EQ(run("Goblin", [&](char* l) { command_attack(nullptr, player, l); }),
            "What do you want to attack?");
  EXPECT_EQ(run("", [&](char* l) { command_attack(nullptr, nullptr, l); }), "");
}

// The description ends without a line end of its own. A null room gives no output.
TEST_F(EarlyHandlers, LookAtTheRoom) {
  EXPECT_EQ(look(""), "[Whistling Wind Tavern, Alcove]\r\nA quiet corner.");
  EXPECT_EQ(run("", [&](char* l) { command_look(nullptr, nullptr, player, l); }), "");
}

struct LookCase {
  const char* line;
  const char* answer;
};

void PrintTo(const LookCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

// One thing in each place that look searches.
class EarlyLookPlaces : public EarlyHandlers, public testing::WithParamInterface<LookCase> {
 protected:
  void SetUp() override {
    // The base set-up must run first, because it creates the room and the player that the lines
    // below link things to.
    EarlyHandlers::SetUp();
    add_goblin();
    room->items = keep(create_armor("table", "a mahogany table"));
    room->extra_items = keep(create_armor("stone", "a stone in the corner"));
    Item* pouch = keep(create_armor("pouch", "a pouch"));
    // The coin lies directly in the pouch and can be found; the gem inside the coin is one level
    // too deep.
    pouch->contents = keep(create_armor("coin", "a coin in the pouch"));
    pouch->contents->contents = keep(create_armor("gem", "a gem in the coin"));
    player->inventory = pouch;
  }
};

TEST_P(EarlyLookPlaces, FindsWhatEachPlaceHolds) {
  const LookCase& c = GetParam();
  EXPECT_EQ(look(c.line), c.answer) << c.line;
}

// "mail" hangs behind the helmet, so finding it shows that the worn list is followed past its
// head. "second goblin" is matched as a whole, with no counting by ordinal.
INSTANTIATE_TEST_SUITE_P(
    Lines, EarlyLookPlaces,
    testing::Values(LookCase{"goblin", "You see an ugly goblin."},
                    LookCase{"gob", "You see an ugly goblin."},
                    LookCase{"table", "You see a mahogany table."},
                    LookCase{"stone", "You see a stone in the corner."},
                    LookCase{"boots", "You see a pair of moccassin boots."},
                    LookCase{"pouch", "You see a pouch."},
                    LookCase{"coin", "You see a coin in the pouch."},
                    LookCase{"helmet", "You see really long-winded description of a helmet."},
                    LookCase{"mail", "You see Dark-forged Plate Mail."},
                    // Two levels deep, wrong case, the player, an ordinal word.
                    LookCase{"gem", "What are you trying to look at?"},
                    LookCase{"Boots", "What are you trying to look at?"},
                    LookCase{"Halvek", "What are you trying to look at?"},
                    LookCase{"second goblin", "What are you trying to look at?"}));

// The same name in every place: each answer shows the place searched first,
// and taking that place's thing away shows the next.
TEST_F(EarlyHandlers, LookSearchesInItsOrder) {
  // A goblin is renamed so that the creature shares its name with the four items.
  Creature* thing = add_goblin("a creature called thing");
  snprintf(thing->name, sizeof thing->name, "%s", "thing");
  room->extra_items = keep(create_armor("thing", "a thing in the corner"));
  player->left_hand = keep(create_armor("thing", "a thing in the hand"));
  player->inventory = keep(create_armor("thing", "a thing in the bag"));
  mail->next = keep(create_armor("thing", "a thing worn"));
  EXPECT_EQ(look("thing"), "You see a creature called thing.");
  // Unlinking is enough to hide a thing: it stays in the fixture's list and is released in
  // TearDown.
  room->creatures = nullptr;
  EXPECT_EQ(look("thing"), "You see a thing in the corner.");
  room->extra_items = nullptr;
  EXPECT_EQ(look("thing"), "You see a thing in the hand.");
  player->left_hand = nullptr;
  EXPECT_EQ(look("thing"), "You see a thing in the bag.");
  player->inventory = nullptr;
  EXPECT_EQ(look("thing"), "You see a thing worn.");
}

TEST_F(EarlyHandlers, LookDoesNotCountThePlayerAsACreature) {
  // Were the player ever in the players list, look would still pass it over.
  room->players = player;
  EXPECT_EQ(look("Halvek"), "What are you trying to look at?");
  EXPECT_EQ(look(""), "[Whistling Wind Tavern, Alcove]\r\nA quiet corner.");
  // Passing the player over goes on to the items, as if no creature matched.
  player->left_hand = keep(create_armor("Halberd", "a halberd"));
  // "Hal" begins both Halvek and Halberd, so the halberd's answer shows that the search went on
  // past the player.
  EXPECT_EQ(look("Hal"), "You see a halberd.");
  room->players = nullptr;
}

// CI may start the tests with standard input closed; descriptor 0 would then
// be handed out by the next pipe() and closed again by StdinSwap.
class OpenStandardInput : public testing::Environment {
 public:
  void SetUp() override {
    // F_GETFD fails on a closed descriptor. open takes the lowest free number, which is then 0.
    if (fcntl(STDIN_FILENO, F_GETFD) == -1) open("/dev/null", O_RDONLY);
  }
};
// Registered during static initialization, so it is set up before the first test runs. The
// framework takes ownership of the object.
const testing::Environment* const open_standard_input =
    testing::AddGlobalTestEnvironment(new OpenStandardInput);

// Points standard input at `fd` for the length of a case.
class StdinSwap {
 public:
  // Takes ownership of `fd` and closes it once it has been duplicated onto descriptor 0. Purging
  // drops characters already buffered from the old source, and clearerr resets the end-of-file and
  // error flags, which would otherwise outlast the swap.
  explicit StdinSwap(int fd) : saved_(dup(STDIN_FILENO)) {
    __fpurge(stdin);
    dup2(fd, STDIN_FILENO);
    close(fd);
    clearerr(stdin);
  }
  // Purges again because a case can leave unread text in the buffer: the overlong line below
  // leaves 11 characters behind.
  ~StdinSwap() {
    __fpurge(stdin);
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    clearerr(stdin);
  }

 private:
  int saved_;
};

// Returns the read end, which the caller must close; StdinSwap does so. The write end is closed
// here so that a reader meets end of file after the text instead of blocking. The text must fit in
// the pipe's buffer, as nothing reads while it is written.
int pipe_with(const std::string& text) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fds[1]);
  return fds[0];
}

// The newline stays in the buffer. The second call shows that the first took one line only and
// left the rest for later.
TEST(EarlyInput, ReadsOneLineAndLowersIt) {
  StdinSwap swap(pipe_with("LOOK at The Goblin\nSECOND line\n"));
  char line[kLineBufferSize];
  StreamCapture err(stderr);
  input(line);
  EXPECT_STREQ(line, "look at the goblin\n");
  input(line);
  EXPECT_STREQ(line, "second line\n");
  EXPECT_EQ(err.finish(), "");
}

// At end of file fgets leaves the buffer alone, yet the lowering still runs over the old text.
// Because of that the buffer must hold a terminated string before the call. End of file is not
// reported as an error.
TEST(EarlyInput, AtEndOfInputKeepsTheBufferLowered) {
  StdinSwap swap(pipe_with(""));
  char line[kLineBufferSize];
  snprintf(line, sizeof line, "%s", "Left From BEFORE");
  StreamCapture err(stderr);
  input(line);
  EXPECT_STREQ(line, "left from before");
  EXPECT_EQ(err.finish(), "");
}

TEST(EarlyInput, CutsALineLongerThanTheBuffer) {
  StdinSwap swap(pipe_with(std::string(kLineBufferSize + 10, 'X')));
  // Larger than input expects and filled with '#', so that a write just past kLineBufferSize would
  // show. fgets stores at most kLineBufferSize - 1 characters and the terminator.
  std::vector<char> line(kLineBufferSize + 64, '#');
  input(line.data());
  EXPECT_EQ(std::string(line.data()), std::string(kLineBufferSize - 1, 'x'));
  EXPECT_EQ(line[kLineBufferSize], '#');
}

TEST(EarlyInput, OnAReadErrorReportsAndLowersWhatIsThere) {
  // A descriptor open only for writing cannot be read: fgets fails and sets
  // the stream's error indicator.
  StdinSwap swap(open("/dev/null", O_WRONLY));
  char line[kLineBufferSize];
  snprintf(line, sizeof line, "%s", "Old TEXT");
  StreamCapture err(stderr);
  input(line);
  EXPECT_STREQ(line, "old text");
  // The report is compared as a whole, so its file name and line number are fixed parts of the
  // expected text.
  EXPECT_EQ(err.finish(),
            "\n\n   ----------------------------------------\n"
            "   Error!\n"
            "   Description:  Failed to get a string from stdin.\n"
            "   File:  src/command\n"
            "   Line:  41\n"
            "   ----------------------------------------\n\n");
}

}  // namespace
