// Runs the floor program and symbols many times, interleaved, with their output
// to /dev/null, and prints the ratio of their CPU times and each one's peak
// memory.
//
//   startup_bench FLOOR SYMBOLS [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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

// CPU time (user and system) of one run, in microseconds.
long cpuMicroseconds(const char* program, int devNull) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, devNull, STDOUT_FILENO);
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
long peakKibibytes(const char* program, int devNull) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(devNull, STDOUT_FILENO);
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

double median(std::vector<long> values) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FLOOR SYMBOLS [RUNS]\n", argv[0]);
    return 2;
  }
  const char* floorProgram = argv[1];
  const char* symbolsProgram = argv[2];
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3000;
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);

  for (int warmUp = 0; warmUp < 50; ++warmUp) {
    cpuMicroseconds(floorProgram, devNull);
    cpuMicroseconds(symbolsProgram, devNull);
  }
  std::vector<long> floorTimes;
  std::vector<long> symbolsTimes;
  for (int run = 0; run < runs; ++run) {
    // Alternate which one goes first, so neither always runs on a warmer cache.
    if (run % 2 == 0) {
      floorTimes.push_back(cpuMicroseconds(floorProgram, devNull));
      symbolsTimes.push_back(cpuMicroseconds(symbolsProgram, devNull));
    } else {
      symbolsTimes.push_back(cpuMicroseconds(symbolsProgram, devNull));
      floorTimes.push_back(cpuMicroseconds(floorProgram, devNull));
    }
  }
  long floorTotal = 0;
  long symbolsTotal = 0;
  for (int run = 0; run < runs; ++run) {
    floorTotal += floorTimes[static_cast<std::size_t>(run)];
    symbolsTotal += symbolsTimes[static_cast<std::size_t>(run)];
  }
  const long floorPeak = peakKibibytes(floorProgram, devNull);
  const long symbolsPeak = peakKibibytes(symbolsProgram, devNull);

  std::printf("runs: %d of each, interleaved, output to /dev/null\n", runs);
  std::printf("floor    CPU mean %6.1f us  median %6.1f us  peak memory %ld KiB\n",
              static_cast<double>(floorTotal) / runs, median(floorTimes), floorPeak);
  std::printf("symbols  CPU mean %6.1f us  median %6.1f us  peak memory %ld KiB\n",
              static_cast<double>(symbolsTotal) / runs, median(symbolsTimes), symbolsPeak);
  std::printf("CPU time ratio, symbols to floor: %.2f\n",
              static_cast<double>(symbolsTotal) / static_cast<double>(floorTotal));
  return 0;
}
