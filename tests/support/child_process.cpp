/*
 * Starts the built program in a forked process and collects what it writes and how it ends. The
 * Child constructor builds the argument and environment arrays before the fork; the new process
 * then sets up its streams, session, signals and limits in becomeProgram and calls execve. For a
 * background job a session leader sits between the test and the program, and sends the program's
 * pid and later its stop count through one pipe. finish() drains the output pipes before it reaps
 * the process and reads that count, and the destructor kills and reaps a child that was not
 * finished.
 */
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/descriptors.h"
#include "tests/support/test_tools.h"

extern char** environ;

namespace symbols::support {

namespace {

using namespace std::chrono_literals;

constexpr int kStoppedStatus = 126;

// An ignored signal stays ignored across execve and a default one stays default, so what is set
// here is what the program starts with.
void setDisposition(int signal, bool ignore) {
  struct sigaction action {};
  action.sa_handler = ignore ? SIG_IGN : SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// Makes the calling process the leader of a new session whose controlling
// terminal is `terminal`, and starts the program under it in a background
// group of its own: a job that is not orphaned, as a shell's is. The leader,
// in the foreground, tells the program's pid through `pidWrite`, and at the
// end how often the terminal stopped it; it ends as the program does. It
// kills a program that the terminal stopped, unless `breakWhenStopped` says
// to break it (the first stop) and bring it to the foreground (the second).
// Returns in the program only.
void becomeBackgroundJob(int terminal, int pidWrite, bool breakWhenStopped) {
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  const pid_t program = ::fork();
  // Both sides of the fork call setpgid, so the program's group exists whichever process runs
  // first.
  if (program == 0) {
    ::setpgid(0, 0);
    ::close(pidWrite);
    // Back in becomeProgram, this process goes on to its output, signals, limits and execve. The
    // leader leaves only through `end`.
    return;
  }
  ::setpgid(program, program);
  (void)!::write(pidWrite, &program, sizeof program);
  int stops = 0;
  // The count follows the pid in the same pipe, and the test reads them in that order: the pid in
  // Child's constructor, the count in finish().
  const auto end = [&](int status) {
    (void)!::write(pidWrite, &stops, sizeof stops);
    ::_exit(status);
  };
  int status = 0;
  // WUNTRACED makes waitpid return for a stop as well as for an end.
  while (::waitpid(program, &status, WUNTRACED) == program) {
    if (WIFSTOPPED(status)) {
      ++stops;
      // SIGINT goes first, so it is already pending when SIGCONT lets the program run again.
      if (breakWhenStopped && stops == 1) {
        ::kill(program, SIGINT);
        ::kill(program, SIGCONT);
        continue;
      }
      // The program's group must own the foreground before it continues, or its next access to the
      // terminal could stop it again.
      if (breakWhenStopped && stops == 2) {
        ::tcsetpgrp(terminal, program);
        ::kill(program, SIGCONT);
        continue;
      }
      ::kill(program, SIGKILL);
      end(kStoppedStatus);
    }
    if (WIFEXITED(status)) {
      end(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
      // The leader exits rather than dying of the same signal: a program killed by SIGINT (2)
      // gives exit code 130, and ChildResult::signal() is 0.
      end(128 + WTERMSIG(status));
    }
  }
  // Reached when waitpid fails, so that no status of the program is known.
  end(127);
}

// Only async-signal-safe calls between fork and exec from here on.
constexpr int kSetupFailedStatus = 125;

// The message goes to the error pipe even when `errorFd` sends the program's own errors elsewhere,
// so the test finds it in ChildResult::err, with exit code 125.
[[noreturn]] void setupFailed(int errWrite, const char* what) {
  const std::string_view text = what;
  (void)!::write(errWrite, text.data(), text.size());
  ::_exit(kSetupFailedStatus);
}

// Opens `path` as descriptor `target`, leaving no other descriptor of it open.
// A child that cannot set up its streams ends at once: it must never write to
// the test runner's own output instead.
void openAs(int target, const char* path, int flags, int errWrite) {
  const int fd = ::open(path, flags, 0600);
  if (fd < 0) {
    setupFailed(errWrite, "the child could not open its stream\n");
  }
  // open takes the lowest free number, which may already be `target`; closing it then would close
  // the stream just made.
  if (fd != target) {
    if (::dup2(fd, target) < 0) {
      setupFailed(errWrite, "the child could not place its stream\n");
    }
    ::close(fd);
  }
}

// dup2 leaves close-on-exec off on the copy, so the stream survives execve while the marked
// original closes.
void placeAs(int target, int fd, int errWrite) {
  if (fd != target && ::dup2(fd, target) < 0) {
    setupFailed(errWrite, "the child could not place its stream\n");
  }
}

[[noreturn]] void becomeProgram(const ChildSetup& setup, int outWrite, int errWrite, int pidWrite,
                                char* const* argv, char* const* envp) {
  if (setup.inputFd >= 0) {
    placeAs(STDIN_FILENO, setup.inputFd, errWrite);
  } else {
    openAs(STDIN_FILENO, "/dev/null", O_RDONLY, errWrite);
  }
  using Session = ChildSetup::Session;
  switch (setup.session.kind()) {
    case Session::Kind::TestsOwn:
      break;
    // Only a session leader without a controlling terminal can take one, so setsid comes before
    // TIOCSCTTY.
    case Session::Kind::Leader:
      ::setsid();
      if (::ioctl(setup.session.terminal(), TIOCSCTTY, 0) != 0) {
        setupFailed(errWrite, "the child could not take its terminal\n");
      }
      break;
    case Session::Kind::BackgroundJob:
      // Two processes go in and only the program comes out, so the output, signal settings and
      // limits below apply to it and not to the leader.
      becomeBackgroundJob(
          setup.session.terminal(), pidWrite,
          setup.session.whenStopped() == Session::WhenStopped::BreakThenBringToTheForeground);
      break;
  }
  using Output = ChildSetup::Output;
  switch (setup.output.kind()) {
    // Both kinds look alike here; for PipeWithoutReader the constructor closed the read end before
    // the fork.
    case Output::Kind::Pipe:
    case Output::Kind::PipeWithoutReader:
      placeAs(STDOUT_FILENO, outWrite, errWrite);
      break;
    case Output::Kind::Closed:
      ::close(STDOUT_FILENO);
      break;
    case Output::Kind::ReadOnly:
      openAs(STDOUT_FILENO, "/dev/null", O_RDONLY, errWrite);
      break;
    case Output::Kind::File:
      openAs(STDOUT_FILENO, setup.output.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, errWrite);
      break;
    case Output::Kind::Descriptor:
      placeAs(STDOUT_FILENO, setup.output.fd(), errWrite);
      break;
  }
  placeAs(STDERR_FILENO, setup.errorFd >= 0 ? setup.errorFd : errWrite, errWrite);
  // Each disposition is set either way, so nothing the test runner ignores leaks into the program.
  setDisposition(SIGPIPE, setup.ignoreSigpipe);
  setDisposition(SIGINT, setup.ignoreSigint);
  setDisposition(SIGXFSZ, false);
  // The signal mask also survives execve. SIG_SETMASK replaces the inherited one with an empty
  // mask, or with SIGINT alone.
  sigset_t blocked;
  sigemptyset(&blocked);
  if (setup.blockSigint) {
    sigaddset(&blocked, SIGINT);
  }
  ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
  if (setup.fileSizeLimit) {
    const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // This limit comes after the streams are placed, since with a low one open and dup2 would fail.
  // Soft and hard limits are equal, so an unprivileged program cannot raise its own.
  if (setup.openFilesLimit) {
    const rlimit limit{*setup.openFilesLimit, *setup.openFilesLimit};
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

// The pointers lead into the strings' own buffers, so `strings` must stay alive and unchanged
// until execve. The closing null is the end mark execve needs: two strings give three entries.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool ChildResult::exited() const {
  return WIFEXITED(waitStatus);
}
int ChildResult::exitCode() const {
  return exited() ? WEXITSTATUS(waitStatus) : -1;
}
int ChildResult::signal() const {
  return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
}

Child::Child(const ChildSetup& setup) {
  // The order is launcher, emulator, program, arguments. The first word is what execve runs,
  // without a search of PATH, so a launcher has to be given by its path.
  std::vector<std::string> arguments = setup.launcher;
  arguments.insert(arguments.end(), emulator().begin(), emulator().end());
  arguments.emplace_back(SYMBOLS_PROGRAM);
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view inherited(*variable);
    // The name keeps its '=', so an extra "TERM=dumb" replaces an inherited "TERM=xterm", while
    // "TERMINFO=x" leaves it alone.
    const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
    const bool replaced =
        std::any_of(setup.extraEnvironment.begin(), setup.extraEnvironment.end(),
                    [&](const std::string& extra) { return extra.starts_with(name); });
    if (!replaced) {
      environment.emplace_back(inherited);
    }
  }
  environment.insert(environment.end(), setup.extraEnvironment.begin(),
                     setup.extraEnvironment.end());
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);

  Pipe outPipe;
  Pipe errPipe;
  EXPECT_TRUE(openPipe(outPipe));
  EXPECT_TRUE(openPipe(errPipe));
  // Closed before the fork, the read end has no copy in the child either, so a write there meets a
  // broken pipe.
  if (setup.output.kind() == ChildSetup::Output::Kind::PipeWithoutReader) {
    outPipe.readEnd.close();
  }
  Pipe pidPipe;
  EXPECT_TRUE(openPipe(pidPipe));
  pid_ = ::fork();
  if (pid_ == 0) {
    becomeProgram(setup, outPipe.writeEnd.get(), errPipe.writeEnd.get(), pidPipe.writeEnd.get(),
                  argv.data(), envp.data());
  }
  EXPECT_GT(pid_, 0);
  // With the test's own copy closed, the read below sees the end of file instead of hanging if the
  // leader dies before it tells the pid.
  pidPipe.writeEnd.close();
  programPid_ = pid_;
  // The read waits until the leader has forked, so pid() is the program's as soon as the
  // constructor returns. In other sessions execve keeps the forked pid.
  if (setup.session.kind() == ChildSetup::Session::Kind::BackgroundJob) {
    EXPECT_EQ(::read(pidPipe.readEnd.get(), &programPid_, sizeof programPid_),
              static_cast<ssize_t>(sizeof programPid_));
    stopsRead_ = std::move(pidPipe.readEnd);
  }
  outRead_ = std::move(outPipe.readEnd);
  errRead_ = std::move(errPipe.readEnd);
}

Child::~Child() {
  if (!finished_) {
    ::kill(pid_, SIGKILL);
    (void)finish();
  }
}

ChildResult Child::finish() {
  finished_ = true;
  ChildResult result;
  // One deadline covers both the reading and the wait for the exit.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::vector<pollfd> open;
  for (const Descriptor* stream : {&outRead_, &errRead_}) {
    if (stream->isOpen()) {
      open.push_back({stream->get(), POLLIN, 0});
    }
  }
  bool killed = false;
  while (!open.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ADD_FAILURE() << "the program ran for 30 seconds: killed";
      ::kill(pid_, SIGKILL);
      killed = true;
      break;
    }
    // A timeout and an interrupted poll both go back to the top, where the time left decides.
    if (::poll(open.data(), open.size(), static_cast<int>(left.count())) <= 0) {
      continue;
    }
    for (auto stream = open.begin(); stream != open.end();) {
      // Any event leads to a read, since a closed write end may be reported as a hang-up without
      // POLLIN. The read then returns 0 and the stream is dropped.
      if (stream->revents == 0) {
        ++stream;
        continue;
      }
      char buffer[4096];
      const ssize_t size = ::read(stream->fd, buffer, sizeof buffer);
      if (size > 0) {
        (stream->fd == outRead_.get() ? result.out : result.err)
            .append(buffer, static_cast<std::size_t>(size));
        ++stream;
      } else {
        stream = open.erase(stream);
      }
    }
  }
  // With no pipe to read to its end (an output and an error of the test's
  // own), the same 30 seconds bound the wait for the program's exit.
  while (!killed && ::waitpid(pid_, &result.waitStatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the program ran for 30 seconds: killed";
      ::kill(pid_, SIGKILL);
      killed = true;
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  // The loop above was skipped or left before the process was reaped. SIGKILL cannot be caught, so
  // a blocking wait is enough.
  if (killed) {
    ::waitpid(pid_, &result.waitStatus, 0);
  }
  // The leader writes its count just before it exits, so it is read after the wait. A leader
  // killed earlier leaves a short read, which counts as 0.
  if (stopsRead_.isOpen() && ::read(stopsRead_.get(), &result.stops, sizeof result.stops) !=
                                 static_cast<ssize_t>(sizeof result.stops)) {
    result.stops = 0;
  }
  outRead_.close();
  errRead_.close();
  stopsRead_.close();
  return result;
}

std::string programCommandLine() {
  std::string line;
  for (const std::string& word : emulator()) {
    line += word + " ";
  }
  return line + SYMBOLS_PROGRAM;
}

ChildResult runSymbols(const ChildSetup& setup) {
  return Child(setup).finish();
}

}  // namespace symbols::support
