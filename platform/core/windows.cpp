// The core's windows: classes, creation and destruction, text, focus,
// geometry, the system icon and cursor, and the message box call. Everything
// runs on the game's one thread, so the records are plain. What front ends
// read of the windows is in window_state.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/core.h"

namespace platform {
namespace core {

State core_state;
HandleCounters handle_counters;

namespace {
// Handles of the system icon and cursor; never dereferenced.
HICON const kSystemIcon = reinterpret_cast<HICON>(uintptr_t{0x30010});
HCURSOR const kSystemCursor = reinterpret_cast<HCURSOR>(uintptr_t{0x30020});

}  // namespace

Window* find_window(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& w = state().windows;
  auto it = w.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == w.end() ? nullptr : it->second.get();
}

HWND handle_of(const Window& w) {
  return reinterpret_cast<HWND>(w.id);
}

Window* valid_window(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) state().last_error = ERROR_INVALID_WINDOW_HANDLE;
  return w;
}

bool injected_failure(ApiCall call, const char* detail) {
  DWORD code = fe()->inject_failure(call, detail ? detail : "");
  if (code == 0) return false;
  state().last_error = code;
  return true;
}

bool is_int_resource(LPCSTR name) {
  return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

// Windows keeps the lowest 64 KiB of every process unmapped, which is what
// lets one pointer be either a name or an atom. A build whose data, stack or
// heap lies there (WebAssembly puts its data at 1024 unless told otherwise)
// would take real names for atoms and refuse them: said once, plainly, at the
// first call of a start-up.
void check_low_addresses() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  static const char kData[] = "data";
  int on_stack = 0;
  std::unique_ptr<char> on_heap(new char);
  if (!is_int_resource(kData) && !is_int_resource(reinterpret_cast<LPCSTR>(&on_stack)) &&
      !is_int_resource(on_heap.get()))
    return;
  std::fprintf(stderr,
               "platform: this build places data, stack or heap below address 0x10000, where "
               "names are taken for atoms; link it with nothing below 0x10000 "
               "(WebAssembly: -sGLOBAL_BASE=65536, the stack above it).\n");
}

const WindowClass* find_class(LPCSTR name) {
  for (const WindowClass& c : state().classes) {
    if (is_int_resource(name) ? c.atom == reinterpret_cast<uintptr_t>(name)
                              : same_class_name(c.name, name))
      return &c;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Destroying
// ---------------------------------------------------------------------------

namespace {

// The focus going from one window to another (either may be none): the
// one losing it hears first, then both are drawn again, then the one
// taking it hears, as the system tells them.
void move_focus(HWND old, HWND next) {
  if (Window* ow = find_window(old)) ow->proc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
  state().focus = next;
  invalidate(old);
  invalidate(next);
  if (Window* nw = find_window(next)) nw->proc(next, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

bool is_ancestor_or_self(HWND ancestor, HWND hwnd) {
  for (Window* w = find_window(hwnd); w; w = find_window(w->parent))
    if (handle_of(*w) == ancestor) return true;
  return false;
}

}  // namespace

void send_destroy(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return;
  w->destroying = true;
  if (!w->parent) state().main_window_stale = true;
  if (w->proc) w->proc(hwnd, WM_DESTROY, 0, 0);
  w = find_window(hwnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND child : kids) send_destroy(child);
}

void free_window(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND child : kids) free_window(child);
  w = find_window(hwnd);
  if (!w) return;
  // The last message: a procedure frees its own state on it (the EDIT's
  // text and line model), so nothing of the window is read after it but the
  // record itself.
  if (w->proc) w->proc(hwnd, WM_NCDESTROY, 0, 0);
  w = find_window(hwnd);
  if (!w) return;
  fe()->windows.destroyed(hwnd);
  forget_window_input(hwnd);
  State& c = state();
  if (Window* p = find_window(w->parent)) {
    auto& pk = p->children;
    pk.erase(std::remove(pk.begin(), pk.end(), hwnd), pk.end());
  }
  auto drop = [hwnd](const QueuedMessage& m) { return !m.to_focus && m.hwnd == hwnd; };
  c.posted.erase(std::remove_if(c.posted.begin(), c.posted.end(), drop), c.posted.end());
  c.input.erase(std::remove_if(c.input.begin(), c.input.end(), drop), c.input.end());
  c.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
  c.main_window_stale = true;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

int frame_px(const Window& w) {
  int px = 0;
  if (w.parent && (w.style & WS_BORDER)) px += kEditBorderPx;
  if (w.ex_style & WS_EX_CLIENTEDGE) px += kClientEdgePx;
  return px;
}

POINT client_origin(const Window& w) {
  Window* parent = find_window(w.parent);
  if (!parent) return POINT{0, 0};
  POINT o = client_origin(*parent);
  int f = frame_px(w);
  return POINT{o.x + w.rect.x + f, o.y + w.rect.y + f};
}

namespace {
// Which part of a window a point of the main window's client area is over.
LRESULT hit_test(const Window& w, POINT p) {
  const int f = frame_px(w);
  const POINT o = client_origin(w);
  const int x = p.x - (o.x - f), y = p.y - (o.y - f);  // window coordinates
  const int width = shown_width(w), height = w.rect.height;
  if (x < 0 || y < 0 || x >= width || y >= height) return HTNOWHERE;
  if (x < f || y < f || x >= width - f || y >= height - f) return HTBORDER;
  if ((w.style & WS_VSCROLL) && x >= width - f - kScrollBarPx) return HTVSCROLL;
  return HTCLIENT;
}
}  // namespace

Insets frame_insets(DWORD style, DWORD ex_style, bool menu, bool edit, bool scroll_bars) {
  const bool client_edge = (ex_style & WS_EX_CLIENTEDGE) != 0;
  const bool dialog = (style & WS_DLGFRAME) != 0;
  const bool border = (style & WS_BORDER) && !(edit && !client_edge);
  int side = 0;
  if (style & WS_THICKFRAME)
    side = kSizingFramePx + (border || dialog ? kBorderPx : 0);
  else if (dialog)
    side = kDialogFramePx;
  else if (border)
    side = kBorderPx;
  if (client_edge) side += kClientEdgePx;
  Insets in{side, side, side, side};
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += kCaptionPx;
  if (menu) in.top += kMenuBarPx;
  if (scroll_bars && (style & WS_VSCROLL)) in.right += kScrollBarPx;
  return in;
}

Insets nonclient_of(const Window& w) {
  // A child's menu handle is its control id, never a menu bar.
  const bool menu = w.menu && !(w.style & WS_CHILD);
  return frame_insets(w.style, w.ex_style, menu, w.edit, true);
}

POINT screen_client_origin(const Window& w) {
  POINT o{w.rect.x, w.rect.y};
  if (Window* p = find_window(w.parent)) {
    POINT po = screen_client_origin(*p);
    o.x += po.x;
    o.y += po.y;
  }
  Insets in = nonclient_of(w);
  return POINT{o.x + in.left, o.y + in.top};
}

}  // namespace core

using namespace core;

bool same_class_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace platform

// ---------------------------------------------------------------------------
// The Win32 calls
// ---------------------------------------------------------------------------

using namespace platform;
using namespace platform::core;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  check_low_addresses();
  State& c = state();
  if (injected_failure(ApiCall::RegisterClassEx)) return 0;
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      is_int_resource(wc->lpszClassName) || wc->lpszClassName[0] == '\0') {
    c.last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  if (find_class(wc->lpszClassName) || same_class_name(wc->lpszClassName, "EDIT")) {
    c.last_error = ERROR_CLASS_ALREADY_EXISTS;
    return 0;
  }
  ATOM atom = c.next_atom++;
  c.classes.push_back({wc->lpszClassName, wc->lpfnWndProc, wc->style, wc->hInstance, atom});
  return atom;
}

// The EDIT class is the system's: its procedure is there to be called by a
// class of the program's own (superclassing).
BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR class_name, WNDCLASSEXA* wc) {
  State& c = state();
  if (!class_name || !wc) {
    c.last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  const WindowClass* cls = find_class(class_name);
  const bool edit = !cls && !is_int_resource(class_name) && same_class_name(class_name, "EDIT");
  if (!cls && !edit) {
    c.last_error = ERROR_CANNOT_FIND_WND_CLASS;
    return FALSE;
  }
  *wc = WNDCLASSEXA{};
  wc->cbSize = sizeof(WNDCLASSEXA);
  wc->style = edit ? CS_DBLCLKS : cls->style;
  wc->lpfnWndProc = edit ? edit_proc : cls->proc;
  wc->hInstance = edit ? nullptr : cls->instance;
  wc->lpszClassName = edit ? "EDIT" : cls->name.c_str();
  return TRUE;
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(hwnd, msg, wparam, lparam) : 0;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  State& c = state();
  const char* detail = class_name && !is_int_resource(class_name) ? class_name : "";
  if (injected_failure(ApiCall::CreateWindowEx, detail)) return nullptr;
  if (!class_name) {
    c.last_error = ERROR_CANNOT_FIND_WND_CLASS;
    return nullptr;
  }
  const WindowClass* cls = find_class(class_name);
  bool edit = !cls && !is_int_resource(class_name) && same_class_name(class_name, "EDIT");
  if (!cls && !edit) {
    c.last_error = ERROR_CANNOT_FIND_WND_CLASS;
    return nullptr;
  }
  Window* parent_window = nullptr;
  if (parent) {
    parent_window = find_window(parent);
    if (!parent_window) {
      c.last_error = ERROR_INVALID_WINDOW_HANDLE;
      return nullptr;
    }
  } else if (style & WS_CHILD) {
    c.last_error = ERROR_TLW_WITH_WSCHILD;
    return nullptr;
  }

  auto w = std::make_unique<Window>();
  w->id = handle_counters.next_window_id;
  handle_counters.next_window_id += 4;
  w->sequence = handle_counters.next_sequence++;
  w->class_name = edit ? "EDIT" : cls->name;
  w->proc = edit ? edit_proc : cls->proc;
  w->class_style = edit ? CS_DBLCLKS : cls->style;
  w->style = style;
  w->ex_style = ex_style;
  // An overlapped top-level window is never smaller than the system's
  // smallest (SM_CXMIN by SM_CYMIN: a caption's buttons and a little of it).
  if (!(style & (WS_CHILD | WS_POPUP))) {
    width = std::max(width, kMinTopLevelWidth);
    height = std::max(height, kMinTopLevelHeight);
  }
  w->rect = Rect{x, y, width, height};
  w->parent = parent;
  w->menu = menu;
  w->instance = instance;
  if (edit) start_edit(*w);
  HWND hwnd = reinterpret_cast<HWND>(w->id);
  Window* raw = w.get();
  c.windows.emplace(w->id, std::move(w));
  if (!parent) c.main_window_stale = true;
  if (parent_window) parent_window->children.push_back(hwnd);
  raw->text = window_name ? window_name : "";
  rewrap_all(*raw);

  CREATESTRUCTA cs{
      param,       instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
      window_name, class_name, ex_style};
  LPARAM lp = reinterpret_cast<LPARAM>(&cs);
  if (!raw->proc(hwnd, WM_NCCREATE, 0, lp) || !find_window(hwnd)) {
    free_window(hwnd);
    if (c.last_error == 0) c.last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  if (raw->proc(hwnd, WM_CREATE, 0, lp) == -1 || !find_window(hwnd)) {
    DestroyWindow(hwnd);
    c.last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  invalidate(hwnd, Repaint::Whole);
  fe()->windows.created(hwnd);
  return hwnd;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd_show) {
  if (injected_failure(ApiCall::ShowWindow)) return FALSE;
  Window* w = valid_window(hwnd);
  if (!w) return FALSE;
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  bool show = cmd_show != SW_HIDE;
  if (show)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  if (show != was_visible) w->proc(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!find_window(hwnd)) return was_visible;
  if (show != was_visible) invalidate(*w, Repaint::Whole);
  fe()->windows.shown(hwnd, show);
  // Showing a top-level window activates it: it takes the focus when no window
  // has it, so a later SetFocus returns it as the previous focus.
  if (show && !w->parent && !state().focus) SetFocus(hwnd);
  return was_visible ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  if (injected_failure(ApiCall::UpdateWindow)) return FALSE;
  if (!valid_window(hwnd)) return FALSE;
  // The system sends WM_PAINT before UpdateWindow returns.
  fe()->run.paint();
  return TRUE;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  if (injected_failure(ApiCall::DestroyWindow)) return FALSE;
  Window* w = find_window(hwnd);
  if (!w || w->destroying) {
    state().last_error = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  State& c = state();
  if (w->style & WS_VISIBLE) {
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    fe()->windows.shown(hwnd, false);
  }
  if (c.focus && is_ancestor_or_self(hwnd, c.focus)) {
    // The focus goes to the parent when a child with the focus goes.
    move_focus(c.focus, w->parent && find_window(w->parent) ? w->parent : nullptr);
  }
  // WM_DESTROY goes to the window first, then its children; the records go
  // children first.
  send_destroy(hwnd);
  free_window(hwnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
  return find_window(hwnd) ? TRUE : FALSE;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Closing destroys the window. When the window procedure already destroyed
  // it, this second destroy fails harmlessly with ERROR_INVALID_WINDOW_HANDLE.
  if (msg == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  Window* w = find_window(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT:
      replace_text(*w, reinterpret_cast<const char*>(lparam));
      return TRUE;
    case WM_GETTEXT:
      return copy_text_out(w->text, wparam, lparam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_NCHITTEST:
      return hit_test(*w, point_of(lparam));
    case WM_RBUTTONUP: {
      // The system's context menu comes when the right button is let go.
      POINT p = point_of(lparam), o = client_origin(*w);
      return SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                          MAKELPARAM(p.x + o.x, p.y + o.y));
    }
    case WM_NCRBUTTONUP:
      return SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lparam);
    case WM_CONTEXTMENU:
      // Not answered here: the parent may have a menu for it.
      return w->parent ? SendMessageA(w->parent, WM_CONTEXTMENU, wparam, lparam) : 0;
    default:
      return 0;
  }
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = valid_window(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wparam, lparam);
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int max_count) {
  Window* w = valid_window(hwnd);
  if (!w) {
    if (buffer && max_count > 0) buffer[0] = '\0';
    return 0;
  }
  if (!buffer || max_count <= 0) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count),
                                       reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
  if (!valid_window(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (injected_failure(ApiCall::SetWindowText)) return FALSE;
  if (!valid_window(hwnd)) return FALSE;
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                       : FALSE;
}

HWND WINAPI SetFocus(HWND hwnd) {
  State& c = state();
  if (injected_failure(ApiCall::SetFocus)) return nullptr;
  if (hwnd && !valid_window(hwnd)) return nullptr;
  HWND old = c.focus && find_window(c.focus) ? c.focus : nullptr;
  if (old == hwnd) return old;
  move_focus(old, hwnd);
  return old;
}

HWND WINAPI GetFocus(void) {
  State& c = state();
  return c.focus && find_window(c.focus) ? c.focus : nullptr;
}

namespace {
// The window a rectangle or point call is about, when it has somewhere to
// answer: the system faults on a null pointer, ours says so instead.
Window* window_answering(HWND hwnd, const void* out) {
  Window* w = valid_window(hwnd);
  if (w && !out) {
    state().last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  return w;
}

// Moves a point between a window's client coordinates and the screen's.
BOOL shift_point(HWND hwnd, POINT* point, int direction) {
  Window* w = window_answering(hwnd, point);
  if (!w) return FALSE;
  POINT o = screen_client_origin(*w);
  point->x += direction * o.x;
  point->y += direction * o.y;
  return TRUE;
}
}  // namespace

// A window's rectangle on the screen: a top-level window's is where it was
// made, a child's is placed in its parent's client area.
BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = window_answering(hwnd, rect);
  if (!w) return FALSE;
  POINT o{w->rect.x, w->rect.y};
  if (Window* p = find_window(w->parent)) {
    POINT po = screen_client_origin(*p);
    o.x += po.x;
    o.y += po.y;
  }
  *rect = RECT{o.x, o.y, o.x + w->rect.width, o.y + w->rect.height};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = window_answering(hwnd, rect);
  if (!w) return FALSE;
  Insets in = nonclient_of(*w);
  *rect = RECT{0, 0, std::max(0, w->rect.width - in.left - in.right),
               std::max(0, w->rect.height - in.top - in.bottom)};
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) {
    state().last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  Insets in = frame_insets(style, ex_style, menu != FALSE, false, false);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, POINT* point) {
  return shift_point(hwnd, point, 1);
}

BOOL WINAPI ScreenToClient(HWND hwnd, POINT* point) {
  return shift_point(hwnd, point, -1);
}

namespace {
// The system's predefined icons and cursors are the ids 32512-32767.
bool is_system_resource(LPCSTR name) {
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  return id >= 32512 && id <= 32767;
}
}  // namespace

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name) {
  if (injected_failure(ApiCall::LoadIcon)) return nullptr;
  if (is_system_resource(name)) return kSystemIcon;
  // The program carries no resources of its own.
  state().last_error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  return nullptr;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name) {
  if (injected_failure(ApiCall::LoadCursor)) return nullptr;
  if (is_system_resource(name)) return kSystemCursor;
  state().last_error = ERROR_RESOURCE_TYPE_NOT_FOUND;
  return nullptr;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (injected_failure(ApiCall::MessageBox)) return 0;
  fe()->run.paint();
  return fe()->popups.message_box(owner, text, caption, type);
}
