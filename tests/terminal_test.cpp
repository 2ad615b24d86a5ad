// The built program on a real terminal: an 80x25 tmux pane that already shows
// other text.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/run_text.h"
#include "tests/support/screen_model.h"

namespace symbols {
namespace {

using namespace std::chrono_literals;

constexpr int kColumns = 80;
constexpr int kRows = 25;

class TmuxPane {
 public:
  explicit TmuxPane(const testing::TemporaryDirectory& directory)
      : tmux_("tmux -f /dev/null -S " + directory.file("tmux.socket") + " ") {}
  ~TmuxPane() { (void)run("kill-server"); }

  // Runs a tmux command; gives its standard output.
  std::string run(const std::string& command) const {
    const std::string line = tmux_ + command + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t size; (size = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, size);
      }
      ::pclose(pipe);
    }
    return output;
  }

  std::vector<std::string> screen() const {
    std::vector<std::string> rows;
    std::istringstream lines(run("capture-pane -p -t run"));
    for (std::string row; std::getline(lines, row);) {
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }

 private:
  std::string tmux_;
};

bool waitFor(const std::string& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (testing::readFile(path).empty()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The run's own text: what follows the screen clearing.
std::string_view runTextOf(std::string_view bytes) {
  return bytes.starts_with(testing::kScreenClearing) ? bytes.substr(testing::kScreenClearing.size())
                                                     : bytes;
}

// Writes 30 lines of other text, waits for the go file, runs the program and
// leaves its exit status in the status file.
std::string paneScript(const testing::TemporaryDirectory& directory) {
  const std::string status = directory.file("status");
  std::string script;
  script += "i=1; while [ $i -le 30 ]; do echo \"earlier text $i\"; i=$((i+1)); done\n";
  script += "while [ ! -e " + directory.file("go") + " ]; do sleep 0.02; done\n";
  script += SYMBOLS_PROGRAM "\n";
  script += "echo $? > " + status + ".tmp\n";
  script += "mv " + status + ".tmp " + status + "\n";
  script += "exec sleep 600\n";
  return script;
}

struct TerminalRun {
  std::string bytes;  // what the program wrote, from the screen clearing on
  // What the bytes draw on a terminal that holds the cursor in the last
  // column until the next character comes, as tmux does.
  testing::Screen expected;
  std::vector<std::string> screen;
  std::string cursor;
  std::string status;
};

TerminalRun runInPane() {
  testing::TemporaryDirectory directory;
  testing::writeFile(directory.file("run.sh"), paneScript(directory));
  TmuxPane pane(directory);
  pane.run("new-session -d -s run -x " + std::to_string(kColumns) + " -y " + std::to_string(kRows) +
           " 'sh " + directory.file("run.sh") + "'");
  pane.run("pipe-pane -t run 'cat > " + directory.file("pane.bytes") + "'");
  testing::writeFile(directory.file("go"), "");

  TerminalRun run;
  EXPECT_TRUE(waitFor(directory.file("status"), 30s)) << "the program did not end";
  run.status = testing::readFile(directory.file("status"));
  // tmux copies and draws what it reads a moment later: wait for the whole run.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    const std::string bytes =
        testing::withoutAddedReturns(testing::readFile(directory.file("pane.bytes")));
    const std::size_t clearing = bytes.rfind(testing::kScreenClearing);
    run.bytes = clearing == std::string::npos ? "" : bytes.substr(clearing);
    if ((!run.bytes.empty() && testing::checkRunText(runTextOf(run.bytes)).complete) ||
        std::chrono::steady_clock::now() > deadline) {
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  run.expected = testing::renderScreen(run.bytes, kColumns, kRows, testing::WrapMode::Deferred);
  const auto drawn = std::chrono::steady_clock::now() + 5s;
  do {
    run.screen = pane.screen();
  } while (run.screen != run.expected.rows && std::chrono::steady_clock::now() < drawn);
  run.cursor = pane.run("display-message -p -t run '#{cursor_y} #{cursor_x}'");
  return run;
}

// The terminal tests need tmux: without it they are skipped, and say so,
// except under CI, which must have it.
void needTmux() {
  if (std::system("command -v tmux >/dev/null 2>&1") == 0) {
    return;
  }
  if (std::getenv("CI") != nullptr) {
    FAIL() << "CI must have tmux for the terminal tests";
  }
  GTEST_SKIP() << "tmux is not installed: the program is not tried on a real terminal";
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { needTmux(); }
};

TEST_F(TerminalTest, ClearsTheScreenAndShowsTheRunAsTheTerminalLaysItOut) {
  bool sawARunThatFits = false;
  for (int attempt = 0; attempt < 10 && !sawARunThatFits; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const TerminalRun run = runInPane();
    ASSERT_EQ(run.status, "0\n");
    ASSERT_TRUE(run.bytes.starts_with(testing::kScreenClearing)) << "the screen is cleared first";
    const testing::RunTextCheck check = testing::checkRunText(runTextOf(run.bytes));
    ASSERT_EQ(check.problem, "");
    ASSERT_TRUE(check.complete);

    // A line end after a full row adds no empty row on such a terminal.
    EXPECT_EQ(run.screen, run.expected.rows);
    EXPECT_EQ(run.cursor, std::to_string(run.expected.cursorRow) + " 0\n");

    const testing::Screen unscrolled =
        testing::renderScreen(run.bytes, kColumns, 100, testing::WrapMode::Deferred);
    if (unscrolled.cursorRow < kRows) {
      sawARunThatFits = true;
      ASSERT_EQ(run.screen.size(), static_cast<std::size_t>(kRows));
      EXPECT_EQ(run.screen[0], "");
      EXPECT_EQ(run.screen[1], testing::kStarRule);
      EXPECT_NE(run.screen[2], "") << "the listing follows the rule on the next row";
      for (const std::string& row : run.screen) {
        EXPECT_EQ(row.find("earlier text"), std::string::npos) << "left from before: " << row;
      }
    }
  }
  EXPECT_TRUE(sawARunThatFits) << "no run short enough to show the whole screen";
}

// Output stopped by Ctrl-S holds the program in its first write; then the
// break comes. A typed Ctrl-C the terminal echoes as ^C itself, so the program
// must not write another; a SIGINT sent by kill the program shows as ^C, once
// Ctrl-Q lets the output go on. Either way it ends with 255 and leaves the
// terminal's modes as it found them.
class TerminalBreakTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { needTmux(); }
};

TEST_P(TerminalBreakTest, ABreakWhileTheOutputIsStoppedShowsCaretCOnceAndEnds255) {
  const bool typed = GetParam();
  testing::TemporaryDirectory directory;
  const auto file = [&](const char* name) { return directory.file(name); };
  // The shell waits for the program through a break, then reports.
  std::string script = "trap : INT\n";
  script += "stty -g > " + file("modes.before") + "\n";
  script += "while [ ! -e " + file("go") + " ]; do sleep 0.02; done\n";
  script += "sh -c 'echo $$ > " + file("pid") + "; exec " SYMBOLS_PROGRAM "'\n";
  script += "echo $? > " + file("status.tmp") + "\n";
  script += "stty -g > " + file("modes.after") + "\n";
  script += "mv " + file("status.tmp") + " " + file("status") + "\n";
  script += "exec sleep 600\n";
  testing::writeFile(file("run.sh"), script);
  TmuxPane pane(directory);
  pane.run("new-session -d -s run -x 80 -y 25 'sh " + file("run.sh") + "'");
  ASSERT_TRUE(waitFor(file("modes.before"), 30s));

  pane.run("send-keys -t run C-s");
  std::this_thread::sleep_for(200ms);  // tmux hands the key to the terminal a moment later
  testing::writeFile(file("go"), "");
  ASSERT_TRUE(waitFor(file("pid"), 30s));
  const pid_t program = std::stoi(testing::readFile(file("pid")));
  ASSERT_TRUE(testing::waitUntilBlockedInWrite(program, 10)) << "held by the stopped output";
  if (typed) {
    pane.run("send-keys -t run C-c");
  } else {
    ::kill(program, SIGINT);
    pane.run("send-keys -t run C-q");
  }

  ASSERT_TRUE(waitFor(file("status"), 30s)) << "the program did not end";
  EXPECT_EQ(testing::readFile(file("status")), "255\n");
  EXPECT_EQ(testing::readFile(file("modes.after")), testing::readFile(file("modes.before")));
  std::string shown;
  for (const std::string& row : pane.screen()) {
    shown += row + "\n";
  }
  std::size_t carets = 0;
  for (std::size_t at = shown.find("^C"); at != std::string::npos; at = shown.find("^C", at + 1)) {
    ++carets;
  }
  EXPECT_EQ(carets, 1U) << shown;
}

INSTANTIATE_TEST_SUITE_P(Breaks, TerminalBreakTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TypedCtrlC" : "KillSigint"; });

}  // namespace
}  // namespace symbols
