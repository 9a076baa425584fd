// Captures what a piece of code writes to standard output or standard error
// by pointing the file descriptor at a temporary file for the duration.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

class StreamCapture {
 public:
  // `stream` is stdout or stderr.
  explicit StreamCapture(FILE* stream) : stream_(stream), fd_(fileno(stream)) {
    fflush(stream_);
    file_ = tmpfile();
    saved_ = dup(fd_);
    dup2(fileno(file_), fd_);
  }
  ~StreamCapture() { finish(); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  // Restores the stream and returns everything written to it meanwhile.
  std::string finish() {
    if (file_ == nullptr) return text_;
    fflush(stream_);
    dup2(saved_, fd_);
    close(saved_);
    rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file_)) > 0) text_.append(buffer, n);
    fclose(file_);
    file_ = nullptr;
    return text_;
  }

 private:
  FILE* stream_;
  int fd_;
  FILE* file_ = nullptr;
  int saved_ = -1;
  std::string text_;
};
