// Both flush policies, one write per statement and one write per run, over the
// same scripted runs and the same faults: the bytes kept, the report, the
// stream it goes to and the exit status must be the same, and must be those of
// the statement of the first byte refused.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "console/output/output_console.h"
#include "tests/support/capturing_console.h"
#include "tests/support/descriptors.h"
#include "tests/support/printers.h"
#include "tests/support/program_console.h"
#include "tests/support/run_script.h"
#include "tests/support/scripted_random.h"
#include "tests/support/test_tools.h"

namespace symbols {
namespace {

struct Outcome {
  std::string kept;    // what the output kept
  std::string report;  // what reached the fallback stream
  int status = -1;

  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << outcome.kept.size() << " bytes kept, report [" << outcome.report << "], status "
       << outcome.status;
}

class FlushPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousPipe_ = std::signal(SIGPIPE, SIG_IGN);
    previousFileSize_ = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit_), 0);
    ASSERT_TRUE(support::openPipe(fallback_, true));
  }
  void TearDown() override {
    ::setrlimit(RLIMIT_FSIZE, &limit_);
    std::signal(SIGPIPE, previousPipe_);
    std::signal(SIGXFSZ, previousFileSize_);
  }

  // Runs the scripted groups into `output` with the program's own console
  // and storage.
  Outcome run(const std::vector<std::string>& groups, FlushPolicy flush, int output) {
    support::ProgramConsole program({output, fallback_.writeEnd.get(), flush});
    support::ScriptedRandom random(support::drawsForGroups(groups));
    Outcome outcome;
    outcome.status = support::runExerciseOn(program.console, random);
    outcome.report = support::readUntil(fallback_.readEnd.get(), {.whenNothingWaits = true});
    return outcome;
  }

  // Runs into a fresh file that the system lets grow to `limit` bytes.
  Outcome runUnderLimit(const std::vector<std::string>& groups, FlushPolicy flush, rlim_t limit) {
    const support::Descriptor file = support::openAnonymousFile();
    EXPECT_TRUE(file.isOpen());
    const rlimit cut{limit, limit_.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);
    Outcome outcome = run(groups, flush, file.get());
    ::setrlimit(RLIMIT_FSIZE, &limit_);
    ::lseek(file.get(), 0, SEEK_SET);
    outcome.kept = support::readUntil(file.get());
    return outcome;
  }

  support::Pipe fallback_;

 private:
  rlimit limit_{};
  void (*previousPipe_)(int) = SIG_DFL;
  void (*previousFileSize_)(int) = SIG_DFL;
};

// What a run must leave when the system takes only its first `written` bytes:
// those bytes, and the report of the statement of the next one.
Outcome expectedAfter(const support::CapturingConsole& whole, std::size_t written, int code) {
  Outcome outcome;
  std::size_t end = 0;
  for (std::size_t index = 0; index < whole.statements().size(); ++index) {
    end += whole.statements()[index].size();
    if (written < end) {
      char report[64];
      std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", code,
                    static_cast<unsigned>(whole.places()[index]), static_cast<unsigned>(index + 1));
      outcome.kept = whole.text().substr(0, written);
      outcome.report = report;
      outcome.status = code;
      return outcome;
    }
  }
  outcome.kept = whole.text();
  outcome.status = 0;
  return outcome;
}

struct RunCase {
  const char* name;
  std::vector<std::string> groups;
};

std::vector<RunCase> runCases() {
  return {
      {"ShortestWithOne", {"ONE", "401", "*+*", "ABC", "123", "+++", "XYW", "876", "*++", "OOO"}},
      {"LongestOfTheMostStatements", support::longestRunGroups()}};
}

TEST_F(FlushPolicyTest, AFileSizeLimitAtEveryOffsetGivesTheSameOutcomeEitherWay) {
  for (const RunCase& runCase : runCases()) {
    SCOPED_TRACE(runCase.name);
    support::CapturingConsole whole;
    support::ScriptedRandom random(support::drawsForGroups(runCase.groups));
    ASSERT_EQ(support::runExerciseOn(whole, random), 0);
    const std::size_t size = whole.text().size();

    for (std::size_t limit = 0; limit <= size; ++limit) {
      const Outcome expected = expectedAfter(whole, limit, 111);
      for (const FlushPolicy flush : {FlushPolicy::EachStatement, FlushPolicy::WholeRun}) {
        const Outcome outcome = runUnderLimit(runCase.groups, flush, limit);
        ASSERT_EQ(outcome, expected) << flushPolicyName(flush) << ", limit " << limit << ": "
                                     << outcome.report << " against " << expected.report;
      }
    }
  }
}

TEST_F(FlushPolicyTest, AFullDeviceAndAGoneReaderFailTheFirstStatementEitherWay) {
  const std::vector<std::string> groups = runCases().front().groups;
  support::skipWithoutDevice("/dev/full");
  if (IsSkipped()) {
    return;
  }
  for (const FlushPolicy flush : {FlushPolicy::EachStatement, FlushPolicy::WholeRun}) {
    SCOPED_TRACE(flushPolicyName(flush));
    const support::Descriptor full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    Outcome outcome = run(groups, flush, full.get());
    EXPECT_EQ(outcome, (Outcome{"", "Runtime error 110 at 0001:0001.\r\n", 110}));

    const support::Descriptor noReader = support::pipeWithoutReader();
    ASSERT_TRUE(noReader.isOpen());
    outcome = run(groups, flush, noReader.get());
    EXPECT_EQ(outcome, (Outcome{"", "Runtime error 113 at 0001:0001.\r\n", 113}));
  }
}

}  // namespace
}  // namespace symbols
