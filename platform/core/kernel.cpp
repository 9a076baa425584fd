// The kernel-side calls: fonts, the performance counter (handed to the front
// end's clock), the last error and the system's texts for it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/core/core.h"
#include "platform/system_font.h"

namespace platform {
namespace core {

const Font* font_of(HFONT font) {
  if (!font) return nullptr;
  auto it = state().fonts.find(reinterpret_cast<uintptr_t>(font));
  return it != state().fonts.end() ? it->second.get() : nullptr;
}

FontMetrics metrics_of(HFONT font) {
  const Font* f = font_of(font);
  return f ? f->metrics : FontMetrics{kSystemFontAveCharWidth, kSystemFontHeight};
}

int64_t tick_ms() {
  const int64_t count = fe()->clock.counter();
  const int64_t frequency = fe()->clock.frequency();
  if (frequency <= 0) return 0;
  return count / frequency * 1000 + count % frequency * 1000 / frequency;
}

namespace {

struct SystemText {
  DWORD code;
  const char* text;
};

// The system's texts for the codes this layer sets.
constexpr SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY,
     "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
    {ERROR_TLW_WITH_WSCHILD, "Cannot create a top-level child window.\r\n"},
    {ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class.\r\n"},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     "The specified resource type cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     "The specified resource name cannot be found in the image file.\r\n"},
};

}  // namespace
}  // namespace core

using namespace core;

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int font_char_advance(HFONT font, unsigned char c) {
  const Font* f = font_of(font);
  return f ? f->metrics.char_width : kSystemFontWidths[c];
}

int font_margin(HFONT font) {
  const Font* f = font_of(font);
  return f ? f->metrics.char_width / 2 : 0;
}

FontMetrics font_metrics(HFONT font) {
  return metrics_of(font);
}

const FontInfo* font_info(HFONT font) {
  const Font* f = font_of(font);
  return f ? &f->info : nullptr;
}

}  // namespace platform

using namespace platform;
using namespace platform::core;

HFONT WINAPI CreateFontA(int height, int width, int, int, int weight, DWORD italic, DWORD underline,
                         DWORD strike_out, DWORD char_set, DWORD, DWORD, DWORD,
                         DWORD pitch_and_family, LPCSTR face) {
  State& c = state();
  if (injected_failure(ApiCall::CreateFont)) return nullptr;
  auto f = std::make_unique<Font>();
  f->info.height = height;
  f->info.width = width;
  f->info.weight = weight;
  f->info.italic = italic != 0;
  f->info.underline = underline != 0;
  f->info.strike_out = strike_out != 0;
  f->info.char_set = char_set;
  f->info.pitch_and_family = pitch_and_family;
  std::snprintf(f->info.face, sizeof f->info.face, "%s", face ? face : "");
  int h = height < 0 ? -height : height;
  int cw = width > 0 ? width : (h > 0 ? std::max(1, h / 2) : kDefaultCharWidth);
  f->metrics = FontMetrics{cw, h > 0 ? h : kDefaultLineHeight};
  uintptr_t id = handle_counters.next_font_id;
  handle_counters.next_font_id += 4;
  c.fonts.emplace(id, std::move(f));
  return reinterpret_cast<HFONT>(id);
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (injected_failure(ApiCall::QueryPerformanceFrequency)) return FALSE;
  if (!frequency) {
    state().last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  frequency->QuadPart = fe()->clock.frequency();
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (injected_failure(ApiCall::QueryPerformanceCounter)) return FALSE;
  if (!count) {
    state().last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  count->QuadPart = fe()->clock.counter();
  return TRUE;
}

DWORD WINAPI GetTickCount(void) {
  return static_cast<DWORD>(tick_ms());
}

DWORD WINAPI GetLastError(void) {
  return state().last_error;
}
void WINAPI SetLastError(DWORD code) {
  state().last_error = code;
}

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD, LPSTR buffer,
                            DWORD size, void*) {
  State& c = state();
  (void)source;
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    c.last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  char unknown[64];
  const char* text = nullptr;
  for (const SystemText& s : kSystemTexts)
    if (s.code == message_id) text = s.text;
  if (!text) {
    std::snprintf(unknown, sizeof unknown, "Unknown error 0x%08X.\r\n",
                  static_cast<unsigned>(message_id));
    text = unknown;
  }
  size_t len = std::strlen(text);
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // The caller gives it back with LocalFree.
    size_t bytes = std::max<size_t>(len + 1, size);
    char* mem = static_cast<char*>(LocalAlloc(LMEM_FIXED, bytes));
    if (!mem) return 0;
    std::memcpy(mem, text, len + 1);
    *reinterpret_cast<char**>(buffer) = mem;
    return static_cast<DWORD>(len);
  }
  if (size < len + 1) {
    c.last_error = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  std::memcpy(buffer, text, len + 1);
  return static_cast<DWORD>(len);
}

namespace platform::core {

LocalBlock* local_block(HLOCAL mem) {
  auto it = state().local_blocks.find(reinterpret_cast<uintptr_t>(mem));
  return it != state().local_blocks.end() ? &it->second : nullptr;
}

// A multi-line EDIT's block holds its text as it is now, when the block is
// not locked already (a locked block keeps its address and its size). A
// fixed block that grows moves, and its handle, its address, with it: the
// box's handle is the new one, and the old names no block (the system's
// control reallocates such a block, which may move it).
void bring_up_to_date(LocalBlock& b) {
  Window* w = find_window(b.owner);
  if (!w || !w->edit || b.locks > 0) return;
  const size_t need = w->text.size() + 1;
  if (b.size < need) {
    auto& blocks = state().local_blocks;
    const uintptr_t old_handle = reinterpret_cast<uintptr_t>(b.bytes.get());
    // The node keeps `b` where it is while its key changes.
    std::unordered_map<uintptr_t, LocalBlock>::node_type node;
    if (!b.moveable) node = blocks.extract(old_handle);
    b.size = std::max<size_t>(need, 2 * b.size);
    b.bytes = std::make_unique<char[]>(b.size);
    if (node) {
      node.key() = reinterpret_cast<uintptr_t>(b.bytes.get());
      if (reinterpret_cast<uintptr_t>(w->es.handle) == old_handle)
        w->es.handle = reinterpret_cast<HLOCAL>(node.key());
      blocks.insert(std::move(node));
    }
  }
  std::memcpy(b.bytes.get(), w->text.data(), w->text.size());
  b.bytes[w->text.size()] = '\0';
}

}  // namespace platform::core

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
  LocalBlock b;
  b.size = bytes;
  b.moveable = (flags & LMEM_MOVEABLE) != 0;
  // Never an empty allocation: a fixed block's address is its handle.
  b.bytes.reset(new (std::nothrow) char[std::max<size_t>(1, bytes)]);
  if (!b.bytes) {
    state().last_error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  if (flags & LMEM_ZEROINIT) std::memset(b.bytes.get(), 0, std::max<size_t>(1, bytes));
  uintptr_t handle = reinterpret_cast<uintptr_t>(b.bytes.get());
  if (b.moveable) {
    // Odd numbers: no fixed block's address, which is aligned, can be one,
    // where the heap lies as low as these numbers (the page's does).
    handle = handle_counters.next_local_id;
    handle_counters.next_local_id += 2;
  }
  state().local_blocks.emplace(handle, std::move(b));
  return reinterpret_cast<HLOCAL>(handle);
}

LPVOID WINAPI LocalLock(HLOCAL mem) {
  LocalBlock* b = local_block(mem);
  if (!b) {
    state().last_error = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  bring_up_to_date(*b);
  if (b->moveable) ++b->locks;
  return b->bytes.get();
}

// TRUE while the block stays locked; FALSE once it is not, with the last
// error NO_ERROR, or ERROR_NOT_LOCKED when it was not locked.
BOOL WINAPI LocalUnlock(HLOCAL mem) {
  LocalBlock* b = local_block(mem);
  if (!b) {
    state().last_error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  if (b->locks == 0) {
    state().last_error = ERROR_NOT_LOCKED;
    return FALSE;
  }
  --b->locks;
  if (b->locks > 0) return TRUE;
  state().last_error = 0;
  return FALSE;
}

SIZE_T WINAPI LocalSize(HLOCAL mem) {
  LocalBlock* b = local_block(mem);
  if (!b) {
    state().last_error = ERROR_INVALID_HANDLE;
    return 0;
  }
  bring_up_to_date(*b);
  return b->size;
}

HLOCAL WINAPI LocalFree(HLOCAL mem) {
  if (!mem) return nullptr;
  if (state().local_blocks.erase(reinterpret_cast<uintptr_t>(mem)) == 0) {
    state().last_error = ERROR_INVALID_HANDLE;
    return mem;
  }
  return nullptr;
}
