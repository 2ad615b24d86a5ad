/*
 * Makes the pipes, unnamed files, pseudo-terminals and packet sockets the tests use, and reads
 * back what was written to them. openPipe serves both pipeWithoutReader and FullPipe; FullPipe
 * then has fillPipe fill it and keeps the number of queued bytes, by which readAfterFiller tells
 * filler from later output. The constructors report a failed step through EXPECT and go on. The
 * classes close their descriptors when they end, while a descriptor returned by a free function is
 * the caller's to close.
 */
#include "tests/support/descriptors.h"

#include <gtest/gtest.h>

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
  // The flags are read first, so that adding FD_CLOEXEC keeps the others.
  return ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC) == 0;
}

}  // namespace

bool openPipe(int fds[2], bool nonBlocking) {
  if (::pipe(fds) != 0) {
    return false;
  }
  for (int end = 0; end < 2; ++end) {
    const bool set =
        closeOnExec(fds[end]) &&
        (!nonBlocking || ::fcntl(fds[end], F_SETFL, ::fcntl(fds[end], F_GETFL) | O_NONBLOCK) == 0);
    // A half-prepared pipe is not handed out: both ends are closed and set to -1, so the caller
    // keeps no stale number.
    if (!set) {
      ::close(fds[0]);
      ::close(fds[1]);
      fds[0] = fds[1] = -1;
      return false;
    }
  }
  return true;
}

int openAnonymousFile() {
  std::string path = (std::filesystem::temp_directory_path() / "symbols-test-XXXXXX").string();
  // mkstemp writes the chosen name over the X's in place, so the string must be mutable. Once
  // unlinked, the file lasts until its last descriptor closes.
  const int fd = ::mkstemp(path.data());
  if (fd >= 0) {
    ::unlink(path.c_str());
    closeOnExec(fd);
  }
  return fd;
}

int pipeWithoutReader() {
  int fds[2] = {-1, -1};
  if (!openPipe(fds)) {
    return -1;
  }
  ::close(fds[0]);
  return fds[1];
}

std::string readToEnd(int fd) {
  std::string all;
  char buffer[4096];
  for (ssize_t size; (size = ::read(fd, buffer, sizeof buffer)) > 0;) {
    all.append(buffer, static_cast<std::size_t>(size));
  }
  return all;
}

bool fillPipe(int writeEnd) {
  const int flags = ::fcntl(writeEnd, F_GETFL);
  ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
  const std::string block(4096, kPipeFiller);
  while (::write(writeEnd, block.data(), block.size()) > 0) {
  }
  // A pipe can refuse a whole block while it still has room for less, so single bytes take up the
  // rest.
  while (::write(writeEnd, block.data(), 1) > 0) {  // the last page too
  }
  // errno is read before the flags are put back, as that fcntl may change it.
  const bool full = errno == EAGAIN;
  ::fcntl(writeEnd, F_SETFL, flags);
  return full;
}

FullPipe::FullPipe() {
  EXPECT_TRUE(openPipe(fds_));
  EXPECT_TRUE(fillPipe(fds_[1]));
  // The pipe itself is asked for the count, since its capacity differs between systems.
  int queued = 0;
  ::ioctl(fds_[0], FIONREAD, &queued);
  filler_ = static_cast<std::size_t>(queued);
}

FullPipe::~FullPipe() {
  closeWriteEnd();
  ::close(fds_[0]);
}

void FullPipe::setWriterNonBlocking() {
  ::fcntl(fds_[1], F_SETFL, ::fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
}

void FullPipe::closeWriteEnd() {
  if (fds_[1] >= 0) {
    ::close(fds_[1]);
    // The -1 keeps the destructor, which calls this too, from closing a number that may by then
    // belong to another file.
    fds_[1] = -1;
  }
}

std::string FullPipe::read(std::size_t wanted, int quietMilliseconds) {
  std::string all;
  char buffer[4096];
  pollfd readable{fds_[0], POLLIN, 0};
  // A hang-up also makes poll return 1; read then gives 0 and ends the loop. The result can exceed
  // `wanted`, as one read takes up to 4096 bytes.
  while (all.size() < wanted && ::poll(&readable, 1, quietMilliseconds) == 1) {
    const ssize_t size = ::read(fds_[0], buffer, sizeof buffer);
    if (size <= 0) {
      break;
    }
    all.append(buffer, static_cast<std::size_t>(size));
  }
  return all;
}

std::string FullPipe::readAfterFiller(std::size_t wanted) {
  // npos goes through unchanged, since adding filler_ would wrap it round to a small number. With
  // 65536 bytes of filler, a `wanted` of 10 becomes 65546.
  const std::string all = read(wanted == std::string::npos ? wanted : filler_ + wanted, 10000);
  EXPECT_GE(all.size(), filler_) << "the filler comes first";
  return all.substr(std::min(all.size(), filler_));
}

Pseudoterminal::Pseudoterminal() {
  // POSIX names only these two flags for posix_openpt.
  controller_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(controller_, 0);
  closeOnExec(controller_);
  // grantpt and unlockpt must come before the terminal side is opened.
  EXPECT_EQ(::grantpt(controller_), 0);
  EXPECT_EQ(::unlockpt(controller_), 0);
  terminal_ = ::open(::ptsname(controller_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(terminal_, 0);
}

std::string Pseudoterminal::readAvailable() const {
  std::string all;
  char buffer[4096];
  pollfd readable{controller_, POLLIN, 0};
  // The object holds terminal_ open itself, so a program's exit alone brings no end here; silence
  // does.
  while (::poll(&readable, 1, 200) == 1) {
    const ssize_t size = ::read(controller_, buffer, sizeof buffer);
    if (size <= 0) {
      break;
    }
    all.append(buffer, static_cast<std::size_t>(size));
  }
  return all;
}

std::string Pseudoterminal::readUntil(std::string_view ending) const {
  std::string all;
  char buffer[4096];
  pollfd readable{controller_, POLLIN, 0};
  // The 10 seconds start anew with each wait. The ending is looked for only at the end of what has
  // come so far, after each read.
  while (!all.ends_with(ending) && ::poll(&readable, 1, 10'000) == 1) {
    const ssize_t size = ::read(controller_, buffer, sizeof buffer);
    if (size <= 0) {
      break;
    }
    all.append(buffer, static_cast<std::size_t>(size));
  }
  return all;
}

bool Pseudoterminal::typeAhead(std::string_view keys) const {
  pollfd typed{terminal_, POLLIN, 0};
  return ::write(controller_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size()) &&
         ::poll(&typed, 1, 5000) == 1;
}

int Pseudoterminal::keysWaiting() const {
  int waiting = -1;
  return ::ioctl(terminal_, FIONREAD, &waiting) == 0 ? waiting : -1;
}

bool Pseudoterminal::stopOutput() const {
  if (::write(controller_, "\x13", 1) != 1) {
    return false;
  }
  // The key is taken up a moment later; from then on the terminal has no room.
  pollfd room{terminal_, POLLOUT, 0};
  // 2000 tries with 5 ms between them make up the 10 seconds.
  for (int tries = 0; tries < 2000; ++tries) {
    if (::poll(&room, 1, 0) == 0) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void Pseudoterminal::resumeOutput() const {
  EXPECT_EQ(::write(controller_, "\x11", 1), 1);
}

Pseudoterminal::~Pseudoterminal() {
  ::close(terminal_);
  ::close(controller_);
}

WriteRecorder::WriteRecorder() {
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds_), 0);
}

WriteRecorder::~WriteRecorder() {
  ::close(fds_[0]);
  ::close(fds_[1]);
}

std::vector<std::string> WriteRecorder::writes() {
  std::vector<std::string> messages;
  char buffer[4096];
  for (;;) {
    const ssize_t size = ::recv(fds_[0], buffer, sizeof buffer, MSG_DONTWAIT);
    if (size < 0) {
      return messages;
    }
    messages.emplace_back(buffer, static_cast<std::size_t>(size));
  }
}

}  // namespace symbols::support
