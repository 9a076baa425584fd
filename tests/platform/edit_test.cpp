// The EDIT controls' selection, clipboard and undo, driven through the
// headless front end and its in-process clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/frontend.h"
#include "platform/window_state.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "tests/platform/game_boxes.h"

namespace platform {
// The marks by name in a failure's message.
void PrintTo(Repaint r, std::ostream* os) {
  *os << (r == Repaint::Clean ? "Clean" : r == Repaint::Changed ? "Changed" : "Whole");
}
}  // namespace platform

namespace {

using platform::kModControl;
using platform::kModShift;
using platform::Selection;

// One thing the player does: text typed, a key, or a key with modifiers.
struct Act {
  std::string text;
  UINT vk = 0;
  unsigned mods = 0;
};
Act T(std::string text) {
  return Act{std::move(text)};
}
Act K(UINT vk, unsigned mods = 0) {
  return Act{{}, vk, mods};
}

constexpr unsigned kShift = kModShift, kCtrl = kModControl;

class Edit : public GameBoxes {
 protected:
  void act(const std::vector<Act>& acts) {
    for (const Act& a : acts) {
      if (!a.text.empty())
        platform::headless::type_text(a.text);
      else
        platform::headless::press_chord(a.vk, a.mods);
    }
    pump();
  }
  // The game's loop: a key for another window than the input box brings the
  // focus back to the input box before the key is dispatched where it went.
  void pump() override {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) {
      if (m.message == WM_KEYDOWN && m.wParam != VK_RETURN && m.wParam != VK_ESCAPE &&
          GetFocus() != input_)
        SetFocus(input_);
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  std::string line_read_on_enter() {
    char line[16384];
    GetWindowTextA(input_, line, sizeof line);
    return line;
  }
};

// --- The input box: keys, the clipboard's keys, undo --------------------------------

TEST_F(Edit, KeysSelectCutCopyPasteAndUndoInTheInputBox) {
  struct Case {
    const char* what;
    std::string clipboard_before;
    std::vector<Act> acts;
    std::string text;
    DWORD sel_begin, sel_end;
    std::string clipboard;  // afterwards
  };
  const std::vector<Case> cases = {
      {"shift and left extend from the caret",
       "",
       {T("look"), K(VK_LEFT, kShift), K(VK_LEFT, kShift)},
       "look",
       2,
       4,
       ""},
      {"shift and home, then typing replaces the selection",
       "",
       {T("look"), K(VK_HOME, kShift), T("x")},
       "x",
       1,
       1,
       ""},
      {"shift and end from the start",
       "",
       {T("look"), K(VK_HOME), K(VK_END, kShift)},
       "look",
       0,
       4,
       ""},
      {"shift and right, then back with shift and left",
       "",
       {T("look"), K(VK_HOME), K(VK_RIGHT, kShift), K(VK_RIGHT, kShift), K(VK_RIGHT, kShift),
        K(VK_LEFT, kShift)},
       "look",
       0,
       2,
       ""},
      {"left without shift collapses to the start",
       "",
       {T("look"), K(VK_HOME, kShift), K(VK_LEFT)},
       "look",
       0,
       0,
       ""},
      {"right without shift collapses to the end",
       "",
       {T("look"), K(VK_HOME), K(VK_END, kShift), K(VK_RIGHT)},
       "look",
       4,
       4,
       ""},
      {"ctrl and A selects all", "", {T("look"), K(VK_HOME), K('A', kCtrl)}, "look", 0, 4, ""},
      {"backspace deletes the selection",
       "",
       {T("look at"), K(VK_LEFT, kShift), K(VK_LEFT, kShift), K(VK_BACK)},
       "look ",
       5,
       5,
       ""},
      {"delete deletes the selection",
       "",
       {T("look at"), K(VK_HOME), K(VK_RIGHT, kShift), K(VK_DELETE)},
       "ook at",
       0,
       0,
       ""},
      {"ctrl with a key types nothing",
       "",
       {T("a"), K('Q', kCtrl), K('1', kCtrl), K(VK_SPACE, kCtrl), K(VK_OEM_PERIOD, kCtrl)},
       "a",
       1,
       1,
       ""},
      {"ctrl and C copies and keeps the text",
       "",
       {T("look at goblin"), K(VK_HOME, kShift), K('C', kCtrl)},
       "look at goblin",
       0,
       14,
       "look at goblin"},
      {"ctrl and insert copies",
       "",
       {T("look"), K(VK_LEFT, kShift), K(VK_INSERT, kCtrl)},
       "look",
       3,
       4,
       "k"},
      {"a copy of nothing leaves the clipboard",
       "before",
       {T("look"), K('C', kCtrl), K(VK_INSERT, kCtrl)},
       "look",
       4,
       4,
       "before"},
      {"ctrl and X cuts",
       "",
       {T("look at goblin"), K(VK_LEFT, kShift), K(VK_LEFT, kShift), K(VK_LEFT, kShift),
        K(VK_LEFT, kShift), K(VK_LEFT, kShift), K(VK_LEFT, kShift), K('X', kCtrl)},
       "look at ",
       8,
       8,
       "goblin"},
      {"shift and delete cuts",
       "",
       {T("look"), K(VK_HOME), K(VK_RIGHT, kShift), K(VK_DELETE, kShift)},
       "ook",
       0,
       0,
       "l"},
      {"ctrl and V pastes at the caret",
       "at ",
       {T("look goblin"), K(VK_HOME), K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT),
        K(VK_RIGHT), K('V', kCtrl)},
       "look at goblin",
       8,
       8,
       "at "},
      {"shift and insert pastes over the selection",
       "health",
       {T("look"), K(VK_HOME, kShift), K(VK_INSERT, kShift)},
       "health",
       6,
       6,
       "health"},
      {"undo takes back the typed word at once, a second undo puts it back",
       "",
       {T("look"), K('Z', kCtrl)},
       "",
       0,
       0,
       ""},
      {"undo twice toggles, and selects the text that came back",
       "",
       {T("look"), K('Z', kCtrl), K('Z', kCtrl)},
       "look",
       0,
       4,
       ""},
      {"undo takes back only what followed the last caret move",
       "",
       {T("ab"), K(VK_LEFT), T("cd"), K('Z', kCtrl)},
       "ab",
       1,
       1,
       ""},
      {"undo takes back a paste",
       "goblin ",
       {T("look"), K(VK_HOME), K(VK_RIGHT), K('V', kCtrl), K('Z', kCtrl)},
       "look",
       1,
       1,
       "goblin "},
      {"a paste right after typing is undone with the typing, as one change",
       "goblin",
       {T("look "), K('V', kCtrl), K('Z', kCtrl)},
       "",
       0,
       0,
       "goblin"},
      {"undo takes back a cut",
       "",
       {T("look"), K(VK_HOME, kShift), K('X', kCtrl), K('Z', kCtrl)},
       "look",
       0,
       4,
       "look"},
      {"undo takes back a run of backspaces at once, and selects what came back",
       "",
       {T("look"), K(VK_LEFT), K(VK_BACK), K(VK_BACK), K('Z', kCtrl)},
       "look",
       1,
       3,
       ""},
  };
  for (const Case& c : cases) {
    SetUp();
    platform::headless::set_clipboard(c.clipboard_before);
    act(c.acts);
    EXPECT_EQ(platform::headless::text(input_), c.text) << c.what;
    EXPECT_EQ(sel(input_), std::make_pair(c.sel_begin, c.sel_end)) << c.what;
    EXPECT_EQ(platform::headless::clipboard(), c.clipboard) << c.what;
  }
}

// Moves and deletions as the system's control makes them (measured under
// Wine with the same keys): words start after a blank or a hyphen, a move
// without Shift starts at the caret, whichever end of the selection it is.
TEST_F(Edit, WordMovesLineKeysAndDeletionsAsTheSystemControl) {
  struct Case {
    const char* what;
    int from, to;  // EM_SETSEL before the keys (the caret is at `to`)
    std::vector<Act> acts;
    std::string text;
    DWORD sel_begin, sel_end;
  };
  const std::string t = "alpha beta  gamma,delta";
  const std::vector<Case> cases = {
      {"ctrl and right to the next word's start", 0, 0, {K(VK_RIGHT, kCtrl)}, t, 6, 6},
      {"ctrl and right over two blanks", 8, 8, {K(VK_RIGHT, kCtrl)}, t, 12, 12},
      {"a comma is inside a word", 14, 14, {K(VK_RIGHT, kCtrl)}, t, 23, 23},
      {"ctrl and left to the word's start", 8, 8, {K(VK_LEFT, kCtrl)}, t, 6, 6},
      {"ctrl and left from the end", 23, 23, {K(VK_LEFT, kCtrl)}, t, 12, 12},
      {"ctrl, shift and right select by words",
       0,
       0,
       {K(VK_RIGHT, kCtrl | kShift), K(VK_RIGHT, kCtrl | kShift)},
       t,
       0,
       12},
      {"up and down are left and right", 8, 8, {K(VK_UP), K(VK_UP), K(VK_DOWN)}, t, 7, 7},
      {"ctrl and down by a word", 8, 8, {K(VK_DOWN, kCtrl)}, t, 12, 12},
      {"left leaves a selection from its caret", 3, 14, {K(VK_LEFT)}, t, 13, 13},
      {"right leaves a reversed selection from its caret", 14, 3, {K(VK_RIGHT)}, t, 4, 4},
      {"ctrl and delete to the end of the line", 8, 8, {K(VK_DELETE, kCtrl)}, "alpha be", 8, 8},
      {"ctrl and delete takes a selection only",
       3,
       14,
       {K(VK_DELETE, kCtrl)},
       "alpmma,delta",
       3,
       3},
      {"ctrl, shift and delete do nothing", 3, 14, {K(VK_DELETE, kCtrl | kShift)}, t, 3, 14},
      {"shift and delete without a selection take the character before",
       8,
       8,
       {K(VK_DELETE, kShift)},
       "alpha bta  gamma,delta",
       7,
       7},
      {"undo after ctrl and delete selects what came back",
       2,
       2,
       {K(VK_DELETE, kCtrl), K('Z', kCtrl)},
       t,
       2,
       23},
      {"ctrl and H type a backspace that deletes nothing", 8, 8, {K('H', kCtrl)}, t, 8, 8},
      {"backspace takes the character before", 8, 8, {K(VK_BACK)}, "alpha bta  gamma,delta", 7,
       7},
  };
  for (const Case& c : cases) {
    SetUp();
    SetWindowTextA(input_, t.c_str());
    SendMessageA(input_, EM_SETSEL, static_cast<WPARAM>(c.from), c.to);
    act(c.acts);
    EXPECT_EQ(platform::headless::text(input_), c.text) << c.what;
    EXPECT_EQ(sel(input_), std::make_pair(c.sel_begin, c.sel_end)) << c.what;
  }
}

// The read-only output box: the keys move the caret by lines and pages, and
// the view follows it. (The game's loop gives the focus back to the input box
// at each key; here the keys are dispatched as they come.)
TEST_F(Edit, LineAndPageKeysInTheOutputBoxMoveTheCaretAndTheView) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += (i > 1 ? "\r\nline " : "line ") + std::to_string(100 + i);
  SetWindowTextA(output_, text.c_str());
  SetFocus(output_);
  const int visible = platform::edit_visible_lines(output_);
  ASSERT_GT(visible, 2);
  ASSERT_LT(visible, 30);
  const DWORD line = 10;  // "line 1xx" and its line end
  const DWORD page = static_cast<DWORD>(visible);
  struct Step {
    Act key;
    DWORD caret;
    int first;
  };
  const std::vector<Step> steps = {
      {K(VK_DOWN), line, 0},
      {K(VK_END), line + 8, 0},
      {K(VK_NEXT), (1 + page) * line + 8, 2},
      {K(VK_UP), page * line + 8, 2},
      {K(VK_PRIOR), 8, 0},
      {K(VK_HOME), 0, 0},
      {K(VK_END, kCtrl), static_cast<DWORD>(text.size()), 60 - visible},
      {K(VK_PRIOR), (59 - page) * line + 8, 59 - visible},
      {K(VK_HOME, kCtrl), 0, 0},
  };
  for (const Step& s : steps) {
    platform::headless::press_chord(s.key.vk, s.key.mods);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    EXPECT_EQ(sel(output_), std::make_pair(s.caret, s.caret)) << s.caret;
    EXPECT_EQ(platform::headless::first_visible_line(output_), s.first) << s.caret;
  }
}

TEST_F(Edit, UndoMessagesAndTheirAnswers) {
  EXPECT_FALSE(SendMessageA(input_, EM_CANUNDO, 0, 0));
  // A one-line box answers an undo with TRUE even when there is nothing to
  // undo, as the system's control does.
  EXPECT_TRUE(SendMessageA(input_, WM_UNDO, 0, 0));
  act({T("look")});
  EXPECT_TRUE(SendMessageA(input_, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessageA(input_, EM_UNDO, 0, 0));
  EXPECT_EQ(platform::headless::text(input_), "");
  EXPECT_TRUE(SendMessageA(input_, EM_CANUNDO, 0, 0)) << "one level: the undo can be undone";
  EXPECT_TRUE(SendMessageA(input_, WM_UNDO, 0, 0));
  EXPECT_EQ(platform::headless::text(input_), "look");
  // The loop clears the box after Enter: new text empties the undo buffer.
  SetWindowTextA(input_, "");
  EXPECT_FALSE(SendMessageA(input_, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessageA(input_, WM_UNDO, 0, 0));
  EXPECT_EQ(platform::headless::text(input_), "");
  act({T("x")});
  SendMessageA(input_, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageA(input_, EM_CANUNDO, 0, 0));
}

TEST_F(Edit, SetSelAndGetSel) {
  act({T("look at goblin")});
  struct Case {
    WPARAM from;
    LPARAM to;
    DWORD b, e;
  };
  for (Case c : {Case{0, 4, 0, 4}, Case{4, 0, 0, 4}, Case{5, static_cast<LPARAM>(-1), 5, 14},
                 Case{0, 1000, 0, 14}, Case{3, 3, 3, 3}}) {
    SendMessageA(input_, EM_SETSEL, c.from, c.to);
    EXPECT_EQ(sel(input_), std::make_pair(c.b, c.e)) << c.from << " " << c.to;
    LRESULT packed = SendMessageA(input_, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(packed), c.b);
    EXPECT_EQ(HIWORD(packed), c.e);
  }
  // -1 removes the selection and keeps the caret.
  SendMessageA(input_, EM_SETSEL, 2, 6);
  SendMessageA(input_, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(sel(input_), std::make_pair(DWORD{6}, DWORD{6}));
  // The messages of the menu act on the selection.
  SendMessageA(input_, EM_SETSEL, 4, 14);
  SendMessageA(input_, WM_COPY, 0, 0);
  EXPECT_EQ(platform::headless::clipboard(), " at goblin");
  SendMessageA(input_, WM_CLEAR, 0, 0);
  EXPECT_EQ(platform::headless::text(input_), "look");
  EXPECT_EQ(platform::headless::clipboard(), " at goblin") << "clearing does not copy";
  SendMessageA(input_, WM_PASTE, 0, 0);
  EXPECT_EQ(platform::headless::text(input_), "look at goblin");
  SendMessageA(input_, EM_SETSEL, 0, 5);
  SendMessageA(input_, WM_CUT, 0, 0);
  EXPECT_EQ(platform::headless::text(input_), "at goblin");
  EXPECT_EQ(platform::headless::clipboard(), "look ");
}

// --- Pasting: what the box accepts, and its width ----------------------------------

TEST_F(Edit, PasteKeepsOnlyWhatTheBoxAcceptsAndNoMoreThanFits) {
  // 765 pixels less the 2 its border takes each side, in the system font,
  // whose 'a' to 'f' and 'x' are 7 pixels wide.
  const size_t fits = 761 / 7;
  ASSERT_EQ(fits, 108u);
  struct Case {
    const char* what;
    std::vector<Act> before;
    std::string pasted;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"the first line only, as the system's box", {}, "look\r\nat\ngoblin\r", "look"},
      {"a trailing line feed is dropped", {}, "health\n", "health"},
      {"control characters are kept, as the system's box keeps them",
       {},
       "a\tb\x1b\x01 c\x7f",
       "a\tb\x1b\x01 c\x7f"},
      {"code page bytes are kept", {}, "\xc9t\xe9 \xae \x80", "\xc9t\xe9 \xae \x80"},
      {"per cent signs are text", {}, "%s%d%n", "%s%d%n"},
      {"the excess of a long paste is dropped", {}, std::string(200, 'x'), std::string(fits, 'x')},
      {"into a nearly full box only what fits",
       {T(std::string(fits - 3, 'a'))},
       "bcdef",
       std::string(fits - 3, 'a') + "bcd"},
      {"a full box takes nothing", {T(std::string(fits, 'a'))}, "b", std::string(fits, 'a')},
      {"the replaced selection makes room",
       {T(std::string(fits, 'a')), K(VK_LEFT, kShift), K(VK_LEFT, kShift)},
       "bcdef",
       std::string(fits - 2, 'a') + "bc"},
      {"a paste with nothing the box accepts changes nothing", {T("look")}, "\r\n\t", "look"},
  };
  for (const Case& c : cases) {
    SetUp();
    act(c.before);
    platform::headless::set_clipboard(c.pasted);
    act({K('V', kCtrl)});
    EXPECT_EQ(platform::headless::text(input_), c.text) << c.what;
    EXPECT_LE(platform::headless::text(input_).size(), fits) << c.what;
    // The game reads exactly this on Enter.
    EXPECT_EQ(line_read_on_enter(), c.text) << c.what;
  }
  // The desktop's paste (X's primary selection) goes through the same filter.
  SetUp();
  platform::headless::paste(input_, "look\n");
  pump();
  EXPECT_EQ(platform::headless::text(input_), "look");
}

// --- The pointer ------------------------------------------------------------------

TEST_F(Edit, DoubleClickSelectsAWord) {
  const std::string text = "You see an ugly goblin.\r\n  two  blanks\r\n";
  SetWindowTextA(output_, text.c_str());
  // Line 0 "You see an ugly goblin.", line 1 "  two  blanks", line 2 empty.
  struct Case {
    const char* what;
    POINT at;
    std::string word;
  };
  // As the system's control answers: a word takes the blanks after it, and
  // the press, between two characters, goes to the word of the one before.
  const std::vector<Case> cases = {
      {"inside a word, with its blank", cell(12, 0), "ugly "},
      {"at the text's start: the first word", cell(0, 0), "You "},
      {"before a word's first letter: the word before", cell(4, 0), "You "},
      {"punctuation belongs to the word", cell(22, 0), "goblin."},
      {"a blank after a word: that word", cell(8, 0), "see "},
      {"every blank after a word", cell(5, 1), "two  "},
      {"the end of a line: the word before it", cell(23, 0), "goblin."},
      {"a line's start: the word before and the line end", cell(0, 1), "goblin.\r\n"},
      {"leading blanks of a line", cell(1, 1), "  "},
      {"just after the leading blanks", cell(2, 1), "  "},
      {"after the last line end", cell(0, 2), "blanks\r\n"},
      {"past the text: clamped", cell(60, 10), "blanks\r\n"},
  };
  for (const Case& c : cases) {
    platform::headless::set_clipboard("", Selection::Primary);
    double_click(output_, c.at);
    EXPECT_EQ(platform::edit_selected_text(output_), c.word) << c.what;
    // Offered with "\n" line ends, as other programs take them.
    std::string offered(c.word);
    if (offered.ends_with("\r\n")) offered.erase(offered.size() - 2, 1);
    EXPECT_EQ(platform::headless::clipboard(Selection::Primary), offered) << c.what;
    EXPECT_EQ(GetFocus(), output_) << "a press gives the box the focus";
  }
}

TEST_F(Edit, PressAndDragSelectAndShiftExtends) {
  // Line 0 "You see an ugly goblin.", line 1 "A line." (from offset 25).
  SetWindowTextA(output_, "You see an ugly goblin.\r\nA line.");
  press(output_, cell(4, 0));
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{4}, DWORD{4}));
  EXPECT_EQ(GetCapture(), output_) << "the box holds the pointer while the button is down";
  drag(output_, cell(15, 0));
  drag(output_, cell(10, 0));
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{4}, DWORD{10}));
  EXPECT_EQ(platform::headless::clipboard_sets(Selection::Primary), 0)
      << "offered when the drag ends";
  release(output_, cell(10, 0));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(platform::headless::clipboard(Selection::Primary), "see an");
  // Moving after the release selects nothing.
  drag(output_, cell(2, 0));
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{4}, DWORD{10}));
  // Shift with a press moves the caret end and keeps the anchor.
  press(output_, cell(1, 0), kShift);
  release(output_, cell(1, 0));
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{1}, DWORD{4}));
  EXPECT_EQ(platform::headless::clipboard(Selection::Primary), "ou ");
  // Dragging backward across a line end, and past the end of the text.
  press(output_, cell(2, 1));
  drag(output_, cell(18, 0));
  release(output_, cell(18, 0));
  EXPECT_EQ(platform::edit_selected_text(output_), "blin.\r\nA ");
  platform::headless::advance_clock_ms(1000);  // not a double click with the last press
  press(output_, cell(2, 1));
  drag(output_, cell(80, 1));
  release(output_, cell(80, 1));
  EXPECT_EQ(platform::edit_selected_text(output_), "line.");
  // A click without Shift collapses the selection; a click offers nothing.
  int offered = platform::headless::clipboard_sets(Selection::Primary);
  platform::headless::advance_clock_ms(1000);  // not a double click with the last press
  press(output_, cell(3, 0));
  release(output_, cell(3, 0));
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{3}, DWORD{3}));
  EXPECT_EQ(platform::headless::clipboard_sets(Selection::Primary), offered);
  // New text from the game takes the selection away, as the system's box does.
  double_click(output_, cell(0, 0));
  SetWindowTextA(output_, "You see an ugly goblin.\r\nA line.\r\nMore.");
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{0}, DWORD{0}));
}

// --- The read-only output box --------------------------------------------------------

TEST_F(Edit, TheOutputBoxSelectsAndCopiesButNothingEditsIt) {
  std::string history = "[Whistling Wind Tavern, Alcove]\r\n";
  history += std::string(120, 'w') + " wrapped\r\n\r\n";
  SetWindowTextA(output_, history.c_str());
  ASSERT_GT(platform::headless::line_count(output_), 4) << "the long line is soft-wrapped";
  SetFocus(output_);
  struct Case {
    const char* what;
    std::vector<Act> acts;
  };
  // Each edit is tried with the whole text selected.
  const std::vector<Case> edits = {
      {"ctrl and X", {K('X', kCtrl)}},
      {"ctrl and V", {K('V', kCtrl)}},
      {"shift and insert", {K(VK_INSERT, kShift)}},
      {"shift and delete", {K(VK_DELETE, kShift)}},
      {"ctrl and Z", {K('Z', kCtrl)}},
      {"backspace", {K(VK_BACK)}},
      {"delete", {K(VK_DELETE)}},
      {"typing", {T("look")}},
  };
  platform::headless::set_clipboard("pasted");
  for (const Case& c : edits) {
    SendMessageA(output_, EM_SETSEL, 0, -1);
    for (const Act& a : c.acts) {
      if (a.text.empty())
        platform::headless::press_chord(a.vk, a.mods);
      else
        platform::headless::type_text(a.text);
    }
    // Dispatched straight to the box, not through the loop that moves the focus.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) {
      m.hwnd = output_;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    EXPECT_EQ(platform::headless::text(output_), history) << c.what;
    EXPECT_EQ(platform::headless::clipboard(), "pasted") << c.what;
  }
  for (UINT msg : {WM_CUT, WM_CLEAR, WM_PASTE, WM_UNDO, EM_UNDO}) {
    SendMessageA(output_, EM_SETSEL, 0, -1);
    SendMessageA(output_, msg, 0, 0);
    EXPECT_EQ(platform::headless::text(output_), history) << msg;
  }
  EXPECT_FALSE(SendMessageA(output_, EM_CANUNDO, 0, 0));
  // Copying gives the text as the box holds it, no soft breaks, with its
  // "\r\n" as "\n" for other programs.
  SendMessageA(output_, EM_SETSEL, 0, -1);
  SendMessageA(output_, WM_COPY, 0, 0);
  std::string copied = history;
  for (size_t at; (at = copied.find("\r\n")) != std::string::npos;) copied.erase(at, 1);
  EXPECT_EQ(platform::headless::clipboard(), copied);
  SendMessageA(output_, EM_SETSEL, 2, 10);
  platform::headless::press_chord(VK_INSERT, kCtrl);
  MSG m;
  while (PeekMessageA(&m, output_, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(platform::headless::clipboard(), "histling");
}

// --- Through the game's loop ----------------------------------------------------------

// Ctrl+C pressed in the output box copies there, because the key is
// dispatched to the box it was taken for; the loop has already put the focus
// back on the input box, where the next keys go: a paste, then Enter reads
// the pasted line.
TEST_F(Edit, CopyInTheOutputBoxThenPasteIntoTheInputBox) {
  SetWindowTextA(output_, "You see an ugly goblin.\r\n");
  double_click(output_, cell(17, 0));
  ASSERT_EQ(GetFocus(), output_);
  act({K('C', kCtrl)});
  EXPECT_EQ(platform::headless::clipboard(), "goblin.");
  EXPECT_EQ(GetFocus(), input_);
  act({T("look "), K('V', kCtrl)});
  EXPECT_EQ(line_read_on_enter(), "look goblin.");
  EXPECT_EQ(platform::headless::text(output_), "You see an ugly goblin.\r\n");
}

// The Ctrl key's own press is a key for the loop too: pressed in the output
// box, it takes the focus back to the input box before C comes, and C then
// copies the input box's selection, as the system's loop would.
TEST_F(Edit, TheCtrlKeysOwnPressMovesTheFocusFirst) {
  SetWindowTextA(output_, "You see an ugly goblin.\r\n");
  double_click(output_, cell(17, 0));
  platform::headless::set_clipboard("before");
  act({K(VK_CONTROL), K('C', kCtrl)});
  EXPECT_EQ(GetFocus(), input_);
  EXPECT_EQ(platform::headless::clipboard(), "before");
}

// --- What the parent hears, and what it may do meanwhile -----------------------------

// A parent that keeps the notifications it hears and answers an EN_UPDATE of
// a text holding '!' by setting the box's text, as a program that checks
// what is typed does.
std::vector<std::string> g_heard;
LRESULT CALLBACK rewriting_parent(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COMMAND) {
    const HWND box = reinterpret_cast<HWND>(lparam);
    const std::string text = platform::headless::text(box);
    const WORD code = HIWORD(wparam);
    g_heard.push_back((code == EN_UPDATE ? "update " : code == EN_CHANGE ? "change " : "other ") +
                      text);
    if (code == EN_UPDATE && text.find('!') != std::string::npos) SetWindowTextA(box, "rewritten");
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

TEST_F(Edit, AParentThatChangesTheTextOnUpdateHasTheLastWord) {
  ASSERT_NE(register_class("rewriting", rewriting_parent), 0);
  HWND parent = CreateWindowExA(0, "rewriting", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, platform::headless::instance(), nullptr);
  struct Case {
    const char* what;
    DWORD style;
    std::vector<std::string> heard;  // after "ab" typed and the change that rewrites
  };
  // A one-line box tells of the text set in the handler before the change's
  // own EN_CHANGE; a multi-line box's WM_SETTEXT tells nothing.
  const std::vector<Case> cases = {
      {"one-line", WS_BORDER,
       {"update ab!", "update rewritten", "change rewritten", "change rewritten"}},
      {"multi-line", ES_MULTILINE | ES_AUTOVSCROLL, {"update ab!", "change rewritten"}},
  };
  enum class Change { Typed, Replaced, Pasted };
  for (const Case& c : cases) {
    for (Change change : {Change::Typed, Change::Replaced, Change::Pasted}) {
      SCOPED_TRACE(c.what + std::string(change == Change::Typed      ? " typed"
                                        : change == Change::Replaced ? " replaced"
                                                                     : " pasted"));
      HWND box = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 300, 60,
                                 parent, nullptr, platform::headless::instance(), nullptr);
      SetFocus(box);
      platform::headless::type_text("ab");
      GameBoxes::pump();  // the box keeps the focus
      g_heard.clear();
      if (change == Change::Typed) {
        platform::headless::type_text("!");
        GameBoxes::pump();  // the box keeps the focus
      } else if (change == Change::Replaced) {
        SendMessageA(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("!"));
      } else {
        platform::headless::set_clipboard("!");
        SendMessageA(box, WM_PASTE, 0, 0);
      }
      EXPECT_EQ(g_heard, c.heard);
      EXPECT_EQ(platform::headless::text(box), "rewritten");
      // The caret is where the text set left it, and the box goes on from there.
      EXPECT_EQ(SendMessageA(box, EM_GETSEL, 0, 0), 0);
      platform::headless::type_text("x");
      GameBoxes::pump();  // the box keeps the focus
      EXPECT_EQ(platform::headless::text(box), "xrewritten");
      DestroyWindow(box);
    }
  }
}

// After its WM_NCDESTROY, the last message a box gets, its text answers no
// more and every message is the default window procedure's; what a front
// end reads of it is nothing.
TEST_F(Edit, AfterNcDestroyTheBoxIsAPlainWindow) {
  for (HWND box : {input_, output_}) {
    SetWindowTextA(box, "hello\r\nthere");
    SendMessageA(box, EM_SETSEL, 1, 3);
    EXPECT_EQ(SendMessageA(box, WM_NCDESTROY, 0, 0), 0);
    EXPECT_EQ(GetWindowTextLengthA(box), 0);
    EXPECT_EQ(SendMessageA(box, EM_GETSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(box, EM_GETLIMITTEXT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(box, WM_CHAR, 'x', 0), 0);
    EXPECT_EQ(platform::edit_line_count(box), 0);
    EXPECT_EQ(platform::edit_row(box, 0).text, "");
    EXPECT_TRUE(SetWindowTextA(box, "plain"));
    EXPECT_EQ(platform::headless::text(box), "plain");
    EXPECT_EQ(SendMessageA(box, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("zz")), 0);
    EXPECT_EQ(platform::headless::text(box), "plain");
    // Destroyed, it gets WM_NCDESTROY again, harmlessly.
    EXPECT_TRUE(DestroyWindow(box));
  }
}

// --- The text's block of local memory (EM_GETHANDLE, EM_SETHANDLE) ----------------

// The box's own block is its text: given back, whether it was read through
// before the text changed or never, it leaves the text as it is now.
TEST_F(Edit, TheBoxGivenItsOwnHandleBackKeepsItsText) {
  struct Case {
    const char* what;
    bool read_first;  // locked and unlocked before the text changes
    bool replace;     // EM_REPLACESEL at the end, else WM_SETTEXT
  };
  for (const Case& c : {Case{"never read, set", false, false}, Case{"read, set", true, false},
                        Case{"never read, added to", false, true},
                        Case{"read, added to", true, true}}) {
    SCOPED_TRACE(c.what);
    const HWND box = create_output_box(main_);  // a box that has given out no handle yet
    SetWindowTextA(box, "first");
    const HLOCAL mem = reinterpret_cast<HLOCAL>(SendMessageA(box, EM_GETHANDLE, 0, 0));
    ASSERT_NE(mem, nullptr);
    if (c.read_first) {
      EXPECT_STREQ(static_cast<const char*>(LocalLock(mem)), "first");
      LocalUnlock(mem);
    }
    if (c.replace) {
      SendMessageA(box, EM_SETSEL, 5, 5);
      SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(" and a longer second"));
    } else {
      SetWindowTextA(box, "first and a longer second");
    }
    SendMessageA(box, EM_SETHANDLE, reinterpret_cast<WPARAM>(mem), 0);
    EXPECT_EQ(platform::headless::text(box), "first and a longer second");
    EXPECT_EQ(reinterpret_cast<HLOCAL>(SendMessageA(box, EM_GETHANDLE, 0, 0)), mem);
    EXPECT_STREQ(static_cast<const char*>(LocalLock(mem)), "first and a longer second");
    LocalUnlock(mem);
    DestroyWindow(box);
  }
}

// A fixed block (LPTR) is taken as the system's control takes it; its handle
// is its address, so when the text outgrows it the block moves and the box
// answers the new handle, and the old one names no block.
TEST_F(Edit, AFixedBlockTheTextOutgrowsMovesWithItsHandle) {
  const HLOCAL mem = LocalAlloc(LPTR, 6);
  ASSERT_NE(mem, nullptr);
  std::memcpy(LocalLock(mem), "fixed", 6);
  SendMessageA(output_, EM_SETHANDLE, reinterpret_cast<WPARAM>(mem), 0);
  EXPECT_EQ(platform::headless::text(output_), "fixed");
  EXPECT_EQ(reinterpret_cast<HLOCAL>(SendMessageA(output_, EM_GETHANDLE, 0, 0)), mem);

  const std::string longer = "fixed, and a text much longer than the block";
  SetWindowTextA(output_, longer.c_str());
  const HLOCAL moved = reinterpret_cast<HLOCAL>(SendMessageA(output_, EM_GETHANDLE, 0, 0));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, mem);
  const char* bytes = static_cast<const char*>(LocalLock(moved));
  EXPECT_EQ(static_cast<const void*>(bytes), static_cast<const void*>(moved));
  EXPECT_EQ(bytes, longer);
  EXPECT_GE(LocalSize(moved), longer.size() + 1);
  SetLastError(0);
  EXPECT_EQ(LocalSize(mem), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The box goes on with its block, and gives it back as its own.
  SendMessageA(output_, EM_SETHANDLE, reinterpret_cast<WPARAM>(moved), 0);
  EXPECT_EQ(platform::headless::text(output_), longer);
}

// --- What a drawing front end is told: the marks of windows to draw again -----------

// Every change a front end shows marks the window it shows in, and nothing
// else: a missing mark leaves the X11 window and the page showing an old
// picture, a stray one redraws the terminal's prompt for nothing.
TEST_F(Edit, EachChangeMarksTheWindowsThatShowIt) {
  using platform::Repaint;
  constexpr Repaint C = Repaint::Clean, D = Repaint::Changed, W = Repaint::Whole;
  struct Case {
    const char* what;
    void (*change)(HWND main, HWND input, HWND output);
    Repaint main, input, output;
  };
  const Case cases[] = {
      {"a key typed", [](HWND, HWND, HWND) { platform::headless::type_text("a"); }, C, D, C},
      {"a selection set", [](HWND, HWND input, HWND) { SendMessageA(input, EM_SETSEL, 0, 1); }, C,
       D, C},
      {"text appended",
       [](HWND, HWND, HWND output) {
         SendMessageA(output, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("more\r\n"));
       },
       C, C, D},
      {"the view scrolled",
       [](HWND, HWND, HWND output) { SendMessageA(output, EM_LINESCROLL, 0, 3); }, C, C, D},
      {"the focus moved", [](HWND, HWND, HWND output) { SetFocus(output); }, C, D, D},
      {"a font set",
       [](HWND, HWND input, HWND) {
         HFONT font = CreateFontA(20, 10, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, "Courier New");
         SendMessageA(input, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
       },
       C, W, C},
      {"a box hidden", [](HWND, HWND, HWND output) { ShowWindow(output, SW_HIDE); }, C, C, W},
      {"made read-only",
       [](HWND, HWND input, HWND) { SendMessageA(input, EM_SETREADONLY, TRUE, 0); }, C, W, C},
      {"the title set", [](HWND main, HWND, HWND) { SetWindowTextA(main, "another title"); }, D, C,
       C},
      {"only questions asked",
       [](HWND, HWND input, HWND output) {
         SendMessageA(input, EM_GETSEL, 0, 0);
         SendMessageA(output, EM_GETLINECOUNT, 0, 0);
         SetFocus(input);              // it has the focus already
         ShowWindow(output, SW_SHOW);  // and this is shown
       },
       C, C, C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "a line of the log\r\n";
    SetWindowTextA(output_, lines.c_str());
    pump();
    for (HWND h : {main_, input_, output_}) platform::validate_window(h);
    ASSERT_TRUE(platform::take_repaint_pending());
    ASSERT_FALSE(platform::take_repaint_pending());

    c.change(main_, input_, output_);
    pump();
    EXPECT_EQ(platform::take_repaint_pending(), c.main != C || c.input != C || c.output != C);
    EXPECT_EQ(platform::window_repaint(main_), c.main);
    EXPECT_EQ(platform::window_repaint(input_), c.input);
    EXPECT_EQ(platform::window_repaint(output_), c.output);
  }
}

// A new window is drawn whole; a front end's own mark (an exposed window)
// never lowers the core's, and only drawing clears it.
TEST_F(Edit, MarksStartWholeRiseAndClearOnlyWhenDrawn) {
  using platform::Repaint;
  EXPECT_EQ(platform::window_repaint(create_output_box(main_)), Repaint::Whole);
  platform::validate_window(input_);
  platform::invalidate_window(input_, Repaint::Whole);
  platform::headless::type_text("a");
  pump();
  EXPECT_EQ(platform::window_repaint(input_), Repaint::Whole);
  platform::validate_window(input_);
  EXPECT_EQ(platform::window_repaint(input_), Repaint::Clean);
  EXPECT_EQ(platform::window_repaint(nullptr), Repaint::Clean);
}

// A paint's walk: the windows marked, in creation order, with their marks;
// those drawn are clean after it, one the front end leaves (a hidden one)
// keeps its mark for a later walk, and a walk with nothing marked since the
// last looks at no window.
TEST_F(Edit, AWalkOverTheMarksClearsOnlyWhatWasDrawn) {
  using platform::Repaint;
  using Seen = std::vector<std::pair<HWND, Repaint>>;
  static Seen seen;
  static HWND left;
  const auto walk = [](HWND leave) {
    seen.clear();
    left = leave;
    const bool any = platform::draw_marked_windows([](HWND h, Repaint how) {
      seen.emplace_back(h, how);
      return h != left;
    });
    return std::pair{any, seen};
  };
  walk(nullptr);
  platform::invalidate_window(main_);
  platform::headless::type_text("a");
  pump();
  EXPECT_EQ(walk(input_),
            std::pair(true, Seen{{main_, Repaint::Whole}, {input_, Repaint::Changed}}));
  EXPECT_EQ(platform::window_repaint(main_), Repaint::Clean);
  EXPECT_EQ(platform::window_repaint(input_), Repaint::Changed);
  EXPECT_EQ(walk(nullptr), std::pair(false, Seen{}));
  platform::invalidate_window(output_, Repaint::Changed);
  EXPECT_EQ(walk(nullptr),
            std::pair(true, Seen{{input_, Repaint::Changed}, {output_, Repaint::Changed}}));
  for (HWND h : {main_, input_, output_}) EXPECT_EQ(platform::window_repaint(h), Repaint::Clean);
}

}  // namespace
