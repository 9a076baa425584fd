// The one installed front end, the lookup in the build's table of front ends,
// and what front ends share: the message box block of those without a
// display. The menus' logic is menu.cpp.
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

}  // namespace platform
