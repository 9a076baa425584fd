// The game's window with its two boxes, in the headless front end: the
// output box in a font of 8 by 16 pixels (so 93 columns and 19 lines), the
// input box in the system font, and the player's pointer on them: the
// fixture the EDIT and pointer suites share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/headless/headless.h"
#include "platform/win32.h"

class GameBoxes : public ::testing::Test {
 protected:
  static LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  // A window class of the program's instance answered by `proc`; 0 when
  // refused.
  static ATOM register_class(const char* name, WNDPROC proc) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = platform::headless::instance();
    wc.lpszClassName = name;
    return RegisterClassExA(&wc);
  }
  // The game's output box, in the window `parent`.
  static HWND create_output_box(HWND parent) {
    return CreateWindowExA(
        0, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10,
        770, 310, parent, nullptr, platform::headless::instance(), nullptr);
  }

  void SetUp() override {
    platform::headless::reset();
    platform::headless::set_message_boxes_to_stderr(false);
    ASSERT_NE(register_class("vorlindar", main_proc), 0);
    main_ = CreateWindowExA(WS_EX_CLIENTEDGE, "vorlindar", "vorlindar", WS_OVERLAPPEDWINDOW, 0, 0,
                            800, 400, nullptr, nullptr, platform::headless::instance(), nullptr);
    input_ = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765, 18,
                             main_, nullptr, platform::headless::instance(), nullptr);
    output_ = create_output_box(main_);
    ASSERT_TRUE(main_ && input_ && output_);
    HFONT cell_font = CreateFontA(16, 8, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, "Courier New");
    SendMessageA(output_, WM_SETFONT, reinterpret_cast<WPARAM>(cell_font), FALSE);
    SetFocus(input_);
  }

  // Takes and dispatches everything waiting (timers that are due included).
  virtual void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }

  // The middle of character `col` of visible line `row` of the output box
  // (after its font's margin of 4 pixels).
  static POINT cell(int col, int row) { return POINT{kMargin + col * 8 + 3, row * 16 + 8}; }
  static constexpr int kMargin = 4;
  // The middle of character `col` of a text in the input box (its text
  // starts a pixel inside its border), in the system font.
  static POINT input_cell(const std::string& text, int col) {
    int x = 1;
    for (int i = 0; i < col && i < static_cast<int>(text.size()); ++i)
      x += platform::font_char_advance(nullptr, static_cast<unsigned char>(text[i]));
    const unsigned char c = col < static_cast<int>(text.size()) ? text[col] : ' ';
    return POINT{x + (platform::font_char_advance(nullptr, c) - 1) / 2, 8};
  }
  void click(HWND box, POINT p, unsigned mods = 0) {
    platform::headless::click(box, p.x, p.y, mods);
    pump();
  }
  void double_click(HWND box, POINT p) {
    platform::headless::click(box, p.x, p.y);
    platform::headless::click(box, p.x, p.y);
    pump();
  }
  void press(HWND box, POINT p, unsigned mods = 0) {
    platform::headless::press(box, p.x, p.y, mods);
    pump();
  }
  void drag(HWND box, POINT p) {
    platform::headless::drag(box, p.x, p.y);
    pump();
  }
  void release(HWND box, POINT p) {
    platform::headless::release(box, p.x, p.y);
    pump();
  }
  static std::pair<DWORD, DWORD> sel(HWND box) {
    DWORD b = 99, e = 99;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&b), reinterpret_cast<LPARAM>(&e));
    return {b, e};
  }

  HWND main_ = nullptr, input_ = nullptr, output_ = nullptr;
};
