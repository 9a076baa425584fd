// The conformance program: one source, built for Windows (and run under Wine)
// and against our layer. It makes the game's window and its two EDIT boxes,
// runs scenarios of player input and window messages, and prints what can be
// observed after every step. run.py compares the two outputs line by line.
//
// Each scenario starts from fresh boxes: the main window stays, its two
// children are made again, the input box gets the focus and the clipboard is
// emptied. The caret itself is not printed (its pixel place depends on the
// font); the selection is, and a caret that went to the wrong end shows in
// the steps that follow.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/conformance/driver.h"

namespace {

enum class Box { Input, Output };

enum class Op {
  Type,        // text: typed character by character
  Key,         // vk with mods
  SetText,     // WM_SETTEXT text
  SetSel,      // EM_SETSEL a, b
  GetSel,      // EM_GETSEL
  ReplaceSel,  // EM_REPLACESEL, a = can undo, text
  LineScroll,  // EM_LINESCROLL 0, a
  Message,     // vk holds the message (WM_CUT, WM_COPY, ...), no arguments
  LimitText,   // EM_LIMITTEXT a
  Focus,       // SetFocus: a = 0 input, 1 output, 2 main
  GetText,     // GetWindowTextA with limit a
  Clip,        // the clipboard gets text (empty: emptied)
  ShowClip,    // the clipboard's text
  Geometry,    // the game's window and boxes: window and client rectangles
  Adjust,      // AdjustWindowRectEx of a 792x373 client at 10,20: style vk, ex style mods, menu a
  ChildRects,  // a child of class text, style vk, ex style mods: its window and client rectangles
  Click,       // pointer: a, b client point of the main window, mods, clicks in vk
  Drag,        // pointer: from a, b to text-free x1 (vk), y1 (mods)
  Wheel,       // pointer: at a, b, delta in vk (signed)
  Send,        // SendMessageA(box, vk, a, b): the answer whole and as two signed 16-bit halves
  GetRect,     // EM_GETRECT
  SetRect,     // EM_SETRECT (text "np": EM_SETRECTNP) of a, b to vk, mods
  GetLine,     // EM_GETLINE of line a into a buffer of b bytes
  DlgCode,     // WM_GETDLGCODE with a WM_KEYDOWN of vk (mods 1: a WM_CHAR of vk; vk 0: none)
  WordBreak,   // EM_SETWORDBREAKPROC: a = 1 the comma procedure, 0 none; then EM_GETWORDBREAKPROC
  Handle,      // EM_GETHANDLE: whether there is one, the same as before, and its text locked
  SetHandle,   // EM_SETHANDLE of text in a new block (a = 1: LPTR, else moveable); a = 2: of
               // the box's own handle, asked for anew and not locked
  TopLevel,    // a top-level window of style vk asked to be a by b: its window rectangle
  SetFont,     // WM_SETFONT of the game's font face at height a, width b
  Destroy,     // DestroyWindow of a SuperEdit box: what its text answered on the way
  Menu,        // the context menu of a SuperEdit box, from the keyboard, with the keys in text
  KeyEvent,    // vk alone pressed (a 1) or let go (a 0), the keys held staying held: the key
               // messages a SuperEdit box got (b 1: Ctrl's own press without Alt shown too)
};

struct Step {
  Op op;
  std::string text;
  UINT vk = 0;
  unsigned mods = 0;
  int a = 0, b = 0;
};

// The box a scenario works on when it is not one of the game's: an EDIT (or
// the class named) of these styles in the input box's place, without a font.
struct Custom {
  DWORD style = 0;  // 0: the game's boxes
  int width = 765, height = 18;
  std::string class_name = "EDIT";
};

struct Scenario {
  std::string name;
  Box box;
  std::vector<Step> steps;
  // What the boxes tell the main window (WM_COMMAND notifications and the
  // dialog's messages) is printed after each step.
  bool notes = false;
  Custom custom = {};
  // The main window answers EN_UPDATE of a text holding '!' by setting the
  // box's text to "rewritten".
  bool rewrites = false;
};

Step type(std::string text) {
  return Step{Op::Type, std::move(text)};
}
Step key(UINT vk, unsigned mods = 0) {
  return Step{Op::Key, {}, vk, mods};
}
Step set_text(std::string text) {
  return Step{Op::SetText, std::move(text)};
}
Step set_sel(int a, int b) {
  return Step{Op::SetSel, {}, 0, 0, a, b};
}
Step get_sel() {
  return Step{Op::GetSel, {}};
}
Step replace_sel(bool can_undo, std::string text) {
  return Step{Op::ReplaceSel, std::move(text), 0, 0, can_undo ? 1 : 0};
}
Step line_scroll(int lines) {
  return Step{Op::LineScroll, {}, 0, 0, lines};
}
Step message(UINT msg) {
  return Step{Op::Message, {}, msg};
}
Step limit_text(int n) {
  return Step{Op::LimitText, {}, 0, 0, n};
}
Step focus(int which) {
  return Step{Op::Focus, {}, 0, 0, which};
}
Step get_text(int limit) {
  return Step{Op::GetText, {}, 0, 0, limit};
}
Step clip(std::string text) {
  return Step{Op::Clip, std::move(text)};
}
Step show_clip() {
  return Step{Op::ShowClip, {}};
}
Step geometry() {
  return Step{Op::Geometry, {}};
}
Step adjust(DWORD style, DWORD ex_style, bool menu = false) {
  return Step{Op::Adjust, {}, static_cast<UINT>(style), static_cast<unsigned>(ex_style), menu};
}
Step child_rects(std::string class_name, DWORD style, DWORD ex_style = 0) {
  return Step{Op::ChildRects, std::move(class_name), static_cast<UINT>(style),
              static_cast<unsigned>(ex_style)};
}
Step click(int x, int y, unsigned mods = 0, int clicks = 1) {
  return Step{Op::Click, {}, static_cast<UINT>(clicks), mods, x, y};
}
Step drag(int x0, int y0, int x1, int y1) {
  return Step{Op::Drag, {}, static_cast<UINT>(x1), static_cast<unsigned>(y1), x0, y0};
}
Step wheel(int x, int y, int delta) {
  return Step{Op::Wheel, {}, static_cast<UINT>(delta), 0, x, y};
}
Step send(UINT msg, int wparam = 0, int lparam = 0) {
  return Step{Op::Send, {}, msg, 0, wparam, lparam};
}
Step get_rect() {
  return Step{Op::GetRect, {}};
}
Step set_rect(int left, int top, int right, int bottom, bool no_paint = false) {
  return Step{Op::SetRect,
              no_paint ? "np" : "",
              static_cast<UINT>(right),
              static_cast<unsigned>(bottom),
              left,
              top};
}
Step get_line(int line, int size) {
  return Step{Op::GetLine, {}, 0, 0, line, size};
}
Step dlg_code(UINT vk, bool as_char = false) {
  return Step{Op::DlgCode, {}, vk, as_char ? 1u : 0u};
}
Step word_break(bool commas) {
  return Step{Op::WordBreak, {}, 0, 0, commas ? 1 : 0};
}
Step handle() {
  return Step{Op::Handle, {}};
}
Step set_handle(std::string text) {
  return Step{Op::SetHandle, std::move(text)};
}
Step set_fixed_handle(std::string text) {
  return Step{Op::SetHandle, std::move(text), 0, 0, 1};
}
Step give_handle_back() {
  return Step{Op::SetHandle, {}, 0, 0, 2};
}
Step set_font(int height, int width) {
  return Step{Op::SetFont, {}, 0, 0, height, width};
}
Step destroy() {
  return Step{Op::Destroy, {}};
}
Step menu(std::string keys) {
  return Step{Op::Menu, std::move(keys)};
}
Step key_event(UINT vk, bool down, bool lone_ctrl_shown = false) {
  return Step{Op::KeyEvent, {}, vk, 0, down ? 1 : 0, lone_ctrl_shown ? 1 : 0};
}
Step top_level(DWORD style, int width, int height) {
  return Step{Op::TopLevel, {}, static_cast<UINT>(style), 0, width, height};
}

// --- Names ------------------------------------------------------------------

const char* vk_name(UINT vk) {
  switch (vk) {
    case VK_LEFT:
      return "Left";
    case VK_RIGHT:
      return "Right";
    case VK_UP:
      return "Up";
    case VK_DOWN:
      return "Down";
    case VK_HOME:
      return "Home";
    case VK_END:
      return "End";
    case VK_PRIOR:
      return "PageUp";
    case VK_NEXT:
      return "PageDown";
    case VK_DELETE:
      return "Delete";
    case VK_BACK:
      return "Backspace";
    case VK_INSERT:
      return "Insert";
    case VK_RETURN:
      return "Enter";
    case VK_ESCAPE:
      return "Escape";
    case VK_TAB:
      return "Tab";
    case VK_SPACE:
      return "Space";
    case VK_CONTROL:
      return "Ctrl";
    case VK_MENU:
      return "Alt";
    case VK_SHIFT:
      return "Shift";
    default:
      break;
  }
  static char buf[8];
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    buf[0] = static_cast<char>(vk);
    buf[1] = 0;
  } else {
    snprintf(buf, sizeof buf, "vk%02X", vk);
  }
  return buf;
}

const char* message_name(UINT msg) {
  switch (msg) {
    case WM_CUT:
      return "WM_CUT";
    case WM_COPY:
      return "WM_COPY";
    case WM_PASTE:
      return "WM_PASTE";
    case WM_CLEAR:
      return "WM_CLEAR";
    case WM_UNDO:
      return "WM_UNDO";
    case EM_UNDO:
      return "EM_UNDO";
    case EM_CANUNDO:
      return "EM_CANUNDO";
    case EM_EMPTYUNDOBUFFER:
      return "EM_EMPTYUNDOBUFFER";
    case EM_GETLINECOUNT:
      return "EM_GETLINECOUNT";
    case EM_GETFIRSTVISIBLELINE:
      return "EM_GETFIRSTVISIBLELINE";
    case EM_SCROLLCARET:
      return "EM_SCROLLCARET";
    case WM_GETTEXTLENGTH:
      return "WM_GETTEXTLENGTH";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_SYSKEYDOWN:
      return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
      return "WM_SYSKEYUP";
    case WM_SYSCHAR:
      return "WM_SYSCHAR";
    case WM_GETDLGCODE:
      return "WM_GETDLGCODE";
    case EM_GETLIMITTEXT:
      return "EM_GETLIMITTEXT";
    case EM_GETMARGINS:
      return "EM_GETMARGINS";
    case EM_SETMARGINS:
      return "EM_SETMARGINS";
    case EM_POSFROMCHAR:
      return "EM_POSFROMCHAR";
    case EM_CHARFROMPOS:
      return "EM_CHARFROMPOS";
    case EM_SCROLL:
      return "EM_SCROLL";
    case EM_GETPASSWORDCHAR:
      return "EM_GETPASSWORDCHAR";
    case EM_SETPASSWORDCHAR:
      return "EM_SETPASSWORDCHAR";
    case EM_LINEINDEX:
      return "EM_LINEINDEX";
    case EM_LINELENGTH:
      return "EM_LINELENGTH";
    case EM_LINESCROLL:
      return "EM_LINESCROLL";
    case EM_LIMITTEXT:
      return "EM_SETLIMITTEXT";
    case WM_VSCROLL:
      return "WM_VSCROLL";
    case EM_SETREADONLY:
      return "EM_SETREADONLY";
    case WM_SETFONT:
      return "WM_SETFONT";
    case WM_HSCROLL:
      return "WM_HSCROLL";
    case EM_SETSEL:
      return "EM_SETSEL";
    case WM_CAPTURECHANGED:
      return "WM_CAPTURECHANGED";
    case WM_NCDESTROY:
      return "WM_NCDESTROY";
    default:
      return "message?";
  }
}

std::string mods_name(unsigned mods) {
  std::string s;
  if (mods & kCtrl) s += "Ctrl+";
  if (mods & kShift) s += "Shift+";
  return s;
}

std::string styles_name(DWORD style, DWORD ex_style) {
  struct Bit {
    DWORD bit;
    const char* name;
  };
  static const Bit kStyles[] = {{WS_POPUP, "POPUP"},
                                {WS_CHILD, "CHILD"},
                                {WS_CAPTION, "CAPTION"},
                                {WS_BORDER, "BORDER"},
                                {WS_DLGFRAME, "DLGFRAME"},
                                {WS_VSCROLL, "VSCROLL"},
                                {WS_SYSMENU, "SYSMENU"},
                                {WS_THICKFRAME, "THICKFRAME"},
                                {WS_MINIMIZEBOX, "MINBOX"},
                                {WS_MAXIMIZEBOX, "MAXBOX"},
                                {ES_MULTILINE, "MULTILINE"},
                                {ES_READONLY, "READONLY"},
                                {ES_PASSWORD, "PASSWORD"},
                                {ES_WANTRETURN, "WANTRETURN"},
                                {ES_AUTOVSCROLL, "AUTOVSCROLL"},
                                {ES_AUTOHSCROLL, "AUTOHSCROLL"}};
  std::string s;
  DWORD left = style;
  for (const Bit& b : kStyles) {
    // WS_CAPTION is two bits; its name stands for both.
    if ((left & b.bit) != b.bit) continue;
    left &= ~b.bit;
    s += s.empty() ? "" : "|";
    s += b.name;
  }
  if (s.empty()) s = "0";
  if (ex_style & WS_EX_CLIENTEDGE) s += " ex CLIENTEDGE";
  return s;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    char buf[8];
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 32 || c >= 127) {
      snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Long texts are shown by their length and ends, so that lines stay readable.
std::string shown(const std::string& text) {
  if (text.size() <= 160) return quoted(text);
  char head[32];
  snprintf(head, sizeof head, "len=%zu ", text.size());
  return head + quoted(text.substr(0, 60)) + "..." + quoted(text.substr(text.size() - 60));
}

std::string describe(const Step& s) {
  char buf[96];
  switch (s.op) {
    case Op::Type:
      return "type " + shown(s.text);
    case Op::Key:
      return "key " + mods_name(s.mods) + vk_name(s.vk);
    case Op::SetText:
      return "WM_SETTEXT " + shown(s.text);
    case Op::SetSel:
      snprintf(buf, sizeof buf, "EM_SETSEL %d %d", s.a, s.b);
      return buf;
    case Op::GetSel:
      return "EM_GETSEL";
    case Op::ReplaceSel:
      return std::string("EM_REPLACESEL ") + (s.a ? "undoable " : "") + shown(s.text);
    case Op::LineScroll:
      snprintf(buf, sizeof buf, "EM_LINESCROLL 0 %d", s.a);
      return buf;
    case Op::Message:
      return message_name(s.vk);
    case Op::LimitText:
      snprintf(buf, sizeof buf, "EM_LIMITTEXT %d", s.a);
      return buf;
    case Op::Focus:
      return std::string("SetFocus ") + (s.a == 0 ? "input" : s.a == 1 ? "output" : "main");
    case Op::GetText:
      snprintf(buf, sizeof buf, "GetWindowTextA limit %d", s.a);
      return buf;
    case Op::Clip:
      return "clipboard " + shown(s.text);
    case Op::ShowClip:
      return "clipboard?";
    case Op::Geometry:
      return "geometry";
    case Op::Adjust:
      return "AdjustWindowRectEx " + styles_name(s.vk, s.mods) + (s.a ? " menu" : "");
    case Op::ChildRects:
      return "child " + s.text + " " + styles_name(s.vk, s.mods);
    case Op::Click:
      snprintf(buf, sizeof buf, "click %s%d,%d x%u", mods_name(s.mods).c_str(), s.a, s.b, s.vk);
      return buf;
    case Op::Drag:
      snprintf(buf, sizeof buf, "drag %d,%d to %u,%u", s.a, s.b, s.vk, s.mods);
      return buf;
    case Op::Wheel:
      snprintf(buf, sizeof buf, "wheel %d,%d %d", s.a, s.b, static_cast<int>(s.vk));
      return buf;
    case Op::Send:
      snprintf(buf, sizeof buf, "%s %d %d", message_name(s.vk), s.a, s.b);
      return buf;
    case Op::GetRect:
      return "EM_GETRECT";
    case Op::SetRect:
      snprintf(buf, sizeof buf, "%s %d,%d to %u,%u", s.text == "np" ? "EM_SETRECTNP" : "EM_SETRECT",
               s.a, s.b, s.vk, s.mods);
      return buf;
    case Op::GetLine:
      snprintf(buf, sizeof buf, "EM_GETLINE %d size %d", s.a, s.b);
      return buf;
    case Op::DlgCode:
      return std::string("WM_GETDLGCODE ") +
             (s.vk == 0 ? "no message"
                        : (s.mods ? "WM_CHAR " : "WM_KEYDOWN ") + std::string(vk_name(s.vk)));
    case Op::WordBreak:
      return s.a ? "EM_SETWORDBREAKPROC commas" : "EM_SETWORDBREAKPROC none";
    case Op::Handle:
      return "EM_GETHANDLE";
    case Op::SetHandle:
      return s.a == 2 ? "EM_SETHANDLE its own handle"
                      : std::string("EM_SETHANDLE ") + (s.a == 1 ? "LPTR " : "") + shown(s.text);
    case Op::SetFont:
      snprintf(buf, sizeof buf, "WM_SETFONT %dx%d", s.a, s.b);
      return buf;
    case Op::TopLevel:
      snprintf(buf, sizeof buf, "top-level %s %dx%d", styles_name(s.vk, 0).c_str(), s.a, s.b);
      return buf;
    case Op::Destroy:
      return "DestroyWindow";
    case Op::Menu: {
      std::string keys;
      for (char c : s.text) keys += std::string(keys.empty() ? "" : "+") + vk_name(static_cast<unsigned char>(c));
      return "context menu, keys " + keys;
    }
    case Op::KeyEvent:
      return std::string(s.a ? "press " : "let go ") + vk_name(s.vk);
  }
  return "?";
}

// --- The windows ----------------------------------------------------------------

std::string buffer_text(const char* buf, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += buf[i];
  return quoted(s);
}

HINSTANCE g_instance = nullptr;
HWND g_main = nullptr, g_input = nullptr, g_output = nullptr;
HFONT g_font = nullptr;
// The last handle EM_GETHANDLE gave, and the last one EM_SETHANDLE was given.
HLOCAL g_handle = nullptr, g_handle_set = nullptr;
// What the boxes told the main window during a step, when a scenario asks.
bool g_record_notes = false, g_rewrite_on_update = false;
std::string g_notes;

const char* notification_name(UINT code) {
  switch (code) {
    case EN_SETFOCUS:
      return "EN_SETFOCUS";
    case EN_KILLFOCUS:
      return "EN_KILLFOCUS";
    case EN_CHANGE:
      return "EN_CHANGE";
    case EN_UPDATE:
      return "EN_UPDATE";
    case EN_ERRSPACE:
      return "EN_ERRSPACE";
    case EN_MAXTEXT:
      return "EN_MAXTEXT";
    case EN_HSCROLL:
      return "EN_HSCROLL";
    case EN_VSCROLL:
      return "EN_VSCROLL";
    default:
      return "EN_?";
  }
}

void note(const std::string& what) {
  g_notes += g_notes.empty() ? "" : " ";
  g_notes += what;
}

std::string window_text(HWND hwnd);

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Escape in a box in dialog mode closes its dialog: here, the main window
  // the rest of the scenarios need.
  if (msg == WM_CLOSE) {
    if (g_record_notes) note("WM_CLOSE");
    return 0;
  }
  if (g_record_notes) {
    HWND from = reinterpret_cast<HWND>(lparam);
    const char* box = from == g_input ? "input" : from == g_output ? "output" : "other";
    char buf[64];
    switch (msg) {
      case WM_COMMAND:
        // The text's length shows whether the change was made when told.
        snprintf(buf, sizeof buf, "%s(%s,id=%u,len=%d)", notification_name(HIWORD(wparam)), box,
                 static_cast<unsigned>(LOWORD(wparam)), GetWindowTextLengthA(from));
        note(buf);
        if (g_rewrite_on_update && HIWORD(wparam) == EN_UPDATE &&
            window_text(from).find('!') != std::string::npos) {
          note("rewrites");
          SetWindowTextA(from, "rewritten");
        }
        break;
      case DM_GETDEFID:
        note("DM_GETDEFID");
        break;
      case WM_NEXTDLGCTL:
        snprintf(buf, sizeof buf, "WM_NEXTDLGCTL(%d,%d)", static_cast<int>(wparam),
                 static_cast<int>(lparam));
        note(buf);
        break;
      default:
        break;
    }
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// A word break procedure that knows only commas: a word ends after each.
int CALLBACK comma_breaks(LPSTR text, int current, int length, int action) {
  switch (action) {
    case WB_ISDELIMITER:
      return current < length && text[current] == ',';
    case WB_LEFT:
      for (int i = current - 1; i > 0; --i)
        if (text[i - 1] == ',') return i;
      return 0;
    default:
      for (int i = current; i < length; ++i)
        if (text[i] == ',') return i + 1;
      return length;
  }
}

[[noreturn]] void die(const char* what) {
  fprintf(stderr, "conformance: %s failed (error %lu)\n", what,
          static_cast<unsigned long>(GetLastError()));
  exit(2);
}

// A class of our own built on the EDIT class's procedure (superclassing):
// every message goes on to it.
// While a box is destroyed, what its text answers on WM_DESTROY and around
// the EDIT's own WM_NCDESTROY is kept here.
// While its context menu is up, and until the menu's choice is made, the
// messages that the menu sends are kept, with who holds the pointer then.
// While a key goes down or up, the key messages it gives the box are kept,
// each with the context code (lParam's bit 29: Alt held).
WNDPROC g_edit_proc = nullptr;
bool g_watch_destroy = false, g_watch_menu = false, g_watch_keys = false, g_lone_ctrl_shown = false;
std::string g_destroy_seen, g_menu_seen, g_keys_seen;
bool is_key_message(UINT msg) {
  for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR})
    if (msg == m) return true;
  return false;
}
void watch_key(UINT msg, WPARAM wparam, LPARAM lparam) {
  const bool alt = (lparam & (1 << 29)) != 0;
  // Ctrl pressed alone is no key in our layer (keys_ctrl_alone shows it);
  // elsewhere it is left out, so that the keys after it are still compared.
  if (msg == WM_KEYDOWN && wparam == VK_CONTROL && !alt && !g_lone_ctrl_shown) return;
  const bool is_char = msg == WM_CHAR || msg == WM_SYSCHAR;
  char buf[64];
  snprintf(buf, sizeof buf, "%s%s(%s%s)", g_keys_seen.empty() ? "" : ", ", message_name(msg),
           is_char ? std::to_string(static_cast<int>(wparam)).c_str()
                   : vk_name(static_cast<UINT>(wparam)),
           alt ? ",alt" : "");
  g_keys_seen += buf;
}
bool menu_sends(UINT msg) {
  for (UINT m : {EM_SETSEL, WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR, WM_UNDO, EM_UNDO,
                 WM_CAPTURECHANGED})
    if (msg == m) return true;
  return false;
}
LRESULT CALLBACK super_edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (g_watch_keys && is_key_message(msg)) watch_key(msg, wparam, lparam);
  if (g_watch_menu && menu_sends(msg)) {
    const HWND holder = GetCapture();
    char buf[96];
    snprintf(buf, sizeof buf, "%s%s(%ld,%ld) capture=%s", g_menu_seen.empty() ? "" : ", ",
             message_name(msg), static_cast<long>(wparam), static_cast<long>(lparam),
             holder == hwnd ? "box" : holder ? "other" : "none");
    g_menu_seen += buf;
  }
  if (!g_watch_destroy || (msg != WM_DESTROY && msg != WM_NCDESTROY))
    return CallWindowProcA(g_edit_proc, hwnd, msg, wparam, lparam);
  auto text_now = [&](const char* when) {
    char text[16];
    memset(text, '#', sizeof text);
    const LRESULT length = CallWindowProcA(g_edit_proc, hwnd, WM_GETTEXTLENGTH, 0, 0);
    const LRESULT got = CallWindowProcA(g_edit_proc, hwnd, WM_GETTEXT, sizeof text,
                                        reinterpret_cast<LPARAM>(text));
    char buf[96];
    snprintf(buf, sizeof buf, "%s%s len=%ld got=%ld ", g_destroy_seen.empty() ? "" : ", ", when,
             static_cast<long>(length), static_cast<long>(got));
    g_destroy_seen += buf + buffer_text(text, 8);
  };
  text_now(msg == WM_DESTROY ? "WM_DESTROY" : "before WM_NCDESTROY");
  const LRESULT r = CallWindowProcA(g_edit_proc, hwnd, msg, wparam, lparam);
  if (msg == WM_NCDESTROY) text_now("after it");
  return r;
}

void register_super_edit() {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExA(nullptr, "EDIT", &wc)) die("GetClassInfoExA of EDIT");
  g_edit_proc = wc.lpfnWndProc;
  wc.lpfnWndProc = super_edit_proc;
  wc.hInstance = g_instance;
  wc.lpszClassName = "SuperEdit";
  if (!RegisterClassExA(&wc)) die("RegisterClassExA of SuperEdit");
}

void make_main_window() {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = main_proc;
  wc.hInstance = g_instance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = "conformance";
  wc.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
  if (!RegisterClassExA(&wc)) die("RegisterClassExA");
  register_super_edit();
  g_main = CreateWindowExA(WS_EX_CLIENTEDGE, "conformance", "conformance", WS_OVERLAPPEDWINDOW, 0,
                           0, 800, 400, nullptr, nullptr, g_instance, nullptr);
  if (!g_main) die("CreateWindowExA of the main window");
  ShowWindow(g_main, SW_SHOW);
  UpdateWindow(g_main);
  g_font =
      CreateFontA(14, 7, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Courier New");
  if (!g_font) die("CreateFontA");
  driver_activate(g_main);
}

// Fresh boxes as the game makes them; a custom box in the input box's place
// (over the output box: no scenario of one points at either).
void make_boxes(const Custom& custom) {
  if (g_input) DestroyWindow(g_input);
  if (g_output) DestroyWindow(g_output);
  g_input = custom.style
                ? CreateWindowExA(0, custom.class_name.c_str(), "",
                                  WS_CHILD | WS_VISIBLE | custom.style, 10, 100, custom.width,
                                  custom.height, g_main, nullptr, g_instance, nullptr)
                : CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765,
                                  18, g_main, nullptr, g_instance, nullptr);
  g_output = CreateWindowExA(
      0, "EDIT", "",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10, 770,
      310, g_main, nullptr, g_instance, nullptr);
  if (!g_input || !g_output) die("CreateWindowExA of an EDIT");
  SendMessageA(g_output, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), 1);
  SetFocus(g_input);
  driver_set_clipboard("");
  driver_settle();
}

std::string window_text(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowTextA(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return s;
}

const char* focus_name() {
  HWND f = GetFocus();
  if (!f) return "none";
  if (f == g_input) return "input";
  if (f == g_output) return "output";
  if (f == g_main) return "main";
  return "other";
}

std::string state_of(HWND box) {
  DWORD b = 0, e = 0;
  SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&b), reinterpret_cast<LPARAM>(&e));
  long lines = static_cast<long>(SendMessageA(box, EM_GETLINECOUNT, 0, 0));
  long first = static_cast<long>(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  char buf[128];
  snprintf(buf, sizeof buf, " sel=%lu,%lu lines=%ld first=%ld focus=%s",
           static_cast<unsigned long>(b), static_cast<unsigned long>(e), lines, first,
           focus_name());
  return shown(window_text(box)) + buf;
}

std::string rect_text(const RECT& r) {
  char buf[96];
  snprintf(buf, sizeof buf, "(%ld,%ld %ldx%ld)", static_cast<long>(r.left),
           static_cast<long>(r.top), static_cast<long>(r.right - r.left),
           static_cast<long>(r.bottom - r.top));
  return buf;
}

// A child's place in its parent's client area.
RECT child_rect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  POINT p = {r.left, r.top};
  ScreenToClient(g_main, &p);
  return RECT{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
}

std::string window_rects(HWND hwnd) {
  RECT window, client;
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  char buf[48];
  snprintf(buf, sizeof buf, " client at %ld,%ld ", static_cast<long>(origin.x),
           static_cast<long>(origin.y));
  return "screen " + rect_text(window) + buf + rect_text(client);
}

std::string geometry_text() {
  return "main window " + window_rects(g_main) + " | input " + rect_text(child_rect(g_input)) +
         " " + window_rects(g_input) + " | output " + rect_text(child_rect(g_output)) + " " +
         window_rects(g_output);
}

std::string adjusted_text(DWORD style, DWORD ex_style, bool menu) {
  RECT r = {10, 20, 10 + 792, 20 + 373};
  SetLastError(0);
  BOOL ok = AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, ex_style);
  char buf[32];
  snprintf(buf, sizeof buf, "ret=%d err=%lu ", ok, static_cast<unsigned long>(GetLastError()));
  return buf + rect_text(r);
}

std::string child_rects_text(const std::string& class_name, DWORD style, DWORD ex_style) {
  HWND child = CreateWindowExA(ex_style, class_name.c_str(), "", WS_CHILD | WS_VISIBLE | style, 20,
                               40, 200, 100, g_main, nullptr, g_instance, nullptr);
  if (!child) return "not created";
  std::string out = rect_text(child_rect(child)) + " " + window_rects(child);
  DestroyWindow(child);
  // The handle that went is refused.
  RECT r = {1, 2, 3, 4};
  SetLastError(0);
  BOOL ok = GetClientRect(child, &r);
  char buf[64];
  snprintf(buf, sizeof buf, " | gone: ret=%d err=%lu ", ok,
           static_cast<unsigned long>(GetLastError()));
  return out + buf + rect_text(r);
}

// Runs one step; `answer` gets what it answered ("" when nothing).
void run_step(const Step& s, HWND box, std::string& answer) {
  char buf[160];
  LRESULT r = 0;
  switch (s.op) {
    case Op::Type:
      for (char c : s.text) driver_type(c);
      driver_settle();
      return;
    case Op::Key:
      driver_key(s.vk, s.mods);
      driver_settle();
      return;
    case Op::SetText:
      r = SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
      break;
    case Op::SetSel:
      r = SendMessageA(box, EM_SETSEL, static_cast<WPARAM>(s.a), static_cast<LPARAM>(s.b));
      break;
    case Op::GetSel: {
      r = SendMessageA(box, EM_GETSEL, 0, 0);
      snprintf(buf, sizeof buf, "ret=%u,%u", static_cast<unsigned>(LOWORD(r)),
               static_cast<unsigned>(HIWORD(r)));
      answer = buf;
      return;
    }
    case Op::ReplaceSel:
      r = SendMessageA(box, EM_REPLACESEL, static_cast<WPARAM>(s.a),
                       reinterpret_cast<LPARAM>(s.text.c_str()));
      break;
    case Op::LineScroll:
      r = SendMessageA(box, EM_LINESCROLL, 0, static_cast<LPARAM>(s.a));
      break;
    case Op::Message:
      r = SendMessageA(box, s.vk, 0, 0);
      driver_settle();
      break;
    case Op::LimitText:
      r = SendMessageA(box, EM_LIMITTEXT, static_cast<WPARAM>(s.a), 0);
      break;
    case Op::Focus: {
      HWND target = s.a == 0 ? g_input : s.a == 1 ? g_output : g_main;
      SetLastError(0);
      HWND before = SetFocus(target);
      DWORD err = GetLastError();
      driver_settle();
      snprintf(buf, sizeof buf, "ret=%s err=%lu",
               before == g_input    ? "input"
               : before == g_output ? "output"
               : before == g_main   ? "main"
               : before             ? "other"
                                    : "none",
               static_cast<unsigned long>(err));
      answer = buf;
      return;
    }
    case Op::GetText: {
      char out[16];
      memset(out, '#', sizeof out);
      SetLastError(0);
      int n = GetWindowTextA(box, out, s.a);
      DWORD err = GetLastError();
      snprintf(buf, sizeof buf, "ret=%d err=%lu buf=", n, static_cast<unsigned long>(err));
      answer = buf + buffer_text(out, 8);
      return;
    }
    case Op::Clip:
      driver_set_clipboard(s.text);
      return;
    case Op::ShowClip:
      answer = "clipboard=" + shown(driver_clipboard());
      return;
    case Op::Geometry:
      answer = geometry_text();
      return;
    case Op::Adjust:
      answer = adjusted_text(s.vk, s.mods, s.a != 0);
      return;
    case Op::ChildRects:
      answer = child_rects_text(s.text, s.vk, s.mods);
      return;
    case Op::Click:
      driver_pointer_click(g_main, s.a, s.b, s.mods, static_cast<int>(s.vk));
      driver_settle();
      return;
    case Op::Drag:
      driver_pointer_drag(g_main, s.a, s.b, static_cast<int>(s.vk), static_cast<int>(s.mods));
      driver_settle();
      return;
    case Op::Wheel:
      driver_wheel(g_main, s.a, s.b, static_cast<int>(s.vk));
      driver_settle();
      return;
    case Op::Send:
      r = SendMessageA(box, s.vk, static_cast<WPARAM>(s.a), static_cast<LPARAM>(s.b));
      driver_settle();
      // As a 32-bit LRESULT, whatever the build's width.
      snprintf(buf, sizeof buf, "ret=%ld (%d,%d)", static_cast<long>(static_cast<int32_t>(r)),
               static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r)));
      answer = buf;
      return;
    case Op::GetRect: {
      RECT rc = {-1, -1, -1, -1};
      r = SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
      snprintf(buf, sizeof buf, "ret=%ld ", static_cast<long>(r));
      answer = buf + rect_text(rc);
      return;
    }
    case Op::SetRect: {
      RECT rc = {s.a, s.b, static_cast<LONG>(s.vk), static_cast<LONG>(s.mods)};
      r = SendMessageA(box, s.text == "np" ? EM_SETRECTNP : EM_SETRECT, 0,
                       reinterpret_cast<LPARAM>(&rc));
      driver_settle();
      break;
    }
    case Op::GetLine: {
      char line[64];
      memset(line, '#', sizeof line);
      WORD size = static_cast<WORD>(s.b);
      memcpy(line, &size, sizeof size);
      r = SendMessageA(box, EM_GETLINE, static_cast<WPARAM>(s.a), reinterpret_cast<LPARAM>(line));
      snprintf(buf, sizeof buf, "ret=%ld buf=", static_cast<long>(r));
      answer = buf + buffer_text(line, 12);
      return;
    }
    case Op::DlgCode: {
      MSG m = {};
      m.hwnd = box;
      m.message = s.mods ? WM_CHAR : WM_KEYDOWN;
      m.wParam = s.vk;
      r = SendMessageA(box, WM_GETDLGCODE, s.vk, s.vk ? reinterpret_cast<LPARAM>(&m) : 0);
      driver_settle();
      snprintf(buf, sizeof buf, "ret=0x%lX", static_cast<unsigned long>(r));
      answer = buf;
      return;
    }
    case Op::WordBreak: {
      EDITWORDBREAKPROCA proc = s.a ? comma_breaks : nullptr;
      r = SendMessageA(box, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(proc));
      LRESULT got = SendMessageA(box, EM_GETWORDBREAKPROC, 0, 0);
      snprintf(buf, sizeof buf, "ret=%ld got=%s", static_cast<long>(r),
               got == reinterpret_cast<LRESULT>(proc) ? "it"
               : got                                  ? "another"
                                                      : "none");
      answer = buf;
      return;
    }
    case Op::Handle: {
      // Locked twice and unlocked twice: the count, and the text as it is.
      HLOCAL mem = reinterpret_cast<HLOCAL>(SendMessageA(box, EM_GETHANDLE, 0, 0));
      if (!mem) {
        answer = "none";
        return;
      }
      answer = mem == g_handle ? "the same handle" : mem == g_handle_set ? "the handle set" : "a handle";
      g_handle = mem;
      const char* text = static_cast<const char*>(LocalLock(mem));
      const bool again = LocalLock(mem) == text;
      const std::string read = text ? text : "";
      const BOOL first = LocalUnlock(mem);
      SetLastError(1);
      const BOOL second = LocalUnlock(mem);
      snprintf(buf, sizeof buf, " locked again=%d unlocks=%d,%d err=%lu size fits=%d", again, first,
               second, static_cast<unsigned long>(GetLastError()), LocalSize(mem) > read.size());
      answer += buf;
      answer += " text=" + shown(read);
      return;
    }
    case Op::SetHandle: {
      HLOCAL mem = nullptr;
      if (s.a == 2) {
        mem = reinterpret_cast<HLOCAL>(SendMessageA(box, EM_GETHANDLE, 0, 0));
      } else {
        mem = LocalAlloc(s.a == 1 ? LPTR : LMEM_MOVEABLE, s.text.size() + 1);
        char* p = static_cast<char*>(LocalLock(mem));
        memcpy(p, s.text.c_str(), s.text.size() + 1);
        LocalUnlock(mem);
        g_handle_set = mem;
      }
      r = SendMessageA(box, EM_SETHANDLE, reinterpret_cast<WPARAM>(mem), 0);
      break;
    }
    case Op::SetFont: {
      // Fonts live until the program ends, as the game's.
      HFONT font = CreateFontA(s.a, s.b, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, "Courier New");
      r = SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
      break;
    }
    case Op::Destroy: {
      g_destroy_seen.clear();
      g_watch_destroy = true;
      const BOOL ok = DestroyWindow(box);
      g_watch_destroy = false;
      if (box == g_input) g_input = nullptr;
      snprintf(buf, sizeof buf, "ret=%d ", ok);
      answer = buf + g_destroy_seen;
      driver_settle();
      return;
    }
    case Op::Menu: {
      driver_menu_keys(s.text);
      g_menu_seen.clear();
      g_watch_menu = true;
      r = SendMessageA(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), -1);
      g_watch_menu = false;
      snprintf(buf, sizeof buf, "ret=%ld capture after=%s sent: ", static_cast<long>(r),
               GetCapture() ? "someone" : "none");
      answer = buf + (g_menu_seen.empty() ? std::string("nothing") : g_menu_seen);
      driver_settle();
      return;
    }
    case Op::KeyEvent:
      g_keys_seen.clear();
      g_watch_keys = true;
      g_lone_ctrl_shown = s.b != 0;
      driver_key_event(s.vk, s.a != 0);
      g_watch_keys = false;
      answer = g_keys_seen.empty() ? "nothing" : g_keys_seen;
      return;
    case Op::TopLevel: {
      HWND top = CreateWindowExA(0, "conformance", "small", s.vk, 30, 40, s.a, s.b, nullptr,
                                 nullptr, g_instance, nullptr);
      if (!top) {
        answer = "not created";
        return;
      }
      RECT rc;
      GetWindowRect(top, &rc);
      answer = rect_text(rc);
      DestroyWindow(top);
      driver_settle();
      return;
    }
  }
  snprintf(buf, sizeof buf, "ret=%ld", static_cast<long>(r));
  answer = buf;
}

void run_scenario(const Scenario& sc) {
  make_boxes(sc.custom);
  HWND box = sc.box == Box::Input ? g_input : g_output;
  int i = 0;
  g_handle = g_handle_set = nullptr;
  g_notes.clear();
  g_record_notes = sc.notes;
  g_rewrite_on_update = sc.rewrites;
  for (const Step& s : sc.steps) {
    ++i;
    std::string answer;
    run_step(s, box, answer);
    std::string notes = g_notes.empty() ? "" : " | told " + g_notes;
    g_notes.clear();
    printf("%s #%d %s |%s%s | %s%s\n", sc.name.c_str(), i, describe(s).c_str(),
           answer.empty() ? "" : " ", answer.c_str(), state_of(box).c_str(), notes.c_str());
  }
  g_record_notes = false;
  g_rewrite_on_update = false;
}

// --- Scenarios ---------------------------------------------------------------------

constexpr unsigned kAllMods[] = {0, kShift, kCtrl, kCtrl | kShift};

std::string mods_tag(unsigned mods) {
  if (mods == 0) return "plain";
  if (mods == kShift) return "shift";
  if (mods == kCtrl) return "ctrl";
  return "ctrl_shift";
}

void add_key_table(std::vector<Scenario>& out) {
  // Every editing key with every modifier, from a caret inside a word and
  // from a selection; the step after it shows where the caret went.
  const UINT keys[] = {VK_LEFT,  VK_RIGHT, VK_UP,     VK_DOWN, VK_HOME,  VK_END,
                       VK_PRIOR, VK_NEXT,  VK_DELETE, VK_BACK, VK_INSERT};
  const std::string text = "alpha beta  gamma,delta";
  for (UINT vk : keys) {
    for (unsigned mods : kAllMods) {
      std::string name = std::string("key_") + vk_name(vk) + "_" + mods_tag(mods);
      out.push_back(
          {name + "_caret",
           Box::Input,
           {set_text(text), set_sel(8, 8), key(vk, mods), key(VK_RIGHT, kShift), get_sel()}});
      out.push_back(
          {name + "_selection",
           Box::Input,
           {set_text(text), set_sel(3, 14), key(vk, mods), key(VK_LEFT, kShift), get_sel()}});
      out.push_back(
          {name + "_reversed_selection",
           Box::Input,
           {set_text(text), set_sel(14, 3), key(vk, mods), key(VK_RIGHT, kShift), get_sel()}});
    }
  }
}

void add_word_walks(std::vector<Scenario>& out) {
  // Ctrl with the arrows through every kind of word boundary.
  const char* texts[] = {"alpha beta  gamma,delta", "  lead and trail  ", "a.b-c_d e\tf", "one",
                         ""};
  int n = 0;
  for (const char* t : texts) {
    ++n;
    std::vector<Step> right = {set_text(t), set_sel(0, 0)};
    std::vector<Step> left = {set_text(t), set_sel(-1, 0), key(VK_END)};
    std::vector<Step> select = {set_text(t), set_sel(0, 0)};
    for (int i = 0; i < 8; ++i) {
      right.push_back(key(VK_RIGHT, kCtrl));
      left.push_back(key(VK_LEFT, kCtrl));
      select.push_back(key(VK_RIGHT, kCtrl | kShift));
    }
    out.push_back({"words_right_" + std::to_string(n), Box::Input, right});
    out.push_back({"words_left_" + std::to_string(n), Box::Input, left});
    out.push_back({"words_select_" + std::to_string(n), Box::Input, select});
    out.push_back({"words_delete_" + std::to_string(n),
                   Box::Input,
                   {set_text(t), set_sel(2, 2), key(VK_DELETE, kCtrl), key(VK_DELETE, kCtrl),
                    key(VK_BACK, kCtrl), key('Z', kCtrl)}});
  }
}

void add_typing(std::vector<Scenario>& out) {
  out.push_back({"type_plain", Box::Input, {type("look goblin"), key(VK_HOME), type(">")}});
  out.push_back({"type_specials",
                 Box::Input,
                 {type("a"), key(VK_TAB), key(VK_RETURN), key(VK_ESCAPE), key(VK_SPACE, kShift),
                  key(VK_RETURN, kCtrl), key(VK_BACK, kCtrl), key(VK_TAB, kShift)}});
  // Ctrl+Backspace: in a word, after a blank, over a selection and at the
  // start (the system types DEL, which its EDIT inserts nothing for).
  out.push_back({"ctrl_backspace",
                 Box::Input,
                 {type("look at it"), key(VK_BACK, kCtrl), key(VK_LEFT), key(VK_LEFT),
                  key(VK_BACK, kCtrl), set_sel(2, 6), key(VK_BACK, kCtrl), key(VK_HOME),
                  key(VK_BACK, kCtrl), type("x")}});
  out.push_back({"type_punctuation",
                 Box::Input,
                 {type("%s %d, it's \"x\" 1+2=3 [a] {b} ~!@#$^&*_|\\/?<>;:`")}});
  out.push_back(
      {"type_replaces_selection",
       Box::Input,
       {type("hello world"), set_sel(0, 5), type("J"), key('Z', kCtrl), key('Z', kCtrl)}});
  out.push_back({"backspace_at_start",
                 Box::Input,
                 {type("abc"), key(VK_HOME), key(VK_BACK), key(VK_BACK, kShift), key(VK_END),
                  key(VK_DELETE)}});
  out.push_back({"backspace_selection",
                 Box::Input,
                 {type("abcdef"), set_sel(1, 4), key(VK_BACK), key('Z', kCtrl)}});
  out.push_back({"ctrl_letters",
                 Box::Input,
                 {type("abc def"), key('B', kCtrl), key('H', kCtrl), key('I', kCtrl),
                  key('M', kCtrl), key('Y', kCtrl)}});
  // Our own Select All, apart: the system's classic EDIT ignores it.
  out.push_back({"ctrl_a", Box::Input, {type("abc def"), key('A', kCtrl)}});
  // The box takes no more characters than fit in its width.
  out.push_back(
      {"width_limit_x", Box::Input, {type(std::string(130, 'x')), key(VK_HOME), type("y")}});
  out.push_back({"width_limit_W", Box::Input, {type(std::string(110, 'W'))}});
  out.push_back({"width_limit_space", Box::Input, {type(std::string(140, ' ')), type("a")}});
}

void add_undo(std::vector<Scenario>& out) {
  auto undo_twice = [](std::vector<Step> steps) {
    steps.push_back(message(EM_CANUNDO));
    steps.push_back(key('Z', kCtrl));
    steps.push_back(message(EM_CANUNDO));
    steps.push_back(key('Z', kCtrl));
    steps.push_back(message(WM_UNDO));
    return steps;
  };
  out.push_back(
      {"undo_typing", Box::Input, undo_twice({type("one two"), key(VK_LEFT), type("x")})});
  out.push_back({"undo_typing_run", Box::Input, undo_twice({type("one"), type(" two three")})});
  out.push_back({"undo_backspace_run", Box::Input,
                 undo_twice({type("abcdef"), key(VK_BACK), key(VK_BACK), key(VK_BACK)})});
  out.push_back({"undo_delete_run", Box::Input,
                 undo_twice({type("abcdef"), key(VK_HOME), key(VK_DELETE), key(VK_DELETE)})});
  out.push_back(
      {"undo_mixed_run", Box::Input,
       undo_twice({type("abc"), key(VK_BACK), type("XY"), key(VK_LEFT), key(VK_DELETE)})});
  out.push_back(
      {"undo_cut", Box::Input, undo_twice({type("abcdef"), set_sel(1, 3), key('X', kCtrl)})});
  out.push_back({"undo_paste", Box::Input,
                 undo_twice({clip("PASTE"), type("abc"), set_sel(1, 2), key('V', kCtrl)})});
  out.push_back(
      {"undo_clear", Box::Input, undo_twice({type("abcdef"), set_sel(2, 4), message(WM_CLEAR)})});
  out.push_back({"undo_settext", Box::Input, undo_twice({type("abc"), set_text("new")})});
  out.push_back({"undo_replacesel", Box::Input,
                 undo_twice({type("abc"), set_sel(0, 1), replace_sel(true, "Q")})});
  out.push_back({"undo_replacesel_not_undoable", Box::Input,
                 undo_twice({type("abc"), set_sel(0, 1), replace_sel(false, "Q")})});
  out.push_back({"undo_empty", Box::Input, undo_twice({type("abc"), message(EM_EMPTYUNDOBUFFER)})});
  out.push_back({"undo_nothing", Box::Input, undo_twice({})});
}

void add_clipboard(std::vector<Scenario>& out) {
  for (unsigned sel : {0u, 1u}) {
    std::string tag = sel ? "_selection" : "_no_selection";
    std::vector<Step> start = {clip("before"), set_text("one two three")};
    start.push_back(sel ? set_sel(4, 7) : set_sel(4, 4));
    auto with = [&](std::vector<Step> more) {
      std::vector<Step> s = start;
      s.insert(s.end(), more.begin(), more.end());
      s.push_back(show_clip());
      return s;
    };
    out.push_back({"copy_ctrl_c" + tag, Box::Input, with({key('C', kCtrl)})});
    out.push_back({"copy_ctrl_insert" + tag, Box::Input, with({key(VK_INSERT, kCtrl)})});
    out.push_back({"copy_wm_copy" + tag, Box::Input, with({message(WM_COPY)})});
    out.push_back({"cut_ctrl_x" + tag, Box::Input, with({key('X', kCtrl)})});
    out.push_back({"cut_shift_delete" + tag, Box::Input, with({key(VK_DELETE, kShift)})});
    out.push_back({"cut_wm_cut" + tag, Box::Input, with({message(WM_CUT)})});
    out.push_back({"paste_ctrl_v" + tag, Box::Input, with({key('V', kCtrl)})});
    out.push_back({"paste_shift_insert" + tag, Box::Input, with({key(VK_INSERT, kShift)})});
    out.push_back({"paste_wm_paste" + tag, Box::Input, with({message(WM_PASTE)})});
    out.push_back(
        {"copy_output" + tag,
         Box::Output,
         {clip("before"), set_text("out one\r\nout two"), focus(1),
          sel ? set_sel(4, 11) : set_sel(4, 4), key('C', kCtrl), show_clip(), key('X', kCtrl),
          key('V', kCtrl), message(WM_CUT), message(WM_PASTE), show_clip()}});
  }
  out.push_back({"paste_empty_clipboard", Box::Input, {type("abc"), clip(""), key('V', kCtrl)}});
  out.push_back({"paste_line_ends", Box::Input, {clip("first\r\nsecond\nthird"), key('V', kCtrl)}});
  out.push_back({"paste_controls",
                 Box::Input,
                 {clip("a\tb\x01"
                       "c\x7F"
                       "d"),
                  key('V', kCtrl)}});
  out.push_back({"paste_into_output",
                 Box::Output,
                 {clip("PASTE"), set_text("abc"), key('V', kCtrl), message(WM_PASTE)}});
  // A large paste into a box with a limit, then a small one: only the small
  // text comes in (the limit keeps the widths of fonts out of it).
  out.push_back({"paste_large_then_small",
                 Box::Input,
                 {limit_text(50), clip(std::string(2000000, 'L')), key('V', kCtrl), set_sel(0, -1),
                  key(VK_DELETE), clip("small"), key('V', kCtrl)}});
  out.push_back({"paste_past_width", Box::Input, {clip(std::string(200, 'p')), key('V', kCtrl)}});
}

void add_messages(std::vector<Scenario>& out) {
  std::vector<Step> small = {set_text("abcd")};
  for (int limit : {-1, 0, 1, 2, 3, 4, 5, 6}) small.push_back(get_text(limit));
  out.push_back({"gettext_limits_input", Box::Input, small});
  small[0] = set_text("");
  out.push_back({"gettext_limits_empty", Box::Input, small});
  small[0] = set_text("ab\r\ncd");
  out.push_back({"gettext_limits_output", Box::Output, small});

  out.push_back(
      {"limit_typing",
       Box::Input,
       {limit_text(5), type("abcdefg"), key(VK_HOME), type("z"), key(VK_BACK), type("z")}});
  out.push_back({"limit_settext", Box::Input, {limit_text(3), set_text("longer text"), type("q")}});
  out.push_back({"limit_replacesel",
                 Box::Input,
                 {limit_text(4), type("ab"), replace_sel(true, "12345"), key('Z', kCtrl)}});
  out.push_back(
      {"limit_paste", Box::Input, {limit_text(4), clip("123456"), type("a"), key('V', kCtrl)}});
  out.push_back({"limit_zero", Box::Input, {limit_text(0), type("abc")}});
  out.push_back({"limit_output",
                 Box::Output,
                 {limit_text(5), set_text("0123456789"), replace_sel(false, "abc")}});

  out.push_back({"setsel_table",
                 Box::Input,
                 {set_text("abcdef"), set_sel(2, 4), get_sel(), set_sel(4, 2), get_sel(),
                  set_sel(-1, 3), set_sel(1, -1), set_sel(0, 99), set_sel(99, 1), set_sel(-2, -2),
                  set_sel(3, 3), set_sel(-1, -1)}});
  out.push_back({"setsel_then_type",
                 Box::Input,
                 {set_text("abcdef"), set_sel(4, 2), type("X"), set_sel(-1, 0), type("Y")}});
  out.push_back(
      {"replacesel_table",
       Box::Input,
       {set_text("abcdef"), set_sel(1, 3), replace_sel(false, "XYZ"), replace_sel(false, ""),
        set_sel(0, 0), replace_sel(false, "a\r\nb"), set_sel(-1, 0), replace_sel(false, "\t")}});
  out.push_back({"settext_resets",
                 Box::Input,
                 {type("abc"), set_sel(1, 2), set_text("xyz"), get_sel(), key(VK_RIGHT, kShift)}});

  out.push_back({"focus_changes",
                 Box::Input,
                 {focus(1), type("a"), focus(2), type("b"), focus(0), type("c"), focus(0)}});
  out.push_back({"focus_keeps_selection",
                 Box::Input,
                 {set_text("abcdef"), set_sel(1, 3), focus(1), focus(0), get_sel()}});
  out.push_back({"geometry", Box::Input, {geometry()}});
  // The frames the system adds for each kind of window, beside the game's.
  out.push_back(
      {"geometry_adjust",
       Box::Input,
       {adjust(WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE), adjust(WS_OVERLAPPEDWINDOW, 0),
        adjust(WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, true), adjust(WS_CAPTION | WS_SYSMENU, 0),
        adjust(WS_POPUP, 0), adjust(WS_POPUP | WS_BORDER, 0), adjust(WS_POPUP | WS_THICKFRAME, 0),
        adjust(WS_POPUP | WS_DLGFRAME, 0), adjust(WS_CHILD | WS_BORDER, 0),
        adjust(WS_CHILD, WS_EX_CLIENTEDGE), adjust(WS_CHILD | WS_VSCROLL, 0),
        adjust(WS_OVERLAPPED, 0), adjust(WS_THICKFRAME, 0), adjust(WS_POPUP | WS_CAPTION, 0),
        adjust(WS_POPUP | WS_BORDER | WS_THICKFRAME, 0), adjust(WS_CHILD | WS_DLGFRAME, 0),
        adjust(WS_CHILD | WS_CAPTION, WS_EX_CLIENTEDGE),
        adjust(WS_POPUP | WS_DLGFRAME | WS_THICKFRAME, 0)}});
  out.push_back(
      {"geometry_children",
       Box::Input,
       {child_rects("EDIT", 0), child_rects("EDIT", WS_BORDER),
        child_rects("EDIT", WS_BORDER, WS_EX_CLIENTEDGE),
        child_rects("EDIT", ES_MULTILINE | WS_VSCROLL | WS_BORDER),
        child_rects("EDIT", ES_MULTILINE | WS_VSCROLL, WS_EX_CLIENTEDGE),
        child_rects("conformance", 0), child_rects("conformance", WS_BORDER),
        child_rects("conformance", WS_VSCROLL), child_rects("conformance", 0, WS_EX_CLIENTEDGE),
        child_rects("conformance", WS_CAPTION | WS_THICKFRAME)}});
}

std::string numbered_lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    char buf[32];
    snprintf(buf, sizeof buf, "%sline %02d", i > 1 ? "\r\n" : "", i);
    s += buf;
  }
  return s;
}

void add_output_box(std::vector<Scenario>& out) {
  const std::string text = numbered_lines(60);
  out.push_back(
      {"linescroll",
       Box::Output,
       {set_text(text), line_scroll(5), line_scroll(-2), line_scroll(-10), line_scroll(100),
        line_scroll(-1), line_scroll(0), line_scroll(-100), message(EM_GETFIRSTVISIBLELINE)}});
  out.push_back({"linescroll_short_text",
                 Box::Output,
                 {set_text("one\r\ntwo"), line_scroll(1), line_scroll(5), line_scroll(-3)}});
  out.push_back({"linescroll_empty", Box::Output, {line_scroll(1), line_scroll(-1)}});
  // The view brought to the caret after EM_LINESCROLL took it away: the
  // caret above the lines shown, at the end a selection was set to (not its
  // anchor), below them, one line below them, and already in view. Each line
  // of the text is 9 bytes with its line end; 22 lines show. (EM_SETSEL only
  // moves the caret within the lines shown here.)
  out.push_back({"scrollcaret",
                 Box::Output,
                 {set_text(text), message(EM_SCROLLCARET), line_scroll(30), message(EM_SCROLLCARET),
                  set_sel(450, 180), line_scroll(38), message(EM_SCROLLCARET), line_scroll(38),
                  set_sel(538, 538), line_scroll(-38), message(EM_SCROLLCARET), line_scroll(-1),
                  message(EM_SCROLLCARET), message(EM_SCROLLCARET)}});
  out.push_back({"scrollcaret_input",
                 Box::Input,
                 {message(EM_SCROLLCARET), type("abc"), message(EM_SCROLLCARET), key(VK_HOME),
                  message(EM_SCROLLCARET)}});
  out.push_back({"linescroll_then_settext",
                 Box::Output,
                 {set_text(text), line_scroll(30), set_text(text + "\r\nmore")}});
  out.push_back(
      {"line_ends",
       Box::Output,
       {set_text("a\r\nb\nc\rd\r\n"), set_text(""), set_text("\r\n\r\n"), set_text("x\n")}});
  std::vector<Step> keys = {set_text(text), focus(1)};
  for (UINT vk : {VK_DOWN, VK_DOWN, VK_NEXT, VK_NEXT, VK_UP, VK_PRIOR, VK_END, VK_HOME})
    keys.push_back(key(vk));
  keys.push_back(key(VK_END, kCtrl));
  keys.push_back(key(VK_PRIOR));
  keys.push_back(key(VK_HOME, kCtrl));
  keys.push_back(key(VK_DOWN, kShift));
  keys.push_back(key(VK_RIGHT, kCtrl | kShift));
  keys.push_back(key(VK_NEXT, kShift));
  keys.push_back(type("x"));
  keys.push_back(key(VK_BACK));
  keys.push_back(key(VK_DELETE));
  out.push_back({"output_keys", Box::Output, keys});
  out.push_back({"output_ctrl_a", Box::Output, {set_text(text), focus(1), key('A', kCtrl)}});
  // Wrapped lines: the box is 100 columns of the game's font and more.
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "word" + std::to_string(i) + " ";
  out.push_back(
      {"output_wrap",
       Box::Output,
       {set_text(wide), set_text(std::string(150, 'z')), set_text(wide + "\r\n" + wide)}});
  // Pointer: a press, a double press, a drag, Shift+press, wheel turns.
  out.push_back({"pointer_input_box",
                 Box::Input,
                 {set_text("alpha beta gamma"), focus(1), click(60, 338), get_sel(),
                  click(40, 338, 0, 2), drag(14, 338, 90, 338), click(30, 338, kShift)}});
  // Where a press in the output box puts the caret, pixel by pixel across
  // the first cells of a line and down through the lines (the game's font is
  // fixed-pitch on both sides), and what a double press selects.
  // A press far away between two of them keeps them from making a double one.
  std::vector<Step> columns = {set_text("0123456789\r\nabcdefghij\r\nklmnopqrst"), focus(1)};
  const Step away = click(300, 200);
  for (int x = 10; x <= 40; ++x) {
    columns.push_back(click(x, 17));
    columns.push_back(away);
  }
  for (int y = 8; y <= 56; y += 3) {
    columns.push_back(click(30, y));
    columns.push_back(away);
  }
  columns.push_back(click(200, 17));
  out.push_back({"pointer_output_columns", Box::Output, columns});
  // Digits: the game's font gives them one advance whatever face stands in for it. the
  // presses stay inside runs of digits, at the first blank, at a line's
  // start and past its end, where the two fonts still agree on the word.
  std::vector<Step> words = {set_text("1111111 2222222  3,4 5\r\n  333\r\n\r\n"), focus(1)};
  for (int col : {2, 7, 11}) {
    words.push_back(click(10 + 1 + col * 7 + 3, 17, 0, 2));
    words.push_back(away);
  }
  words.push_back(click(400, 17, 0, 2));
  words.push_back(away);
  words.push_back(click(10 + 1 + 3, 31, 0, 2));
  words.push_back(away);
  words.push_back(click(10 + 1 + 4 * 7 + 3, 31, 0, 2));
  words.push_back(away);
  words.push_back(click(10 + 1 + 3, 45, 0, 2));
  words.push_back(away);
  words.push_back(click(10 + 1 + 3, 59, 0, 2));
  out.push_back({"pointer_output_double", Box::Output, words});
  out.push_back({"pointer_output_box",
                 Box::Output,
                 {set_text(text), click(100, 50), get_sel(), wheel(300, 150, -120),
                  wheel(300, 150, -240), wheel(300, 150, 120), drag(20, 20, 20, 80)}});
}

// --- What the boxes answer, and what they tell their parent -------------------

// A multi-line box a program edits, and the same without ES_AUTOVSCROLL (it
// takes no more lines than it shows), with Enter kept (ES_WANTRETURN), a
// secret one.
const Custom kEditable = {ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 300, 100};
const Custom kNoAutoScroll = {ES_MULTILINE | WS_BORDER, 300, 50};
const Custom kWantReturn = {ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER, 300, 100};
const Custom kPassword = {ES_PASSWORD | WS_BORDER, 300, 18};
const Custom kAutoScroll = {ES_AUTOHSCROLL | WS_BORDER, 100, 18};
const Custom kNarrowLine = {WS_BORDER, 100, 18};
// A class built on the EDIT class's procedure, one-line and multi-line.
const Custom kSuperLine = {WS_BORDER, 300, 18, "SuperEdit"};
const Custom kSuperLines = {ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER, 300, 100, "SuperEdit"};

// The keys of a menu run, in the order pressed.
std::string keys_of(std::initializer_list<UINT> vks) {
  std::string k;
  for (UINT vk : vks) k += static_cast<char>(vk);
  return k;
}

void add_answers(std::vector<Scenario>& out) {
  // What a box answers before anything was done to it.
  const std::vector<Step> ask = {send(WM_GETDLGCODE), send(EM_GETLIMITTEXT),    send(EM_GETMARGINS),
                                 get_rect(),          send(EM_GETPASSWORDCHAR), handle(),
                                 send(EM_SCROLLCARET)};
  out.push_back({"answers_input", Box::Input, ask});
  out.push_back({"answers_output", Box::Output, ask});
  out.push_back({"answers_editable", Box::Input, ask, false, kEditable});
  out.push_back({"answers_password", Box::Input, ask, false, kPassword});
  // The limit's defaults, and what 0 and others make of it.
  for (Box b : {Box::Input, Box::Output}) {
    out.push_back({std::string("limits_") + (b == Box::Input ? "input" : "output"),
                   b,
                   {send(EM_GETLIMITTEXT), limit_text(0), send(EM_GETLIMITTEXT), limit_text(10),
                    send(EM_GETLIMITTEXT), limit_text(-1), send(EM_GETLIMITTEXT),
                    send(EM_SETLIMITTEXT, 70000), send(EM_GETLIMITTEXT)}});
  }
  out.push_back({"limits_editable",
                 Box::Input,
                 {send(EM_GETLIMITTEXT), limit_text(0), send(EM_GETLIMITTEXT)},
                 false,
                 kEditable});
  // WM_GETDLGCODE with the key or character a dialog asks about.
  std::vector<Step> codes = {dlg_code(0)};
  for (UINT vk : std::initializer_list<UINT>{VK_RETURN, VK_TAB, VK_ESCAPE, VK_LEFT, 'A'})
    codes.push_back(dlg_code(vk));
  codes.push_back(dlg_code('a', true));
  codes.push_back(dlg_code('\r', true));
  out.push_back({"dlgcode_input", Box::Input, codes});
  out.push_back({"dlgcode_output", Box::Output, codes});
  out.push_back({"dlgcode_editable", Box::Input, codes, false, kEditable});
  out.push_back({"dlgcode_wantreturn", Box::Input, codes, false, kWantReturn});
  // Where characters are drawn, and which character a point is at.
  auto positions = [](const std::string& text) {
    std::vector<Step> steps = {set_text(text)};
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 20, 40, -1})
      steps.push_back(send(EM_POSFROMCHAR, i));
    for (int x : {-5, 0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 14, 21, 60, 700, 2000})
      steps.push_back(send(EM_CHARFROMPOS, 0, MAKELPARAM(x, 5)));
    for (int y : {-3, 0, 13, 14, 15, 16, 28, 29, 42, 300})
      steps.push_back(send(EM_CHARFROMPOS, 0, MAKELPARAM(20, y)));
    return steps;
  };
  out.push_back({"positions_input", Box::Input, positions("ab iWj xyz")});
  // Digits: the game's font gives them one advance whatever face stands in for it.
  out.push_back({"positions_output", Box::Output, positions("123456\r\n789\r\n\r\n0000")});
  out.push_back(
      {"positions_editable", Box::Input, positions("ab iWj\r\nxyz\r\n\r\nlast"), false, kEditable});
  out.push_back(
      {"positions_scrolled",
       Box::Output,
       {set_text(numbered_lines(60)), line_scroll(7), send(EM_POSFROMCHAR, 0),
        send(EM_POSFROMCHAR, 70), send(EM_POSFROMCHAR, 200),
        send(EM_CHARFROMPOS, 0, MAKELPARAM(10, 10)), send(EM_CHARFROMPOS, 0, MAKELPARAM(10, 40))}});
  // Around a soft break and past the lines' ends: right of a wrapped line
  // (on its blank and beyond), right of a hard line, below the last line and
  // left of the margin, and right of a word cut at the width. The first line
  // breaks at the blank drawn at `end_x`, the second is a word before a line
  // end. A press at those points in the output box in a scenario of its own
  // (the suite points at no custom box).
  auto past_end_points = [](int end_x) {
    return std::vector<POINT>{{end_x - 3, 5},  {end_x + 3, 5}, {end_x + 4, 5},   {end_x + 12, 5},
                              {end_x + 40, 5}, {100, 19},      {end_x + 40, 19}, {20, 35},
                              {20, 60},        {20, 90},       {0, 5},           {1, 19}};
  };
  auto past_end_text = [](const std::string& word, int words) {
    std::string text;
    for (int i = 0; i < words; ++i) text += word;
    return text + "1234567890123456789\r\n55555\r\n";
  };
  auto past_end = [&](const std::string& text, int blank, int end_x, int cut_width, int cut_x) {
    std::vector<Step> steps = {set_text(text)};
    for (int i : {blank - 1, blank, blank + 1, blank + 19, blank + 20, blank + 21, blank + 22})
      steps.push_back(send(EM_POSFROMCHAR, i));
    for (const POINT& p : past_end_points(end_x))
      steps.push_back(send(EM_CHARFROMPOS, 0, MAKELPARAM(p.x, p.y)));
    steps.push_back(set_text(std::string(cut_width + 10, '0')));
    for (int x : {-12, -4, -2, 0})
      steps.push_back(send(EM_CHARFROMPOS, 0, MAKELPARAM(cut_x + x, 5)));
    return steps;
  };
  // Digits: one advance in the game's font whatever face stands in for it.
  const std::string output_text = past_end_text("123456789 ", 9);
  out.push_back({"positions_output_past_end", Box::Output,
                 past_end(output_text, 89, 3 + 89 * 7, 105, 3 + 105 * 7)});
  // The system font draws that blank at 228 (not all its digits are 7 pixels).
  out.push_back({"positions_editable_past_end", Box::Input,
                 past_end(past_end_text("123456 ", 5), 34, 228, 39, 281), false, kEditable});
  std::vector<Step> pressed = {set_text(output_text), focus(1)};
  for (const POINT& p : past_end_points(3 + 89 * 7)) {
    pressed.push_back(click(10 + p.x, 10 + p.y));
    pressed.push_back(click(710, 310));
  }
  out.push_back({"pointer_output_past_end", Box::Output, pressed});
  // Tabs: where the characters after them are drawn and which a point is at;
  // in the output box also lines of tabs about as wide as the box, and tabs
  // just past a word that fills it.
  auto tabs = [](const std::string& text) {
    std::vector<Step> steps = {set_text(text)};
    for (int i : {1, 2, 4, 5, 8, 9, 12}) steps.push_back(send(EM_POSFROMCHAR, i));
    for (int x : {10, 30, 60, 100}) steps.push_back(send(EM_CHARFROMPOS, 0, MAKELPARAM(x, 5)));
    return steps;
  };
  const std::string tabbed = "1\t22\t333\t4444\t55555\t6";
  std::vector<Step> output_tabs = tabs(tabbed);
  std::string tab_columns;
  for (int i = 0; i < 12; ++i) tab_columns += "12345678\t";
  for (const std::string& text : {tab_columns, std::string(104, '1') + "\t\t22 33"}) {
    output_tabs.push_back(set_text(text));
    for (int line : {1, 2}) output_tabs.push_back(send(EM_LINEINDEX, line));
  }
  out.push_back({"tabs_output", Box::Output, output_tabs});
  out.push_back({"tabs_editable", Box::Input, tabs(tabbed), false, kEditable});
  // EM_GETLINE: a line into a buffer whose first word is its size.
  std::vector<Step> lines = {set_text("first line\r\nsecond\r\n\r\nfourth")};
  for (int line : {0, 1, 2, 3, 4, -1})
    for (int size : {16, 3, 1, 0}) lines.push_back(get_line(line, size));
  out.push_back({"getline_output", Box::Output, lines});
  lines[0] = set_text("the only line");
  out.push_back({"getline_input", Box::Input, lines});
  // The formatting rectangle and the margins.
  for (Box b : {Box::Input, Box::Output}) {
    const std::string tag = b == Box::Input ? "input" : "output";
    out.push_back({"margins_" + tag,
                   b,
                   {send(EM_GETMARGINS),
                    get_rect(),
                    send(EM_SETMARGINS, EC_LEFTMARGIN, 5),
                    send(EM_GETMARGINS),
                    get_rect(),
                    send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(2, 9)),
                    send(EM_GETMARGINS),
                    get_rect(),
                    send(EM_SETMARGINS, EC_RIGHTMARGIN, 0),
                    send(EM_GETMARGINS),
                    send(EM_SETMARGINS, EC_USEFONTINFO, 0),
                    send(EM_GETMARGINS),
                    get_rect(),
                    send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                         MAKELPARAM(EC_USEFONTINFO, EC_USEFONTINFO)),
                    send(EM_GETMARGINS),
                    get_rect(),
                    send(WM_SETFONT, 0, 1),
                    send(EM_GETMARGINS),
                    get_rect(),
                    set_font(14, 7),
                    send(EM_GETMARGINS),
                    get_rect()}});
    out.push_back({"rect_" + tag,
                   b,
                   {set_text(numbered_lines(30)), get_rect(), set_rect(20, 10, 300, 60), get_rect(),
                    send(EM_GETLINECOUNT), send(EM_POSFROMCHAR, 0),
                    set_rect(0, 0, 5000, 5000, true), get_rect(), set_rect(0, 0, 40, 100),
                    get_rect(), send(EM_GETLINECOUNT)}});
    // A word longer than a rectangle a few characters wide, and a rectangle
    // given less than no width.
    out.push_back({"rect_" + tag + "_long_word",
                   b,
                   {set_rect(0, 0, 40, 100), set_text("0123456789 0123456789"),
                    send(EM_GETLINECOUNT)}});
    out.push_back({"rect_" + tag + "_inverted",
                   b,
                   {set_text(numbered_lines(30)), set_rect(5, 5, 4, 4), get_rect(),
                    send(EM_GETLINECOUNT)}});
  }
  // The margins a font brings, by its size; a 30-pixel font of the face's own
  // width in scenarios of its own (known_differences.txt).
  std::vector<Step> fonts;
  for (int h : {8, 10, 12, 14, 16, 20, 24, 30})
    for (int w : {0, 4, 7, 10}) {
      if (h == 30 && w == 0) continue;
      fonts.push_back(set_font(h, w));
      fonts.push_back(send(EM_GETMARGINS));
    }
  const std::vector<Step> font_30 = {set_font(30, 0), send(EM_GETMARGINS)};
  out.push_back({"margins_fonts", Box::Output, fonts});
  out.push_back({"margins_fonts_input", Box::Input, fonts});
  out.push_back({"margins_fonts_30", Box::Output, font_30});
  out.push_back({"margins_fonts_input_30", Box::Input, font_30});
  // The game's font and margins through the wrap: 100 columns of text.
  out.push_back({"margins_wrap",
                 Box::Output,
                 {set_text(std::string(110, '0')), send(EM_LINELENGTH, 0),
                  send(EM_POSFROMCHAR, 100), send(EM_POSFROMCHAR, 104), send(EM_POSFROMCHAR, 105),
                  send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0)),
                  send(EM_LINELENGTH, 0),
                  send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(30, 30)),
                  send(EM_LINELENGTH, 0)}});
  // A line broken at one blank and at three: the line messages count them
  // with the line before, wherever in them the offset is.
  std::vector<Step> at_blanks;
  for (int blanks : {1, 3}) {
    at_blanks.push_back(
        set_text(std::string(50, '0') + std::string(blanks, ' ') + std::string(60, '0')));
    for (int at : {0, 50, 49 + blanks, 50 + blanks}) at_blanks.push_back(send(EM_LINELENGTH, at));
    at_blanks.push_back(get_line(0, 60));
    at_blanks.push_back(send(EM_LINEINDEX, 1));
  }
  out.push_back({"margins_wrap_blank", Box::Output, at_blanks});
  // Rectangles about a character wide (the margins take 6 pixels): up to one
  // character's width no line breaks, a pixel more breaks after every character.
  std::vector<Step> narrow;
  for (int width : {-7, 0, 7, 8}) {
    narrow.push_back(set_rect(0, 0, 6 + width, 300));
    narrow.push_back(get_rect());
    narrow.push_back(set_text("0123456789\r\n0123"));
    narrow.push_back(send(EM_GETLINECOUNT));
  }
  out.push_back({"rect_output_narrow", Box::Output, narrow});
  // EM_SCROLL: by lines and pages, with what it scrolled in its answer.
  out.push_back(
      {"em_scroll_output",
       Box::Output,
       {set_text(numbered_lines(60)), send(EM_SCROLL, SB_LINEDOWN), send(EM_SCROLL, SB_PAGEDOWN),
        send(EM_SCROLL, SB_LINEUP), send(EM_SCROLL, SB_PAGEUP), send(EM_SCROLL, SB_PAGEUP),
        send(EM_SCROLL, SB_TOP), send(EM_SCROLL, SB_BOTTOM), send(EM_SCROLL, 99)}});
  out.push_back({"em_scroll_input",
                 Box::Input,
                 {set_text("abc"), send(EM_SCROLL, SB_LINEDOWN), send(EM_SCROLL, SB_PAGEDOWN)}});
  // A program's own word breaks: Ctrl with the arrows and Ctrl+Backspace.
  out.push_back({"wordbreak_proc",
                 Box::Input,
                 {set_text("ab cd,ef gh,ij"), word_break(true), set_sel(0, 0), key(VK_RIGHT, kCtrl),
                  key(VK_RIGHT, kCtrl), key(VK_RIGHT, kCtrl), key(VK_LEFT, kCtrl),
                  key(VK_BACK, kCtrl), word_break(false), key(VK_RIGHT, kCtrl)}});
  // ... and where the lines of a multi-line box wrap: after the last comma
  // that fits (the commas 20 apart, so that it is the same comma whichever
  // of the last few characters the procedure is asked from), a line without
  // one cut one short of the width whatever its blanks; editing wraps again.
  std::string commas, blanks;
  for (int i = 0; i < 12; ++i) commas += "aaaaaaaaaaaaaaaaaaa,";
  for (int i = 0; i < 30; ++i) blanks += "word ";
  std::vector<Step> wrap_steps = {set_text(commas), word_break(true)};
  auto line_starts = [&](std::vector<Step>& steps) {
    for (int line : {1, 2, 3}) steps.push_back(send(EM_LINEINDEX, line));
    steps.push_back(send(EM_LINELENGTH, 0));
  };
  line_starts(wrap_steps);
  wrap_steps.push_back(set_sel(10, 10));
  wrap_steps.push_back(replace_sel(false, "bbbbbbbbbb"));
  line_starts(wrap_steps);
  wrap_steps.push_back(set_text(blanks));
  line_starts(wrap_steps);
  wrap_steps.push_back(set_text("x,\r\n" + commas));
  line_starts(wrap_steps);
  wrap_steps.push_back(word_break(false));
  line_starts(wrap_steps);
  out.push_back({"wordbreak_wrap", Box::Output, wrap_steps});
  // What WM_CHAR and WM_KEYDOWN answer when sent.
  std::vector<Step> sent;
  for (int ch : std::initializer_list<int>{'a', '\r', '\t', 27, 8, 1, 3, 22, 24, 26, ' '})
    sent.push_back(send(WM_CHAR, ch));
  for (UINT vk :
       std::initializer_list<UINT>{VK_LEFT, VK_RIGHT, VK_HOME, VK_RETURN, VK_TAB, VK_ESCAPE,
                                   VK_DELETE, 'A', VK_INSERT, VK_DOWN, VK_NEXT})
    sent.push_back(send(WM_KEYDOWN, static_cast<int>(vk)));
  out.push_back({"sent_keys_input", Box::Input, sent});
  out.push_back({"sent_keys_output", Box::Output, sent});
  // Ctrl+A (WM_CHAR 1), our Select All, apart in a multi-line box.
  std::vector<Step> sent_multiline;
  for (const Step& s : sent)
    if (!(s.vk == WM_CHAR && s.a == 1)) sent_multiline.push_back(s);
  out.push_back({"sent_keys_editable", Box::Input, sent_multiline, false, kEditable});
  out.push_back({"sent_ctrl_a_editable",
                 Box::Input,
                 {send(WM_CHAR, 'a'), send(WM_CHAR, '\r'), send(WM_CHAR, 1)},
                 false,
                 kEditable});
}

void add_styles(std::vector<Scenario>& out) {
  out.push_back({"password",
                 Box::Input,
                 {type("secret"), send(EM_GETPASSWORDCHAR), send(EM_POSFROMCHAR, 3), set_sel(1, 4),
                  key('C', kCtrl), show_clip(), key('X', kCtrl), show_clip(), message(WM_COPY),
                  show_clip(), send(EM_SETPASSWORDCHAR, '#'), send(EM_GETPASSWORDCHAR),
                  send(EM_POSFROMCHAR, 3), send(EM_SETPASSWORDCHAR, 0), send(EM_GETPASSWORDCHAR),
                  key('C', kCtrl), show_clip(), get_text(8)},
                 false,
                 kPassword});
  out.push_back({"password_set_on_plain",
                 Box::Input,
                 {type("open"), send(EM_SETPASSWORDCHAR, '*'), send(EM_GETPASSWORDCHAR),
                  set_sel(0, 2), key('C', kCtrl), show_clip()}});
  // Enter, Tab and Escape in a multi-line box a program edits.
  const std::vector<Step> specials = {type("ab"),    key(VK_RETURN),     type("cd"),
                                      key(VK_TAB),   key(VK_TAB, kCtrl), key(VK_RETURN, kCtrl),
                                      key(VK_ESCAPE)};
  out.push_back({"editable_specials", Box::Input, specials, true, kEditable});
  out.push_back({"wantreturn_specials", Box::Input, specials, true, kWantReturn});
  // Dialog mode: after WM_GETDLGCODE with a message the box is in a dialog.
  std::vector<Step> dialog = {dlg_code(VK_RETURN)};
  dialog.insert(dialog.end(), specials.begin(), specials.end());
  out.push_back({"dialog_editable", Box::Input, dialog, true, kEditable});
  out.push_back({"dialog_wantreturn", Box::Input, dialog, true, kWantReturn});
  out.push_back({"dialog_input", Box::Input, dialog, true});
  // Without ES_AUTOVSCROLL the box takes no more lines than it shows.
  out.push_back({"no_autovscroll",
                 Box::Input,
                 {type("one"), key(VK_RETURN), type("two"), key(VK_RETURN), type("three"),
                  key(VK_RETURN), type("four"), key(VK_RETURN), type("five"),
                  replace_sel(false, "\r\nsix\r\nseven"), set_text("a\r\nb\r\nc\r\nd\r\ne\r\nf")},
                 true,
                 kNoAutoScroll});
  // A one-line box with ES_AUTOHSCROLL takes more than it shows.
  out.push_back({"autohscroll",
                 Box::Input,
                 {type(std::string(30, 'w')), key(VK_HOME), key(VK_END), set_sel(0, 0)},
                 true,
                 kAutoScroll});
  // A class built on the EDIT class's procedure is an EDIT.
  for (const Custom* c : {&kSuperLine, &kSuperLines}) {
    out.push_back({c == &kSuperLine ? "superclass_line" : "superclass_lines",
                   Box::Input,
                   {type("one two"), key(VK_LEFT, kCtrl), type("x"), key(VK_RETURN), type("y"),
                    send(EM_GETLIMITTEXT), send(WM_GETDLGCODE), clip("pasted"), key('V', kCtrl),
                    key('Z', kCtrl), send(EM_POSFROMCHAR, 2)},
                   true,
                   *c});
  }
  // After its WM_NCDESTROY a box's text answers no more, and every message
  // is the default window procedure's; destroyed, it answers its text up to
  // its own WM_NCDESTROY.
  const std::vector<Step> freed = {set_text("hello"),
                                   send(WM_NCDESTROY),
                                   get_text(8),
                                   send(WM_GETTEXTLENGTH),
                                   set_text("abc"),
                                   get_text(8),
                                   send(WM_CHAR, 'x'),
                                   type("q"),
                                   key(VK_LEFT),
                                   replace_sel(false, "zz"),
                                   send(EM_GETLIMITTEXT),
                                   send(WM_GETDLGCODE),
                                   send(EM_GETLINECOUNT),
                                   set_text("")};
  out.push_back({"ncdestroy_input", Box::Input, freed, true});
  out.push_back({"ncdestroy_output", Box::Output, freed, true});
  out.push_back({"ncdestroy_editable", Box::Input, freed, true, kEditable});
  out.push_back({"destroy_text", Box::Input, {type("hello"), destroy()}, true, kSuperLine});
  out.push_back({"destroy_text_lines", Box::Input, {type("one"), key(VK_RETURN), type("two"),
                 destroy()}, true, kSuperLines});
  // The context menu, driven by its access keys, Enter and Escape: what it
  // sends the box, and who holds the pointer meanwhile.
  auto with_menu = [](std::vector<Step> steps) {
    std::vector<Step> s = {clip("pasted"), type("one two"), set_sel(1, 3), type("Q"),
                           set_sel(0, 2)};
    s.insert(s.end(), steps.begin(), steps.end());
    return s;
  };
  const std::string down_enter = keys_of({VK_DOWN, VK_RETURN});
  const std::string escape = keys_of({VK_ESCAPE});
  out.push_back({"menu_items", Box::Input,
                 with_menu({menu("A"), menu("C"), show_clip(), set_sel(0, 2), menu("T"),
                            show_clip(), menu("P"), set_sel(0, 3), menu("D"), menu("U"),
                            menu(down_enter), menu(escape)}),
                 true, kSuperLine});
  out.push_back({"menu_items_lines", Box::Input,
                 with_menu({menu("A"), menu("T"), menu("U"), menu(escape)}), true, kSuperLines});
  // Space in the menu, and the arrows over greyed items: with nothing
  // selected, Cut, Copy and Delete are greyed between Undo and Paste. Each
  // run ends with Escape, which a menu that has already gone leaves to the
  // box.
  const std::vector<Step> nothing_selected = {clip("x"), type("one"), set_sel(3, 3)};
  const auto after_nothing_selected = [&](std::vector<Step> steps) {
    std::vector<Step> s = nothing_selected;
    s.insert(s.end(), steps.begin(), steps.end());
    return s;
  };
  const struct {
    const char* name;
    std::string keys;
  } menu_key_runs[] = {
      {"menu_space", keys_of({VK_DOWN, VK_SPACE, VK_DOWN, VK_RETURN, VK_ESCAPE})},
      {"menu_space_greyed", keys_of({VK_DOWN, VK_DOWN, VK_SPACE, VK_UP, VK_RETURN, VK_ESCAPE})},
      {"menu_greyed_down", keys_of({VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE})},
      {"menu_greyed_up", keys_of({VK_UP, VK_UP, VK_UP, VK_RETURN, VK_ESCAPE})},
      {"menu_greyed_enter", keys_of({VK_DOWN, VK_DOWN, VK_RETURN, VK_UP, VK_RETURN, VK_ESCAPE})},
      {"menu_enter_none", keys_of({VK_RETURN, VK_DOWN, VK_RETURN, VK_ESCAPE})},
  };
  for (const auto& run : menu_key_runs)
    out.push_back({run.name, Box::Input, after_nothing_selected({menu(run.keys)}), true, kSuperLine});
  // The text read through the handle of its storage, as it changes, and a
  // text given in a block of the program's.
  out.push_back({"handle_text",
                 Box::Input,
                 {type("ab"), handle(), key(VK_RETURN), type("cd"), handle(), handle(),
                  set_text(std::string(300, 'h')), handle(), set_sel(1, 2), type("y"),
                  set_handle("new\r\ntext"), send(EM_CANUNDO), handle(), type("q"), handle(),
                  key(VK_END, kCtrl), type("z"), handle()},
                 true,
                 kEditable});
  out.push_back(
      {"handle_output", Box::Output, {set_text("one\r\ntwo"), handle(), set_handle("x"), handle()}});
  out.push_back({"handle_input", Box::Input, {type("ab"), handle(), set_handle("x"), handle()}});
  // The box given its own handle back keeps its text: never read through
  // the handle, read before the text changed, and after typing.
  out.push_back({"handle_own",
                 Box::Input,
                 {set_text("first"), give_handle_back(), handle(), set_text("second text"),
                  give_handle_back(), type("typed"), give_handle_back(), handle(),
                  send(EM_CANUNDO)},
                 true,
                 kEditable});
  // A block that is not moveable, and the text growing past it.
  out.push_back({"handle_fixed",
                 Box::Input,
                 {set_text("before"), set_fixed_handle("fixed"), handle(),
                  type(" and a text much longer than the block"), handle()},
                 true,
                 kEditable});
  // The smallest top-level windows the system makes.
  out.push_back(
      {"top_level_sizes",
       Box::Input,
       {top_level(WS_OVERLAPPEDWINDOW, 1, 1), top_level(WS_OVERLAPPEDWINDOW, 50, 20),
        top_level(WS_OVERLAPPEDWINDOW, 200, 100), top_level(WS_POPUP, 1, 1),
        top_level(WS_POPUP | WS_CAPTION, 1, 1), top_level(WS_CAPTION | WS_SYSMENU, 1, 1)}});
}

void add_notes(std::vector<Scenario>& out) {
  out.push_back(
      {"notes_typing",
       Box::Input,
       {type("ab"), key(VK_BACK), key(VK_END), key(VK_DELETE), key(VK_LEFT), key('Z', kCtrl),
        set_text("new"), set_text("new"), replace_sel(true, "x"), set_sel(0, 2), message(WM_CUT),
        message(WM_PASTE), message(WM_CLEAR), message(WM_UNDO), key(VK_BACK, kCtrl)},
       true});
  out.push_back({"notes_limit",
                 Box::Input,
                 {limit_text(3), type("abcd"), clip("xyz"), key('V', kCtrl), set_sel(0, 1),
                  key('V', kCtrl), replace_sel(false, "12345"), set_text("longer")},
                 true});
  out.push_back({"notes_width", Box::Input, {type(std::string(115, 'x'))}, true});
  out.push_back(
      {"notes_focus", Box::Input, {focus(1), focus(0), focus(2), focus(0), focus(0)}, true});
  out.push_back({"notes_output",
                 Box::Output,
                 {set_text(numbered_lines(60)), line_scroll(5), line_scroll(0), line_scroll(-1),
                  send(EM_SCROLL, SB_LINEDOWN), send(WM_VSCROLL, SB_LINEDOWN),
                  send(WM_VSCROLL, SB_PAGEDOWN), focus(1), key(VK_DOWN), key(VK_NEXT),
                  key(VK_END, kCtrl), wheel(300, 150, -120), replace_sel(false, "\r\nmore")},
                 true});
  out.push_back({"notes_settext_lines",
                 Box::Output,
                 {set_text("a\r\nb"), set_text(""), set_text(numbered_lines(30)),
                  set_text(numbered_lines(30)), set_text("short"), line_scroll(0)},
                 true});
  out.push_back({"notes_settext_editable",
                 Box::Input,
                 {set_text("a\r\nb"), set_text(numbered_lines(10)), set_text("short")},
                 true,
                 kEditable});
  out.push_back({"notes_editable",
                 Box::Input,
                 {type("ab"), key(VK_RETURN), type("cd"), key(VK_UP), key(VK_DOWN)},
                 true,
                 kEditable});
  // The moves that scroll a one-line box sideways, and the messages that
  // would: the system's one-line box tells its parent no EN_HSCROLL.
  for (const Custom* c : {&kAutoScroll, &kNarrowLine}) {
    std::vector<Step> sideways = {type(std::string(30, 'w')), key(VK_HOME), key(VK_END)};
    for (int i = 0; i < 12; ++i) sideways.push_back(key(VK_LEFT));
    for (const Step& s : std::initializer_list<Step>{set_sel(0, 0), send(EM_SCROLLCARET), set_sel(30, 30), send(EM_SCROLLCARET),
          send(WM_HSCROLL, SB_LINERIGHT), send(WM_HSCROLL, SB_PAGELEFT), send(EM_LINESCROLL, 3, 0),
          set_text(std::string(40, 'm')), key(VK_END, kShift), key(VK_HOME)})
      sideways.push_back(s);
    out.push_back(
        {c == &kAutoScroll ? "notes_hscroll" : "notes_hscroll_narrow", Box::Input, sideways, true, *c});
  }
  // A parent that changes the text on EN_UPDATE: its text stays.
  const std::vector<Step> rewrite = {type("ab"), type("!"), type("c"), set_sel(0, 2),
                                     replace_sel(true, "!"), key('Z', kCtrl), clip("x!y"),
                                     key('V', kCtrl), get_sel()};
  out.push_back({"notes_update_rewrites", Box::Input, rewrite, true, {}, true});
  out.push_back({"notes_update_rewrites_lines", Box::Input, rewrite, true, kEditable, true});
  out.push_back({"notes_autohscroll",
                 Box::Input,
                 {type(std::string(20, 'w')), key(VK_HOME), key(VK_END)},
                 true,
                 kAutoScroll});
}

// Ctrl and Alt held together (as AltGr holds them) with a letter, each
// pressed first, and let go without a letter between: which key messages
// each press and release gives, with or without Alt's context code, and
// whether a character follows.
void add_modifier_keys(std::vector<Scenario>& out) {
  const Custom& watched = kSuperLine;
  auto held = [](UINT first, UINT second, bool letter) {
    std::vector<Step> steps = {key_event(first, true), key_event(second, true)};
    if (letter) {
      steps.push_back(key_event('E', true));
      steps.push_back(key_event('E', false));
    }
    steps.push_back(key_event(second, false));
    steps.push_back(key_event(first, false));
    return steps;
  };
  out.push_back({"keys_ctrl_alt_letter", Box::Input, held(VK_CONTROL, VK_MENU, true), false,
                 watched});
  // Ctrl let go first: Alt's release then comes without Ctrl.
  std::vector<Step> ctrl_first_up = held(VK_CONTROL, VK_MENU, true);
  std::swap(ctrl_first_up[4], ctrl_first_up[5]);
  out.push_back({"keys_ctrl_alt_letter_ctrl_up_first", Box::Input, ctrl_first_up, false, watched});
  out.push_back({"keys_alt_ctrl_letter", Box::Input, held(VK_MENU, VK_CONTROL, true), false,
                 watched});
  out.push_back({"keys_ctrl_alt", Box::Input, held(VK_CONTROL, VK_MENU, false), false, watched});
  out.push_back({"keys_ctrl_alone",
                 Box::Input,
                 {key_event(VK_CONTROL, true, true), key_event(VK_CONTROL, false, true)},
                 false,
                 watched});
}

// --- Seeded random sequences ------------------------------------------------------

struct Random {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

void add_random(std::vector<Scenario>& out, int count) {
  const char* starts[] = {"", "abc", "one two three", "a  b,c.d", "word"};
  const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_DELETE, VK_BACK};
  const char chars[] = "ab .,";
  for (int seed = 1; seed <= count; ++seed) {
    Random r{static_cast<uint32_t>(seed) * 2654435761u};
    std::vector<Step> steps = {clip("cb"), set_text(starts[r.below(5)])};
    int n = 4 + r.below(6);
    for (int i = 0; i < n; ++i) {
      int kind = r.below(10);
      if (kind < 2) {
        steps.push_back(type(std::string(1, chars[r.below(5)])));
      } else if (kind < 7) {
        steps.push_back(key(keys[r.below(8)], kAllMods[r.below(4)]));
      } else if (kind == 7) {
        // Not Ctrl+A: our boxes keep it as Select All (see ctrl_a).
        const UINT shortcuts[] = {'Z', 'X', 'C', 'V'};
        steps.push_back(key(shortcuts[r.below(4)], kCtrl));
      } else if (kind == 8) {
        steps.push_back(set_sel(r.below(16) - 1, r.below(16) - 1));
      } else {
        steps.push_back(message(r.below(2) ? WM_UNDO : WM_CLEAR));
      }
    }
    out.push_back({"random_" + std::to_string(seed), Box::Input, steps});
  }
}

}  // namespace

int main(int argc, char** argv) {
  driver_start();
  g_instance = driver_instance();
  int random_count = argc > 1 ? atoi(argv[1]) : 300;
  make_main_window();
  std::vector<Scenario> scenarios;
  add_key_table(scenarios);
  add_word_walks(scenarios);
  add_typing(scenarios);
  add_undo(scenarios);
  add_clipboard(scenarios);
  add_messages(scenarios);
  add_output_box(scenarios);
  add_answers(scenarios);
  add_styles(scenarios);
  add_notes(scenarios);
  add_modifier_keys(scenarios);
  add_random(scenarios, random_count);
  for (const Scenario& sc : scenarios) run_scenario(sc);
  printf("end of %zu scenarios\n", scenarios.size());
  fflush(stdout);
  DestroyWindow(g_main);
  return 0;
}
