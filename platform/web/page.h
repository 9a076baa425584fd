// The calls between the web front end and its page (library.js implements
// them in the page's JavaScript). Windows are named by a number of their
// handle; texts are the boxes' bytes (Windows-1252), which the page decodes.
#pragma once

#include <cstdint>

extern "C" {

// Page input, one event at a time: returns its kind (0: none waiting) and
// fills `fields` (kPageField*), `text` and `code` (UTF-8, cut to their room).
// `polls` tells the page how many empty-queue polls there have been.
int web_page_take_event(int32_t* fields, char* text, int text_room, char* code, int code_room,
                        double polls);

// Windows. kind: kWindow* (below).
void web_page_window_created(uint32_t id, uint32_t parent, int kind, int x, int y, int width,
                             int height, int border, int client_edge);
void web_page_window_destroyed(uint32_t id);
void web_page_window_shown(uint32_t id, int visible);
// The front end laid a window out at another size (a narrow page).
void web_page_window_sized(uint32_t id, int width, int height);
// The caption of a top-level window.
void web_page_window_title(uint32_t id, const char* title);
// The advances of the system font's 256 characters (the font of boxes
// without WM_SETFONT), given before a layout that uses it.
void web_page_system_font(const unsigned char* advances);
// The text area of an EDIT and its font: cell (char_width 0: the system font,
// each character at its advance), face (empty: default font); and whether the
// box is read-only, which its background and what a screen reader says show.
void web_page_edit_layout(uint32_t id, int text_x, int text_y, int text_width, int char_width,
                          int line_height, int rows, const char* face, int read_only);
// One row of an EDIT: its bytes, the selected columns [sel_from, sel_to) and
// the caret column (-1: none on this row).
void web_page_edit_row(uint32_t id, int row, const char* text, int length, int sel_from, int sel_to,
                       int caret);
// The scroll bar of a multi-line EDIT: its column, extent, arrow size, thumb
// (length 0: everything fits) and whether the thumb is held.
void web_page_scroll_bar(uint32_t id, int x, int top, int height, int arrow, int thumb_top,
                         int thumb_length, int thumb_held);

// Clipboard: a copy (primary 0) or a selection (primary 1) to offer; a paste
// asked for without the page's paste gesture (the answer comes as an event).
void web_page_copy(const char* text, int length, int primary);
void web_page_read_clipboard(uint32_t target);

// One turn to the browser (its input, its rendering), then back.
void web_page_yield();

// A modal dialog of the page with the text's bytes; returns when the player
// has dismissed it.
void web_page_message_box(const char* text, int length, const char* caption, unsigned type);

// The context menu: `count` items, each with three fields (enabled,
// separator, the underlined character's index or -1) and its text (the
// access key's '&' taken out), at (x, y) of the main window's outer
// rectangle; the highlighted item (-1: none); gone again.
void web_page_menu_open(const int32_t* fields, const char* const* texts, int count, int x, int y);
void web_page_menu_highlight(int index);
void web_page_menu_close();

// WinMain returned `code`.
void web_page_ended(int code);
}

namespace platform::web {

// The numbers of the calls above: page.js gets them from this list as the
// build writes it (page_protocol.cmake), so both sides name the same ones.
// Each is written "kName = number," on a line of its own.

// Kinds of web_page_window_created.
enum PageWindowKind : int {
  kWindowPlain = 0,
  kWindowOneLine = 1,    // a one-line EDIT
  kWindowMultiLine = 2,  // a multi-line EDIT
};
// Event kinds and fields of web_page_take_event.
enum PageEvent : int {
  kPageNone = 0,
  kPageKeyDown = 1,
  kPageKeyUp = 2,
  kPagePaste = 3,      // text: the page's paste gesture (Ctrl+V, Shift+Insert)
  kPageClose = 4,      // the caption's close button
  kPageClipboard = 5,  // text: the answer of web_page_read_clipboard for window field target
  // Points are in the main window's outer rectangle.
  kPagePointer = 6,  // x, y; message: kPointer*; target: button; detail: buttons; modifiers
  kPageWheel = 7,    // x, y; detail: deltaY; message: deltaMode; modifiers
  kPageMenu = 8,     // detail: the item's index (-1: none); message: kMenu*
  kPageText = 9,     // text: typed without keys (a soft keyboard's word, an IME, dictation)
  kPageWidth = 10,   // x: the width the page has for the main window's picture (0: all it needs)
};
// The message of kPagePointer.
enum PagePointerEvent : int {
  kPointerMove = 0,
  kPointerPress = 1,
  kPointerRelease = 2,
};
enum PageMenuEvent : int {
  kMenuHover = 0,    // the pointer is over the item
  kMenuClick = 1,    // the item was clicked
  kMenuDismiss = 2,  // a click outside the menu
};
enum PageField : int {
  kFieldModifiers = 0,
  kFieldX = 1,
  kFieldY = 2,
  kFieldDetail = 3,
  kFieldTarget = 4,
  kFieldMessage = 5,
  kFieldCount = 6,
};
// The bits of kFieldModifiers: the event's shiftKey, ctrlKey, altKey, metaKey
// and getModifierState("AltGraph").
enum PageModifier : unsigned {
  kPageShift = 1,
  kPageControl = 2,
  kPageAlt = 4,
  kPageMeta = 8,
  kPageAltGraph = 16,
};

}  // namespace platform::web
