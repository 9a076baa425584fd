// Private to the EDIT control's files: what its messages (edit.cpp), its
// view (edit_view.cpp) and its pointer, scroll bar and context menu
// (edit_pointer.cpp) share. The line model is edit_lines.h.
#pragma once

#include <cstddef>

#include "platform/core/core.h"

namespace platform::core {

// --- The selection and the caret (edit.cpp)
size_t sel_begin(const Window& w);
size_t sel_end(const Window& w);
// The front end is told the caret moved; a one-line box's view follows it.
void caret_moved(Window& w);
// Hands the selection, when there is one, to the front end.
void offer(const Window& w, Selection which);
// Selects the whole text as the player does (offered, unlike EM_SETSEL's).
void select_all(Window& w);
// Asks the front end for the text of `which` to paste (none in a read-only box).
void request_paste(Window& w, Selection which);
// Tells the parent what happened to the box (WM_COMMAND with its id).
void notify(const Window& w, WORD code);

// --- The view (edit_lines.cpp)
// The first line shown, clamped so that the last page stays filled. The
// parent hears EN_VSCROLL and may destroy the box: false when it is gone.
bool set_first_line(Window& w, int line);
// A multi-line box's view brought to the caret's line; false as above.
bool scroll_to_caret(Window& w);

// --- A box shown at a front end's width (edit_display_width.cpp)
// The view's first line and a scroll by lines counted at the box's own
// width, for a box shown at another (es.display_width).
int own_first_line(const Window& w);
bool own_line_scroll(Window& w, int by);

// --- The view's messages (edit_view.cpp)
// A one-line box's view follows the caret to either side, as little as needed.
void follow_caret(Window& w);
// The layout after a change of the font, margins, rectangle or password char.
void laid_out_again(Window& w);
LRESULT wm_set_font(Window& w, WPARAM wparam);
LRESULT wm_get_font(const Window& w);
LRESULT em_get_margins(const Window& w);
LRESULT em_set_margins(Window& w, WPARAM wparam, LPARAM lparam);
LRESULT em_get_rect(const Window& w, LPARAM lparam);
LRESULT em_set_rect(Window& w, LPARAM lparam);
LRESULT em_pos_from_char(const Window& w, WPARAM wparam);
LRESULT em_char_from_pos(const Window& w, LPARAM lparam);
LRESULT em_get_line(const Window& w, WPARAM wparam, LPARAM lparam);
LRESULT em_scroll(Window& w, WPARAM wparam);
LRESULT em_line_scroll(Window& w, LPARAM lparam);
LRESULT em_get_first_visible_line(const Window& w);
LRESULT em_get_line_count(const Window& w);
LRESULT em_line_index(const Window& w, WPARAM wparam);
LRESULT em_line_length(const Window& w, WPARAM wparam);
LRESULT em_scroll_caret(Window& w);

// --- The pointer's, the scroll bar's and the menu's messages (edit_pointer.cpp)
LRESULT wm_lbutton_down(Window& w, WPARAM wparam, LPARAM lparam);
LRESULT wm_lbutton_dblclk(Window& w, LPARAM lparam);
LRESULT wm_mouse_move(Window& w, LPARAM lparam);
LRESULT wm_lbutton_up(Window& w, LPARAM lparam);
LRESULT wm_capture_changed(Window& w);
LRESULT wm_timer(Window& w, WPARAM wparam, LPARAM lparam);
LRESULT wm_nc_press(Window& w, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT wm_vscroll(Window& w, WPARAM wparam, LPARAM lparam);
LRESULT wm_mouse_wheel(Window& w, WPARAM wparam, LPARAM lparam);
LRESULT wm_mbutton_up(Window& w);
LRESULT wm_context_menu(Window& w, LPARAM lparam);

}  // namespace platform::core
