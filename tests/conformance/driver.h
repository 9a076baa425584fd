// What the conformance program needs from the system it runs on: input the
// way a player makes it, the clipboard, and a way to wait until every message
// that input caused has been handled.
//
// Two implementations: driver_windows.cpp (the real system under Wine: keys
// and the pointer through SendInput, the real clipboard) and driver_layer.cpp
// (our layer with its headless front end).
#pragma once

#include <string>

#include "platform/win32.h"

// Modifier keys held with a key.
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kCtrl = 2;

// Called once, before any window exists.
void driver_start();
// The instance handle windows are made with.
HINSTANCE driver_instance();
// The main window exists and is shown: make it the one that gets the input.
void driver_activate(HWND main_window);
// A key pressed and released with the modifiers held.
void driver_key(UINT vk, unsigned modifiers);
// One key pressed (`down`) or let go by itself, the keys held before staying
// held; returns once the messages it caused are handled.
void driver_key_event(UINT vk, bool down);
// A character typed as the keyboard types it (Shift where it needs Shift).
void driver_type(char ch);
// Pointer input at client coordinates of the main window: the pointer moves
// there, then presses and releases the left button `clicks` times (with the
// modifiers held); a drag presses at one point, moves in four steps and
// releases at the other; the wheel turns by `delta` (120 a notch, positive
// away from the player).
void driver_pointer_click(HWND main_window, int x, int y, unsigned modifiers, int clicks);
void driver_pointer_drag(HWND main_window, int x0, int y0, int x1, int y1);
void driver_wheel(HWND main_window, int x, int y, int delta);
// Handles every message until the input given so far has been taken and
// dispatched (with TranslateMessage), and nothing more is waiting.
void driver_settle();
// Keys for the next menu shown to take (each a virtual key; a letter is its
// access key): given before the menu is asked for, they wait for it.
void driver_menu_keys(const std::string& vks);
// The clipboard's text; an empty text empties the clipboard.
void driver_set_clipboard(const std::string& text);
std::string driver_clipboard();
