// The console front end's byte decoder on arbitrary bytes, cut into chunks
// anywhere (escape sequences and CR LF pairs included), as reads from a pipe
// or a terminal deliver them.
//
// Byte 0 is a seed for the chunk sizes; the rest is the input. Checked: the
// keys do not depend on how the bytes were cut; the pending state never holds
// more than a sequence's room; after flush nothing is pending; every key is a
// known one (a character key carries the byte it types and its code is that
// byte's key; a letter's control byte is the letter's key with Ctrl, typing
// nothing) and Escape never comes with Alt; input without ESC gives
// exactly the keys its bytes name, and none has Alt. The seed's low bit reads
// the bytes as UTF-8, as at a terminal in a UTF-8 locale.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/console/decoder.h"
#include "platform/frontend.h"

#include "fuzz/check.h"

namespace {

using platform::console::Key;

bool known(const Key& k) {
  switch (k.vk) {
    case VK_RETURN:
      return k.ch == '\r';
    case VK_ESCAPE:
      return k.ch == 27 && !k.alt;
    case VK_BACK:
      return k.ch == 8;
    case VK_TAB:
      return k.ch == '\t';
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
    case VK_PRIOR:
    case VK_NEXT:
      return k.ch == -1;
    default:
      if (k.ch == -1) return k.ctrl && k.vk >= 'A' && k.vk <= 'Z';
      return k.ch >= 32 && k.ch <= 255 && k.ch != 127 && !k.ctrl &&
             k.vk == platform::vk_for_char(static_cast<unsigned char>(k.ch));
  }
}

// The keys of input that holds no ESC: one per byte, CR LF being one Enter.
std::vector<Key> plain_keys(std::string_view bytes) {
  std::vector<Key> keys;
  bool after_cr = false;
  for (unsigned char b : bytes) {
    const bool was_cr = after_cr;
    after_cr = b == '\r';
    if (b == '\r' || (b == '\n' && !was_cr)) {
      keys.push_back({VK_RETURN, '\r'});
    } else if (b == '\n') {
    } else if (b == 8 || b == 127) {
      keys.push_back({VK_BACK, 8});
    } else if (b == '\t') {
      keys.push_back({VK_TAB, '\t'});
    } else if (b >= 32) {
      keys.push_back({platform::vk_for_char(b), b});
    } else if (b >= 1 && b <= 26) {
      keys.push_back({static_cast<UINT>('A' + b - 1), -1, false, true});
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint32_t seed = data[0] * 2654435761u + 1;
  const bool utf8 = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  platform::console::InputDecoder whole;
  whole.utf8 = utf8;
  std::vector<Key> whole_keys;
  whole.feed(bytes, whole_keys);
  CHECK(whole.len <= platform::console::InputDecoder::kMaxSequence);
  whole.flush(whole_keys);
  CHECK(!whole.pending());

  platform::console::InputDecoder cut;
  cut.utf8 = utf8;
  std::vector<Key> cut_keys;
  size_t at = 0;
  while (at < bytes.size()) {
    seed = seed * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(1 + (seed >> 16) % 7, bytes.size() - at);
    cut.feed(bytes.substr(at, n), cut_keys);
    CHECK(cut.len <= platform::console::InputDecoder::kMaxSequence);
    at += n;
  }
  cut.flush(cut_keys);
  CHECK(!cut.pending());
  CHECK(cut_keys == whole_keys);

  for (const Key& k : whole_keys) CHECK(known(k));
  if (bytes.find('\x1b') == std::string_view::npos) {
    for (const Key& k : whole_keys) CHECK(!k.alt);
    if (!utf8) CHECK(whole_keys == plain_keys(bytes));
  }
  return 0;
}
