// Private to the core: the text of a window and the wrapped lines of a
// multi-line EDIT, and the functions that lay them out (edit_lines.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_state.h"

namespace platform::core {

struct Window;

// The text of a window. Whole lines taken off the start of a long log (the
// game's output box once it is full) are only stepped over, and the bytes are
// moved down once the part stepped over outgrows the rest: dropping the oldest
// lines costs about the bytes dropped, not the bytes kept.
class WindowText {
 public:
  size_t size() const { return bytes_.size() - head_; }
  bool empty() const { return size() == 0; }
  const char* data() const { return bytes_.data() + head_; }
  char operator[](size_t i) const { return bytes_[head_ + i]; }
  operator std::string_view() const { return std::string_view(data(), size()); }
  std::string str() const { return std::string(data(), size()); }

  WindowText& operator=(std::string_view text) {
    bytes_.assign(text);
    head_ = 0;
    return *this;
  }
  void resize(size_t n) { bytes_.resize(head_ + n); }
  void append(const char* text, size_t n) { bytes_.append(text, n); }
  void replace(size_t pos, size_t n, std::string_view insert) {
    if (pos == 0 && insert.empty()) {
      head_ += n;
      if (head_ > size()) compact();
      return;
    }
    bytes_.replace(head_ + pos, n, insert);
  }
  // Trades the text with `other` (undo keeps a plain copy).
  void swap(std::string& other) {
    compact();
    bytes_.swap(other);
  }

 private:
  void compact() {
    bytes_.erase(0, head_);
    head_ = 0;
  }
  std::string bytes_;
  size_t head_ = 0;  // bytes stepped over at the start
};

// The wrapped lines of a multi-line EDIT, in text order. Lines taken off the
// start with the text they show (drop_front) are only stepped over, and the
// offsets of the rest are put right lazily: when the lines are handed out
// whole (all()) or once the part stepped over outgrows the rest.
class LineModel {
 public:
  size_t size() const { return spans_.size() - head_; }
  bool empty() const { return size() == 0; }
  LineSpan operator[](size_t i) const {
    const LineSpan& l = spans_[head_ + i];
    return LineSpan{l.begin - shift_, l.length};
  }
  void clear() {
    spans_.clear();
    head_ = shift_ = 0;
  }
  void push_back(LineSpan l) { spans_.push_back(LineSpan{l.begin + shift_, l.length}); }
  void resize(size_t n) { spans_.resize(head_ + n); }
  // The number of lines that begin at or before byte `at`.
  size_t begun_by(size_t at) const {
    auto it =
        std::upper_bound(spans_.begin() + static_cast<std::ptrdiff_t>(head_), spans_.end(),
                         at + shift_, [](size_t p, const LineSpan& l) { return p < l.begin; });
    return static_cast<size_t>(it - spans_.begin()) - head_;
  }
  // The number of lines that begin before byte `at`.
  size_t begun_before(size_t at) const {
    auto it =
        std::lower_bound(spans_.begin() + static_cast<std::ptrdiff_t>(head_), spans_.end(),
                         at + shift_, [](const LineSpan& l, size_t p) { return l.begin < p; });
    return static_cast<size_t>(it - spans_.begin()) - head_;
  }
  // Takes the first `count` lines off, and `bytes` off every offset after.
  void drop_front(size_t count, size_t bytes) {
    head_ += count;
    shift_ += bytes;
    if (head_ > size()) settle();
  }
  std::span<const LineSpan> all() {
    settle();
    return std::span<const LineSpan>(spans_);
  }

 private:
  void settle() {
    if (head_ == 0 && shift_ == 0) return;
    const size_t n = size();
    for (size_t i = 0; i < n; ++i)
      spans_[i] = LineSpan{spans_[head_ + i].begin - shift_, spans_[head_ + i].length};
    spans_.resize(n);
    head_ = shift_ = 0;
  }
  std::vector<LineSpan> spans_;
  size_t head_ = 0;   // lines stepped over at the start
  size_t shift_ = 0;  // bytes to take off every stored offset
};

// The formatting rectangle (EM_GETRECT) in client coordinates: the client
// area less the frame the control draws and the margins; a line high in a
// one-line box, whole lines in a multi-line one.
RECT text_rect(const Window& w);
// The same for the box shown `width` pixels wide (text_rect: at shown_width).
RECT text_rect_at(const Window& w, int width);
// The lines of a multi-line box as its own width wraps them, whatever width
// it is shown at.
void wrap_at_own_width(const Window& w, std::vector<LineSpan>& lines);
// How far in from the client area's origin the box's own coordinates start
// (the pointer's, the layer's: inside the frame it draws).
int drawn_frame_px(const Window& w);
// The advance of a character as the box shows it (ES_PASSWORD: its
// character's), the width of the text's bytes [from, to), and how many of
// them from `from` fit in `width` pixels.
int advance_of(const Window& w, char c);
int width_of(const Window& w, size_t from, size_t to);
size_t fitting(const Window& w, size_t from, size_t to, int width);
// The place between the characters of [begin, begin + length) nearest `x`
// pixels from where they start: 0 to length.
size_t char_near(const Window& w, size_t begin, size_t length, int x);
// The columns (of the font's average width) and the lines of the formatting
// rectangle.
int columns_of(const Window& w);
int visible_lines_of(const Window& w);
// The blanks a line breaks at, and that double clicks and Ctrl+arrows step over.
bool is_blank(char c);
// "\r" and "\n".
bool is_line_end(char c);
// Wraps again what may have changed when the first `prefix` bytes are as before.
void rewrap_tail(Window& w, size_t prefix);
// Takes the first `n` bytes off the model when they were whole hard lines;
// false (the model as it was) when the cut is not at the start of a line.
bool drop_leading_lines(Window& w, size_t n);
// The wrapped line that holds an offset.
size_t line_of(const Window& w, size_t at);
// The last first line that still fills the box.
int max_first_line(const Window& w);

}  // namespace platform::core
