// The one installed front end, the lookup in the build's table of front ends,
// and what front ends share: the message box block of those without a
// display. The menus' logic is menu.cpp.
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
  fill(f.run.open, open_nothing);
  fill(f.run.close, do_nothing);
  fill(f.run.poll, do_nothing);
  fill(f.run.paint, do_nothing);
  fill(f.clock.counter, monotonic_ns);
  fill(f.clock.frequency, nanoseconds_per_second);
  fill(f.windows.created, ignore_window);
  fill(f.windows.destroyed, ignore_window);
  fill(f.windows.shown, ignore_shown);
  fill(f.clipboard.set, drop_selection);
  fill(f.clipboard.request, paste_nothing);
  fill(f.clipboard.has_text, no_text);
  fill(f.popups.message_box, message_box_on_stderr);
  fill(f.popups.track_menu, dismiss_menu);
  fill(f.inject_failure, fail_nothing);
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
    if (name == e.name) return e.front_end;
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

}  // namespace platform
