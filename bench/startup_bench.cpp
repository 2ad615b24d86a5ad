// Runs the two floor programs and symbols many times, in a new order each
// round, with their standard output a pipe, a regular file and a
// pseudo-terminal, and prints each one's CPU time per run, the median and
// spread of the ratios of symbols to the floors within each round, and each
// one's peak memory.
//
// Each program is timed as a fresh copy, all three of the same age: a file the
// linker has just written sits in the page cache in pieces and starts slower
// than a copy. The benchmark and its children run on one CPU.
//
//   startup_bench ONE_WRITE_FLOOR EACH_STATEMENT_FLOOR SYMBOLS [RUNS]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// A regular file of no name, emptied after each run.
class FileSink final : public Sink {
 public:
  FileSink() {
    std::string path = "/tmp/symbols-bench-XXXXXX";
    fd_ = mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) {
      fail("a temporary file");
    }
    unlink(path.c_str());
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

// A pseudo-terminal, as a user's terminal is: the benchmark reads away what
// each run wrote.
class TerminalSink final : public Sink {
 public:
  TerminalSink() {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) {
      fail("a pseudo-terminal");
    }
    terminal_ = open(ptsname(controller_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ < 0) {
      fail("the pseudo-terminal's other side");
    }
    fcntl(controller_, F_SETFL, O_NONBLOCK);
  }
  const char* name() const override { return "a pseudo-terminal"; }
  int fd() const override { return terminal_; }
  void reset() override {
    char buffer[4096];
    while (read(controller_, buffer, sizeof buffer) > 0) {
    }
  }

 private:
  int controller_ = -1;
  int terminal_ = -1;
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

template <typename Value>
double quantile(std::vector<Value> values, double at) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(
      values[static_cast<std::size_t>(at * static_cast<double>(values.size() - 1))]);
}

struct Measured {
  const char* name;
  std::string program;
  std::vector<long> times;

  double median() const { return quantile(times, 0.5); }
};

// Copies `program` into `folder`, made anew, so that every program is timed
// from a file of the same age.
std::string freshCopy(const std::string& program, const std::string& folder) {
  const std::string copy = folder + "/" + program.substr(program.rfind('/') + 1);
  std::ifstream from(program, std::ios::binary);
  std::ofstream(copy, std::ios::binary) << from.rdbuf();
  chmod(copy.c_str(), 0755);
  return copy;
}

// Runs on one CPU, the last this process may use: its children inherit it.
void pinToOneCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    fail("the CPUs allowed");
  }
  int last = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      last = cpu;
    }
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(last, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) {
    fail("pinning to one CPU");
  }
  std::printf("pinned to CPU %d\n", last);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ONE_WRITE_FLOOR EACH_STATEMENT_FLOOR SYMBOLS [RUNS]\n",
                 argv[0]);
    return 2;
  }
  const int runs = argc > 4 ? std::atoi(argv[4]) : 3000;
  pinToOneCpu();
  std::string folder = "/tmp/symbols-bench-programs-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    fail("a folder for the copies");
  }
  const std::array<std::string, 3> copies{freshCopy(argv[1], folder + "/"),
                                          freshCopy(argv[2], folder + "/"),
                                          freshCopy(argv[3], folder + "/")};
  PipeSink pipeSink;
  FileSink fileSink;
  TerminalSink terminalSink;
  std::mt19937 shuffle(20261223);
  std::printf("runs: %d of each program into each output, in a new order each round\n", runs);
  for (Sink* sink : std::array<Sink*, 3>{&pipeSink, &fileSink, &terminalSink}) {
    std::array<Measured, 3> programs{Measured{"one-write floor", copies[0], {}},
                                     Measured{"statement floor", copies[1], {}},
                                     Measured{"symbols", copies[2], {}}};
    std::array<std::size_t, 3> order{0, 1, 2};
    for (int warmUp = 0; warmUp < 50; ++warmUp) {
      for (Measured& measured : programs) {
        cpuMicroseconds(measured.program.c_str(), *sink);
      }
    }
    std::vector<double> toOneWrite;
    std::vector<double> toEachStatement;
    for (int run = 0; run < runs; ++run) {
      std::shuffle(order.begin(), order.end(), shuffle);
      for (const std::size_t index : order) {
        programs[index].times.push_back(cpuMicroseconds(programs[index].program.c_str(), *sink));
      }
      const auto last = [&](std::size_t index) {
        return static_cast<double>(std::max(1L, programs[index].times.back()));
      };
      toOneWrite.push_back(last(2) / last(0));
      toEachStatement.push_back(last(2) / last(1));
    }
    std::printf("\ninto %s:\n", sink->name());
    for (const Measured& measured : programs) {
      std::printf("  %-16s CPU median %6.1f us\n", measured.name, measured.median());
    }
    const auto ratio = [](const char* floor, const std::vector<double>& ratios) {
      std::printf("  symbols to the %s: median %.3f, middle half %.3f to %.3f\n", floor,
                  quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75));
    };
    if (sink != &terminalSink) {
      ratio("one-write floor", toOneWrite);
    }
    ratio("statement floor", toEachStatement);
  }
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::printf("\npeak memory: one-write floor %ld KiB, statement floor %ld KiB, symbols %ld KiB\n",
              peakKibibytes(copies[0].c_str(), devNull), peakKibibytes(copies[1].c_str(), devNull),
              peakKibibytes(copies[2].c_str(), devNull));
  for (const std::string& copy : copies) {
    unlink(copy.c_str());
  }
  rmdir(folder.c_str());
  return 0;
}
