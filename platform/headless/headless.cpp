// The headless front end (tests): nothing is drawn, everything is driven by
// the test (headless.h).
//
// Implemented features:
//  [X] Input: a script of steps (keys, lines, clock moves, calls), one step
//      an empty-queue poll, and the end of the script closing the main
//      window; keys, chords, the pointer, the wheel and pastes fed at once.
//  [X] A virtual performance counter that moves only when told.
//  [X] MessageBoxA recorded (and its block on standard error unless told
//      otherwise), answered IDOK.
//  [X] Clipboard and primary selection in process, counted.
//  [X] The EDIT's context menu recorded and answered by item or access key.
//  [X] Failures on request (ApiCall), for a call or a class.
// Missing features:
//  [ ] Painting: the state of window_state.h is all there is to look at.
#include "platform/headless/headless.h"

#include <cmath>
#include <cstdio>
#include <deque>

#include "platform/testing.h"
#include "platform/window_state.h"

namespace platform::headless {
namespace {

struct Failure {
  platform::ApiCall call;
  DWORD error;
  int times;  // < 0: always
  std::string class_name;
};

struct State {
  int64_t clock = 0;
  std::vector<MessageBoxRecord> boxes;
  bool boxes_to_stderr = true;
  std::vector<Failure> failures;
  std::deque<Step> script;
  bool script_active = false;
  EndOfScript at_end = EndOfScript::CloseMainWindow;
  int end_polls = 0;
  uint64_t polls = 0;
  std::string clip[2];
  int clip_sets[2] = {0, 0};
  std::vector<MenuRecord> menus;
  // What the player does in the next menu; a release over the item of
  // `menu_release` when not 0.
  std::vector<platform::MenuInput> menu_inputs;
  UINT menu_release = 0;
};

State& state() {
  static State s;
  return s;
}

// The clock's counts in a span of milliseconds, to the nearest count.
int64_t counts_of_ms(double ms) {
  return static_cast<int64_t>(std::llround(ms * static_cast<double>(kFrequency) / 1000.0));
}

void run_step(Step& step) {
  switch (step.kind) {
    case Step::Kind::Text:
      type_text(step.text);
      break;
    case Step::Kind::Key:
      press_key(step.vk);
      break;
    case Step::Kind::Advance:
      advance_clock(step.counts);
      break;
    case Step::Kind::Call:
      if (step.fn) step.fn();
      break;
    case Step::Kind::Close:
      close_main_window();
      break;
  }
}

void poll() {
  State& s = state();
  ++s.polls;
  if (!s.script_active) return;
  if (!s.script.empty()) {
    Step step = std::move(s.script.front());
    s.script.pop_front();
    run_step(step);
    return;
  }
  if (s.at_end == EndOfScript::Nothing) return;
  // Used up: one idle pass as it is (a loop already told to stop ends there),
  // then close the main window once, then insist on quitting so that the
  // game's loop always ends.
  int n = s.end_polls++;
  if (n == 0) return;
  if (n == 1 && platform::post_close()) return;
  PostQuitMessage(0);
}

int64_t counter() {
  return state().clock;
}
int64_t frequency() {
  return kFrequency;
}

int message_box(HWND owner, const char* text, const char* caption, UINT type) {
  State& s = state();
  s.boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
  if (s.boxes_to_stderr) platform::write_message_box_block(stderr, text, caption);
  return IDOK;
}

DWORD inject_failure(platform::ApiCall call, const char* detail) {
  auto& fs = state().failures;
  for (auto it = fs.begin(); it != fs.end(); ++it) {
    if (it->call != call) continue;
    if (!it->class_name.empty() && !platform::same_class_name(it->class_name, detail ? detail : ""))
      continue;
    DWORD error = it->error;
    if (it->times > 0 && --it->times == 0) fs.erase(it);
    return error;
  }
  return 0;
}

void set_selection(platform::Selection which, std::string_view text) {
  State& s = state();
  s.clip[platform::selection_index(which)] = std::string(text);
  ++s.clip_sets[platform::selection_index(which)];
}

void request_paste(HWND target, platform::Selection which) {
  // Copy first: the paste may change what the slot's string points into.
  std::string text = state().clip[platform::selection_index(which)];
  if (!text.empty()) platform::post_paste(target, text);
}

bool clipboard_has_text() {
  return !state().clip[platform::selection_index(platform::Selection::Clipboard)].empty();
}

// The menu is answered by the core, input by input, as a front end that
// shows it reports them; when the inputs are used up, it is dismissed. Keys
// left when it has ended go to the queue, as a keyboard's typed ahead would.
UINT track_menu(HWND owner, std::span<const platform::MenuItem> items, int x, int y) {
  State& s = state();
  MenuRecord record{owner, {}, x, y};
  for (const platform::MenuItem& item : items)
    record.items.push_back({item.id, item.label ? item.label : "", item.enabled, item.separator});
  std::vector<platform::MenuInput> inputs = std::move(s.menu_inputs);
  s.menu_inputs.clear();
  for (size_t i = 0; i < items.size() && s.menu_release; ++i)
    if (!items[i].separator && items[i].id == s.menu_release)
      inputs = {{.kind = platform::MenuInput::Kind::Release, .item = static_cast<int>(i)}};
  s.menu_release = 0;
  UINT chosen = 0;
  size_t used = 0;
  while (used < inputs.size()) {
    const platform::MenuAnswer a = platform::menu_answer(items, record.highlighted, inputs[used++]);
    record.highlighted = a.item;
    if (a.action == platform::MenuAction::Highlight) continue;
    chosen = a.id;
    break;
  }
  for (; used < inputs.size(); ++used) {
    const platform::MenuInput& left = inputs[used];
    if (left.kind != platform::MenuInput::Kind::Key) continue;
    const unsigned mods = (left.ctrl ? platform::kModControl : 0) | (left.alt ? platform::kModAlt : 0);
    platform::post_key(left.vk, left.ch, mods);
    platform::post_key_up(left.vk, mods);
  }
  record.chosen = chosen;
  s.menus.push_back(std::move(record));
  return chosen;
}

// Pointer input at a point of a window's client area, fed in the main
// window's.
void feed_pointer(UINT message, HWND window, int x, int y, WPARAM key_state) {
  POINT o = platform::window_client_origin(window);
  platform::post_pointer(message, o.x + x, o.y + y, key_state);
}

WPARAM keys_held(unsigned modifiers) {
  return ((modifiers & platform::kModShift) ? MK_SHIFT : 0) |
         ((modifiers & platform::kModControl) ? MK_CONTROL : 0);
}

}  // namespace

const platform::FrontEnd kFrontEnd{
    .name = "headless",
    .run = {.poll = poll},
    .clock = {.counter = counter, .frequency = frequency},
    .clipboard = {.set = set_selection, .request = request_paste, .has_text = clipboard_has_text},
    .popups = {.message_box = message_box, .track_menu = track_menu},
    .inject_failure = inject_failure,
};

void reset() {
  platform::set_front_end(&kFrontEnd);
  platform::reset_core();
  state() = State{};
}

void type_text(std::string_view text) {
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b == '\n' || b == '\r') {
      press_key(VK_RETURN);
    } else {
      platform::post_key(platform::vk_for_char(b), b);
    }
  }
}

void type_line(std::string_view text) {
  type_text(text);
  press_key(VK_RETURN);
}

void press_key(UINT vk) {
  platform::post_key(vk, platform::char_for_vk(vk));
}

void press_chord(UINT vk, unsigned modifiers) {
  int ch = platform::char_for_vk(vk);
  if ((modifiers & platform::kModShift) && vk >= 'A' && vk <= 'Z') ch = static_cast<int>(vk);
  platform::post_key(vk, ch, modifiers);
}

void press(HWND window, int x, int y, unsigned modifiers) {
  feed_pointer(WM_LBUTTONDOWN, window, x, y, MK_LBUTTON | keys_held(modifiers));
}
void drag(HWND window, int x, int y, unsigned modifiers) {
  feed_pointer(WM_MOUSEMOVE, window, x, y, MK_LBUTTON | keys_held(modifiers));
}
void release(HWND window, int x, int y, unsigned modifiers) {
  feed_pointer(WM_LBUTTONUP, window, x, y, keys_held(modifiers));
}
void click(HWND window, int x, int y, unsigned modifiers) {
  press(window, x, y, modifiers);
  release(window, x, y, modifiers);
}
void right_click(HWND window, int x, int y) {
  feed_pointer(WM_RBUTTONDOWN, window, x, y, MK_RBUTTON);
  feed_pointer(WM_RBUTTONUP, window, x, y, 0);
}
void wheel(HWND window, int x, int y, int delta) {
  POINT o = platform::window_client_origin(window);
  platform::post_wheel(o.x + x, o.y + y, delta, 0);
}
void paste(HWND target, std::string_view text) {
  platform::post_paste(target, text);
}

const std::vector<MenuRecord>& menus() {
  return state().menus;
}
void answer_menu(UINT id) {
  state().menu_inputs.clear();
  state().menu_release = id;
}
void answer_menu_key(char key) {
  const auto ch = static_cast<unsigned char>(key);
  answer_menu_inputs(
      {{.kind = platform::MenuInput::Kind::Key, .vk = platform::vk_for_char(ch), .ch = ch}});
}
void answer_menu_inputs(std::vector<platform::MenuInput> inputs) {
  state().menu_inputs = std::move(inputs);
  state().menu_release = 0;
}

std::string clipboard(platform::Selection which) {
  return state().clip[platform::selection_index(which)];
}
void set_clipboard(std::string text, platform::Selection which) {
  state().clip[platform::selection_index(which)] = std::move(text);
}
int clipboard_sets(platform::Selection which) {
  return state().clip_sets[platform::selection_index(which)];
}

void close_main_window() {
  platform::post_close();
}

void advance_clock(int64_t counts) {
  state().clock += counts;
}
void advance_clock_ms(double ms) {
  advance_clock(counts_of_ms(ms));
}
int64_t clock_counts() {
  return state().clock;
}

HWND main_window() {
  return platform::main_window();
}
std::vector<HWND> windows() {
  return platform::all_windows();
}
std::vector<HWND> children(HWND parent) {
  return platform::window_children(parent);
}

HWND find_child(HWND parent, DWORD style_bits) {
  for (HWND h : platform::window_children(parent))
    if ((platform::window_style(h) & style_bits) == style_bits) return h;
  return nullptr;
}

HWND output_box() {
  for (HWND h : platform::window_children(main_window()))
    if (platform::is_multiline_edit(h)) return h;
  return nullptr;
}

HWND input_box() {
  for (HWND h : platform::window_children(main_window()))
    if (platform::is_edit(h) && !platform::is_multiline_edit(h)) return h;
  return nullptr;
}

std::string text(HWND hwnd) {
  return std::string(platform::window_text(hwnd));
}
int first_visible_line(HWND hwnd) {
  return platform::edit_first_visible_line(hwnd);
}
int line_count(HWND hwnd) {
  return platform::edit_line_count(hwnd);
}

std::vector<std::string> lines(HWND hwnd) {
  std::vector<std::string> out;
  std::string_view t = platform::window_text(hwnd);
  for (const platform::LineSpan& l : platform::edit_lines(hwnd))
    out.emplace_back(t.substr(l.begin, l.length));
  return out;
}

std::vector<std::string> visible_lines(HWND hwnd) {
  std::vector<std::string> all = lines(hwnd);
  size_t first = static_cast<size_t>(first_visible_line(hwnd));
  size_t count = static_cast<size_t>(platform::edit_visible_lines(hwnd));
  std::vector<std::string> out;
  for (size_t i = first; i < all.size() && i < first + count; ++i) out.push_back(all[i]);
  return out;
}

size_t caret(HWND hwnd) {
  return platform::edit_caret(hwnd);
}

const std::vector<MessageBoxRecord>& message_boxes() {
  return state().boxes;
}
void set_message_boxes_to_stderr(bool on) {
  state().boxes_to_stderr = on;
}

void fail_next(platform::ApiCall call, DWORD error, int times, std::string class_name) {
  if (times == 0) return;
  state().failures.push_back({call, error, times, std::move(class_name)});
}
void clear_failures() {
  state().failures.clear();
}

Step text_step(std::string text) {
  return Step{Step::Kind::Text, std::move(text), 0, 0, {}};
}
Step line(std::string text) {
  return Step{Step::Kind::Text, std::move(text) + "\n", 0, 0, {}};
}
Step key(UINT vk) {
  return Step{Step::Kind::Key, {}, vk, 0, {}};
}
Step advance_ms(double ms) {
  return advance(counts_of_ms(ms));
}
Step advance(int64_t counts) {
  return Step{Step::Kind::Advance, {}, 0, counts, {}};
}
Step call(std::function<void()> fn) {
  return Step{Step::Kind::Call, {}, 0, 0, std::move(fn)};
}
Step close() {
  return Step{Step::Kind::Close, {}, 0, 0, {}};
}

void set_script(std::vector<Step> steps, EndOfScript at_end) {
  State& s = state();
  s.script.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
  s.script_active = true;
  s.at_end = at_end;
  s.end_polls = 0;
}

bool script_done() {
  return state().script.empty();
}
uint64_t polls() {
  return state().polls;
}

HINSTANCE instance() {
  return platform::program_instance();
}

}  // namespace platform::headless
