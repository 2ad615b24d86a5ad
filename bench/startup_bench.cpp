// Runs the two floor programs and symbols many times, interleaved, with their
// standard output a pipe and then a regular file, and prints each one's CPU
// time per run, the ratios of symbols to the floors, and each one's peak
// memory.
//
//   startup_bench ONE_WRITE_FLOOR EACH_STATEMENT_FLOOR SYMBOLS [RUNS]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(2);
}

// Where a run's output goes, made ready again after each run.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual const char* name() const = 0;
  virtual int fd() const = 0;
  virtual void reset() = 0;
};

// A pipe the benchmark empties after each run; a run fits in it whole.
class PipeSink final : public Sink {
 public:
  PipeSink() {
    if (pipe2(fds_, O_CLOEXEC) != 0) {
      fail("pipe");
    }
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  const char* name() const override { return "a pipe"; }
  int fd() const override { return fds_[1]; }
  void reset() override {
    char buffer[4096];
    while (read(fds_[0], buffer, sizeof buffer) > 0) {
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

// An unnamed regular file, emptied after each run.
class FileSink final : public Sink {
 public:
  FileSink() : fd_(open("/tmp", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)) {
    if (fd_ < 0) {
      fail("a temporary file");
    }
  }
  const char* name() const override { return "a regular file"; }
  int fd() const override { return fd_; }
  void reset() override {
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) {
      fail("emptying the file");
    }
  }

 private:
  int fd_;
};

// CPU time (user and system) of one run, in microseconds.
long cpuMicroseconds(const char* program, Sink& sink) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sink.fd(), STDOUT_FILENO);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program, &actions, nullptr, argv, environ) != 0) {
    fail(program);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(std::string(program) + " did not run to the end");
  }
  sink.reset();
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000L + usage.ru_utime.tv_usec +
         usage.ru_stime.tv_usec;
}

long statusField(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// The program's own peak resident memory in KiB, read while it stops at its
// exit: the figure wait4 gives also counts the launcher's memory.
long peakKibibytes(const char* program, int output) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(output, STDOUT_FILENO);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);  // stopped after exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  long peak = -1;
  while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = statusField(pid, "VmHWM");
    }
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  }
  return peak;
}

struct Measured {
  const char* name;
  const char* program;
  std::vector<long> times;

  double mean() const {
    long total = 0;
    for (const long time : times) {
      total += time;
    }
    return static_cast<double>(total) / static_cast<double>(times.size());
  }
  double median() const {
    std::vector<long> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    return static_cast<double>(sorted[sorted.size() / 2]);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ONE_WRITE_FLOOR EACH_STATEMENT_FLOOR SYMBOLS [RUNS]\n",
                 argv[0]);
    return 2;
  }
  const int runs = argc > 4 ? std::atoi(argv[4]) : 3000;
  PipeSink pipeSink;
  FileSink fileSink;
  std::printf("runs: %d of each program into each output, interleaved\n", runs);
  for (Sink* sink : std::array<Sink*, 2>{&pipeSink, &fileSink}) {
    std::array<Measured, 3> programs{Measured{"one-write floor", argv[1], {}},
                                     Measured{"statement floor", argv[2], {}},
                                     Measured{"symbols", argv[3], {}}};
    for (int warmUp = 0; warmUp < 50; ++warmUp) {
      for (Measured& measured : programs) {
        cpuMicroseconds(measured.program, *sink);
      }
    }
    for (int run = 0; run < runs; ++run) {
      // Rotate which one goes first, so that none always runs on a warmer cache.
      for (std::size_t turn = 0; turn < programs.size(); ++turn) {
        Measured& measured = programs[(static_cast<std::size_t>(run) + turn) % programs.size()];
        measured.times.push_back(cpuMicroseconds(measured.program, *sink));
      }
    }
    std::printf("\ninto %s:\n", sink->name());
    for (const Measured& measured : programs) {
      std::printf("  %-16s CPU mean %6.1f us  median %6.1f us\n", measured.name, measured.mean(),
                  measured.median());
    }
    std::printf("  symbols to the one-write floor: %.2f\n",
                programs[2].mean() / programs[0].mean());
    std::printf("  symbols to the statement floor: %.2f\n",
                programs[2].mean() / programs[1].mean());
  }
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::printf("\npeak memory: one-write floor %ld KiB, statement floor %ld KiB, symbols %ld KiB\n",
              peakKibibytes(argv[1], devNull), peakKibibytes(argv[2], devNull),
              peakKibibytes(argv[3], devNull));
  return 0;
}
