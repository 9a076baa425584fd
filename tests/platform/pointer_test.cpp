// The pointer through the queue and the EDIT controls' answers to it: where
// input is routed, double clicks, timers, caret placement, drags that scroll,
// the wheel, the scroll bar, the one-line box's sideways scroll, the context
// menu with its access keys and the desktop's paste. All without a display,
// through the headless front end and its virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "platform/window_state.h"
#include "tests/platform/game_boxes.h"

namespace {

using platform::kModControl;
using platform::kModShift;
using platform::ScrollBarPart;
using platform::Selection;

// The output box shows 310 / 16 = 19 lines; its scroll bar is the 17 pixels
// right of its 753-pixel client area, an arrow of 17 at each end.
class Pointer : public GameBoxes {
 protected:
  static constexpr int kVisible = 19;
  static constexpr int kBarX = 753 + 8;  // the middle of the scroll bar, client coordinates
  // Both lie well inside the arrows, which take y 0 to 16 and 293 to 309 of the 310-pixel height.
  static constexpr int kUpArrowY = 8, kDownArrowY = 310 - 8;

  // The virtual clock moves on, then what fell due is taken.
  void wait_ms(double ms) {
    // Time moves only by these calls, so the tests can check the millisecond before a timer is due
    // and the millisecond it is. A timer that is several periods late still comes once, so a test
    // that wants several ticks has to wait several times.
    platform::headless::advance_clock_ms(ms);
    pump();
  }
  // 40 lines "line 00" ... "line 39" and the empty one after them: 41 lines,
  // the last page from line 22; each line is 9 bytes with its "\r\n".
  void fill_output(int first_line) {
    std::string text;
    // The leading zero gives every line the same 7 characters. Offsets can then be computed:
    // column c of line n is at n * 9 + c, and the empty last line starts at 40 * 9 = 360.
    for (int i = 0; i < 40; ++i)
      text += "line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    SetWindowTextA(output_, text.c_str());
    // EM_LINESCROLL moves relative to the current view, so first_line comes out right because
    // setting the text has just put the view back at the top. Some tests call this repeatedly
    // without a new SetUp and rely on that.
    SendMessageA(output_, EM_LINESCROLL, 0, first_line);
    // A fatal assertion in a helper ends the helper, not the test that called it, so a wrong line
    // count is reported and the caller still runs on.
    ASSERT_EQ(platform::headless::line_count(output_), 41);
  }
  int first() const { return platform::headless::first_visible_line(output_); }
};

// --- Caret placement, double clicks ------------------------------------------------

TEST_F(Pointer, AClickPutsTheCaretAtTheNearestCharacterBoundary) {
  struct Case {
    const char* what;
    bool output;  // else the input box, holding "look at goblin"
    int first_line;
    POINT at;
    size_t caret;
  };
  const std::vector<Case> cases = {
      {"the first character", true, 0, cell(0, 0), 0},
      {"a character of the third line", true, 0, cell(3, 2), 2 * 9 + 3},
      {"the right half of a cell is the next boundary", true, 0, POINT{kMargin + 2 * 8 + 5, 8}, 3},
      {"past the end of a line: its end", true, 0, cell(50, 1), 9 + 7},
      {"a scrolled view: the line shown there", true, 5, cell(0, 0), 5 * 9},
      {"below the last line: the last line", true, 22, cell(1, 18), 360},
      {"the left margin: the start", true, 0, POINT{0, 8}, 0},
      {"the input box", false, 0, input_cell("look at goblin", 4), 4},
      {"past the input box's text", false, 0, input_cell("look at goblin", 60), 14},
  };
  for (const Case& c : cases) {
    SetUp();
    fill_output(c.first_line);
    SetWindowTextA(input_, "look at goblin");
    // Chosen after SetUp, so that the handle is that of this round's box.
    HWND box = c.output ? output_ : input_;
    click(box, c.at);
    // Both ends of the selection at the same offset mean a bare caret: a click leaves nothing
    // selected.
    EXPECT_EQ(sel(box), std::make_pair(DWORD(c.caret), DWORD(c.caret))) << c.what;
    EXPECT_EQ(GetFocus(), box) << c.what << ": a press gives the box the focus";
    // Placing the caret must not scroll, not even when the click lands in the last row shown.
    EXPECT_EQ(first(), c.first_line) << c.what;
  }
}

TEST_F(Pointer, ThePartsOutsideTheTextAreaPlaceNoCaret) {
  SetWindowTextA(input_, "look");
  // The caret is put at 2 and the focus elsewhere beforehand, so that a press wrongly taken by the
  // box would change one or the other.
  SendMessageA(input_, EM_SETSEL, 2, 2);
  SetFocus(output_);
  click(input_, POINT{-1, 8});  // on the input box's 1-pixel border
  EXPECT_EQ(GetFocus(), output_) << "a press on the border is no press in the box";
  EXPECT_EQ(sel(input_), std::make_pair(DWORD{2}, DWORD{2}));
  click(output_, POINT{kBarX, 150});  // the scroll bar, disabled: everything fits
  EXPECT_EQ(GetFocus(), output_);
  // The counter-check: a press in the text area of the same box does take the focus and place the
  // caret, so the position alone made the difference above.
  click(input_, input_cell("look", 1));
  EXPECT_EQ(GetFocus(), input_);
  EXPECT_EQ(sel(input_), std::make_pair(DWORD{1}, DWORD{1}));
}

TEST_F(Pointer, ASecondPressSoonAndNearIsADoubleClick) {
  SetWindowTextA(output_, "You see an ugly goblin.");
  struct Case {
    const char* what;
    double later_ms;  // the second press after the first
    int dx;           // pixels right of the first
    HWND first_box;   // where the first press was (null: the output box)
    bool word;
  };
  // Both limits are inclusive: 500 ms and 4 pixels still make a double click, 501 ms and 5 pixels
  // do not.
  const std::vector<Case> cases = {
      {"at once, at the same place", 0, 0, nullptr, true},
      {"within the double-click time", 500, 0, nullptr, true},
      {"after the double-click time", 501, 0, nullptr, false},
      {"near enough", 0, 4, nullptr, true},
      {"too far", 0, 5, nullptr, false},
      {"the first press on another window", 0, 0, input_, false},
  };
  ASSERT_EQ(GetDoubleClickTime(), 500u);
  for (const Case& c : cases) {
    platform::headless::advance_clock_ms(10000);  // no double click with the case before
    POINT p = cell(12, 0);                        // in "ugly"
    // Both boxes get a complete click, press and release, so the second press is not part of a
    // drag.
    click(c.first_box ? c.first_box : output_, c.first_box ? cell(1, 0) : p);
    platform::headless::advance_clock_ms(c.later_ms);
    // Even 5 pixels to the right the pointer is still over "ugly", which takes columns 11 to 14. A
    // missing word therefore comes from the distance between the presses and not from what is
    // under the second one.
    click(output_, POINT{p.x + c.dx, p.y});
    std::string selected(platform::edit_selected_text(output_));
    EXPECT_EQ(selected, c.word ? "ugly " : "") << c.what;  // the word and its blank
  }
  // A third press is a press again: the caret, no word.
  platform::headless::advance_clock_ms(10000);
  click(output_, cell(2, 0));
  click(output_, cell(2, 0));
  ASSERT_EQ(std::string(platform::edit_selected_text(output_)), "You ");
  // The first two presses are used up by the double click, so this one starts a new count although
  // it is just as soon and as near.
  click(output_, cell(2, 0));
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{2}, DWORD{2}));
}

// --- Drags that scroll ------------------------------------------------------------------

TEST_F(Pointer, DraggingPastTheOutputBoxScrollsALineAMoveAndATick) {
  fill_output(10);
  press(output_, cell(2, 5));  // line 15
  drag(output_, POINT{20, -20});
  EXPECT_EQ(first(), 9) << "the move above scrolls a line";
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{9 * 9 + 2}, DWORD{15 * 9 + 2}));
  wait_ms(99);
  EXPECT_EQ(first(), 9);
  wait_ms(1);
  EXPECT_EQ(first(), 8) << "and each tenth of a second held there another";
  // 250 ms cover two whole periods, yet the view moves by one line: the missed tick is not made up
  // for.
  wait_ms(250);
  EXPECT_EQ(first(), 7) << "a late timer comes once";
  drag(output_, cell(2, 3));
  wait_ms(300);
  EXPECT_EQ(first(), 7) << "inside the box nothing scrolls";
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{10 * 9 + 2}, DWORD{15 * 9 + 2}));
  drag(output_, POINT{20, 310 + 5});
  EXPECT_EQ(first(), 8) << "below the box it scrolls down";
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{15 * 9 + 2}, DWORD{27 * 9 + 2}));
  wait_ms(100);
  EXPECT_EQ(first(), 9);
  EXPECT_EQ(sel(output_), std::make_pair(DWORD{15 * 9 + 2}, DWORD{28 * 9 + 2}));
  // The primary selection is offered when the button goes up, not on each move. Otherwise every
  // step of the drag would replace what other programs can paste.
  EXPECT_EQ(platform::headless::clipboard_sets(Selection::Primary), 0);
  release(output_, POINT{20, 310 + 5});
  // Five tenths of a second would bring at least one more line if the drag's timer were still
  // running.
  wait_ms(500);
  EXPECT_EQ(first(), 9) << "the release ends it";
  EXPECT_EQ(GetCapture(), nullptr);
  // Offered with "\n" line ends, as other programs take them.
  std::string lines;
  for (int i = 15; i < 28; ++i) lines += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(platform::headless::clipboard(Selection::Primary), lines.substr(2) + "li");
}

TEST_F(Pointer, TheOneLineBoxFollowsTheCaretSideways) {
  // Ten columns of the 8-pixel font: (92 - 2 * 2 for the border - 2 * 4
  // for the font's margins) / 8; the text starts 5 pixels inside the border.
  HWND box = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10,
                             360, 92, 18, main_, nullptr, platform::headless::instance(), nullptr);
  // The columns are counted in the box's font, so it needs the same 8-pixel font as the output box
  // for the numbers below to hold.
  SendMessageA(box, WM_SETFONT, SendMessageA(output_, WM_GETFONT, 0, 0), FALSE);
  ASSERT_EQ(platform::edit_columns(box), 10);
  SetFocus(box);
  platform::headless::type_text("abcdefghijklmnopqrstuvwxyz");
  pump();
  // The caret is at 26 after the last letter, and a view of ten columns that ends there starts at
  // 26 - 10 = 16.
  EXPECT_EQ(platform::edit_first_visible_column(box), 16) << "typing: the view follows the caret";
  platform::headless::press_key(VK_HOME);
  pump();
  EXPECT_EQ(platform::edit_first_visible_column(box), 0);
  platform::headless::advance_clock_ms(1000);
  // Offset 3 becomes the fixed end of the drag. It is the end that the selection still has after
  // the release.
  press(box, cell(3, 0));
  EXPECT_EQ(platform::headless::caret(box), 3u);
  struct Step {
    const char* what;
    int x;        // where the pointer is dragged (client coordinates); -1000: stays
    double wait;  // then the clock moves on
    size_t caret;
    int first_column;
  };
  // The view starts at column 0 and shows ten. Past the right edge it moves to 1 and the caret to
  // 11, a tick later to 2 and 12. Back inside, x = 48 is 3 pixels into the sixth cell, less than
  // half of it, so the caret is at 2 + 5 = 7. Past the left edge the caret is at the first column
  // shown, and both stop at 0.
  const std::vector<Step> steps = {
      {"past the right edge: a column further", 90, 0, 11, 1},
      {"held there: a column a tick", -1000, 100, 12, 2},
      {"back inside: the character under it", 5 + 5 * 8 + 3, 100, 7, 2},
      {"past the left edge: a column back", -10, 0, 1, 1},
      {"held there", -1000, 100, 0, 0},
      {"and no further", -1000, 100, 0, 0},
  };
  for (const Step& s : steps) {
    // A step that stays posts no move at all, so whatever changes in it is the work of the timer.
    if (s.x != -1000) drag(box, POINT{s.x, 8});
    if (s.wait > 0) wait_ms(s.wait);
    EXPECT_EQ(platform::headless::caret(box), s.caret) << s.what;
    EXPECT_EQ(platform::edit_first_visible_column(box), s.first_column) << s.what;
  }
  release(box, POINT{-10, 8});
  EXPECT_EQ(sel(box), std::make_pair(DWORD{0}, DWORD{3}));
  // A click maps through the first column shown.
  platform::headless::press_key(VK_END);
  pump();
  platform::headless::advance_clock_ms(1000);
  // After End the view starts at column 16 again, so the first cell stands for offset 16 and not
  // for 0.
  click(box, cell(0, 0));
  EXPECT_EQ(platform::headless::caret(box), 16u);
}

// --- The wheel ----------------------------------------------------------------------------

TEST_F(Pointer, TheWheelScrollsThreeLinesANotch) {
  struct Case {
    const char* what;
    std::vector<int> turns;
    int first;
  };
  // WHEEL_DELTA is 120. A turn of 40 would be a line by proportion, but the box moves by whole
  // notches: 40 + 40 = 80 leaves the view at 10, and the third 40 completes the notch and moves it
  // three lines to 7. The ends clamp: 10 - 30 gives 0, and 10 + 30 gives 22, the start of the last
  // page of 41 - 19.
  const std::vector<Case> cases = {
      {"a notch away from the player: up", {WHEEL_DELTA}, 7},
      {"a notch towards: down", {-WHEEL_DELTA}, 13},
      {"two notches in one turn", {-2 * WHEEL_DELTA}, 16},
      {"thirds of a notch add up", {40, 40, 40}, 7},
      {"two thirds do nothing yet", {40, 40}, 10},
      {"no further than the top", {10 * WHEEL_DELTA}, 0},
      {"no further than the last page", {-10 * WHEEL_DELTA}, 22},
  };
  for (const Case& c : cases) {
    SetUp();
    fill_output(10);
    // The turns are queued together and taken by one pump, so none of them may be lost or replaced
    // by the next, as moves are.
    for (int delta : c.turns) platform::headless::wheel(output_, 200, 100, delta);
    pump();
    EXPECT_EQ(first(), c.first) << c.what;
    EXPECT_EQ(GetFocus(), input_) << c.what << ": the wheel moves no focus";
  }
  // Over the input box it scrolls nothing.
  platform::headless::wheel(input_, 100, 8, WHEEL_DELTA);
  pump();
  EXPECT_EQ(first(), 22);
}

// --- The scroll bar -----------------------------------------------------------------------

TEST_F(Pointer, AClickOnTheScrollBarScrollsByALineOrAPage) {
  // From line 10 of 41: the thumb is 278 * 19 / 41 = 128 pixels from y = 84.
  struct Case {
    const char* what;
    int start;
    int y;
    int first;
  };
  const std::vector<Case> cases = {
      {"the up arrow", 10, kUpArrowY, 9},
      {"the down arrow", 10, kDownArrowY, 11},
      {"the track above the thumb: a page up", 10, 30, 0},
      {"the track below the thumb: a page down", 10, 250, 22},
      {"a page from the top", 0, 250, kVisible},
      {"the up arrow at the top", 0, kUpArrowY, 0},
      {"the thumb: nothing", 10, 100, 10},
  };
  for (const Case& c : cases) {
    SetUp();
    fill_output(c.start);
    click(output_, POINT{kBarX, c.y});
    EXPECT_EQ(first(), c.first) << c.what;
    EXPECT_EQ(GetFocus(), input_) << c.what << ": the scroll bar takes no focus";
    // The pressed part is what a front end draws as held down, so it has to be back at none after
    // the release, also where the press moved nothing.
    EXPECT_EQ(platform::edit_scroll_bar(output_).pressed, ScrollBarPart::Nowhere) << c.what;
  }
}

TEST_F(Pointer, AHeldScrollBarButtonRepeatsAfterAPause) {
  fill_output(0);
  press(output_, POINT{kBarX, kDownArrowY});
  // The press itself scrolls at once, before any timer. The repeats come on top of it.
  EXPECT_EQ(first(), 1);
  EXPECT_EQ(platform::edit_scroll_bar(output_).pressed, ScrollBarPart::DownArrow);
  // One millisecond short of the pause, to pin the 400 ms exactly.
  wait_ms(399);
  EXPECT_EQ(first(), 1);
  wait_ms(1);
  EXPECT_EQ(first(), 2) << "the first repeat after 400 ms";
  wait_ms(50);
  EXPECT_EQ(first(), 3) << "then every 50 ms";
  wait_ms(50);
  EXPECT_EQ(first(), 4);
  release(output_, POINT{kBarX, kDownArrowY});
  EXPECT_EQ(platform::edit_scroll_bar(output_).pressed, ScrollBarPart::Nowhere);
  // Longer than the first pause as well as the repeat period, so a timer left running in either
  // state would show here.
  wait_ms(500);
  EXPECT_EQ(first(), 4) << "the release ends the repeat";

  // Paging stops once the thumb reaches the pointer, and goes on if the
  // pointer moves on.
  SetUp();
  fill_output(0);
  // 250 is below the thumb, which covers y 17 to 144 at the top of the text, so the press pages
  // down.
  press(output_, POINT{kBarX, 250});
  EXPECT_EQ(first(), kVisible);
  // 17 + 149 * 19 / 22 is 17 + 128 = 145 in whole numbers. The 127-pixel thumb then reaches to 272
  // and covers the pointer at 250, which is what stops the paging.
  ASSERT_EQ(platform::edit_scroll_bar(output_).thumb_top, 17 + 149 * kVisible / 22);
  wait_ms(400);
  EXPECT_EQ(first(), kVisible) << "the thumb is under the pointer now";
  // 290 is below the thumb's end again. The timer has kept running while there was nothing to do,
  // so the next page comes after the 50 ms of a repeat, not after a new pause of 400 ms.
  drag(output_, POINT{kBarX, 290});
  wait_ms(50);
  // 19 + 19 would be 38; the last page starts at 22.
  EXPECT_EQ(first(), 22);
  release(output_, POINT{kBarX, 290});
}

TEST_F(Pointer, DraggingTheThumbShowsTheLineItIsAt) {
  fill_output(0);
  // The thumb: 127 pixels from y = 17; it travels 276 - 127 = 149 pixels for
  // 22 lines. Taken 3 pixels below its top.
  press(output_, POINT{kBarX, 20});
  EXPECT_EQ(platform::edit_scroll_bar(output_).pressed, ScrollBarPart::Thumb);
  struct Step {
    int y;
    int first;
  };
  // The line follows from the distance to the press at y = 20: 75 pixels give 75 * 22 / 149 = 11,
  // and 7 pixels give 1. 309 and 400 are beyond the 149 pixels of travel and give 22; -50 gives 0.
  // The steps jump back and forth to show that the result depends on where the pointer is and not
  // on the moves before.
  for (Step s : {Step{20 + 75, 11}, Step{309, 22}, Step{400, 22}, Step{-50, 0}, Step{20 + 7, 1}}) {
    drag(output_, POINT{kBarX, s.y});
    EXPECT_EQ(first(), s.first) << "pointer at " << s.y;
  }
  drag(output_, POINT{kBarX - 300, 309});  // sideways off the bar: it still follows
  EXPECT_EQ(first(), 22);
  release(output_, POINT{kBarX - 300, 309});
  EXPECT_EQ(first(), 22);
  EXPECT_EQ(platform::edit_scroll_bar(output_).pressed, ScrollBarPart::Nowhere);
}

TEST_F(Pointer, TheScrollBarIsDisabledWhileEverythingFits) {
  SetWindowTextA(output_, "one line");
  platform::ScrollBarInfo b = platform::edit_scroll_bar(output_);
  EXPECT_TRUE(b.shown);
  // A thumb of length 0 marks the disabled bar. The bar itself stays shown, so the text width does
  // not change when the text outgrows the box.
  EXPECT_EQ(b.thumb_length, 0);
  EXPECT_EQ(b.x, 753);
  EXPECT_EQ(b.track_top, 17);
  // The track lies between the arrows: 310 - 17 = 293.
  EXPECT_EQ(b.track_bottom, 293);
  for (int y : {kUpArrowY, 150, kDownArrowY}) {
    click(output_, POINT{kBarX, y});
    EXPECT_EQ(first(), 0);
  }
  EXPECT_FALSE(platform::edit_scroll_bar(input_).shown) << "the input box has none";
}

TEST_F(Pointer, ScrollRequestsAsProgramsSendThem) {
  struct Case {
    WPARAM request;
    int first;
  };
  // The high word of a thumb request carries the line, and it is clamped like any other scroll: 30
  // becomes 22. SB_ENDSCROLL reports the end of a scroll and moves nothing.
  for (Case c :
       {Case{SB_LINEUP, 9}, Case{SB_LINEDOWN, 11}, Case{SB_PAGEUP, 0}, Case{SB_PAGEDOWN, 22},
        Case{SB_TOP, 0}, Case{SB_BOTTOM, 22}, Case{MAKEWPARAM(SB_THUMBPOSITION, 5), 5},
        Case{MAKEWPARAM(SB_THUMBTRACK, 30), 22}, Case{SB_ENDSCROLL, 10}}) {
    fill_output(10);
    SendMessageA(output_, WM_VSCROLL, c.request, 0);
    EXPECT_EQ(first(), c.first) << "request " << LOWORD(c.request);
  }
}

// The box tells its parent of a scroll from inside whatever scrolled it; a
// parent may destroy the box right there, on its `g_destroy_on`th EN_VSCROLL.
int g_destroy_on = 0;
LRESULT CALLBACK destroying_parent_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The count goes down for EN_VSCROLL alone, because && stops at the first false part. It is 0
  // once; further notices would make it negative, so a 0 after the scroll proves that exactly the
  // expected number arrived. The lparam of WM_COMMAND is the control that sent it.
  if (msg == WM_COMMAND && HIWORD(wparam) == EN_VSCROLL && --g_destroy_on == 0)
    DestroyWindow(reinterpret_cast<HWND>(lparam));
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

TEST_F(Pointer, AParentMayDestroyTheBoxWhenItScrolls) {
  ASSERT_NE(register_class("destroying parent", destroying_parent_proc), 0);
  // The pointer goes to the window under it: the game's window is out of the way.
  const WPARAM font = static_cast<WPARAM>(SendMessageA(output_, WM_GETFONT, 0, 0));
  DestroyWindow(main_);
  struct Case {
    const char* what;
    int destroy_on;
    std::function<void(HWND)> scroll;
  };
  const std::vector<Case> cases = {
      {"EM_SCROLL still answers the lines it moved", 1,
       [](HWND box) {
         // The low word is the number of lines moved, the high word TRUE. The answer has to be
         // worked out without touching the box again, which is already gone when its parent
         // returns from the notice.
         EXPECT_EQ(SendMessageA(box, EM_SCROLL, SB_PAGEDOWN, 0), MAKELPARAM(kVisible, TRUE));
       }},
      {"EM_LINESCROLL", 1, [](HWND box) { SendMessageA(box, EM_LINESCROLL, 0, 3); }},
      {"WM_VSCROLL", 1, [](HWND box) { SendMessageA(box, WM_VSCROLL, SB_LINEDOWN, 0); }},
      {"EM_SCROLLCARET", 1,
       [](HWND box) {
         SendMessageA(box, EM_SETSEL, 300, 300);
         SendMessageA(box, EM_SCROLLCARET, 0, 0);
       }},
      {"a key that moves the caret off the page", 1,
       [this](HWND box) {
         SetFocus(box);
         // Ctrl+End puts the caret at the end of the text, 40 lines down, so the view must follow
         // it.
         platform::headless::press_chord(VK_END, kModControl);
         pump();
       }},
      {"a drag below the box", 1,
       [this](HWND box) {
         press(box, cell(2, 5));
         platform::headless::drag(box, cell(2, 5).x, 320);
         pump();
         // The first move below the box already scrolls and destroys it. The wait then lets the
         // time of several drag ticks pass, none of which may reach the dead box.
         wait_ms(500);
       }},
      {"the wheel", 1,
       [this](HWND box) {
         platform::headless::wheel(box, cell(2, 5).x, cell(2, 5).y, -WHEEL_DELTA);
         pump();
       }},
      {"a held scroll bar arrow, on its first repeat", 2,
       [this](HWND box) {
         // The press scrolls once, which is the first notice and leaves the box alive. The repeat
         // 400 ms later is the second and destroys it from inside its own timer message.
         press(box, POINT{kBarX, kDownArrowY});
         wait_ms(500);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND parent = CreateWindowExA(0, "destroying parent", "", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400,
                                  nullptr, nullptr, platform::headless::instance(), nullptr);
    // Made anew for each case, as the one before was destroyed by its scroll.
    HWND box = create_output_box(parent);
    ASSERT_TRUE(parent && box);
    SendMessageA(box, WM_SETFONT, font, FALSE);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
    SetWindowTextA(box, text.c_str());
    // Set last, after the text is in, so that nothing done while preparing the box is counted.
    g_destroy_on = c.destroy_on;
    c.scroll(box);
    EXPECT_EQ(g_destroy_on, 0) << "the parent heard the scroll it destroys the box on";
    EXPECT_FALSE(IsWindow(box));
    // The parent outlives its box and has to go before the next case, or it would still lie under
    // the pointer.
    DestroyWindow(parent);
    pump();
  }
}

// --- The context menu -----------------------------------------------------------------------

constexpr UINT kMenuIds[] = {WM_UNDO, 0, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, 0, EM_SETSEL};

TEST_F(Pointer, TheContextMenuGreysWhatDoesNotApply) {
  struct Case {
    const char* what;
    bool output;
    std::string typed;  // into the input box, as keys
    int sel_from, sel_to;
    std::string clipboard;
    // Undo, Cut, Copy, Paste, Delete, Select All
    std::vector<bool> enabled;
  };
  // Copy needs a selection. Cut, Delete and Paste also need a box that can be changed, and Paste
  // needs text on the clipboard, so "x" there enables nothing in the read-only box. Undo needs
  // something typed. Select All is grey when there is no text or all of it is selected already.
  const std::vector<Case> cases = {
      {"the output box, nothing selected", true, "", 0, 0, "x", {0, 0, 0, 0, 0, 1}},
      {"the output box, all selected", true, "", 0, -1, "x", {0, 0, 1, 0, 0, 0}},
      {"the empty input box", false, "", 0, 0, "", {0, 0, 0, 0, 0, 0}},
      {"the empty input box, text to paste", false, "", 0, 0, "x", {0, 0, 0, 1, 0, 0}},
      {"typed text", false, "look", 4, 4, "", {1, 0, 0, 0, 0, 1}},
      {"typed text, part selected", false, "look", 0, 2, "", {1, 1, 1, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SetUp();
    SetWindowTextA(output_, "Demo ready.\r\n");
    // Typed as keys instead of set as text, because typing is what leaves something to undo. The
    // keys go to the input box, which has the focus after SetUp.
    platform::headless::type_text(c.typed);
    pump();
    HWND box = c.output ? output_ : input_;
    // From 0 to -1 selects everything, the usual meaning of these arguments.
    SendMessageA(box, EM_SETSEL, static_cast<WPARAM>(c.sel_from), c.sel_to);
    platform::headless::set_clipboard(c.clipboard);
    platform::headless::right_click(box, 100, 8);
    pump();
    // SetUp starts a new list of menus, so exactly one is there, the one this click asked for.
    ASSERT_EQ(platform::headless::menus().size(), 1u) << c.what;
    const platform::headless::MenuRecord& m = platform::headless::menus()[0];
    EXPECT_EQ(m.owner, box) << c.what;
    EXPECT_EQ(GetFocus(), box) << c.what << ": the box takes the focus for its menu";
    std::vector<bool> enabled;
    // Separators are left out, so the six flags line up with the six items of the table.
    for (const platform::headless::MenuEntry& item : m.items)
      if (!item.separator) enabled.push_back(item.enabled);
    EXPECT_EQ(enabled, c.enabled) << c.what;
  }
  // The items as the system's menu names them, with their access keys, and
  // where the menu was asked for: at the pointer, in the main window's client
  // area (the input box's client area starts at 11, 331).
  const platform::headless::MenuRecord& m = platform::headless::menus()[0];
  std::vector<std::string> labels;
  std::vector<UINT> ids;
  for (const platform::headless::MenuEntry& item : m.items) {
    labels.push_back(item.label);
    ids.push_back(item.id);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"&Undo", "", "Cu&t", "&Copy", "&Paste", "&Delete", "",
                                              "Select &All"}));
  EXPECT_EQ(ids, std::vector<UINT>(std::begin(kMenuIds), std::end(kMenuIds)));
  EXPECT_TRUE(m.items[1].separator && m.items[6].separator);
  // The click was at (100, 8) in the input box: 11 + 100 = 111 and 331 + 8 = 339.
  EXPECT_EQ(m.x, 111);
  EXPECT_EQ(m.y, 339);
}

TEST_F(Pointer, TheChosenMenuItemIsDone) {
  struct Case {
    const char* what;
    UINT id;   // the item chosen by the pointer, or
    char key;  // by its access key
    std::string text;
    DWORD sel_begin, sel_end;
    std::string clipboard, primary;
  };
  // "look at goblin" typed, "at" selected, "the " on the clipboard.
  const std::vector<Case> cases = {
      {"undo", WM_UNDO, 0, "", 0, 0, "the ", ""},
      {"cut", WM_CUT, 0, "look  goblin", 5, 5, "at", ""},
      {"copy", WM_COPY, 0, "look at goblin", 5, 7, "at", ""},
      {"paste", WM_PASTE, 0, "look the  goblin", 9, 9, "the ", ""},
      {"delete", WM_CLEAR, 0, "look  goblin", 5, 5, "the ", ""},
      {"select all", EM_SETSEL, 0, "look at goblin", 0, 14, "the ", "look at goblin"},
      {"dismissed", 0, 0, "look at goblin", 5, 7, "the ", ""},
      {"U for undo", 0, 'u', "", 0, 0, "the ", ""},
      {"T for cut", 0, 't', "look  goblin", 5, 5, "at", ""},
      {"C for copy", 0, 'c', "look at goblin", 5, 7, "at", ""},
      {"P for paste", 0, 'p', "look the  goblin", 9, 9, "the ", ""},
      {"D for delete", 0, 'd', "look  goblin", 5, 5, "the ", ""},
      {"A for select all", 0, 'a', "look at goblin", 0, 14, "the ", "look at goblin"},
      {"a capital letter too", 0, 'A', "look at goblin", 0, 14, "the ", "look at goblin"},
      {"a key of no item", 0, 'x', "look at goblin", 5, 7, "the ", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    platform::headless::type_text("look at goblin");
    pump();
    SendMessageA(input_, EM_SETSEL, 5, 7);
    platform::headless::set_clipboard("the ");
    // The answer is set before the click because the menu is opened and answered within the one
    // pump. A case with a key ignores its id.
    if (c.key)
      platform::headless::answer_menu_key(c.key);
    else
      platform::headless::answer_menu(c.id);
    platform::headless::right_click(input_, 50, 8);
    pump();
    EXPECT_EQ(platform::headless::text(input_), c.text) << c.what;
    EXPECT_EQ(sel(input_), std::make_pair(c.sel_begin, c.sel_end)) << c.what;
    EXPECT_EQ(platform::headless::clipboard(), c.clipboard) << c.what;
    EXPECT_EQ(platform::headless::clipboard(Selection::Primary), c.primary) << c.what;
  }
  // A greyed item does nothing, whether the front end reports it or its key.
  for (char key : {'\0', 't', 'd', 'u'}) {
    SetUp();
    SetWindowTextA(output_, "Demo ready.\r\n");
    SendMessageA(output_, EM_SETSEL, 0, 4);
    if (key)
      platform::headless::answer_menu_key(key);
    else
      platform::headless::answer_menu(WM_CUT);
    platform::headless::right_click(output_, 100, 8);
    pump();
    EXPECT_EQ(platform::headless::text(output_), "Demo ready.\r\n") << key;
    EXPECT_EQ(platform::headless::clipboard(), "") << key;
  }
  // Keys reach the menu as a front end reports them, answered by the core.
  SetUp();
  platform::headless::type_text("look at goblin");
  pump();
  SendMessageA(input_, EM_SETSEL, 5, 7);
  const platform::MenuInput down{.vk = VK_DOWN}, enter{.vk = VK_RETURN, .ch = 13};
  // Items count with their separators: the three Downs light 0, 2 and 3, passing over the
  // separator at 1.
  platform::headless::answer_menu_inputs({down, down, down, enter});
  platform::headless::right_click(input_, 50, 8);
  pump();
  EXPECT_EQ(platform::headless::clipboard(), "at") << "Undo, Cut, then Copy lit";
  ASSERT_EQ(platform::headless::menus().size(), 1u);
  // The record keeps the item lit at the end, so the route of the keys can be checked as well as
  // the command.
  EXPECT_EQ(platform::headless::menus()[0].highlighted, 3);
  EXPECT_EQ(platform::headless::menus()[0].chosen, UINT{WM_COPY});
}

TEST(MenuLabels, AccessKeysAreTheMarkedLetters) {
  struct Case {
    const char* label;
    std::string text;
    int underlined;
  };
  // The position is one in the shown text, after the marks are gone. In "Fish && &Chips" the
  // doubled mark becomes a plain "&" and the C is at 7. Of two marks the first counts and both
  // disappear; a mark at the very end has no letter to mark and stays as text.
  for (Case c : {Case{"&Undo", "Undo", 0}, Case{"Select &All", "Select All", 7},
                 Case{"Cu&t", "Cut", 2}, Case{"Fish && &Chips", "Fish & Chips", 7},
                 Case{"Plain", "Plain", -1}, Case{"Trailing&", "Trailing&", -1},
                 Case{"&First &Second", "First Second", 0}, Case{nullptr, "", -1}}) {
    // A value no case expects, so a call that leaves it unset fails even where the answer is -1.
    int underlined = 99;
    EXPECT_EQ(platform::menu_label_text(c.label, &underlined), c.text) << c.text;
    EXPECT_EQ(underlined, c.underlined) << c.text;
  }
}

// What each front end's menu does with the player's input: a sequence of
// inputs and the answer to the last of them, the highlight carried between
// them as a front end carries it.
TEST(MenuAnswers, KeysAndThePointerHighlightChooseOrDismiss) {
  using Input = platform::MenuInput;
  using Kind = platform::MenuInput::Kind;
  using platform::MenuAction;
  // The EDIT's menu with Undo, Copy, Paste and Select All enabled.
  const platform::MenuItem edit[] = {
      {WM_UNDO, "&Undo", true, false},   {0, nullptr, false, true},
      {WM_CUT, "Cu&t", false, false},    {WM_COPY, "&Copy", true, false},
      {WM_PASTE, "&Paste", true, false}, {WM_CLEAR, "&Delete", false, false},
      {0, nullptr, false, true},         {EM_SETSEL, "Select &All", true, false}};
  // A key shared by an enabled and a greyed item.
  const platform::MenuItem shared[] = {{1, "&Copy", true, false},
                                       {0, nullptr, false, true},
                                       {2, "&Cut", false, false},
                                       {3, "Select &All", true, false}};
  const platform::MenuItem digits[] = {{1, "&1 One", true, false}, {2, "&2 Two", true, false}};
  // A key with the character it types, if it has one: Enter, the arrows and Escape go through
  // here.
  auto key = [](UINT vk) {
    return Input{.kind = Kind::Key, .vk = vk, .ch = platform::char_for_vk(vk)};
  };
  // The other way round: from the character to its key, for the access keys.
  auto ch = [](char c) {
    return Input{.kind = Kind::Key,
                 .vk = platform::vk_for_char(static_cast<unsigned char>(c)),
                 .ch = static_cast<unsigned char>(c)};
  };
  // Without a character, as Alt alone must be enough to end the menu.
  auto alt = [](UINT vk) { return Input{.kind = Kind::Key, .vk = vk, .alt = true}; };
  // Item -1 stands for a place off the menu.
  auto over = [](int item) { return Input{.kind = Kind::Over, .item = item}; };
  auto release = [](int item) { return Input{.kind = Kind::Release, .item = item}; };
  // Another form of the same chord: here the character is the control code 3 that Ctrl+C types,
  // without the ctrl flag. Both forms must leave the menu as it is.
  const Input ctrl_c{.kind = Kind::Key, .vk = 'C', .ch = 3};
  // As a front end reports them: the key's own character, and Ctrl held.
  auto ctrl = [](char c) {
    return Input{.kind = Kind::Key,
                 .vk = platform::vk_for_char(static_cast<unsigned char>(c)),
                 .ch = static_cast<unsigned char>(c),
                 .ctrl = true};
  };
  const Input outside{.kind = Kind::PressOutside};
  struct Case {
    const char* what;
    // A view of one of the arrays above, which live until the end of the test.
    std::span<const platform::MenuItem> items;
    std::vector<Input> inputs;
    MenuAction action;
    int item;
    UINT id;
  };
  // The keyboard and the pointer differ: the arrows light greyed items and skip just the
  // separators, while the pointer over a greyed item leaves nothing lit. Choosing a greyed item by
  // key ends the menu, but releasing the button on it keeps the menu open. With the shared key,
  // "c" belongs to items 0 and 2, so it lights 0, then 2, then 0 again and chooses neither,
  // although one of them is grey.
  const std::vector<Case> cases = {
      {"Down lights the first item", edit, {key(VK_DOWN)}, MenuAction::Highlight, 0, 0},
      {"Down skips separators, not greyed items",
       edit,
       {key(VK_DOWN), key(VK_DOWN)},
       MenuAction::Highlight,
       2,
       0},
      {"Up lights a greyed item too", edit, {key(VK_UP), key(VK_UP)}, MenuAction::Highlight, 5, 0},
      {"Up from none lights the last", edit, {key(VK_UP)}, MenuAction::Highlight, 7, 0},
      {"round the top", edit, {key(VK_DOWN), key(VK_UP)}, MenuAction::Highlight, 7, 0},
      {"round the bottom", edit, {key(VK_UP), key(VK_DOWN)}, MenuAction::Highlight, 0, 0},
      {"Enter chooses the lit item",
       edit,
       {key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)},
       MenuAction::Choose,
       3,
       WM_COPY},
      {"Enter on a lit greyed item ends the menu",
       edit,
       {key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)},
       MenuAction::Dismiss,
       -1,
       0},
      {"Enter with none lit ends the menu", edit, {key(VK_RETURN)}, MenuAction::Dismiss, -1, 0},
      {"Space chooses as Enter does",
       edit,
       {key(VK_DOWN), key(VK_SPACE)},
       MenuAction::Choose,
       0,
       WM_UNDO},
      {"Space on a greyed item ends the menu",
       edit,
       {key(VK_DOWN), key(VK_DOWN), key(VK_SPACE)},
       MenuAction::Dismiss,
       -1,
       0},
      {"Escape", edit, {key(VK_DOWN), key(VK_ESCAPE)}, MenuAction::Dismiss, -1, 0},
      {"Alt", edit, {key(VK_DOWN), key(VK_MENU)}, MenuAction::Dismiss, -1, 0},
      {"F10", edit, {key(VK_F10)}, MenuAction::Dismiss, -1, 0},
      {"a letter with Alt held", edit, {alt('C')}, MenuAction::Dismiss, -1, 0},
      {"an access key chooses its item", edit, {ch('c')}, MenuAction::Choose, 3, WM_COPY},
      {"in either case", edit, {ch('A')}, MenuAction::Choose, 7, EM_SETSEL},
      {"a greyed item's key ends the menu",
       edit,
       {key(VK_DOWN), ch('t')},
       MenuAction::Dismiss,
       -1,
       0},
      {"a key of no item does nothing", edit, {key(VK_DOWN), ch('x')}, MenuAction::Highlight, 0, 0},
      {"nor does Ctrl with a letter", edit, {ctrl_c}, MenuAction::Highlight, -1, 0},
      {"nor a letter with Ctrl held", edit, {ctrl('c')}, MenuAction::Highlight, -1, 0},
      {"a digit can be an access key", digits, {ch('2')}, MenuAction::Choose, 1, 2},
      {"but not with Ctrl held", digits, {ctrl('2')}, MenuAction::Highlight, -1, 0},
      {"Ctrl leaves Enter its meaning",
       edit,
       {key(VK_DOWN), Input{.kind = Kind::Key, .vk = VK_RETURN, .ch = 13, .ctrl = true}},
       MenuAction::Choose,
       0,
       WM_UNDO},
      {"nor an arrow sideways", edit, {key(VK_DOWN), key(VK_RIGHT)}, MenuAction::Highlight, 0, 0},
      {"a shared key lights the first of its items",
       shared,
       {ch('c')},
       MenuAction::Highlight,
       0,
       0},
      {"then the next, greyed or not", shared, {ch('c'), ch('c')}, MenuAction::Highlight, 2, 0},
      {"and round again", shared, {ch('c'), ch('c'), ch('C')}, MenuAction::Highlight, 0, 0},
      {"Enter on a greyed item lit by its key ends the menu",
       shared,
       {ch('c'), ch('c'), key(VK_RETURN)},
       MenuAction::Dismiss,
       -1,
       0},
      {"the arrows leave the greyed item",
       shared,
       {ch('c'), ch('c'), key(VK_DOWN)},
       MenuAction::Highlight,
       3,
       0},
      {"the pointer lights an enabled item", edit, {over(4)}, MenuAction::Highlight, 4, 0},
      {"not a greyed one", edit, {over(4), over(5)}, MenuAction::Highlight, -1, 0},
      {"nor a separator", edit, {over(4), over(6)}, MenuAction::Highlight, -1, 0},
      {"off the menu, nothing is lit", edit, {over(4), over(-1)}, MenuAction::Highlight, -1, 0},
      {"a release chooses", edit, {over(4), release(4)}, MenuAction::Choose, 4, WM_PASTE},
      {"not a greyed item", edit, {over(4), release(5)}, MenuAction::Highlight, 4, 0},
      {"nor off the menu", edit, {over(4), release(-1)}, MenuAction::Highlight, 4, 0},
      {"Enter after the pointer",
       edit,
       {over(7), key(VK_RETURN)},
       MenuAction::Choose,
       7,
       EM_SETSEL},
      {"a press outside", edit, {over(4), outside}, MenuAction::Dismiss, -1, 0},
  };
  for (const Case& c : cases) {
    int highlighted = -1;
    platform::MenuAnswer a{MenuAction::Highlight, -1, 0};
    for (const Input& input : c.inputs) {
      // Once an answer chooses or dismisses, a front end closes its menu, so no case may have
      // inputs after that. The starting value above lets the first input pass.
      ASSERT_EQ(a.action, MenuAction::Highlight) << c.what << ": ended early";
      a = platform::menu_answer(c.items, highlighted, input);
      // The lit item is the one thing carried over: menu_answer is given it each time and keeps no
      // state of its own.
      highlighted = a.item;
    }
    // Action, item and id are compared together, so a dismissed menu must also report no item and
    // id 0.
    EXPECT_EQ(a, (platform::MenuAnswer{c.action, c.item, c.id})) << c.what;
  }
  // A menu of separators lights none; one of greyed items lights them.
  const platform::MenuItem greyed[] = {{1, "&Copy", false, false}, {0, nullptr, false, true}};
  EXPECT_EQ(platform::menu_answer(greyed, -1, key(VK_DOWN)).item, 0);
  const platform::MenuItem separators[] = {{0, nullptr, false, true}, {0, nullptr, false, true}};
  // The search for the next item has to end after one round, even if there is none to find.
  EXPECT_EQ(platform::menu_answer(separators, -1, key(VK_DOWN)).item, -1);
}

// --- What front ends draw --------------------------------------------------------------

TEST_F(Pointer, EachRowShowsItsLineWithTheSelectionAndTheCaretOnIt) {
  struct Row {
    // A pointer to the handle, so that a row can name a box variable and also a null handle.
    HWND* box;
    int row;
    const char* text;
    // Columns within the row, with -1 for none. The end is exclusive.
    long sel_from, sel_to, caret;
  };
  auto check = [](std::initializer_list<Row> rows) {
    for (const Row& r : rows) {
      platform::EditRow got = platform::edit_row(*r.box, r.row);
      EXPECT_EQ(got.text, r.text) << "row " << r.row;
      EXPECT_EQ(got.sel_from, r.sel_from) << "row " << r.row;
      EXPECT_EQ(got.sel_to, r.sel_to) << "row " << r.row;
      EXPECT_EQ(got.caret, r.caret) << "row " << r.row;
    }
  };
  fill_output(0);
  // From "line 01" column 5 to "line 02" column 2; the caret only where the
  // focus is.
  SendMessageA(output_, EM_SETSEL, 9 + 5, 18 + 2);
  check({{&output_, 0, "line 00", -1, -1, -1},
         {&output_, 1, "line 01", 5, 7, -1},
         {&output_, 2, "line 02", 0, 2, -1}});
  SetFocus(output_);
  check({{&output_, 2, "line 02", 0, 2, 2}, {&output_, 3, "line 03", -1, -1, -1}});
  // The rows follow the view; past the text they are empty.
  fill_output(22);
  check({{&output_, 0, "line 22", -1, -1, -1},
         {&output_, 17, "line 39", -1, -1, -1},
         {&output_, 18, "", -1, -1, -1},
         {&output_, 19, "", -1, -1, -1},
         {&output_, -1, "", -1, -1, -1}});
  // A line broken without a blank: the caret at the break is on the next
  // line, which starts there. 93 columns fit beside the scroll bar, and a
  // word is cut one short of them.
  SetWindowTextA(output_, std::string(200, 'x').c_str());
  // Offset 92 is the end of the first row as well as the start of the second. It must be reported
  // once, or two carets would be drawn.
  SendMessageA(output_, EM_SETSEL, 92, 92);
  check({{&output_, 0, std::string(92, 'x').c_str(), -1, -1, -1},
         {&output_, 1, std::string(92, 'x').c_str(), -1, -1, 0},
         {&output_, 2, std::string(16, 'x').c_str(), -1, -1, -1}});
  // The one-line box has one row.
  SetWindowTextA(input_, "look at goblin");
  SetFocus(input_);
  SendMessageA(input_, EM_SETSEL, 5, 7);
  check({{&input_, 0, "look at goblin", 5, 7, 7}, {&input_, 1, "", -1, -1, -1}});
  HWND gone = nullptr;
  // A null window gives an empty row with nothing selected and no caret.
  check({{&gone, 0, "", -1, -1, -1}});
}

// --- The desktop's paste --------------------------------------------------------------------

TEST_F(Pointer, TheDesktopsPasteComesInOrderWithTheKeys) {
  platform::headless::type_text("ab");
  platform::headless::paste(input_, "X\r\nY");  // the one-line box takes the first line
  platform::headless::type_text("c");
  // With no window named, the target is looked up when the paste is taken. The input box has the
  // focus then.
  platform::headless::paste(nullptr, "Z");  // the focus when taken
  EXPECT_EQ(platform::headless::text(input_), "") << "nothing is pasted before it is taken";
  pump();
  // The pastes keep their place among the keys: "ab", the "X" before the line break, "c", then
  // "Z".
  EXPECT_EQ(platform::headless::text(input_), "abXcZ");
  platform::headless::paste(output_, "nothing");
  pump();
  EXPECT_EQ(platform::headless::text(output_), "") << "the read-only box takes no paste";
  // A paste for a window that goes is dropped with it.
  HWND box = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, main_, nullptr,
                             platform::headless::instance(), nullptr);
  platform::headless::paste(box, "gone");
  // The paste is still waiting when its window goes. It must not fall to the box with the focus
  // instead, which the text below checks.
  DestroyWindow(box);
  pump();
  EXPECT_EQ(platform::headless::text(input_), "abXcZ");
  // Of a longer paste the core takes kMaxPasteBytes, whatever the box's limit.
  HWND big = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 100, 100,
                             main_, nullptr, platform::headless::instance(), nullptr);
  // The box's own limit is raised far above the length of the paste, so that the cut at
  // kMaxPasteBytes cannot come from the box.
  SendMessageA(big, EM_LIMITTEXT, 4 * platform::kMaxPasteBytes, 0);
  platform::headless::paste(big, std::string(platform::kMaxPasteBytes + 100, 'x'));
  pump();
  EXPECT_EQ(platform::headless::text(big).size(), platform::kMaxPasteBytes);
}

// The middle button pastes the last selection at the caret of the box under
// it, as X programs paste their primary selection; a read-only box takes none.
TEST_F(Pointer, TheMiddleButtonPastesTheLastSelection) {
  auto middle_click = [](HWND box, int x, int y) {
    // post_pointer takes points in the main window's client area, so the box's origin is added to
    // the point within the box.
    const POINT o = platform::window_client_origin(box);
    platform::post_pointer(WM_MBUTTONDOWN, o.x + x, o.y + y, MK_MBUTTON);
    platform::post_pointer(WM_MBUTTONUP, o.x + x, o.y + y, 0);
  };
  platform::headless::set_clipboard("the ", Selection::Primary);
  // The two selections hold different texts, so the result tells which of them was pasted.
  platform::headless::set_clipboard("clipboard");
  platform::headless::type_text("look at goblin");
  pump();
  SendMessageA(input_, EM_SETSEL, 8, 8);
  // The pointer is near column 6, the caret at 8. The text goes in at the caret, before "goblin",
  // and not where the pointer is.
  middle_click(input_, 50, 8);
  pump();
  EXPECT_EQ(platform::headless::text(input_), "look at the goblin");
  SetWindowTextA(output_, "Demo ready.\r\n");
  middle_click(output_, 50, 8);
  pump();
  EXPECT_EQ(platform::headless::text(output_), "Demo ready.\r\n") << "the read-only box";
  platform::headless::set_clipboard("", Selection::Primary);
  middle_click(input_, 50, 8);
  pump();
  EXPECT_EQ(platform::headless::text(input_), "look at the goblin")
      << "an empty selection pastes nothing";
}

// --- The queue: routing, double clicks, timers, capture ---------------------------------------

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  POINT at;
};
std::vector<Seen> g_seen;

LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // These two come as by-products of finding the window and of changing the capture. Recording
  // them would blur the sequences of input the tests compare.
  if (msg != WM_NCHITTEST && msg != WM_CAPTURECHANGED)
    g_seen.push_back(
        {hwnd, msg, wparam,
         POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))}});
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test left behind, the window classes too, as the same names are
    // registered again below.
    platform::headless::reset();
    g_seen.clear();
    for (auto [name, style] : {std::pair{"plain", 0u}, std::pair{"clicks", UINT{CS_DBLCLKS}}}) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.style = style;
      wc.lpfnWndProc = recording_proc;
      wc.lpszClassName = name;
      ASSERT_NE(RegisterClassExA(&wc), 0);
    }
    main_ = CreateWindowExA(WS_EX_CLIENTEDGE, "plain", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            800, 400, nullptr, nullptr, nullptr, nullptr);
    // A child with a border and a scroll bar at (10, 10), 200 by 100.
    child_ = CreateWindowExA(0, "clicks", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 10,
                             10, 200, 100, main_, nullptr, nullptr, nullptr);
    plain_child_ = CreateWindowExA(0, "plain", "", WS_CHILD | WS_VISIBLE, 300, 10, 100, 100, main_,
                                   nullptr, nullptr, nullptr);
    // Creating the windows has sent them messages as well; the tests should see just what comes
    // afterwards.
    g_seen.clear();
  }
  std::vector<Seen> take() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) DispatchMessageA(&m);
    std::vector<Seen> out;
    // The swap hands the list over and leaves an empty one for the next call.
    out.swap(g_seen);
    return out;
  }
  HWND main_ = nullptr, child_ = nullptr, plain_child_ = nullptr;
};

TEST_F(Queue, PointerInputGoesToTheWindowUnderItInItsCoordinates) {
  struct Case {
    const char* what;
    int x, y;  // in the main window's client area
    HWND hwnd;
    UINT msg;
    WPARAM wparam;
    POINT at;
  };
  // With its 1-pixel border the child's client area starts at (11, 11), so (20, 30) becomes (9,
  // 19). It is 200 - 2 - 17 = 181 pixels wide, which makes x = 191 the last client column, 180.
  // Presses on the frame come as non-client messages: the point stays as given, and the wparam
  // names the part hit.
  const std::vector<Case> cases = {
      {"the child's client area", 20, 30, child_, WM_LBUTTONDOWN, MK_LBUTTON, {9, 19}},
      {"the child's border", 10, 30, child_, WM_NCLBUTTONDOWN, HTBORDER, {10, 30}},
      {"the child's scroll bar", 200, 30, child_, WM_NCLBUTTONDOWN, HTVSCROLL, {200, 30}},
      {"just left of its scroll bar", 191, 30, child_, WM_LBUTTONDOWN, MK_LBUTTON, {180, 19}},
      {"a child without a frame", 300, 10, plain_child_, WM_LBUTTONDOWN, MK_LBUTTON, {0, 0}},
      {"no child there: the main window", 250, 200, main_, WM_LBUTTONDOWN, MK_LBUTTON, {250, 200}},
  };
  for (const Case& c : cases) {
    // Longer than the double-click time, so every press counts as a first one.
    platform::headless::advance_clock_ms(1000);
    platform::post_pointer(WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
    std::vector<Seen> seen = take();
    ASSERT_EQ(seen.size(), 1u) << c.what;
    EXPECT_EQ(seen[0].hwnd, c.hwnd) << c.what;
    EXPECT_EQ(seen[0].msg, c.msg) << c.what;
    EXPECT_EQ(seen[0].wparam, c.wparam) << c.what;
    EXPECT_EQ(seen[0].at.x, c.at.x) << c.what;
    EXPECT_EQ(seen[0].at.y, c.at.y) << c.what;
  }
  // The wheel keeps the point as given.
  platform::post_wheel(20, 30, -WHEEL_DELTA, MK_SHIFT);
  std::vector<Seen> seen = take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].hwnd, child_);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_MOUSEWHEEL));
  // The turn is the signed high word of the wparam; the low word holds the keys and buttons.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen[0].wparam), -WHEEL_DELTA);
  EXPECT_EQ(LOWORD(seen[0].wparam), MK_SHIFT);
  EXPECT_EQ(seen[0].at.x, 20);
  EXPECT_EQ(platform::key_modifiers(), kModShift) << "the key state follows the pointer's";
}

TEST_F(Queue, TheCaptureTakesThePointerWhereverItIs) {
  EXPECT_EQ(SetCapture(child_), nullptr);
  EXPECT_EQ(GetCapture(), child_);
  // x = 350 is over plain_child_, which would get the move if there were no capture.
  platform::post_pointer(WM_MOUSEMOVE, 350, 50, MK_LBUTTON);  // over the other child
  platform::post_pointer(WM_LBUTTONUP, 5, 500, 0);            // outside the main window
  std::vector<Seen> seen = take();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].hwnd, child_);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(seen[0].at.x, 350 - 11);
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_LBUTTONUP));
  // The point is still relative to the captured window, so it can be negative: 5 - 11 = -6.
  EXPECT_EQ(seen[1].at.x, 5 - 11);
  EXPECT_EQ(seen[1].at.y, 500 - 11);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  // A window that goes takes its capture with it.
  SetCapture(plain_child_);
  DestroyWindow(plain_child_);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Queue, MovesFedOneAfterAnotherArriveAsTheLastOne) {
  platform::post_pointer(WM_MOUSEMOVE, 20, 30, MK_LBUTTON);
  platform::post_pointer(WM_MOUSEMOVE, 25, 35, MK_LBUTTON);
  // The release stands between the second and the third move. Moves merge only with a neighbour in
  // the queue, so the last one stays behind the release and a drag ends where the button went up.
  platform::post_pointer(WM_LBUTTONUP, 25, 35, 0);
  platform::post_pointer(WM_MOUSEMOVE, 26, 36, 0);
  std::vector<Seen> seen = take();
  ASSERT_EQ(seen.size(), 3u);
  // The first of the two moves, at x = 20, has been replaced by the second.
  EXPECT_EQ(seen[0].at.x, 25 - 11);
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(seen[2].at.x, 26 - 11);
}

TEST_F(Queue, DoubleClicksOnlyForClassesThatAskForThem) {
  for (int round = 0; round < 2; ++round) {
    const bool clicks = round == 0;
    const int x = clicks ? 50 : 350;
    platform::headless::advance_clock_ms(1000);
    // Three clicks in a row: the second press may be a double click, while the third starts over.
    for (int i = 0; i < 3; ++i) {
      platform::post_pointer(WM_LBUTTONDOWN, x, 50, MK_LBUTTON);
      platform::post_pointer(WM_LBUTTONUP, x, 50, 0);
    }
    std::vector<UINT> msgs;
    for (const Seen& s : take()) msgs.push_back(s.msg);
    const UINT second = clicks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    EXPECT_EQ(msgs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP,
                                       WM_LBUTTONDOWN, WM_LBUTTONUP}))
        << (clicks ? "CS_DBLCLKS" : "no CS_DBLCLKS");
  }
  // The right button has its own.
  platform::headless::advance_clock_ms(1000);
  platform::post_pointer(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
  // The left press at the same place and time is no first half for the right button; the next
  // right press completes the pair.
  platform::post_pointer(WM_RBUTTONDOWN, 50, 50, MK_RBUTTON);
  platform::post_pointer(WM_RBUTTONDOWN, 50, 50, MK_RBUTTON);
  std::vector<UINT> msgs;
  for (const Seen& s : take()) msgs.push_back(s.msg);
  EXPECT_EQ(msgs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}));
}

TEST_F(Queue, TimersComeWhenDueAndNothingElseWaits) {
  EXPECT_EQ(SetTimer(child_, 7, 100, nullptr), 7u);
  EXPECT_TRUE(take().empty());
  // The timer is already due when the message is posted, and still comes after it: WM_TIMER is
  // made when nothing else is waiting.
  platform::headless::advance_clock_ms(100);
  PostMessageA(child_, WM_USER, 0, 0);
  std::vector<Seen> seen = take();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_USER)) << "what is posted comes first";
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(seen[1].hwnd, child_);
  EXPECT_EQ(seen[1].wparam, 7u);
  EXPECT_TRUE(take().empty()) << "once a period";
  // Ten periods go by and one message comes, so a program that was held up is not flooded.
  platform::headless::advance_clock_ms(1000);
  EXPECT_EQ(take().size(), 1u) << "a late timer comes once";
  // Setting it again starts a new period of the new length.
  SetTimer(child_, 7, 300, nullptr);
  // 200 ms would be enough for the old period of 100, so silence here shows that the new length
  // replaced it.
  platform::headless::advance_clock_ms(200);
  EXPECT_TRUE(take().empty());
  platform::headless::advance_clock_ms(100);
  EXPECT_EQ(take().size(), 1u);
  EXPECT_TRUE(KillTimer(child_, 7));
  // The second call finds no such timer and says so.
  EXPECT_FALSE(KillTimer(child_, 7));
  platform::headless::advance_clock_ms(1000);
  EXPECT_TRUE(take().empty()) << "killed";
  // A window's timers go with it; a timer needs a window.
  SetTimer(plain_child_, 1, 10, nullptr);
  DestroyWindow(plain_child_);
  // Destroying the window has sent it messages of its own, which are not what this checks.
  g_seen.clear();
  platform::headless::advance_clock_ms(1000);
  EXPECT_TRUE(take().empty());
  // The handle no longer names a window, so no timer is set and the answer is 0.
  EXPECT_EQ(SetTimer(plain_child_, 1, 10, nullptr), 0u);
}

}  // namespace
