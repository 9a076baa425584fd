// The one installed front end, the lookup in the build's table of front ends,
// and what front ends share: the message box block of those without a
// display, and the reading of menu labels.
#include <cstdio>
#include <cstring>

#include "platform/core/core.h"

namespace platform {
namespace {
// What a hook a front end leaves unset does (frontend.h).
bool open_nothing() {
  return true;
}
void do_nothing() {}
int64_t nanoseconds_per_second() {
  return 1000000000;
}
int message_box_on_stderr(HWND, const char* text, const char* caption, UINT) {
  write_message_box_block(stderr, text, caption);
  return IDOK;
}
DWORD fail_nothing(ApiCall, const char*) {
  return 0;
}
void ignore_window(HWND) {}
void ignore_shown(HWND, bool) {}
void ignore_text(HWND, size_t) {}
void ignore_focus(HWND, HWND) {}
void drop_selection(Selection, std::string_view) {}
void paste_nothing(HWND, Selection) {}
UINT dismiss_menu(HWND, std::span<const MenuItem>, int, int) {
  return 0;
}
bool no_text() {
  return false;
}

template <typename Hook>
constexpr void fill(Hook& hook, Hook fallback) {
  if (!hook) hook = fallback;
}

// The installed front end with every hook it left unset filled once, so
// that the core calls each hook without asking whether it is there.
constexpr FrontEnd with_defaults(const FrontEnd& given) {
  FrontEnd f = given;
  if (!f.name) f.name = "";
  fill(f.open, open_nothing);
  fill(f.close, do_nothing);
  fill(f.poll, do_nothing);
  fill(f.counter, monotonic_ns);
  fill(f.frequency, nanoseconds_per_second);
  fill(f.message_box, message_box_on_stderr);
  fill(f.inject_failure, fail_nothing);
  fill(f.window_created, ignore_window);
  fill(f.window_destroyed, ignore_window);
  fill(f.window_shown, ignore_shown);
  fill(f.window_updated, ignore_window);
  fill(f.text_changed, ignore_text);
  fill(f.scroll_changed, ignore_window);
  fill(f.focus_changed, ignore_focus);
  fill(f.caret_changed, ignore_window);
  fill(f.font_changed, ignore_window);
  fill(f.set_selection, drop_selection);
  fill(f.request_paste, paste_nothing);
  fill(f.track_menu, dismiss_menu);
  fill(f.clipboard_has_text, no_text);
  return f;
}

constinit FrontEnd installed = with_defaults(FrontEnd{});
}  // namespace

void set_front_end(const FrontEnd* fe) {
  installed = with_defaults(fe ? *fe : FrontEnd{});
}
const FrontEnd* front_end() {
  return &installed;
}

const FrontEnd* find_front_end(std::string_view name) {
  for (const FrontEndEntry& e : front_ends())
    if (name == e.name) return e.get();
  return nullptr;
}

void write_message_box_block(FILE* out, const char* text, const char* caption) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  size_t n = std::strlen(text);
  std::fprintf(out, "\n=== Message box: %s ===\n", caption);
  std::fwrite(text, 1, n, out);
  if (n == 0 || text[n - 1] != '\n') std::fputc('\n', out);
  std::fputs("=== [OK] ===\n\n", out);
  std::fflush(out);
}

namespace {
// The access key a label marks ('&' before it; "&&" is a '&'), 0 when none.
unsigned char access_key(const char* label) {
  int at = -1;
  std::string text = menu_label_text(label, &at);
  if (at < 0) return 0;
  unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(at)]);
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string menu_label_text(const char* label, int* underlined) {
  std::string out;
  if (underlined) *underlined = -1;
  for (const char* p = label ? label : ""; *p; ++p) {
    if (*p == '&' && p[1] != '\0') {
      ++p;
      if (*p != '&' && underlined && *underlined < 0) *underlined = static_cast<int>(out.size());
    }
    out += *p;
  }
  return out;
}

int menu_item_for_key(std::span<const MenuItem> items, unsigned char ch, int from, bool* only) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch - 'A' + 'a');
  const int n = static_cast<int>(items.size());
  int found = -1, count = 0;
  for (int k = 1; k <= n && ch != 0; ++k) {
    int i = ((from + k) % n + n) % n;
    const MenuItem& item = items[static_cast<size_t>(i)];
    if (item.separator || !item.label || access_key(item.label) != ch) continue;
    if (found < 0) found = i;
    ++count;
  }
  if (only) *only = count == 1;
  return found;
}

int menu_next_enabled(std::span<const MenuItem> items, int from, int step) {
  const int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    const MenuItem& item = items[static_cast<size_t>(i)];
    if (!item.separator && item.enabled) return i;
  }
  return -1;
}

}  // namespace platform
