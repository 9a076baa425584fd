// The window-system core, driven through the headless front end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/window_state.h"
#include "platform/testing.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"

namespace {

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};
std::vector<Seen> g_seen;
LRESULT g_create_result = 0;

LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  g_seen.push_back({hwnd, msg, wparam, lparam});
  if (msg == WM_CREATE) return g_create_result;
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// The game's window procedure: destroy on close, quit on destroy, then the
// default handling of every message.
LRESULT CALLBACK game_like_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  g_seen.push_back({hwnd, msg, wparam, lparam});
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

WNDCLASSEXA make_class(const char* name, WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.lpfnWndProc = proc;
  wc.hInstance = platform::headless::instance();
  wc.lpszClassName = name;
  return wc;
}

class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::reset();
    platform::headless::set_message_boxes_to_stderr(false);
    g_seen.clear();
    g_create_result = 0;
    WNDCLASSEXA wc = make_class("test", recording_proc);
    ASSERT_NE(RegisterClassExA(&wc), 0);
    WNDCLASSEXA game = make_class("game", game_like_proc);
    ASSERT_NE(RegisterClassExA(&game), 0);
  }

  HWND top(const char* cls = "test") {
    HWND h = CreateWindowExA(0, cls, "main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400, nullptr, nullptr,
                             platform::headless::instance(), nullptr);
    EXPECT_NE(h, nullptr);
    return h;
  }
  // The game's two boxes.
  HWND input_box(HWND parent, DWORD extra = 0) {
    return CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | extra, 10, 330, 765,
                           18, parent, nullptr, platform::headless::instance(), nullptr);
  }
  // The game's output font: a 7 by 14 cell.
  static HFONT game_font() {
    return CreateFontA(14, 7, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "Courier New");
  }
  HWND output_box(HWND parent) {
    return CreateWindowExA(
        0, "EDIT", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 10, 10,
        770, 310, parent, nullptr, platform::headless::instance(), nullptr);
  }

  static std::vector<UINT> drain_messages() {
    std::vector<UINT> out;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      out.push_back(m.message);
      if (m.message == WM_QUIT) break;
    }
    return out;
  }
  // The loop the game turns: translate and dispatch everything.
  static void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
};

// --- Queue -------------------------------------------------------------------

TEST_F(Core, PostedMessagesComeBeforeWaitingInputAndCharsBeforeTheNextKey) {
  HWND main = top();
  SetFocus(main);
  platform::headless::type_text("ab");
  PostMessageA(main, WM_USER + 1, 0, 0);
  MSG m;
  std::vector<std::pair<UINT, WPARAM>> order;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back({m.message, m.wParam});
    EXPECT_EQ(m.hwnd, main);
    TranslateMessage(&m);
  }
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_USER + 1, 0}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}};
  EXPECT_EQ(order, want);
}

TEST_F(Core, QuitComesOnlyOnAnEmptyQueueWithItsExitCode) {
  HWND main = top();
  PostQuitMessage(7);
  PostMessageA(main, WM_USER, 0, 0);
  platform::headless::press_key(VK_RETURN);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  // PM_NOREMOVE leaves the request in place.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Core, KeysGoToTheFocusWhenTakenNotWhenTyped) {
  HWND main = top();
  HWND in = input_box(main);
  SetFocus(main);
  platform::headless::type_text("xy");
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, main);
  SetFocus(in);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, in);
}

// Once the main window is gone there is no window for keyboard input: keys
// already waiting and keys typed later are dropped without a word, and the
// loop's PeekMessageA finds the queue empty.
TEST_F(Core, KeysWithNoWindowToGoToAreDropped) {
  HWND main = top("game");
  HWND in = input_box(main);
  SetFocus(in);
  platform::headless::type_text("ab");
  PostMessageA(main, WM_CLOSE, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(m.message, static_cast<UINT>(WM_CLOSE));
  DispatchMessageA(&m);
  ASSERT_FALSE(IsWindow(main));
  platform::headless::type_text("cd\n");
  platform::post_key('E', 'e', platform::kModAlt);
  EXPECT_EQ(drain_messages(), std::vector<UINT>{WM_QUIT});
  EXPECT_FALSE(platform::queue_pending());
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

// Alt with a key: WM_SYSKEYDOWN with the context code, WM_SYSCHAR from
// TranslateMessage, and the input box keeps its text and caret.
TEST_F(Core, AltKeysComeAsSystemKeysThatTheInputBoxDoesNotType) {
  HWND main = top();
  HWND in = input_box(main);
  SetFocus(in);
  platform::headless::type_text("look");
  pump();
  g_seen.clear();
  platform::post_key('B', 'b', platform::kModAlt);
  platform::post_key(VK_LEFT, -1, platform::kModAlt);
  platform::post_key(VK_BACK, 8, platform::kModAlt);
  std::vector<std::pair<UINT, WPARAM>> order;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back({m.message, m.wParam});
    EXPECT_EQ(m.hwnd, in);
    EXPECT_TRUE(m.lParam & platform::kKeyAltDown) << m.message;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  std::vector<std::pair<UINT, WPARAM>> want = {{WM_SYSKEYDOWN, 'B'},
                                               {WM_SYSCHAR, 'b'},
                                               {WM_SYSKEYDOWN, VK_LEFT},
                                               {WM_SYSKEYDOWN, VK_BACK},
                                               {WM_SYSCHAR, 8}};
  EXPECT_EQ(order, want);
  EXPECT_EQ(platform::headless::text(in), "look");
  EXPECT_EQ(platform::edit_caret(in), 4u);
}

// Every front end's key reaches the queue with its modifiers, and one rule
// decides what a key held with Ctrl types; the key state follows the keys.
TEST_F(Core, KeysCarryTheirModifiersAndCtrlTypesOnlyALettersControlCharacterOrALineFeed) {
  HWND main = top();
  HWND in = input_box(main);
  SetFocus(in);
  pump();
  using platform::kModAlt, platform::kModControl, platform::kModShift;
  struct Case {
    UINT vk;
    int ch;
    unsigned mods;
    UINT message;
    int typed;  // -1: no character
    unsigned key_state;
  } cases[] = {
      {'C', 'c', 0, WM_KEYDOWN, 'c', 0},
      {'C', 'C', kModShift, WM_KEYDOWN, 'C', kModShift},
      {'C', 'c', kModControl, WM_KEYDOWN, 3, kModControl},
      {'C', -1, kModControl | kModShift, WM_KEYDOWN, 3, kModControl | kModShift},
      {'1', '1', kModControl, WM_KEYDOWN, -1, kModControl},
      // Ctrl+Enter: a line feed, as the system's TranslateMessage gives it.
      {VK_RETURN, 13, kModControl, WM_KEYDOWN, '\n', kModControl},
      {VK_OEM_4, 27, kModControl, WM_KEYDOWN, -1, kModControl},
      {'E', 'e', kModAlt, WM_SYSKEYDOWN, 'e', 0},
      // Ctrl and Alt (AltGr's pair): an ordinary key that types nothing.
      {'E', 'e', kModAlt | kModControl, WM_KEYDOWN, -1, kModControl},
      {VK_LEFT, -1, kModShift, WM_KEYDOWN, -1, kModShift},
  };
  for (const Case& c : cases) {
    platform::post_key(c.vk, c.ch, c.mods);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, c.message) << c.vk << " " << c.mods;
    EXPECT_EQ(m.hwnd, in);
    EXPECT_EQ(m.wParam, c.vk);
    const int typed =
        (m.lParam & platform::kKeyHasChar) ? static_cast<int>((m.lParam >> 16) & 0xFF) : -1;
    EXPECT_EQ(typed, c.typed) << c.vk << " " << c.mods;
    EXPECT_EQ((m.lParam & platform::kKeyAltDown) != 0, (c.mods & kModAlt) != 0);
    EXPECT_EQ(platform::key_modifiers(), c.key_state) << c.vk << " " << c.mods;
  }
  // Let go: WM_KEYUP, or WM_SYSKEYUP with Alt; Shift's own release ends Shift.
  platform::post_key_up('E', kModAlt);
  platform::post_key_up(VK_SHIFT, kModShift);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_SYSKEYUP));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(platform::key_modifiers(), 0u);
}

TEST_F(Core, DispatchAndSendCallTheProcedure) {
  HWND main = top();
  g_seen.clear();
  MSG m{main, WM_USER + 5, 11, 22, 0, {0, 0}};
  DispatchMessageA(&m);
  SendMessageA(main, WM_USER + 6, 33, 44);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].msg, static_cast<UINT>(WM_USER + 5));
  EXPECT_EQ(g_seen[0].wparam, 11u);
  EXPECT_EQ(g_seen[1].msg, static_cast<UINT>(WM_USER + 6));
  EXPECT_EQ(g_seen[1].lparam, 44);
  DestroyWindow(main);
  SetLastError(0);
  EXPECT_EQ(SendMessageA(main, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// --- Classes and creation ----------------------------------------------------

// A desktop keyboard's Ctrl and Alt pressed and let go, alone and with a
// key, as the X11 window (Alt set in its state as Alt goes) and the page
// (Alt cleared as it goes) feed them: the messages the system sends for the
// same keys (seen under Wine), but for Ctrl's own press, which is no key so
// that Ctrl+C can copy from the output box.
TEST_F(Core, DesktopKeysCtrlAndAltAloneAndWithAKey) {
  HWND main = top();
  HWND in = input_box(main);
  SetFocus(in);
  pump();
  using platform::kModAlt, platform::kModControl;
  struct Step {
    UINT vk;
    unsigned mods;
    bool down;
  };
  struct Message {
    UINT message;
    WPARAM vk;
    bool alt_down;  // kKeyAltDown, the context code
    bool operator==(const Message&) const = default;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<Message> want;
  } cases[] = {
      {"Alt alone, X11",
       {{VK_MENU, 0, true}, {VK_MENU, kModAlt, false}},
       {{WM_SYSKEYDOWN, VK_MENU, true}, {WM_SYSKEYUP, VK_MENU, false}}},
      {"Alt alone, page",
       {{VK_MENU, kModAlt, true}, {VK_MENU, 0, false}},
       {{WM_SYSKEYDOWN, VK_MENU, true}, {WM_SYSKEYUP, VK_MENU, false}}},
      {"Alt with a key",
       {{VK_MENU, 0, true}, {'A', kModAlt, true}, {'A', kModAlt, false}, {VK_MENU, kModAlt, false}},
       {{WM_SYSKEYDOWN, VK_MENU, true},
        {WM_SYSKEYDOWN, 'A', true},
        {WM_SYSKEYUP, 'A', true},
        {WM_KEYUP, VK_MENU, false}}},
      {"Ctrl alone: its release only",
       {{VK_CONTROL, 0, true}, {VK_CONTROL, kModControl, false}},
       {{WM_KEYUP, VK_CONTROL, false}}},
      {"Alt let go with Ctrl held",
       {{VK_CONTROL, 0, true}, {VK_MENU, kModControl, true}, {VK_MENU, kModAlt | kModControl, false}},
       {{WM_KEYDOWN, VK_MENU, true}, {WM_KEYUP, VK_MENU, false}}},
      {"Alt, then Ctrl, with a key",
       {{VK_MENU, 0, true},
        {VK_CONTROL, kModAlt, true},
        {'E', kModAlt | kModControl, true},
        {'E', kModAlt | kModControl, false},
        {VK_CONTROL, kModAlt | kModControl, false},
        {VK_MENU, kModAlt, false}},
       {{WM_SYSKEYDOWN, VK_MENU, true},
        {WM_KEYDOWN, VK_CONTROL, true},
        {WM_KEYDOWN, 'E', true},
        {WM_KEYUP, 'E', true},
        {WM_SYSKEYUP, VK_CONTROL, true},
        {WM_KEYUP, VK_MENU, false}}},
      {"Ctrl with a key", {{'C', kModControl, true}}, {{WM_KEYDOWN, 'C', false}}},
  };
  for (const Case& c : cases) {
    for (const Step& s : c.steps)
      platform::post_desktop_key(s.vk, platform::char_for_vk(s.vk), s.mods, s.down);
    std::vector<Message> got;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      got.push_back({m.message, m.wParam, (m.lParam & platform::kKeyAltDown) != 0});
      EXPECT_EQ(m.hwnd, in) << c.what;
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST_F(Core, ClassRegistrationErrors) {
  struct Case {
    const char* what;
    WNDCLASSEXA wc;
    DWORD error;
  };
  WNDCLASSEXA small = make_class("small", recording_proc);
  small.cbSize = 48;
  WNDCLASSEXA no_proc = make_class("noproc", nullptr);
  WNDCLASSEXA no_name = make_class(nullptr, recording_proc);
  WNDCLASSEXA again = make_class("TEST", recording_proc);
  WNDCLASSEXA edit = make_class("edit", recording_proc);
  std::vector<Case> cases = {
      {"32-bit size", small, ERROR_INVALID_PARAMETER},
      {"no procedure", no_proc, ERROR_INVALID_PARAMETER},
      {"no name", no_name, ERROR_INVALID_PARAMETER},
      {"same name, other case", again, ERROR_CLASS_ALREADY_EXISTS},
      {"built-in EDIT", edit, ERROR_CLASS_ALREADY_EXISTS},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&c.wc), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  SetLastError(0);
  EXPECT_EQ(RegisterClassExA(nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Core, CreationErrors) {
  HWND main = top();
  DestroyWindow(main);
  struct Case {
    const char* what;
    const char* cls;
    DWORD style;
    HWND parent;
    DWORD error;
  };
  std::vector<Case> cases = {
      {"unknown class", "nosuch", 0, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
      {"child without parent", "EDIT", WS_CHILD, nullptr, ERROR_TLW_WITH_WSCHILD},
      {"destroyed parent", "EDIT", WS_CHILD, main, ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(
        CreateWindowExA(0, c.cls, "", c.style, 0, 0, 10, 10, c.parent, nullptr, nullptr, nullptr),
        nullptr)
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST_F(Core, CreationSendsNcCreateAndCreateAndCanBeRefused) {
  HWND main = top();
  ASSERT_GE(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].msg, static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(g_seen[1].msg, static_cast<UINT>(WM_CREATE));
  auto* cs = reinterpret_cast<CREATESTRUCTA*>(g_seen[1].lparam);
  (void)cs;  // only valid during the call; the handle is what matters
  EXPECT_EQ(g_seen[1].hwnd, main);
  EXPECT_EQ(platform::headless::text(main), "main");
  g_create_result = -1;
  EXPECT_EQ(CreateWindowExA(0, "test", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(platform::headless::windows().size(), 1u);
}

// --- Destroying ----------------------------------------------------------------

TEST_F(Core, DestroyingGoesToChildrenAndSendsDestroyParentFirst) {
  HWND main = top();
  HWND a = CreateWindowExA(0, "test", "a", WS_CHILD, 0, 0, 1, 1, main, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "test", "b", WS_CHILD, 0, 0, 1, 1, a, nullptr, nullptr, nullptr);
  HWND in = input_box(main);
  SetFocus(in);
  g_seen.clear();
  EXPECT_TRUE(DestroyWindow(main));
  std::vector<HWND> destroyed;
  for (const Seen& s : g_seen)
    if (s.msg == WM_DESTROY) destroyed.push_back(s.hwnd);
  std::vector<HWND> want = {main, a, b};  // the EDIT's own procedure is not recorded
  EXPECT_EQ(destroyed, want);
  for (HWND h : {main, a, b, in}) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetFocus(), nullptr);
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(main));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// The front ends ask for the main window in every pass; its answer must follow
// each window that comes and goes, even one asked for in between.
TEST_F(Core, TheMainWindowIsTheOldestTopLevelWindowNotBeingDestroyed) {
  static HWND main_during_destroy;
  main_during_destroy = nullptr;
  WNDCLASSEXA noting = make_class("noting", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_DESTROY) main_during_destroy = platform::main_window();
    return recording_proc(h, m, w, l);
  });
  ASSERT_NE(RegisterClassExA(&noting), 0);
  EXPECT_EQ(platform::main_window(), nullptr);
  HWND first = top("noting");
  EXPECT_EQ(platform::main_window(), first);
  HWND child =
      CreateWindowExA(0, "test", "c", WS_CHILD, 0, 0, 1, 1, first, nullptr, nullptr, nullptr);
  HWND second = top();
  EXPECT_EQ(platform::main_window(), first);
  g_create_result = -1;  // a refused window is never the main one
  EXPECT_EQ(CreateWindowExA(0, "test", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  g_create_result = 0;
  EXPECT_EQ(platform::main_window(), first);
  DestroyWindow(child);
  EXPECT_EQ(platform::main_window(), first);
  // While the first goes, its WM_DESTROY already sees the second as main.
  DestroyWindow(first);
  EXPECT_EQ(main_during_destroy, second);
  EXPECT_EQ(platform::main_window(), second);
  DestroyWindow(second);
  EXPECT_EQ(platform::main_window(), nullptr);
  HWND third = top();
  EXPECT_EQ(platform::main_window(), third);
  platform::headless::reset();
  EXPECT_EQ(platform::main_window(), nullptr);
}

TEST_F(Core, CloseThroughTheGamesProcedureQuitsOnceAndTheSecondDestroyFailsHarmlessly) {
  HWND main = top("game");
  input_box(main);
  SetLastError(0);
  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(drain_messages(), std::vector<UINT>{WM_QUIT});
}

TEST_F(Core, DefaultProcedureDestroysOnClose) {
  HWND main = top();
  DefWindowProcA(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
}

TEST_F(Core, MessagesForADestroyedWindowAreDropped) {
  HWND main = top();
  HWND other = top();
  PostMessageA(main, WM_USER, 0, 0);
  PostMessageA(other, WM_USER + 1, 0, 0);
  DestroyWindow(main);
  EXPECT_EQ(drain_messages(), std::vector<UINT>{WM_USER + 1});
}

// --- Focus -----------------------------------------------------------------------

TEST_F(Core, ShowingTheMainWindowGivesItTheFocusAndSetFocusReturnsThePrevious) {
  HWND main = top();
  HWND in = input_box(main);
  HWND out = output_box(main);
  EXPECT_EQ(GetFocus(), nullptr);
  ShowWindow(main, SW_SHOWDEFAULT);
  EXPECT_TRUE(platform::headless::text(main) == "main" && GetFocus() == main);
  EXPECT_EQ(SetFocus(in), main);
  EXPECT_EQ(SetFocus(out), in);
  EXPECT_EQ(GetFocus(), out);
  DestroyWindow(out);
  EXPECT_EQ(GetFocus(), main);  // the focus goes to the parent
  SetLastError(0);
  EXPECT_EQ(SetFocus(out), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// --- Single-line EDIT --------------------------------------------------------------

TEST_F(Core, InputBoxEditingKeys) {
  struct Case {
    const char* what;
    std::vector<std::pair<UINT, const char*>> steps;  // a key, or text when vk == 0
    std::string text;
    size_t caret;
  };
  std::vector<Case> cases = {
      {"typing", {{0, "look"}}, "look", 4},
      {"backspace", {{0, "lookx"}, {VK_BACK, nullptr}}, "look", 4},
      {"backspace at start", {{0, "ab"}, {VK_HOME, nullptr}, {VK_BACK, nullptr}}, "ab", 0},
      {"delete", {{0, "ab"}, {VK_HOME, nullptr}, {VK_DELETE, nullptr}}, "b", 0},
      {"delete at end", {{0, "ab"}, {VK_DELETE, nullptr}}, "ab", 2},
      {"insert in the middle", {{0, "lk"}, {VK_LEFT, nullptr}, {0, "oo"}}, "look", 3},
      {"left at start stays", {{0, "a"}, {VK_LEFT, nullptr}, {VK_LEFT, nullptr}}, "a", 0},
      {"right at end stays", {{0, "a"}, {VK_RIGHT, nullptr}}, "a", 1},
      {"home then end", {{0, "abc"}, {VK_HOME, nullptr}, {VK_END, nullptr}, {0, "d"}}, "abcd", 4},
      {"enter and escape insert nothing",
       {{0, "a"}, {VK_RETURN, nullptr}, {VK_ESCAPE, nullptr}, {VK_TAB, nullptr}},
       "a",
       1},
      {"per cent and 8-bit bytes", {{0, "%s \xe9\xff"}}, "%s \xe9\xff", 5},
      {"punctuation is not an arrow key", {{0, "a.%$'(b"}}, "a.%$'(b", 7},
  };
  for (const Case& c : cases) {
    platform::headless::reset();
    WNDCLASSEXA wc = make_class("test", recording_proc);
    RegisterClassExA(&wc);
    HWND main = top();
    HWND in = input_box(main);
    SetFocus(in);
    for (auto& [vk, text] : c.steps) {
      if (vk)
        platform::headless::press_key(vk);
      else
        platform::headless::type_text(text);
    }
    pump();
    EXPECT_EQ(platform::headless::text(in), c.text) << c.what;
    EXPECT_EQ(platform::headless::caret(in), c.caret) << c.what;
  }
}

TEST_F(Core, InputBoxTakesNoMoreThanFitsItsWidthUnlessAutoScrolling) {
  HWND main = top();
  HWND in = input_box(main);
  // 765 pixels less the 2 pixels the box's border takes on each side: 761
  // pixels of the system font, whose 'x' is 7 wide, 'W' 11 and 'i' 4.
  const int fits = 761 / 7;
  EXPECT_EQ(platform::edit_columns(in), fits);
  SetFocus(in);
  platform::headless::type_text(std::string(200, 'x'));
  pump();
  EXPECT_EQ(platform::headless::text(in).size(), static_cast<size_t>(fits));
  // Deleting one makes room for one; a narrower character fits where a wider
  // one does not (761 - 107 * 7 = 12).
  platform::headless::press_key(VK_BACK);
  platform::headless::type_text("Wiy");
  pump();
  EXPECT_EQ(platform::headless::text(in), std::string(fits - 1, 'x') + "W");
  platform::headless::press_key(VK_BACK);
  platform::headless::type_text("iiiii");
  pump();
  EXPECT_EQ(platform::headless::text(in), std::string(fits - 1, 'x') + "iii");

  HWND wide = input_box(main, ES_AUTOHSCROLL);
  SetFocus(wide);
  platform::headless::type_text(std::string(200, 'x'));
  pump();
  EXPECT_EQ(platform::headless::text(wide).size(), 200u);
}

// The frames of each kind of window, as the real API measures them (a client
// of 792 by 373 at 10,20).
TEST(Geometry, AdjustWindowRectExAddsTheFrameOfEachStyle) {
  struct Case {
    DWORD style, ex_style;
    BOOL menu;
    RECT want;
  };
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, FALSE, {4, -5, 808, 399}},
      {WS_OVERLAPPEDWINDOW, 0, FALSE, {6, -3, 806, 397}},
      {WS_OVERLAPPEDWINDOW, WS_EX_CLIENTEDGE, TRUE, {4, -24, 808, 399}},
      {WS_CAPTION | WS_SYSMENU, 0, FALSE, {7, -2, 805, 396}},
      {WS_POPUP, 0, FALSE, {10, 20, 802, 393}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {9, 19, 803, 394}},
      {WS_POPUP | WS_THICKFRAME, 0, FALSE, {7, 17, 805, 396}},
      {WS_POPUP | WS_DLGFRAME, 0, FALSE, {7, 17, 805, 396}},
      {WS_POPUP | WS_BORDER | WS_THICKFRAME, 0, FALSE, {6, 16, 806, 397}},
      {WS_POPUP | WS_DLGFRAME | WS_THICKFRAME, 0, FALSE, {6, 16, 806, 397}},
      {WS_CHILD | WS_BORDER, 0, FALSE, {9, 19, 803, 394}},
      {WS_CHILD, WS_EX_CLIENTEDGE, FALSE, {8, 18, 804, 395}},
      {WS_CHILD | WS_CAPTION, WS_EX_CLIENTEDGE, FALSE, {5, -4, 807, 398}},
      {WS_CHILD | WS_VSCROLL, 0, FALSE, {10, 20, 802, 393}},  // no scroll bar counted
  };
  for (const Case& c : cases) {
    RECT r = {10, 20, 802, 393};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex_style));
    EXPECT_EQ(r.left, c.want.left) << std::hex << c.style << " " << c.ex_style;
    EXPECT_EQ(r.top, c.want.top) << std::hex << c.style << " " << c.ex_style;
    EXPECT_EQ(r.right, c.want.right) << std::hex << c.style << " " << c.ex_style;
    EXPECT_EQ(r.bottom, c.want.bottom) << std::hex << c.style << " " << c.ex_style;
  }
  EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_OVERLAPPEDWINDOW, FALSE, 0));
}

// The game's window: 800 by 400 outside, its boxes placed in what is left.
TEST_F(Core, TheGamesWindowHasTheSystemsFrameAndItsBoxesSitInTheClientArea) {
  HWND main = CreateWindowExA(WS_EX_CLIENTEDGE, "test", "main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400,
                              nullptr, nullptr, platform::headless::instance(), nullptr);
  HWND in = input_box(main);
  HWND out = output_box(main);
  struct Case {
    const char* what;
    HWND hwnd;
    RECT window, client;
    POINT origin;  // the client area's top left corner on the screen
  };
  const Case cases[] = {
      {"main window", main, {0, 0, 800, 400}, {0, 0, 788, 369}, {6, 25}},
      // An EDIT draws its own border inside its client area.
      {"input box", in, {16, 355, 781, 373}, {0, 0, 765, 18}, {16, 355}},
      {"output box", out, {16, 35, 786, 345}, {0, 0, 753, 310}, {16, 35}},
  };
  for (const Case& c : cases) {
    RECT w{}, cl{};
    ASSERT_TRUE(GetWindowRect(c.hwnd, &w)) << c.what;
    ASSERT_TRUE(GetClientRect(c.hwnd, &cl)) << c.what;
    EXPECT_EQ((std::vector<LONG>{w.left, w.top, w.right, w.bottom}),
              (std::vector<LONG>{c.window.left, c.window.top, c.window.right, c.window.bottom}))
        << c.what;
    EXPECT_EQ((std::vector<LONG>{cl.left, cl.top, cl.right, cl.bottom}),
              (std::vector<LONG>{c.client.left, c.client.top, c.client.right, c.client.bottom}))
        << c.what;
    POINT p{3, 4};
    ASSERT_TRUE(ClientToScreen(c.hwnd, &p)) << c.what;
    EXPECT_EQ(p.x, c.origin.x + 3) << c.what;
    EXPECT_EQ(p.y, c.origin.y + 4) << c.what;
    ASSERT_TRUE(ScreenToClient(c.hwnd, &p)) << c.what;
    EXPECT_EQ(p.x, 3) << c.what;
    EXPECT_EQ(p.y, 4) << c.what;
  }
  // A window too small for its frame has an empty client area; an
  // overlapped one is made no smaller than the system's smallest.
  HWND tiny = CreateWindowExA(WS_EX_CLIENTEDGE, "test", "", WS_POPUP | WS_CAPTION, 0, 0, 10, 10,
                              nullptr, nullptr, platform::headless::instance(), nullptr);
  RECT r{};
  ASSERT_TRUE(GetClientRect(tiny, &r));
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
  HWND small = CreateWindowExA(0, "test", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                               platform::headless::instance(), nullptr);
  ASSERT_TRUE(GetWindowRect(small, &r));
  EXPECT_EQ(r.right - r.left, platform::kMinTopLevelWidth);
  EXPECT_EQ(r.bottom - r.top, platform::kMinTopLevelHeight);
  // Handles that went, and null pointers, are refused.
  DestroyWindow(in);
  SetLastError(0);
  EXPECT_FALSE(GetClientRect(in, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(GetWindowRect(in, &r));
  POINT p{};
  EXPECT_FALSE(ClientToScreen(in, &p));
  EXPECT_FALSE(GetClientRect(main, nullptr));
  EXPECT_FALSE(GetWindowRect(main, nullptr));
  EXPECT_FALSE(ScreenToClient(main, nullptr));
}

TEST_F(Core, SetWindowTextPutsTheCaretAtTheStart) {
  HWND main = top();
  HWND in = input_box(main);
  SetFocus(in);
  platform::headless::type_text("abc");
  pump();
  SetWindowTextA(in, "");
  EXPECT_EQ(platform::headless::caret(in), 0u);
  platform::headless::type_text("d");
  pump();
  EXPECT_EQ(platform::headless::text(in), "d");
}

// --- Multi-line EDIT ----------------------------------------------------------------

TEST_F(Core, OutputBoxHoldsTextOfAnyLengthAndGetWindowTextTruncates) {
  HWND main = top();
  HWND out = output_box(main);
  std::string big;
  for (int i = 0; big.size() < 1500000; ++i) big += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(SetWindowTextA(out, big.c_str()));
  EXPECT_EQ(platform::headless::text(out), big);
  EXPECT_EQ(GetWindowTextLengthA(out), static_cast<int>(big.size()));

  struct Case {
    int limit;
    int copied;
  };
  for (Case c : {Case{1, 0}, Case{2, 1}, Case{10, 9}, Case{262144, 262143},
                 Case{static_cast<int>(big.size()) + 1, static_cast<int>(big.size())},
                 Case{static_cast<int>(big.size()) + 100, static_cast<int>(big.size())}}) {
    std::vector<char> buf(static_cast<size_t>(c.limit) + 8, '#');
    EXPECT_EQ(GetWindowTextA(out, buf.data(), c.limit), c.copied) << c.limit;
    EXPECT_EQ(buf[static_cast<size_t>(c.copied)], '\0') << c.limit;
    EXPECT_EQ(buf[static_cast<size_t>(c.limit)], '#') << c.limit;  // nothing past the limit
    EXPECT_EQ(std::memcmp(buf.data(), big.data(), static_cast<size_t>(c.copied)), 0);
  }
  char one = '#';
  EXPECT_EQ(GetWindowTextA(out, &one, 0), 0);
  EXPECT_EQ(one, '#');
}

TEST_F(Core, SoftWrapAtTheBoxWidth) {
  HWND main = top();
  HWND out = output_box(main);
  // The game's font: (770 - 17 scroll bar - 2 margins of 3) / 7 = 106 columns.
  SendMessageA(out, WM_SETFONT, reinterpret_cast<WPARAM>(game_font()), FALSE);
  const int cols = platform::edit_columns(out);
  ASSERT_EQ(cols, (770 - 17 - 6) / 7);
  const std::string word(10, 'w');
  std::string fits(static_cast<size_t>(cols), 'a');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  std::vector<Case> cases = {
      {"empty", "", {""}},
      {"line ends", "a\r\nb\r\n", {"a", "b", ""}},
      {"lone line feed", "a\nb", {"a", "b"}},
      {"exactly the width", fits, {fits}},
      {"one more, no blank: cut one short of the width", fits + "b", {fits.substr(1), "ab"}},
      {"blank just after the width", fits + " b", {fits, "b"}},
      {"blanks after a break are dropped", fits + "   b", {fits, "b"}},
  };
  for (const Case& c : cases) {
    SetWindowTextA(out, c.text.c_str());
    EXPECT_EQ(platform::headless::lines(out), c.lines) << c.what;
  }
  // Word break: no line longer than the width, and no word split.
  std::string para;
  for (int i = 0; i < 40; ++i) para += (i ? " " : "") + word;
  SetWindowTextA(out, para.c_str());
  for (const std::string& l : platform::headless::lines(out)) {
    EXPECT_LE(l.size(), static_cast<size_t>(cols));
    EXPECT_EQ(l.size() % 11, 10u) << l;  // whole words, no trailing blank
  }
}

// The rows keep the blanks at a soft break out, the line messages count them
// with the line before (up to the next line's start), as the system's do.
TEST_F(Core, TheLineMessagesCountTheBlanksAtASoftBreakWithTheLineBefore) {
  HWND out = output_box(top());
  SendMessageA(out, WM_SETFONT, reinterpret_cast<WPARAM>(game_font()), FALSE);
  const std::string head(50, 'a'), tail(60, 'b');
  struct Case {
    const char* what;
    std::string text;
    int at;      // an offset of the first line, or of the blanks after it
    int length;  // EM_LINELENGTH there, and EM_GETLINE of line 0
  };
  const std::vector<Case> cases = {
      {"one blank", head + " " + tail, 0, 51},
      {"the blank itself", head + " " + tail, 50, 51},
      {"the last of three blanks, in no row", head + "   " + tail, 52, 53},
      {"a word cut without a blank", std::string(110, 'a'), 0, 105},
      {"a hard line end keeps its blank", "a \r\nb", 0, 2},
      {"the last line", head, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowTextA(out, c.text.c_str());
    EXPECT_EQ(SendMessageA(out, EM_LINELENGTH, static_cast<WPARAM>(c.at), 0), c.length);
    char buf[128] = {};
    const WORD size = sizeof buf;
    std::memcpy(buf, &size, sizeof size);
    ASSERT_EQ(SendMessageA(out, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buf)), c.length);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(c.length)),
              c.text.substr(0, static_cast<size_t>(c.length)));
  }
  SetWindowTextA(out, (head + "   " + tail).c_str());
  EXPECT_EQ(platform::headless::lines(out)[0], head + "  ");
}

// A formatting rectangle no wider than a character (EM_SETRECT may give one
// of less than none) breaks no line; a pixel more breaks after every one.
TEST_F(Core, ARectangleNoWiderThanACharacterBreaksNoLine) {
  HWND out = output_box(top());
  SendMessageA(out, WM_SETFONT, reinterpret_cast<WPARAM>(game_font()), FALSE);
  SendMessageA(out, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
  struct Case {
    RECT rect;
    LRESULT lines;
  };
  for (const Case& c : {Case{{5, 5, 4, 4}, 2}, Case{{0, 0, 0, 300}, 2}, Case{{0, 0, 7, 300}, 2},
                        Case{{0, 0, 8, 300}, 14}}) {
    SCOPED_TRACE(c.rect.right);
    SendMessageA(out, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&c.rect));
    SetWindowTextA(out, "0123456789\r\n0123");
    EXPECT_EQ(SendMessageA(out, EM_GETLINECOUNT, 0, 0), c.lines);
  }
}

// The shared-prefix re-wrap must give exactly what wrapping the whole text
// gives, for every way the game grows its history.
TEST_F(Core, GrowingTheTextWrapsAsAFreshBoxWould) {
  HWND main = top();
  HWND out = output_box(main);
  std::mt19937 rng(12345);
  const char* pieces[] = {
      "You see ", "an ugly goblin",
      ".",        "\r\n",
      "\r\n\r\n", " ",
      "   ",      "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
      "\r",       "\n",
      "x"};
  std::string text;
  for (int i = 0; i < 600; ++i) {
    if (rng() % 17 == 0 && !text.empty())
      text.resize(rng() % text.size());  // replaced, not only appended
    else
      text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    SetWindowTextA(out, text.c_str());
    HWND fresh = output_box(main);
    SetWindowTextA(fresh, text.c_str());
    ASSERT_EQ(platform::headless::lines(out), platform::headless::lines(fresh)) << "step " << i;
    DestroyWindow(fresh);
  }
}

// The writer's way of keeping a log: append at the end with EM_REPLACESEL and
// take the oldest whole lines off the start. Each step must leave the lines a
// fresh box wraps for the same text, and a first visible line in range.
TEST_F(Core, ReplacingTheSelectionWrapsAsAFreshBoxWould) {
  HWND main = top();
  HWND out = output_box(main);
  SendMessageA(out, EM_SETLIMITTEXT, 1 << 20, 0);
  std::mt19937 rng(54321);
  const char* pieces[] = {"You see ",
                          "an ugly goblin",
                          ".",
                          "\r\n",
                          "\r\n\r\n",
                          "\n",
                          " ",
                          "   ",
                          "\r",
                          "x",
                          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa "
                          "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"};
  std::string text;
  for (int i = 0; i < 1500; ++i) {
    const unsigned op = rng() % 10;
    size_t begin = text.size(), end = text.size();
    std::string insert;
    if (op < 7 || (op < 8 && text.size() < 3000)) {
      insert = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    } else if (op < 8) {
      // A long log loses whole lines off the start: up to a line feed, a few
      // lines in.
      const size_t lf = text.find('\n', rng() % 300);
      if (lf == std::string::npos) continue;
      begin = 0;
      end = lf + 1;
    } else if (op < 9 && !text.empty() && rng() % 3 == 0) {
      // A cut of the start that is not at a line end, or one in the middle.
      begin = rng() % 2 ? 0 : rng() % text.size();
      end = begin + rng() % std::min<size_t>(text.size() - begin + 1, 40);
      insert = rng() % 2 ? "" : "z z\r\n";
    } else {
      SendMessageA(out, EM_LINESCROLL, 0, 1000);
      continue;
    }
    text.replace(begin, end - begin, insert);
    SendMessageA(out, EM_SETSEL, begin, static_cast<LPARAM>(end));
    SendMessageA(out, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(insert.c_str()));
    ASSERT_EQ(platform::headless::text(out), text) << "step " << i;
    ASSERT_EQ(SendMessageA(out, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(text.size()));
    HWND fresh = output_box(main);
    SetWindowTextA(fresh, text.c_str());
    ASSERT_EQ(platform::headless::lines(out), platform::headless::lines(fresh)) << "step " << i;
    DestroyWindow(fresh);
    const int first = platform::headless::first_visible_line(out);
    ASSERT_GE(first, 0);
    ASSERT_LE(first,
              std::max(0, platform::headless::line_count(out) - platform::edit_visible_lines(out)))
        << "step " << i;
  }
}

// EM_REPLACESEL puts in no more than the text limit leaves room for: the
// default limit until EM_SETLIMITTEXT raises it.
TEST_F(Core, ReplaceSelStopsAtTheTextLimit) {
  HWND main = top();
  struct Case {
    const char* what;
    size_t before;    // bytes of text
    size_t selected;  // selected at the end of it
    WPARAM limit;     // 0: none set
    size_t inserted;  // bytes of the insert
    size_t after;     // length afterwards
  };
  const size_t d = platform::kDefaultEditLimit;
  const Case cases[] = {
      {"fits the default limit", d - 10, 0, 0, 10, d},
      {"cut at the default limit", d - 10, 0, 0, 30, d},
      {"a selection frees its room", d, 20, 0, 30, d},
      {"over the limit already: nothing goes in", d + 50, 0, 0, 30, d + 50},
      {"a raised limit takes it whole", d - 10, 0, 262143, 30, d + 20},
      {"cut at a raised limit", 262140, 0, 262143, 30, 262143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND out = output_box(main);
    SetWindowTextA(out, std::string(c.before, 'o').c_str());
    if (c.limit != 0) SendMessageA(out, EM_SETLIMITTEXT, c.limit, 0);
    SendMessageA(out, EM_SETSEL, c.before - c.selected, static_cast<LPARAM>(c.before));
    const std::string insert(c.inserted, 'n');
    SendMessageA(out, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(insert.c_str()));
    const size_t kept = c.before - c.selected;
    EXPECT_TRUE(platform::headless::text(out) ==
                std::string(kept, 'o') + std::string(c.after - kept, 'n'));
    DestroyWindow(out);
  }
}

TEST_F(Core, LineScrollClampsAndSettingTheTextShowsTheTop) {
  HWND main = top();
  HWND out = output_box(main);
  const int visible = platform::edit_visible_lines(out);
  ASSERT_EQ(visible, 310 / platform::kDefaultLineHeight);
  std::string text;
  for (int i = 0; i < 50; ++i) text += "l" + std::to_string(i) + "\r\n";
  SetWindowTextA(out, text.c_str());
  ASSERT_EQ(platform::headless::line_count(out), 51);
  const int last_page = 51 - visible;
  struct Case {
    int by;
    int first;
  };
  int now = 0;
  for (Case c : {Case{3, 3}, Case{-1, 2}, Case{-10, 0}, Case{1000, last_page}, Case{1, last_page},
                 Case{-1, last_page - 1}}) {
    SendMessageA(out, EM_LINESCROLL, 0, c.by);
    now = platform::headless::first_visible_line(out);
    EXPECT_EQ(now, c.first) << c.by;
    EXPECT_EQ(SendMessageA(out, EM_GETFIRSTVISIBLELINE, 0, 0), c.first);
  }
  SetWindowTextA(out, (text + "more").c_str());
  EXPECT_EQ(platform::headless::first_visible_line(out), 0);
  // The game scrolls by its own count of line ends from the top.
  SendMessageA(out, EM_LINESCROLL, 0, 50);
  EXPECT_EQ(platform::headless::visible_lines(out).back(), "more");
  // A box with less than a page of text does not scroll.
  SetWindowTextA(out, "short");
  SendMessageA(out, EM_LINESCROLL, 0, 5);
  EXPECT_EQ(platform::headless::first_visible_line(out), 0);
}

// EM_SCROLLCARET after EM_LINESCROLL took the view away from the caret: the
// caret's line comes back to the nearest edge of the box, and nothing moves
// when it shows already.
TEST_F(Core, ScrollCaretBringsTheCaretsLineIntoView) {
  HWND main = top();
  HWND out = output_box(main);
  const int visible = platform::edit_visible_lines(out);
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(100 + i) + "\r\n";
  SetWindowTextA(out, text.c_str());
  const int last_page = 61 - visible;
  struct Case {
    const char* what;
    int caret_line, scrolled_to, first;
  };
  const Case cases[] = {
      {"above the lines shown: at the top", 3, 40, 3},
      {"below them: at the bottom", 50, 0, 50 - visible + 1},
      {"one line below: one line on", visible, 0, 1},
      {"shown already: the view stays", 10, 5, 5},
      {"the last line", 60, 0, last_page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessageA(out, EM_LINESCROLL, 0, -1000);
    const LPARAM at = static_cast<LPARAM>(c.caret_line) * 10;  // "line 1xx\r\n"
    SendMessageA(out, EM_SETSEL, at, at);
    SendMessageA(out, EM_LINESCROLL, 0,
                 c.scrolled_to - platform::headless::first_visible_line(out));
    ASSERT_EQ(platform::headless::first_visible_line(out), c.scrolled_to);
    EXPECT_EQ(SendMessageA(out, EM_SCROLLCARET, 0, 0), TRUE);
    EXPECT_EQ(platform::headless::first_visible_line(out), c.first);
  }
}

// A message the EDIT does not implement is answered as an unknown one is,
// and leaves the box as it was: its text, selection, view, margins and
// formatting rectangle. The box is scrolled, given margins and a rectangle
// of its own first, so that a message that reset any of them would show.
TEST_F(Core, MessagesTheEditDoesNotImplementAnswerAsUnknownOnes) {
  HWND main = top();
  HWND out = output_box(main);
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(100 + i) + "\r\n";
  SetWindowTextA(out, text.c_str());
  SendMessageA(out, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 5));
  RECT given = {20, 10, 300, 200};
  SendMessageA(out, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&given));
  SendMessageA(out, EM_SETSEL, 11, 25);
  SendMessageA(out, EM_LINESCROLL, 0, 7);
  struct BoxState {
    std::string text;
    LRESULT selection, margins, first_line, line_count;
    RECT rect;
  };
  auto state_of = [&] {
    BoxState st{platform::headless::text(out),     SendMessageA(out, EM_GETSEL, 0, 0),
                SendMessageA(out, EM_GETMARGINS, 0, 0),
                SendMessageA(out, EM_GETFIRSTVISIBLELINE, 0, 0),
                SendMessageA(out, EM_GETLINECOUNT, 0, 0), RECT{}};
    SendMessageA(out, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&st.rect));
    return st;
  };
  const BoxState before = state_of();
  ASSERT_EQ(before.first_line, 7);
  ASSERT_EQ(before.margins, static_cast<LRESULT>(MAKELPARAM(3, 5)));
  for (UINT msg : {static_cast<UINT>(EM_GETMODIFY), static_cast<UINT>(EM_SETMODIFY),
                   static_cast<UINT>(EM_LINEFROMCHAR), static_cast<UINT>(EM_GETTHUMB),
                   static_cast<UINT>(EM_FMTLINES), static_cast<UINT>(EM_SETTABSTOPS),
                   static_cast<UINT>(WM_HSCROLL), static_cast<UINT>(WM_MBUTTONDOWN)}) {
    SCOPED_TRACE(msg);
    EXPECT_EQ(SendMessageA(out, msg, 1, 0), DefWindowProcA(out, msg, 1, 0));
    const BoxState after = state_of();
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.selection, before.selection);
    EXPECT_EQ(after.margins, before.margins);
    EXPECT_EQ(after.first_line, before.first_line);
    EXPECT_EQ(after.line_count, before.line_count);
    EXPECT_EQ(after.rect.left, before.rect.left);
    EXPECT_EQ(after.rect.top, before.rect.top);
    EXPECT_EQ(after.rect.right, before.rect.right);
    EXPECT_EQ(after.rect.bottom, before.rect.bottom);
  }
}

TEST_F(Core, SetFontChangesTheWrapWidth) {
  HWND main = top();
  HWND out = output_box(main);
  HFONT font =
      CreateFontA(14, 7, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Courier New");
  ASSERT_NE(font, nullptr);
  // 753 pixels of the system font hold 83 'w' (9 wide): it has no margins.
  std::string text(100, 'w');
  SetWindowTextA(out, text.c_str());
  EXPECT_EQ(platform::headless::line_count(out), 2);
  SendMessageA(out, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(out, WM_GETFONT, 0, 0)), font);
  EXPECT_EQ(platform::edit_columns(out), (770 - 17 - 6) / 7);  // 106, margins of 3
  EXPECT_EQ(platform::edit_visible_lines(out), 310 / 14);
  EXPECT_EQ(platform::headless::line_count(out), 1);
  ASSERT_NE(platform::font_info(font), nullptr);
  EXPECT_STREQ(platform::font_info(font)->face, "Courier New");
}

// A front end showing the box narrower (a phone's page) wraps it by the same
// rule at the width it gives, keeps the last page shown, and gives the
// game's width back; other windows are left alone.
TEST_F(Core, AFrontEndsNarrowerLayoutWrapsTheBoxByItsOwnRule) {
  HWND main = top();
  HWND in = input_box(main);
  HWND out = output_box(main);
  SendMessageA(out, WM_SETFONT, reinterpret_cast<WPARAM>(game_font()), FALSE);
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += "word" + std::to_string(i) + " of a longer line that wraps\r\n";
  SetWindowTextA(out, text.c_str());
  const std::vector<std::string> wide = platform::headless::lines(out);
  ASSERT_EQ(platform::edit_first_visible_line(out), 0);
  SendMessageA(out, EM_LINESCROLL, 0, 100);  // to the last page, as the game's writer does

  // (202 - 17 scroll bar - 2 margins of 3) / 7 = 25 columns.
  ASSERT_TRUE(platform::set_edit_display_width(out, 202));
  EXPECT_EQ(platform::edit_columns(out), 25);
  const std::vector<std::string> narrow = platform::headless::lines(out);
  EXPECT_GT(narrow.size(), wide.size());
  for (const std::string& l : narrow) {
    EXPECT_LE(l.size(), 25u) << l;
    EXPECT_FALSE(!l.empty() && l.front() == ' ') << l;
  }
  EXPECT_EQ(narrow[0], "word0 of a longer line");
  EXPECT_EQ(narrow[1], "that wraps");
  EXPECT_EQ(platform::edit_first_visible_line(out),
            platform::edit_line_count(out) - platform::edit_visible_lines(out));

  ASSERT_TRUE(platform::set_edit_display_width(out, 0));
  EXPECT_EQ(platform::headless::lines(out), wide);
  EXPECT_EQ(platform::edit_first_visible_line(out),
            std::max(0, platform::edit_line_count(out) - platform::edit_visible_lines(out)));
  EXPECT_FALSE(platform::set_edit_display_width(in, 100));
  EXPECT_EQ(platform::edit_columns(in), (765 - 2 * 2) / 7);  // the system font's average
}

// Shown narrower, the box stays the game's: its rectangle, and the line
// numbers it reads and scrolls by, counted at its own width (the writer
// scrolls by the lines it counted to its last, which must show the last line
// drawn); the parent hears nothing of the width, and a view the player moved
// keeps the text it showed at its bottom.
TEST_F(Core, ABoxShownNarrowerKeepsTheGamesRectangleAndLineNumbers) {
  HWND main = top();
  HWND out = output_box(main);
  SendMessageA(out, WM_SETFONT, reinterpret_cast<WPARAM>(game_font()), FALSE);
  std::string text;
  int game_lines = 0;  // the writer's count: a line end each, every line fits its width
  for (; game_lines < 40; ++game_lines)
    text += "word" + std::to_string(game_lines) + " of a longer line that wraps\r\n";
  SetWindowTextA(out, text.c_str());
  // The writer's scroll: by the distance from the first line shown to its count.
  auto scroll_as_the_writer = [&] {
    const LRESULT first = SendMessageA(out, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageA(out, EM_LINESCROLL, 0, game_lines - first);
  };
  scroll_as_the_writer();
  const int visible = platform::edit_visible_lines(out);
  const LRESULT own_first = SendMessageA(out, EM_GETFIRSTVISIBLELINE, 0, 0);
  ASSERT_EQ(own_first, game_lines + 1 - visible);
  RECT window{}, client{};
  GetWindowRect(out, &window);
  GetClientRect(out, &client);
  g_seen.clear();

  ASSERT_TRUE(platform::set_edit_display_width(out, 202));
  RECT narrow_window{}, narrow_client{};
  GetWindowRect(out, &narrow_window);
  GetClientRect(out, &narrow_client);
  EXPECT_EQ(narrow_window.right - narrow_window.left, window.right - window.left);
  EXPECT_EQ(narrow_client.right, client.right);
  EXPECT_EQ(platform::window_rect(out).width, 770);
  EXPECT_EQ(platform::window_drawn_rect(out).width, 202);
  EXPECT_EQ(platform::edit_scroll_bar(out).x, 202 - platform::kScrollBarPx);
  const int count = platform::edit_line_count(out);
  EXPECT_EQ(platform::edit_first_visible_line(out), count - visible);
  EXPECT_EQ(SendMessageA(out, EM_GETFIRSTVISIBLELINE, 0, 0), own_first);
  for (const Seen& m : g_seen) EXPECT_FALSE(m.msg == WM_COMMAND && HIWORD(m.wparam) == EN_VSCROLL);

  // New text, as the writer puts it in and scrolls to it: the last line drawn shows.
  for (int i = 0; i < 3; ++i, ++game_lines) {
    const LRESULT end = GetWindowTextLengthA(out);
    SendMessageA(out, EM_SETSEL, end, end);
    SendMessageA(out, EM_REPLACESEL, FALSE,
                 reinterpret_cast<LPARAM>("and one more line that the narrow box wraps\r\n"));
    scroll_as_the_writer();
    EXPECT_EQ(platform::edit_first_visible_line(out), platform::edit_line_count(out) - visible)
        << i;
  }
  // A scroll of the game's short of its last page ends the view where its
  // own view would end: with the line that is one up from the last.
  SendMessageA(out, EM_LINESCROLL, 0, -1);
  const std::string last_game_line = "and one more line that the narrow box wraps";
  const std::string bottom(platform::edit_row(out, visible - 1).text);
  EXPECT_TRUE(last_game_line.ends_with(bottom)) << bottom;
  EXPECT_NE(platform::edit_first_visible_line(out), platform::edit_line_count(out) - visible);

  // The player pages up; the game's width back keeps the text at the bottom.
  SendMessageA(out, EM_SCROLL, SB_PAGEUP, 0);
  SendMessageA(out, EM_SCROLL, SB_PAGEUP, 0);
  const std::string narrow_bottom(platform::edit_row(out, visible - 1).text);
  ASSERT_TRUE(platform::set_edit_display_width(out, 0));
  EXPECT_EQ(platform::window_drawn_rect(out).width, 770);
  const std::string wide_bottom(platform::edit_row(out, visible - 1).text);
  EXPECT_NE(wide_bottom.find(narrow_bottom), std::string::npos)
      << wide_bottom << " / " << narrow_bottom;
  EXPECT_LT(platform::edit_first_visible_line(out), platform::edit_line_count(out) - visible);
}

// A line of the box's own cut without a blank (a word longer than the line,
// or where a word break procedure broke it) ends where the next one begins;
// shown narrower, where a narrow line begins too. The game's scroll ends the
// view with that own line, not with the next.
int CALLBACK breaks_after_commas(LPSTR text, int current, int length, int action) {
  if (action == WB_ISDELIMITER) return current < length && text[current] == ',';
  if (action != WB_LEFT) return length;
  for (int i = current - 1; i > 0; --i)
    if (text[i - 1] == ',') return i;
  return 0;
}

TEST_F(Core, ABoxShownNarrowerScrollsToTheEndOfAnOwnLineCutWithoutABlank) {
  // Own lines of 105 bytes (106 columns, a long word cut one short), narrow
  // lines of 35 (36 columns at 275 pixels): every own line ends where a
  // narrow one begins.
  std::string word, commas;
  for (int i = 0; i < 40 * 105; ++i) word += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 40 * 3; ++i) commas += std::string(34, static_cast<char>('a' + i % 26)) + ",";
  struct Case {
    const char* name;
    const std::string& text;
    EDITWORDBREAKPROCA word_break;
  };
  for (const Case& c : {Case{"a long word", word, nullptr},
                        Case{"broken after commas", commas, breaks_after_commas}}) {
    SCOPED_TRACE(c.name);
    HWND main = top();
    HWND out = output_box(main);
    SendMessageA(out, WM_SETFONT, reinterpret_cast<WPARAM>(game_font()), FALSE);
    SendMessageA(out, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(c.word_break));
    SetWindowTextA(out, c.text.c_str());
    ASSERT_EQ(SendMessageA(out, EM_GETLINECOUNT, 0, 0), 40);
    ASSERT_EQ(SendMessageA(out, EM_LINEINDEX, 1, 0), 105);
    ASSERT_TRUE(platform::set_edit_display_width(out, 275));
    ASSERT_EQ(platform::edit_columns(out), 36);
    ASSERT_EQ(platform::edit_line_count(out), 120);
    const int visible = platform::edit_visible_lines(out);

    SendMessageA(out, EM_LINESCROLL, 0, 5);
    EXPECT_EQ(SendMessageA(out, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
    // The own view's bottom line, 5 + visible - 1, is the narrow lines from
    // 3 * (5 + visible - 1) to 3 * (5 + visible) - 1.
    EXPECT_EQ(platform::edit_first_visible_line(out), 3 * (5 + visible) - visible);
    const std::string own_bottom = c.text.substr((5 + visible - 1) * 105, 105);
    const std::string bottom(platform::edit_row(out, visible - 1).text);
    EXPECT_TRUE(own_bottom.ends_with(bottom)) << bottom;
    DestroyWindow(main);
  }
}
TEST_F(Core, TypingIntoTheReadOnlyBoxChangesNothing) {
  HWND main = top();
  HWND out = output_box(main);
  SetWindowTextA(out, "history\r\n");
  SetFocus(out);
  platform::headless::type_text("look\n");
  for (UINT vk : {VK_BACK, VK_DELETE, VK_HOME}) platform::headless::press_key(vk);
  pump();
  EXPECT_EQ(platform::headless::text(out), "history\r\n");
}

// --- Errors, texts, message boxes, clock ----------------------------------------------

// Local memory as the system keeps it: a moveable block counts its locks
// and says when the last one goes; a handle nothing was given for, or one
// freed, names no block; a box's own block goes with the box.
TEST_F(Core, LocalMemoryCountsLocksAndForgetsWhatIsFreed) {
  const HLOCAL mem = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 8);
  ASSERT_NE(mem, nullptr);
  const HLOCAL fixed = LocalAlloc(LPTR, 8);
  ASSERT_NE(fixed, nullptr);
  EXPECT_NE(fixed, mem);
  EXPECT_EQ(LocalLock(fixed), static_cast<void*>(fixed));  // its handle is its address
  struct Step {
    const char* what;
    BOOL (*call)(HLOCAL);
    BOOL answer;
    DWORD error;  // the last error after it (SetLastError(99) before)
  };
  const auto lock = [](HLOCAL m) -> BOOL { return LocalLock(m) != nullptr; };
  const auto unlock = [](HLOCAL m) -> BOOL { return LocalUnlock(m); };
  const Step steps[] = {
      {"unlocked while never locked", unlock, FALSE, ERROR_NOT_LOCKED},
      {"locked", lock, TRUE, 99},
      {"locked again", lock, TRUE, 99},
      {"one of two locks undone", unlock, TRUE, 99},
      {"the last lock undone", unlock, FALSE, 0},
      {"unlocked once more", unlock, FALSE, ERROR_NOT_LOCKED},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    SetLastError(99);
    EXPECT_EQ(step.call(mem), step.answer);
    EXPECT_EQ(GetLastError(), step.error);
  }
  EXPECT_STREQ(static_cast<const char*>(LocalLock(mem)), "");  // LMEM_ZEROINIT
  EXPECT_EQ(LocalFree(mem), nullptr);
  EXPECT_EQ(LocalFree(fixed), nullptr);

  for (HLOCAL gone : {mem, fixed, reinterpret_cast<HLOCAL>(0x4242)}) {
    SetLastError(0);
    EXPECT_EQ(LocalLock(gone), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LocalSize(gone), 0u);
    EXPECT_EQ(LocalFree(gone), gone);  // the system gives back what it could not free
  }

  HWND box = output_box(top());
  SetWindowTextA(box, "text");
  const HLOCAL own = reinterpret_cast<HLOCAL>(SendMessageA(box, EM_GETHANDLE, 0, 0));
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(static_cast<const char*>(LocalLock(own)), "text");
  LocalUnlock(own);
  DestroyWindow(box);
  SetLastError(0);
  EXPECT_EQ(LocalLock(own), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Core, FormatMessageGivesSystemTextsAndLocalFreeReleasesThem) {
  struct Case {
    DWORD code;
    const char* text;
  };
  for (Case c : {Case{0, "The operation completed successfully.\r\n"},
                 Case{ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
                 Case{ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\r\n"},
                 Case{ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.\r\n"},
                 Case{ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
                 Case{0xDEADBEEF, "Unknown error 0xDEADBEEF.\r\n"},
                 Case{12345, "Unknown error 0x00003039.\r\n"}}) {
    char* text = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, c.code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text),
        0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(n, std::strlen(c.text));
    EXPECT_EQ(LocalFree(text), nullptr);
  }
  // Every code the layer sets has a text of its own.
  for (DWORD code :
       {ERROR_INVALID_FUNCTION, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY,
        ERROR_TLW_WITH_WSCHILD, ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_INSUFFICIENT_BUFFER}) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0,
                   reinterpret_cast<LPSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strncmp(text, "Unknown", 7), 0) << code;
    LocalFree(text);
  }
}

TEST_F(Core, MessageBoxesAreRecordedAndWrittenToStandardError) {
  platform::headless::set_message_boxes_to_stderr(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Something\nfailed", "Error", MB_OK | MB_ICONERROR), IDOK);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "\n=== Message box: Error ===\nSomething\nfailed\n=== [OK] ===\n\n");
  ASSERT_EQ(platform::headless::message_boxes().size(), 1u);
  EXPECT_EQ(platform::headless::message_boxes()[0].text, "Something\nfailed");
  EXPECT_EQ(platform::headless::message_boxes()[0].caption, "Error");
  EXPECT_EQ(platform::headless::message_boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST_F(Core, VirtualClock) {
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, platform::headless::kFrequency);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  platform::headless::advance_clock_ms(2500);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_EQ(b.QuadPart - a.QuadPart, platform::headless::kFrequency * 5 / 2);
}

TEST_F(Core, IconsAndCursorsOfTheSystem) {
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadIconA(platform::headless::instance(), "APPICON"), nullptr);
  EXPECT_NE(GetLastError(), 0u);
}

TEST_F(Core, RequestedFailures) {
  HWND main = top();
  platform::headless::fail_next(platform::ApiCall::CreateWindowEx, ERROR_NOT_ENOUGH_MEMORY, 1,
                                "edit");
  // Another class goes through; the EDIT fails once.
  EXPECT_NE(CreateWindowExA(0, "test", "", WS_CHILD, 0, 0, 1, 1, main, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(input_box(main), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_NE(input_box(main), nullptr);

  platform::headless::fail_next(platform::ApiCall::QueryPerformanceCounter, ERROR_INVALID_FUNCTION,
                                -1);
  LARGE_INTEGER c;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(QueryPerformanceCounter(&c));
  platform::headless::clear_failures();
  EXPECT_TRUE(QueryPerformanceCounter(&c));

  platform::headless::fail_next(platform::ApiCall::SetFocus, ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SetFocus(main), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  platform::headless::fail_next(platform::ApiCall::RegisterClassEx, ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSEXA wc = make_class("other", recording_proc);
  EXPECT_EQ(RegisterClassExA(&wc), 0);
  EXPECT_NE(RegisterClassExA(&wc), 0);
}

TEST_F(Core, ResetForgetsEverything) {
  HWND main = top();
  SetFocus(main);
  PostMessageA(main, WM_USER, 0, 0);
  PostQuitMessage(3);
  platform::headless::advance_clock(99);
  MessageBoxA(nullptr, "t", "c", 0);
  SetLastError(5);
  platform::headless::reset();
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(platform::headless::clock_counts(), 0);
  EXPECT_TRUE(platform::headless::message_boxes().empty());
  WNDCLASSEXA wc = make_class("test", recording_proc);
  EXPECT_NE(RegisterClassExA(&wc), 0);  // the class is gone too
}

}  // namespace

// --- Scripted runs of a WinMain ---------------------------------------------------------

// A small program in the game's shape: the loop examines Enter before
// dispatching, takes the line from the input box and logs it.
namespace {
std::vector<std::string> g_lines;
int64_t g_elapsed = 0;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSEXA wc = make_class("prog", game_like_proc);
  wc.hInstance = instance;
  if (!RegisterClassExA(&wc)) return 0;
  HWND main = CreateWindowExA(WS_EX_CLIENTEDGE, "prog", "prog", WS_OVERLAPPEDWINDOW, 0, 0, 800, 400,
                              nullptr, nullptr, instance, nullptr);
  ShowWindow(main, show);
  HWND in = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 330, 765, 18,
                            main, nullptr, instance, nullptr);
  SetFocus(in);
  LARGE_INTEGER prev, now;
  QueryPerformanceCounter(&prev);
  MSG msg{};
  bool run = true;
  while (true) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == 1) {
      if (msg.message == WM_QUIT) run = false;
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        char line[16384];
        if (GetWindowTextA(in, line, sizeof line) > 0) g_lines.push_back(line);
        SetWindowTextA(in, "");
      }
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) run = false;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      QueryPerformanceCounter(&now);
      g_elapsed += now.QuadPart - prev.QuadPart;
      prev = now;
      if (!run) break;
    }
  }
  return static_cast<int>(msg.wParam);
}

namespace {

TEST(HeadlessScript, LinesReachTheBoxBeforeTheirEnterAndTheScriptEndsByClosing) {
  platform::headless::reset();
  g_lines.clear();
  g_elapsed = 0;
  std::string mid_box;
  int rc = platform::headless::run_win_main({
      platform::headless::line("look"), platform::headless::text_step("hea"),
      platform::headless::call(
          [&] { mid_box = platform::headless::text(platform::headless::input_box()); }),
      platform::headless::text_step("lth"), platform::headless::key(VK_RETURN),
      platform::headless::advance_ms(1000),
      platform::headless::line(""),  // an empty box gives no line
  });
  EXPECT_EQ(rc, 0);  // WM_QUIT's exit code, after the close at the end of the script
  EXPECT_EQ(g_lines, (std::vector<std::string>{"look", "health"}));
  EXPECT_EQ(mid_box, "hea");
  EXPECT_EQ(g_elapsed, platform::headless::kFrequency);
  EXPECT_TRUE(platform::headless::script_done());
  EXPECT_EQ(platform::headless::main_window(), nullptr);
}

TEST(HeadlessScript, EscapeEndsWithTheLastMessagesParameter) {
  platform::headless::reset();
  g_lines.clear();
  // Escape's key press is followed by its WM_CHAR (27), the last message taken.
  EXPECT_EQ(platform::headless::run_win_main(
                {platform::headless::text_step("ab"), platform::headless::key(VK_ESCAPE)}),
            27);
  EXPECT_NE(platform::headless::main_window(), nullptr);  // Escape leaves the window up
}

TEST(HeadlessScript, TheLoopEndsEvenWhenNothingClosesTheWindow) {
  platform::headless::reset();
  // The class registration fails: WinMain returns at once.
  platform::headless::fail_next(platform::ApiCall::RegisterClassEx, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(platform::headless::run_win_main({}), 0);
  platform::headless::reset();
  // No main window to close: the script's end asks for WM_QUIT.
  platform::headless::fail_next(platform::ApiCall::CreateWindowEx, ERROR_NOT_ENOUGH_MEMORY, 1,
                                "prog");
  EXPECT_EQ(platform::headless::run_win_main({platform::headless::line("x")}), 0);
}

}  // namespace
