/*
 * Wraps file descriptors for the tests and builds pipes, nameless files, pseudoterminals and
 * message sockets from them. What these helpers open is marked close-on-exec, so a started program
 * gets only the descriptors placed for it. FullPipe and Pseudoterminal both read through
 * readUntil, which bounds the wait and reports a test failure when it runs out. On a
 * pseudoterminal, bytes written at typist() arrive as input at keyboard(), and output written at
 * keyboard() is read at typist().
 */
#include "tests/support/descriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace symbols::support {

namespace {

bool closeOnExec(int fd) {
  return ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC) == 0;
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this check a self-move would close the descriptor and leave -1.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

int Descriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Descriptor::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool openPipe(Pipe& pipe, bool nonBlocking) {
  int fds[2] = {-1, -1};
  if (::pipe(fds) != 0) {
    return false;
  }
  Pipe made{Descriptor(fds[0]), Descriptor(fds[1])};
  for (const int end : fds) {
    const bool set =
        closeOnExec(end) &&
        (!nonBlocking || ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK) == 0);
    if (!set) {
      return false;
    }
  }
  // The caller's pipe is replaced only once both ends have their flags; on failure it stays as it
  // was.
  pipe = std::move(made);
  return true;
}

Descriptor openAnonymousFile() {
  // mkstemp writes the chosen name over the X's, so the string must be writable, and unlink then
  // removes that very name. The file lives on until its last descriptor closes.
  std::string path = (std::filesystem::temp_directory_path() / "symbols-test-XXXXXX").string();
  Descriptor file(::mkstemp(path.data()));
  if (file.isOpen()) {
    ::unlink(path.c_str());
    closeOnExec(file.get());
  }
  return file;
}

Descriptor pipeWithoutReader() {
  Pipe pipe;
  if (!openPipe(pipe)) {
    return {};
  }
  return std::move(pipe.writeEnd);
}

std::string readUntil(int fd, const ReadStop& stop) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(kReadBoundSeconds);
  const auto stopped = [&](const std::string& read) {
    return read.size() >= stop.size || (!stop.ending.empty() && read.ends_with(stop.ending));
  };
  std::string all;
  char buffer[4096];
  while (!stopped(all)) {
    // Rounding up turns the last 0.4 ms into a wait of 1 ms, not 0, so poll does not give up
    // before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int wait = stop.whenNothingWaits
                         ? 0
                         : static_cast<int>(std::max<decltype(left.count())>(left.count(), 0));
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, wait);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0) {
      ADD_FAILURE() << "descriptor " << fd << ": poll failed with error " << errno;
      break;
    }
    // Finding nothing is the expected end with `whenNothingWaits`, and a test failure without it.
    if (ready == 0) {
      if (!stop.whenNothingWaits) {
        ADD_FAILURE() << "descriptor " << fd << ": after " << kReadBoundSeconds
                      << " seconds neither the stop nor the end of file came, with " << all.size()
                      << " bytes read";
      }
      break;
    }
    // A whole buffer, even past a wanted size: a byte too many shows.
    const ssize_t size = ::read(fd, buffer, sizeof buffer);
    if (size > 0) {
      all.append(buffer, static_cast<std::size_t>(size));
    } else if (size == 0 || (errno != EINTR && errno != EAGAIN)) {
      break;  // the end of file; EIO on a terminal's controller whose other side is gone
    }
  }
  return all;
}

// Writes without blocking until the pipe refuses even one byte. Whole blocks go first for speed; a
// block can be refused while a smaller gap remains, which single bytes then fill.
bool fillPipe(int writeEnd) {
  const int flags = ::fcntl(writeEnd, F_GETFL);
  ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
  const std::string block(4096, kPipeFiller);
  while (::write(writeEnd, block.data(), block.size()) > 0) {
  }
  while (::write(writeEnd, block.data(), 1) > 0) {  // the last page too
  }
  // errno is read before the flags are restored, as that call may change it.
  const bool full = errno == EAGAIN;
  ::fcntl(writeEnd, F_SETFL, flags);
  return full;
}

FullPipe::FullPipe() {
  EXPECT_TRUE(openPipe(pipe_));
  EXPECT_TRUE(fillPipe(writeEnd()));
  // The filler is measured, not assumed, since a pipe's capacity varies between systems.
  int queued = 0;
  ::ioctl(readEnd(), FIONREAD, &queued);
  filler_ = static_cast<std::size_t>(queued);
}

void FullPipe::setWriterNonBlocking() {
  ::fcntl(writeEnd(), F_SETFL, ::fcntl(writeEnd(), F_GETFL) | O_NONBLOCK);
}

// With 65536 bytes of filler and 10 wanted, the read stops at 65546. npos is passed on unchanged,
// as adding to it would wrap around; it reads to the end of file. The min keeps substr in range
// when less than the filler came.
std::string FullPipe::readAfterFiller(std::size_t wanted) {
  const std::string all =
      readUntil(readEnd(), {.size = wanted == std::string::npos ? wanted : filler_ + wanted});
  EXPECT_GE(all.size(), filler_) << "the filler comes first";
  return all.substr(std::min(all.size(), filler_));
}

Pseudoterminal::Pseudoterminal() {
  // POSIX names only these two flags for posix_openpt.
  controller_ = Descriptor(::posix_openpt(O_RDWR | O_NOCTTY));
  EXPECT_TRUE(controller_.isOpen());
  closeOnExec(typist());
  // The other side can be opened only after grantpt and unlockpt. O_NOCTTY keeps it from becoming
  // the test runner's controlling terminal.
  EXPECT_EQ(::grantpt(typist()), 0);
  EXPECT_EQ(::unlockpt(typist()), 0);
  terminal_ = Descriptor(::open(::ptsname(typist()), O_RDWR | O_NOCTTY | O_CLOEXEC));
  EXPECT_TRUE(terminal_.isOpen());
}

// The terminal gives no end of file while the test holds it open, so a mark byte is written last:
// once it arrives, everything written before it has too. The programs' own output must not contain
// that byte.
std::string Pseudoterminal::readWritten() const {
  constexpr char kMark = '\x01';
  EXPECT_EQ(::write(keyboard(), &kMark, 1), 1);
  std::string all = readUntil(typist(), {.ending = std::string_view(&kMark, 1)});
  EXPECT_TRUE(all.ends_with(kMark)) << "the test's byte after what programs wrote";
  if (all.ends_with(kMark)) {
    all.pop_back();
  }
  return all;
}

// Waits up to 5 seconds for the keys to become readable. On a terminal that reads by lines, they
// must include a line end.
bool Pseudoterminal::typeAhead(std::string_view keys) const {
  pollfd typed{keyboard(), POLLIN, 0};
  return ::write(typist(), keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()) &&
         ::poll(&typed, 1, 5000) == 1;
}

int Pseudoterminal::keysWaiting() const {
  int waiting = -1;
  return ::ioctl(keyboard(), FIONREAD, &waiting) == 0 ? waiting : -1;
}

bool Pseudoterminal::stopOutput() const {
  if (::write(typist(), "\x13", 1) != 1) {
    return false;
  }
  // The key is taken up a moment later; from then on the terminal has no room.
  pollfd room{keyboard(), POLLOUT, 0};
  // Up to 2000 looks, 5 ms apart, give the terminal about 10 seconds to stop taking output.
  for (int tries = 0; tries < 2000; ++tries) {
    if (::poll(&room, 1, 0) == 0) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void Pseudoterminal::resumeOutput() const {
  EXPECT_EQ(::write(typist(), "\x11", 1), 1);
}

WriteRecorder::WriteRecorder() {
  int fds[2] = {-1, -1};
  // SOCK_SEQPACKET keeps message boundaries, so writes of "ab" and "c" come back as two strings,
  // not as "abc".
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  readEnd_ = Descriptor(fds[0]);
  writeEnd_ = Descriptor(fds[1]);
}

std::vector<std::string> WriteRecorder::writes() {
  std::vector<std::string> messages;
  char buffer[4096];
  for (;;) {
    // MSG_DONTWAIT turns an empty queue into an error, which ends the collection instead of
    // blocking. Each call returns only what came since the last.
    const ssize_t size = ::recv(readEnd_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (size < 0) {
      return messages;
    }
    messages.emplace_back(buffer, static_cast<std::size_t>(size));
  }
}

}  // namespace symbols::support
