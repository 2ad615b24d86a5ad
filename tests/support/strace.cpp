/*
 * Runs the program under strace and reads the log it leaves, so that a test can place a fault at a
 * counted call. The launcher limits the log to a few calls, and the readers match lines by how
 * they start. callsBeforeTheRun joins both: one run without injections, then a tally up to the
 * first write to descriptor 1.
 */
#include "tests/support/strace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/system_calls.h"
#include "tests/support/test_tools.h"

namespace symbols::support {

void needStrace(const std::string& why) {
  skipWhenEmulated("strace would trace the emulator, not the program");
  // A skip inside skipWhenEmulated returns only from that function, so without this check a
  // missing strace could still fail an emulated test under CI.
  if (!::testing::Test::IsSkipped() && !toolFound(SYMBOLS_STRACE)) {
    skipOrFailUnderCi("strace is not installed: " + why);
  }
}

std::vector<std::string> underStrace(const std::string& log,
                                     const std::vector<std::string>& injections) {
  const std::string calls = std::string("write,close,rt_sigreturn,") + kPollCallName;
  // -qq and signal=none keep strace's own messages and signal lines out, as callsBefore would
  // count them as calls.
  std::vector<std::string> launcher = {SYMBOLS_STRACE, "-qq",         "-e", "trace=" + calls,
                                       "-e",           "signal=none", "-o", log};
  for (const std::string& injection : injections) {
    launcher.insert(launcher.end(), {"-e", "inject=" + injection});
  }
  return launcher;
}

std::map<std::string, int> callsBefore(const std::string& log, std::string_view line) {
  std::map<std::string, int> calls;
  std::istringstream lines(log);
  // The matching line is not counted; without a match the whole log is.
  for (std::string call; std::getline(lines, call) && !call.starts_with(line);) {
    ++calls[call.substr(0, call.find('('))];
  }
  return calls;
}

std::vector<std::string> writesToStandardOutput(const std::string& log) {
  std::vector<std::string> writes;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // The comma keeps out descriptors such as 10.
    if (line.starts_with("write(1, ")) {
      writes.push_back(line);
    }
  }
  return writes;
}

std::map<std::string, int> callsBeforeTheRun() {
  TemporaryDirectory directory;
  ChildSetup setup;
  setup.launcher = underStrace(directory.file("trace"));
  // LeakSanitizer, in the sanitized build, cannot run under a tracer.
  setup.extraEnvironment = {"TERM=dumb", "ASAN_OPTIONS=detect_leaks=0"};
  EXPECT_EQ(runSymbols(setup).exitCode(), 0);
  const std::string log = readFile(directory.file("trace"));
  // The added newline lets a write on the log's first line match too.
  EXPECT_NE(("\n" + log).find("\nwrite(1, "), std::string::npos) << log;
  return callsBefore(log, "write(1, ");
}

}  // namespace symbols::support
