#include "console/output/write_all.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace symbols {

const int kTookNothing = EIO;

namespace {

bool hasRoom(int output) noexcept {
  pollfd request{output, POLLOUT, 0};
  return ::poll(&request, 1, 0) == 1;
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

FailedWrite afterFailedWrite(int output, int error) noexcept {
  if (error == EINTR) {
    // A signal that came as the call began cuts it short too: only a write
    // that waits for room is stuck.
    return {0, true, !hasRoom(output)};
  }
  if (error == EAGAIN || error == EWOULDBLOCK) {
    // A descriptor left non-blocking says "try later", not "failed".
    pollfd request{output, POLLOUT, 0};
    if (::poll(&request, 1, -1) < 0) {
      return errno == EINTR ? FailedWrite{0, true, true} : FailedWrite{errno};
    }
    return {};
  }
  return {error};
}

}  // namespace symbols
