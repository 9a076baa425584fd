// What a drawing front end keeps of the rows of a box it showed
// (platform/shown_rows): the rows that changed go to be drawn, with what
// they show now, and the others not; comparing a row in view with what was
// shown copies nothing, since every draw of every box compares all its rows.
#include "platform/shown_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/platform/game_boxes.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

class ShownRows : public GameBoxes {};

TEST_F(ShownRows, OnlyTheRowsThatChangedAreDrawnAndTheOthersCopyNothing) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "a row too long to be held inside its string, number " + std::to_string(i) + "\r\n";
  SetWindowTextA(output_, text.c_str());
  SendMessageA(output_, EM_LINESCROLL, 0, 100);
  const int visible = platform::edit_visible_lines(output_);
  const int first = platform::edit_first_visible_line(output_);
  ASSERT_GT(first, 0);

  platform::ShownEdit shown;
  ASSERT_TRUE(platform::fit_shown_rows(output_, shown));
  EXPECT_FALSE(platform::fit_shown_rows(output_, shown));
  std::vector<int> drawn;
  drawn.reserve(64);
  const std::function<void(int, const platform::ShownRow&)> draw =
      [&](int row, const platform::ShownRow& now) {
        drawn.push_back(row);
        const platform::EditRow r = platform::edit_row(output_, row);
        EXPECT_EQ(now.text, r.text) << row;
        EXPECT_EQ(now.sel_from, r.sel_from) << row;
        EXPECT_EQ(now.sel_to, r.sel_to) << row;
        EXPECT_EQ(now.caret, r.caret) << row;
      };
  auto draws = [&](bool all) {
    drawn.clear();
    platform::update_shown_rows(output_, shown, all, draw);
    return drawn;
  };
  std::vector<int> every(static_cast<size_t>(visible));
  for (int row = 0; row < visible; ++row) every[static_cast<size_t>(row)] = row;

  EXPECT_EQ(draws(true), every);  // as a front end draws a box new to it
  const long before = g_allocations;
  EXPECT_EQ(draws(false), std::vector<int>{});
  EXPECT_EQ(g_allocations - before, 0) << "unchanged rows were copied";

  // A selection on the fourth row in view: that row alone, with it.
  const LRESULT at = SendMessageA(output_, EM_LINEINDEX, static_cast<WPARAM>(first + 3), 0);
  SendMessageA(output_, EM_SETSEL, static_cast<WPARAM>(at + 2), at + 6);
  EXPECT_EQ(draws(false), std::vector<int>{3});
  EXPECT_EQ(shown.rows[3].sel_from, 2);
  EXPECT_EQ(shown.rows[3].sel_to, 6);
  // A scroll changes every row's text; asked for all, every row comes again.
  SendMessageA(output_, EM_LINESCROLL, 0, -1);
  EXPECT_EQ(draws(false), every);
  EXPECT_EQ(draws(true), every);
}

}  // namespace
