#include "console/write_all.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace symbols {

const int kTookNothing = EIO;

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

int afterFailedWrite(int output, int error) noexcept {
  if (error == EINTR) {
    return 0;
  }
  if (error == EAGAIN || error == EWOULDBLOCK) {
    // A descriptor left non-blocking by another program says "try later", not
    // "failed". An interrupted wait counts as a wait.
    pollfd request{output, POLLOUT, 0};
    return ::poll(&request, 1, -1) < 0 && errno != EINTR ? errno : 0;
  }
  return error;
}

}  // namespace symbols
