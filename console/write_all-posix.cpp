#include "console/write_all.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace symbols {

namespace {

// A descriptor left non-blocking by another program says "try later", not
// "failed". An interrupted wait counts as a wait: the caller tries again.
int waitUntilWritable(int output) noexcept {
  pollfd request{output, POLLOUT, 0};
  return ::poll(&request, 1, -1) < 0 && errno != EINTR ? errno : 0;
}

}  // namespace

long systemWrite(int output, const char* bytes, std::size_t size, int& error) noexcept {
  const ssize_t written = ::write(output, bytes, size);
  if (written < 0) {
    error = errno;
  }
  return written;
}

int systemClose(int output) noexcept {
  // Linux closes the descriptor even when the call is interrupted.
  return ::close(output) == 0 || errno == EINTR ? 0 : errno;
}

WriteOutcome writeAll(int output, std::string_view bytes, SystemWrite write,
                      const std::atomic<bool>* stop) noexcept {
  WriteOutcome outcome;
  while (outcome.accepted < bytes.size()) {
    if (stop != nullptr && stop->load()) {
      outcome.stopped = true;
      return outcome;
    }
    int error = 0;
    const long written =
        write(output, bytes.data() + outcome.accepted, bytes.size() - outcome.accepted, error);
    if (written > 0) {
      outcome.accepted += static_cast<std::size_t>(written);
      continue;
    }
    if (written == 0) {
      outcome.error = EIO;  // nothing accepted and no reason given: retrying would spin
      return outcome;
    }
    if (error == EINTR) {
      continue;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      if (const int pollError = waitUntilWritable(output); pollError != 0) {
        outcome.error = pollError;
        return outcome;
      }
      continue;
    }
    outcome.error = error;
    return outcome;
  }
  return outcome;
}

}  // namespace symbols
