#include "console/write_all.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace symbols {

namespace {

// A descriptor left non-blocking by another program says "try later", not "failed".
int waitUntilWritable(int fd) noexcept {
  pollfd request{fd, POLLOUT, 0};
  while (::poll(&request, 1, -1) < 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

int writeAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) {
      return EIO;  // nothing accepted and no reason given: retrying would spin
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (const int error = waitUntilWritable(fd); error != 0) {
        return error;
      }
      continue;
    }
    return errno;
  }
  return 0;
}

}  // namespace symbols
