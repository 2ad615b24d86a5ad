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

WriteOutcome writeAll(int fd, std::string_view bytes) noexcept {
  WriteOutcome outcome;
  while (outcome.accepted < bytes.size()) {
    const ssize_t written =
        ::write(fd, bytes.data() + outcome.accepted, bytes.size() - outcome.accepted);
    if (written > 0) {
      outcome.accepted += static_cast<std::size_t>(written);
      continue;
    }
    if (written == 0) {
      outcome.error = EIO;  // nothing accepted and no reason given: retrying would spin
      return outcome;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (const int error = waitUntilWritable(fd); error != 0) {
        outcome.error = error;
        return outcome;
      }
      continue;
    }
    outcome.error = errno;
    return outcome;
  }
  return outcome;
}

}  // namespace symbols
