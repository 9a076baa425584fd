// The one installed front end, the lookup in the build's table of front ends,
// and what front ends share: the message box block of those without a
// display, and the reading of menu labels.
#include <cstdio>
#include <cstring>

#include "platform/core/core.h"

namespace platform {
namespace {
const FrontEnd* installed = nullptr;
}  // namespace

void set_front_end(const FrontEnd* fe) {
  installed = fe;
}
const FrontEnd* front_end() {
  return installed;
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
