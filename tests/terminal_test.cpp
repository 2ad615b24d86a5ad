// The built program on a real terminal: a tmux pane that already shows other
// text.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/descriptors.h"
#include "tests/support/files.h"
#include "tests/support/run_text.h"
#include "tests/support/screen_model.h"
#include "tests/support/system_calls.h"
#include "tests/support/test_tools.h"

namespace symbols {
namespace {

using namespace std::chrono_literals;

constexpr int kColumns = 80;

class TmuxPane {
 public:
  // A pane of kColumns x `rows` running `script` under sh.
  TmuxPane(const support::TemporaryDirectory& directory, const std::string& script, int rows)
      : tmux_(std::string(SYMBOLS_TMUX) + " -f /dev/null -S " + directory.file("tmux.socket") +
              " ") {
    support::writeFile(directory.file("run.sh"), script);
    (void)run("new-session -d -s run -x " + std::to_string(kColumns) + " -y " +
              std::to_string(rows) + " 'sh " + directory.file("run.sh") + "'");
  }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;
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

  // The pane's terminal, opened by the test, not as its controlling terminal,
  // and without waiting to write.
  int openTerminal() const {
    std::string path = run("display-message -p -t run '#{pane_tty}'");
    path.erase(path.find_last_not_of('\n') + 1);
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }

 private:
  std::string tmux_;
};

bool waitFor(const std::string& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (support::readFile(path).empty()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The terminal tests need tmux: without it they are skipped, and say so,
// except under CI, which must have it.
void needTmux() {
  if (!support::toolFound(SYMBOLS_TMUX)) {
    support::skipOrFailUnderCi("tmux is not installed: the program is not tried on a terminal");
  }
}

// The run's own text: what follows the screen clearing.
std::string_view runTextOf(std::string_view bytes) {
  return bytes.starts_with(support::kScreenClearing) ? bytes.substr(support::kScreenClearing.size())
                                                     : bytes;
}

// Writes 30 lines of other text, waits for the go file, runs the program and
// leaves its exit status in the status file.
std::string paneScript(const support::TemporaryDirectory& directory) {
  const std::string status = directory.file("status");
  std::string script;
  script += "i=1; while [ $i -le 30 ]; do echo \"earlier text $i\"; i=$((i+1)); done\n";
  script += "while [ ! -e " + directory.file("go") + " ]; do sleep 0.02; done\n";
  script += support::programCommandLine() + "\n";
  script += "echo $? > " + status + ".tmp\n";
  script += "mv " + status + ".tmp " + status + "\n";
  script += "exec sleep 600\n";
  return script;
}

struct TerminalRun {
  std::string bytes;  // what the program wrote, from the screen clearing on
  // What the bytes draw on a terminal that holds the cursor in the last
  // column until the next character comes, as tmux does.
  support::Screen expected;
  std::vector<std::string> screen;
  std::string cursor;
  std::string status;
};

TerminalRun runInPane(int rows) {
  support::TemporaryDirectory directory;
  TmuxPane pane(directory, paneScript(directory), rows);
  pane.run("pipe-pane -t run 'cat > " + directory.file("pane.bytes") + "'");
  support::writeFile(directory.file("go"), "");

  TerminalRun run;
  EXPECT_TRUE(waitFor(directory.file("status"), 30s)) << "the program did not end";
  run.status = support::readFile(directory.file("status"));
  // tmux copies and draws what it reads a moment later: wait for the whole run.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    const std::string bytes =
        support::withoutAddedReturns(support::readFile(directory.file("pane.bytes")));
    const std::size_t clearing = bytes.rfind(support::kScreenClearing);
    run.bytes = clearing == std::string::npos ? "" : bytes.substr(clearing);
    if ((!run.bytes.empty() && support::checkRunText(runTextOf(run.bytes)).complete) ||
        std::chrono::steady_clock::now() > deadline) {
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  run.expected = support::renderScreen(run.bytes, kColumns, rows, support::WrapMode::Deferred);
  const auto drawn = std::chrono::steady_clock::now() + 5s;
  do {
    run.screen = pane.screen();
  } while (run.screen != run.expected.rows && std::chrono::steady_clock::now() < drawn);
  run.cursor = pane.run("display-message -p -t run '#{cursor_y} #{cursor_x}'");
  return run;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { needTmux(); }
};

TEST_F(TerminalTest, ClearsTheScreenAndShowsTheRunAsTheTerminalLaysItOut) {
  // On the standard 25 rows a long run scrolls its top off the screen; 30 rows
  // hold every run, so there the whole screen is checked row by row.
  for (const int rows : {25, 30}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    const TerminalRun run = runInPane(rows);
    ASSERT_EQ(run.status, "0\n");
    ASSERT_TRUE(run.bytes.starts_with(support::kScreenClearing)) << "the screen is cleared first";
    const support::RunTextCheck check = support::checkRunText(runTextOf(run.bytes));
    ASSERT_EQ(check.problem, "");
    ASSERT_TRUE(check.complete);

    // A line end after a full row adds no empty row on such a terminal.
    EXPECT_EQ(run.screen, run.expected.rows);
    EXPECT_EQ(run.cursor, std::to_string(run.expected.cursorRow) + " 0\n");
    if (rows == 30) {
      ASSERT_LT(run.expected.cursorRow, rows) << "the run fits the screen";
      ASSERT_EQ(run.screen.size(), static_cast<std::size_t>(rows));
      EXPECT_EQ(run.screen[0], "");
      EXPECT_EQ(run.screen[1], support::kStarRule);
      EXPECT_NE(run.screen[2], "") << "the listing follows the rule on the next row";
      for (const std::string& row : run.screen) {
        EXPECT_EQ(row.find("earlier text"), std::string::npos) << "left from before: " << row;
      }
    }
  }
}

// A break while the terminal's output is stopped, which keeps the program
// waiting for room in its first write. A Ctrl-C typed on the terminal the program writes to is
// echoed there as ^C where the terminal echoes control keys, and then the
// program must not write another; anywhere else the program writes ^C. A
// second break while the ending waits ends the program at once, with nothing
// more written. The program ends with 255 and leaves the terminal's modes as
// it found them.
struct TerminalBreakCase {
  const char* name;
  bool typed;               // the interrupt key typed in the pane; else SIGINT sent by kill
  const char* modes;        // stty settings of the pane before the run
  bool outputElsewhere;     // the program writes to another terminal than the pane
  const char* key = "C-c";  // the interrupt key, as tmux names it
  const char* echo = "";    // what the terminal echoes for another key than Ctrl-C
  // A second SIGINT, sent while the ending's write waits on the stopped
  // output: the program ends at once, writing nothing more.
  bool secondBreak = false;
};

void PrintTo(const TerminalBreakCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class TerminalBreakTest : public ::testing::TestWithParam<TerminalBreakCase> {
 protected:
  void SetUp() override {
    support::skipWhenEmulated(
        "/proc/PID/syscall shows the emulator's own system calls, so the program's blocked write "
        "cannot be waited for");
    if (!IsSkipped()) {
      needTmux();
    }
  }
};

// The pane echoes Ctrl-C as ^C: it echoes control keys, and Ctrl-C is its
// interrupt key.
bool paneEchoesCtrlC(const TerminalBreakCase& breakCase) {
  return std::string_view(breakCase.modes).find("-echo") == std::string_view::npos &&
         std::string_view(breakCase.key) == "C-c";
}

// The program writes ^C itself, unless it knows the pane has shown it.
bool programWritesCaretC(const TerminalBreakCase& breakCase) {
  return breakCase.outputElsewhere ||
         !support::programLeavesOutCaretC(breakCase.typed, paneEchoesCtrlC(breakCase));
}

// True once writes to `terminal` wait because its output is stopped: a NUL,
// which the pane does not show, can no longer be written without waiting.
bool waitUntilStopped(int terminal) {
  bool stopped = false;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!stopped && std::chrono::steady_clock::now() < deadline) {
    stopped = ::write(terminal, "", 1) < 0 && errno == EAGAIN;
    std::this_thread::sleep_for(5ms);
  }
  return stopped;
}

std::size_t caretsIn(const std::string& text) {
  std::size_t carets = 0;
  for (std::size_t at = text.find("^C"); at != std::string::npos; at = text.find("^C", at + 1)) {
    ++carets;
  }
  return carets;
}

TEST_P(TerminalBreakTest, ABreakWhileTheOutputIsStoppedShowsCaretCOnceAndEnds255) {
  const TerminalBreakCase& breakCase = GetParam();
  support::TemporaryDirectory directory;
  const auto file = [&](const char* name) { return directory.file(name); };
  const support::Pseudoterminal elsewhere;
  std::string redirect;
  if (breakCase.outputElsewhere) {
    redirect = std::string(" > ") + ::ptsname(elsewhere.typist());
  }
  // The shell waits for the program through a break, then reports.
  std::string script = "trap : INT\n";
  if (*breakCase.modes != '\0') {
    script += std::string("stty ") + breakCase.modes + "\n";
  }
  script += "stty -g > " + file("modes.before") + "\n";
  script += "while [ ! -e " + file("go") + " ]; do sleep 0.02; done\n";
  script += "sh -c 'echo $$ > " + file("pid") + "; exec " + support::programCommandLine() +
            redirect + "'\n";
  script += "echo $? > " + file("status.tmp") + "\n";
  script += "stty -g > " + file("modes.after") + "\n";
  script += "mv " + file("status.tmp") + " " + file("status") + "\n";
  script += "exec sleep 600\n";
  TmuxPane pane(directory, script, 25);
  ASSERT_TRUE(waitFor(file("modes.before"), 30s));

  // The output is stopped before the program starts, so that its first write
  // waits: the pane's by Ctrl-S, as a user stops it, the other terminal's by
  // the test.
  const int paneTerminal = pane.openTerminal();
  ASSERT_GE(paneTerminal, 0);
  if (breakCase.outputElsewhere) {
    ASSERT_EQ(::tcflow(elsewhere.keyboard(), TCOOFF), 0);
  } else {
    pane.run("send-keys -t run C-s");
    ASSERT_TRUE(waitUntilStopped(paneTerminal)) << "Ctrl-S did not stop the pane's output";
  }
  support::writeFile(file("go"), "");
  ASSERT_TRUE(waitFor(file("pid"), 30s));
  const pid_t program = std::stoi(support::readFile(file("pid")));
  if (!support::systemCallsVisible(program)) {
    pane.run("send-keys -t run C-q");
    ::tcflow(elsewhere.keyboard(), TCOON);
    support::skipOrFailUnderCi("no right to look at the program's system calls");
    return;
  }
  ASSERT_TRUE(support::waitUntilBlockedInWrite(program, 10))
      << "waiting for room on the stopped output";
  if (breakCase.typed) {
    pane.run(std::string("send-keys -t run ") + breakCase.key);
  } else {
    ::kill(program, SIGINT);
  }
  // A key typed in the pane lets the pane's output go on by itself; anywhere
  // else the ending waits until the output is let go on, or a second break
  // ends the program first.
  const auto letGoOn = [&] {
    if (breakCase.outputElsewhere) {
      ASSERT_EQ(::tcflow(elsewhere.keyboard(), TCOON), 0);
    } else {
      pane.run("send-keys -t run C-q");
    }
  };
  if (breakCase.outputElsewhere || !breakCase.typed) {
    ASSERT_TRUE(
        support::waitUntilBlockedInWrite(program, 10, programWritesCaretC(breakCase) ? 4 : 2))
        << "writing the ending";
    if (breakCase.secondBreak) {
      ::kill(program, SIGINT);
    } else {
      ASSERT_NO_FATAL_FAILURE(letGoOn());
    }
  }

  ASSERT_TRUE(waitFor(file("status"), 30s)) << "the program did not end";
  if (breakCase.secondBreak) {
    ASSERT_NO_FATAL_FAILURE(letGoOn());
  }
  ::close(paneTerminal);
  EXPECT_EQ(support::readFile(file("status")), "255\n");
  EXPECT_EQ(support::readFile(file("modes.after")), support::readFile(file("modes.before")));
  std::string shown;
  for (const std::string& row : pane.screen()) {
    shown += row + "\n";
  }
  const bool terminalShowedCaretC = breakCase.typed && paneEchoesCtrlC(breakCase);
  if (breakCase.outputElsewhere) {
    EXPECT_EQ(caretsIn(shown), terminalShowedCaretC ? 1U : 0U) << shown;
    EXPECT_EQ(support::withoutAddedReturns(elsewhere.readWritten()),
              breakCase.secondBreak ? "" : "^C\r\n");
  } else {
    const bool programWroteCaretC = programWritesCaretC(breakCase) && !breakCase.secondBreak;
    EXPECT_EQ(caretsIn(shown), (terminalShowedCaretC ? 1U : 0U) + (programWroteCaretC ? 1U : 0U))
        << shown;
  }
  if (*breakCase.echo != '\0') {
    // The terminal showed its own key, and the program ^C after it.
    EXPECT_NE(shown.find(std::string(breakCase.echo) + "^C"), std::string::npos) << shown;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, TerminalBreakTest,
    ::testing::Values(
        TerminalBreakCase{"TypedCtrlC", true, "", false},
        TerminalBreakCase{"KillSigint", false, "", false},
        TerminalBreakCase{"TypedWithoutEchoctl", true, "-echoctl", false},
        TerminalBreakCase{"TypedWithoutEcho", true, "-echo", false},
        TerminalBreakCase{"TypedWhileWritingToAnotherTerminal", true, "", true},
        TerminalBreakCase{"KillWhileWritingToAnotherTerminal", false, "", true},
        // The terminal echoes another interrupt key than Ctrl-C as itself:
        // the ^C is still the program's to write.
        TerminalBreakCase{"TypedAnotherInterruptKey", true, "intr ^X", false, "C-x", "^X"},
        TerminalBreakCase{"TypedDeleteAsTheInterruptKey", true, "intr ^?", false, "BSpace", "^?"},
        // Keys below Ctrl-C, as a user may take for the interrupt key.
        TerminalBreakCase{"TypedCtrlAAsTheInterruptKey", true, "intr ^A", false, "C-a", "^A"},
        TerminalBreakCase{"TypedCtrlBAsTheInterruptKey", true, "intr ^B", false, "C-b", "^B"},
        TerminalBreakCase{"KillTwice", false, "", false, "C-c", "", true},
        TerminalBreakCase{"KillTwiceWhileWritingToAnotherTerminal", false, "", true, "C-c", "",
                          true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
