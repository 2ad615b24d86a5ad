#include "console/output/write_all.h"

#include <cerrno>
#include <ctime>

#include <poll.h>
#include <unistd.h>

namespace symbols {

const int kZeroByteWriteError = EIO;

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

WriteErrorKind kindOfWriteError(int error) noexcept {
  if (error == EINTR) {
    return WriteErrorKind::Interrupted;
  }
  // A descriptor left non-blocking (by another program) says "try later".
  if (error == EAGAIN || error == EWOULDBLOCK) {
    return WriteErrorKind::WouldBlock;
  }
  return WriteErrorKind::Fatal;
}

bool hasRoom(int output) noexcept {
  pollfd request{output, POLLOUT, 0};
  return ::poll(&request, 1, 0) == 1;
}

bool waitForRoom(int output) noexcept {
  pollfd request{output, POLLOUT, 0};
  if (::poll(&request, 1, -1) >= 0) {
    return false;
  }
  if (errno == EINTR) {
    return true;
  }
  // poll cannot watch the descriptor (as where the limit of open files is
  // below one): that is no write error, so wait a little and try again.
  constexpr timespec kPause{0, 1'000'000};
  return ::nanosleep(&kPause, nullptr) != 0 && errno == EINTR;
}

}  // namespace symbols
