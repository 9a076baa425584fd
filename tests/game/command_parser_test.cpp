// The command-line parser: verbs by abbreviation, in vorlindar's table and in
// any other.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/command_parser.h"
#include "common/window.h"
#include "src/command.h"

namespace {

// process_input() answers in two ways: it returns the verb's id and rewrites the buffer to hold
// what follows the verb. A row records both.
struct LookupCase {
  std::string line;
  CommandId id;
  std::string after;  // the buffer afterwards
};

TEST(ProcessInput, FindsTheVerbByAbbreviationInTableOrder) {
  // The first verb in the table that begins with the typed word wins. "he" stops at help, which
  // stands before health, and "hea" is the shortest form that reaches health. In the same way "s"
  // gives swap and "si" sit.
  const LookupCase cases[] = {
      {"l", kCommandLook, ""},        {"h", kCommandHelp, ""},
      {"he", kCommandHelp, ""},       {"hea", kCommandHealth, ""},
      {"s", kCommandSwap, ""},        {"si", kCommandSit, ""},
      {"st", kCommandStand, ""},      {"q", kCommandQuit, ""},
      {"quit", kCommandQuit, ""},     {"i", kCommandInventory, ""},
      {"e", kCommandEquipment, ""},   {"w", kCommandWear, ""},
      {"r", kCommandRemove, ""},      {"a", kCommandAttack, ""},
      {"health", kCommandHealth, ""}, {"equipment", kCommandEquipment, ""},
  };
  for (const LookupCase& c : cases) {
    // The parser writes into its argument, so each row gets a fresh writable copy.
    char line[kLineBufferSize] = {};
    strcpy(line, c.line.c_str());
    EXPECT_EQ(process_input(line), c.id) << c.line;
    EXPECT_STREQ(line, c.after.c_str()) << c.line;
  }
}

TEST(ProcessInput, LeavesTheArgumentText) {
  // Blanks before the verb and between verb and argument go, while those inside and after the
  // argument stay. One final "\n" is dropped: "boots\n\n" keeps the other. A "\r" ends the verb
  // but is not skipped as a blank, so it stays at the front of the argument.
  const LookupCase cases[] = {
      {"look   at goblin", kCommandLook, "at goblin"},
      {"attack first ", kCommandAttack, "first "},
      {" \t look\tat  the  box  ", kCommandLook, "at  the  box  "},
      {"look\n", kCommandLook, ""},
      {"wear boots\n", kCommandWear, "boots"},
      {"wear boots\r\n", kCommandWear, "boots\r"},
      {"wear boots\n\n", kCommandWear, "boots\n"},
      {"look\rgoblin", kCommandLook, "\rgoblin"},
  };
  for (const LookupCase& c : cases) {
    char line[kLineBufferSize] = {};
    strcpy(line, c.line.c_str());
    EXPECT_EQ(process_input(line), c.id) << c.line;
    EXPECT_STREQ(line, c.after.c_str()) << c.line;
  }
}

TEST(ProcessInput, GivesZeroAndLeavesTheLineWhenNothingMatches) {
  // Matching is case-sensitive, and a typed word longer than the verb does not match. Blank lines
  // match nothing, although an empty word is the start of every verb.
  const std::string lines[] = {"Look", "looking",   "x",     "",     " \t \t", "\n",
                               "\r\n", "  \n look", "quitx", "LOOK", "%s",     "\tQ"};
  for (const std::string& l : lines) {
    char line[kLineBufferSize] = {};
    strcpy(line, l.c_str());
    EXPECT_EQ(process_input(line), 0) << l;
    // The final "\n" stays as well; the buffer is rewritten only once a verb has been found.
    EXPECT_STREQ(line, l.c_str()) << l;
  }
  // A null line is answered like one without a verb.
  EXPECT_EQ(process_input(nullptr), 0);
}

TEST(LookupCommand, WorksOverAnyTable) {
  // "sing" and "sit" share "si", so order decides between them. The ids are not in order, which
  // shows that the id comes from the entry and not from its position.
  const Command_Entry table[] = {{"sing", 7}, {"sit", 3}, {"", 0}, {"never", 9}};
  char line[64] = "si down";
  EXPECT_EQ(lookup_command(table, line), 7);
  EXPECT_STREQ(line, "down");
  strcpy(line, "sit");
  // "sing" comes first but does not begin with "sit", so the search goes on to the second entry.
  EXPECT_EQ(lookup_command(table, line), 3);
  // The end entry stops the search.
  strcpy(line, "never");
  EXPECT_EQ(lookup_command(table, line), 0);
  EXPECT_STREQ(line, "never");
}

}  // namespace
