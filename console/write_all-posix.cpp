#include "console/write_all.h"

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

int afterFailedWrite(int output, int error, bool& stuck) noexcept {
  if (error == EINTR) {
    // A signal that came as the call began cuts it short too: only a write
    // that waits for room is stuck.
    stuck = !hasRoom(output);
    return 0;
  }
  if (error == EAGAIN || error == EWOULDBLOCK) {
    // A descriptor left non-blocking by another program says "try later", not
    // "failed". A wait cut short by a signal was stuck all the same.
    pollfd request{output, POLLOUT, 0};
    if (::poll(&request, 1, -1) < 0) {
      stuck = errno == EINTR;
      return stuck ? 0 : errno;
    }
    return 0;
  }
  return error;
}

}  // namespace symbols
