// Runs a one-write floor program, a second copy of it and the programs named
// after it many times, with their standard output a pipe, a regular file and
// a pseudo-terminal, and prints each one's CPU time per run, the median and
// spread of the ratios of the last program to each other within each round,
// and each one's peak memory.
//
// A run of the program draws its own number of symbols, 30 to 245, and a
// floor writes as many as its argument says. So each round begins with the
// last program, the one measured; the benchmark counts the symbols its run
// listed and gives that count to every other program of the round (the
// program itself ignores its arguments), run in a new order each round. Each
// ratio then compares runs that wrote the same number of symbols.
//
// Beside every ratio it prints the same ratio of the floor's second copy to
// the floor: the same bytes, so any distance from 1 is the measurement's own,
// the resolution of the figure beside it.
//
// Each program is timed as a fresh copy, all of the same age, on a memory
// file system where there is one (/dev/shm): a file the linker has just
// written, or one copied onto a disk, sits in the page cache in pieces of its
// own, and two copies of the same bytes can differ by several percent. The
// regular file the runs write into is there too. The benchmark and its
// children run on one CPU.
//
//   startup_bench RUNS ONE_WRITE_FLOOR LABEL=PROGRAM...
// as bench/run.sh runs it:
//   startup_bench 3000 FLOOR "statement floor=STATEMENT_FLOOR" symbols=SYMBOLS
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(2);
}

// Where a run's output goes: after each run, take() returns what the run
// wrote and makes the output ready for the next.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual const char* name() const = 0;
  virtual int fd() const = 0;
  virtual std::string take() = 0;
};

// Everything a descriptor set not to block holds now.
std::string readAvailable(int fd) {
  std::string taken;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    taken.append(buffer, static_cast<std::size_t>(got));
  }
  return taken;
}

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
  std::string take() override { return readAvailable(fds_[0]); }

 private:
  int fds_[2] = {-1, -1};
};

// A regular file of no name in `folder`, emptied after each run.
class FileSink final : public Sink {
 public:
  explicit FileSink(const std::string& folder) {
    std::string path = folder + "/output-XXXXXX";
    fd_ = mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) {
      fail("a temporary file");
    }
    unlink(path.c_str());
  }
  const char* name() const override { return "a regular file"; }
  int fd() const override { return fd_; }
  std::string take() override {
    std::string taken(static_cast<std::size_t>(lseek(fd_, 0, SEEK_CUR)), '\0');
    if (pread(fd_, taken.data(), taken.size(), 0) != static_cast<ssize_t>(taken.size()) ||
        ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) {
      fail("reading and emptying the file");
    }
    return taken;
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
  std::string take() override { return readAvailable(controller_); }

 private:
  int controller_ = -1;
  int terminal_ = -1;
};

// One run: its CPU time (user and system) in microseconds, and its output.
struct Run {
  long microseconds;
  std::string output;
};

// Runs `program` with the one argument `count` into `sink`.
Run runOnce(const char* program, int count, Sink& sink) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sink.fd(), STDOUT_FILENO);
  std::string argument = std::to_string(count);
  char* argv[] = {const_cast<char*>(program), argument.data(), nullptr};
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
  return {(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000L + usage.ru_utime.tv_usec +
              usage.ru_stime.tv_usec,
          sink.take()};
}

// How many symbols a run's output lists: the codes, two digits each, on the
// line after the first rule of asterisks. A terminal may turn each line feed
// into a carriage return and a line feed; -1: no such listing.
int symbolsListed(const std::string& output) {
  const std::string rule(80, '*');
  std::size_t at = 0;
  bool afterRule = false;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    end = end == std::string::npos ? output.size() : end;
    std::string line = output.substr(at, end - at);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    if (afterRule) {
      const auto digits =
          std::count_if(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
      const auto spaces = std::count(line.begin(), line.end(), ' ');
      const bool codes =
          digits > 0 && digits + spaces == static_cast<long>(line.size()) && digits == 2 * spaces;
      return codes ? static_cast<int>(digits / 2) : -1;
    }
    afterRule = line == rule;
    at = end + 1;
  }
  return -1;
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
    // A floor writes a run of average length, 118 symbols.
    execl(program, program, "118", static_cast<char*>(nullptr));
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
  std::string name;
  std::string program;
  std::vector<long> times;

  double median() const { return quantile(times, 0.5); }
};

// Copies `program` into `folder` as its `index`-th program, so that every
// program is timed from a file of the same age and two of one name do not
// meet.
std::string freshCopy(const std::string& program, const std::string& folder, std::size_t index) {
  const std::string copy =
      folder + "/" + std::to_string(index) + "-" + program.substr(program.rfind('/') + 1);
  std::ifstream from(program, std::ios::binary);
  std::ofstream(copy, std::ios::binary) << from.rdbuf();
  chmod(copy.c_str(), 0755);
  return copy;
}

// The folder of the copies, which goes with everything in it when the
// benchmark exits, whether it ends or gives up.
std::string copiesFolder;

void removeCopies() {
  if (DIR* folder = opendir(copiesFolder.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      if (entry->d_name[0] != '.') {
        unlink((copiesFolder + "/" + entry->d_name).c_str());
      }
    }
    closedir(folder);
  }
  rmdir(copiesFolder.c_str());
}

// A memory file system that runs programs (/dev/shm, unless it is mounted
// noexec), else /tmp; removed at exit.
std::string folderForCopies() {
  struct statvfs shm {};
  std::string folder = statvfs("/dev/shm", &shm) == 0 && (shm.f_flag & ST_NOEXEC) == 0
                           ? "/dev/shm/symbols-bench-XXXXXX"
                           : "/tmp/symbols-bench-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    fail("a folder for the copies");
  }
  copiesFolder = folder;
  std::atexit(removeCopies);
  return folder;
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

struct Ratios {
  std::vector<double> values;

  void add(long numerator, long denominator) {
    values.push_back(static_cast<double>(std::max(1L, numerator)) /
                     static_cast<double>(std::max(1L, denominator)));
  }
  std::string summary() const {
    char text[80];
    std::snprintf(text, sizeof text, "median %.3f, middle half %.3f to %.3f", quantile(values, 0.5),
                  quantile(values, 0.25), quantile(values, 0.75));
    return text;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS ONE_WRITE_FLOOR LABEL=PROGRAM...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  pinToOneCpu();
  const std::string folder = folderForCopies();
  std::printf("programs copied to %s\n", folder.c_str());
  // The floor, its second copy, then the named programs; the last is the one
  // measured against the others.
  std::vector<Measured> programs{{"one-write floor", argv[2], {}},
                                 {"one-write floor, copy", argv[2], {}}};
  for (int argument = 3; argument < argc; ++argument) {
    const std::string labelled = argv[argument];
    const std::size_t equals = labelled.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "%s: not LABEL=PROGRAM\n", argv[argument]);
      return 2;
    }
    programs.push_back({labelled.substr(0, equals), labelled.substr(equals + 1), {}});
  }
  for (std::size_t index = 0; index < programs.size(); ++index) {
    programs[index].program = freshCopy(programs[index].program, folder, index);
  }
  const std::size_t measured = programs.size() - 1;
  PipeSink pipeSink;
  FileSink fileSink(folder);
  TerminalSink terminalSink;
  std::mt19937 shuffle(20261223);
  std::printf(
      "runs: %d of each program into each output; in each round %s first, then the "
      "others with as many symbols, in a new order\n",
      runs, programs[measured].name.c_str());
  for (Sink* sink : std::array<Sink*, 3>{&pipeSink, &fileSink, &terminalSink}) {
    for (Measured& program : programs) {
      program.times.clear();
    }
    std::vector<std::size_t> order(measured);
    for (std::size_t index = 0; index < order.size(); ++index) {
      order[index] = index;
    }
    for (int warmUp = 0; warmUp < 50; ++warmUp) {
      for (const Measured& program : programs) {
        runOnce(program.program.c_str(), 118, *sink);
      }
    }
    Ratios sameBytes;
    std::vector<Ratios> toEach(measured);
    std::vector<int> counts;
    for (int run = 0; run < runs; ++run) {
      Run first = runOnce(programs[measured].program.c_str(), 0, *sink);
      const int count = symbolsListed(first.output);
      if (count < 1) {
        std::fprintf(stderr, "%s: a run that lists no symbols\n", programs[measured].name.c_str());
        return 2;
      }
      counts.push_back(count);
      programs[measured].times.push_back(first.microseconds);
      std::shuffle(order.begin(), order.end(), shuffle);
      for (const std::size_t index : order) {
        Run next = runOnce(programs[index].program.c_str(), count, *sink);
        // The floor, at least, must have written the run's number of symbols.
        if (index < 2 && symbolsListed(next.output) != count) {
          std::fprintf(stderr, "%s did not write %d symbols\n", programs[index].name.c_str(),
                       count);
          return 2;
        }
        programs[index].times.push_back(next.microseconds);
      }
      sameBytes.add(programs[1].times.back(), programs[0].times.back());
      for (std::size_t other = 0; other < measured; ++other) {
        toEach[other].add(programs[measured].times.back(), programs[other].times.back());
      }
    }
    std::printf("\ninto %s (symbols per run: median %.0f, from %.0f to %.0f):\n", sink->name(),
                quantile(counts, 0.5), quantile(counts, 0.0), quantile(counts, 1.0));
    for (const Measured& program : programs) {
      std::printf("  %-24s CPU median %6.1f us\n", program.name.c_str(), program.median());
    }
    // On a terminal a program that shows each statement as it ends writes
    // once a statement: the floor that writes once is no measure for it there.
    for (std::size_t other = sink == &terminalSink ? 2 : 0; other < measured; ++other) {
      if (other == 1) {
        continue;
      }
      std::printf("  %s to %s: %s (the same bytes: %s)\n", programs[measured].name.c_str(),
                  programs[other].name.c_str(), toEach[other].summary().c_str(),
                  sameBytes.summary().c_str());
    }
  }
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::printf("\npeak memory:");
  for (const Measured& program : programs) {
    std::printf(" %s %ld KiB;", program.name.c_str(),
                peakKibibytes(program.program.c_str(), devNull));
  }
  std::printf("\n");
  return 0;
}
