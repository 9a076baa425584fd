// Standard output with its first error kept (see standard_output.h).
#include "platform/standard_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform {

namespace {

int first_error = 0;
bool closed_at_start = false;

std::string& name() {
  static std::string n = "vorlindar";
  return n;
}

ssize_t stdout_write(void*, const char* data, size_t n) {
  write_standard_output(data, n);
  // The game carries on as if all was written: what failed is reported at
  // the end, once.
  return static_cast<ssize_t>(n);
}

}  // namespace

void set_message_prefix(const char* n) {
  name() = n;
}

const char* message_prefix() {
  return name().c_str();
}

void watch_standard_output() {
  // Taken in order, so the lowest free number is the one being filled. The
  // stand-in for standard output is read-only; nothing of ours writes it.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    if (fd == 1) closed_at_start = true;
    int held = ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) ::close(held);
  }
  cookie_io_functions_t io{};
  io.write = stdout_write;
  FILE* f = fopencookie(nullptr, "w", io);
  if (!f) return;
  std::fflush(stdout);
  // As the C library buffers a terminal or a file.
  setvbuf(f, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
  stdout = f;
}

bool write_standard_output(const char* data, size_t n) {
  if (first_error != 0) return false;
  if (closed_at_start) {
    first_error = EBADF;
    return false;
  }
  if (write_all(STDOUT_FILENO, data, n)) return true;
  first_error = errno;
  return false;
}

bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, data, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A non-blocking descriptor (set by whoever shares it): full for
        // now, so wait until it takes more.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, -1);
        continue;
      }
      return false;
    }
    data += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool finish_standard_output() {
  std::fflush(stdout);
  if (first_error == 0) return true;
  std::fprintf(stderr, "%s: standard output: %s\n", message_prefix(), std::strerror(first_error));
  return false;
}

}  // namespace platform
