// symbols.exe on a Windows console of its own, headless: the test starts
// itself again as the host of a new console (CREATE_NO_WINDOW gives one with
// no window), and the host starts the program on that console, in its process
// group, and looks at the console's screen, keys and control events.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/output/output_console.h"
#include "console/output/standard_output.h"
#include "tests/support/run_text.h"

namespace symbols {
namespace {

constexpr DWORD kSkipped = 77;  // the host found that wine cannot show this

// What a host reports on its standard output, read by the test.
std::string report;

void say(const std::string& line) {
  report += line + "\n";
}

bool check(bool holds, const std::string& what) {
  if (!holds) {
    say("not so: " + what);
  }
  return holds;
}

HANDLE openInheritable(const char* name, DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                     nullptr);
}

// symbols.exe, built in the folder above the tests'.
std::string programPath() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  path.erase(path.find_last_of('\\'));
  return path.substr(0, path.find_last_of('\\')) + "\\symbols.exe";
}

// Starts symbols.exe with the given standard handles, on the host's console.
PROCESS_INFORMATION startProgram(HANDLE input, HANDLE output, HANDLE error) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  std::string command = "\"" + programPath() + "\"";
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process) == 0) {
    say("symbols.exe did not start: error " + std::to_string(GetLastError()));
  }
  return process;
}

DWORD waitForExit(const PROCESS_INFORMATION& process) {
  WaitForSingleObject(process.hProcess, 30'000);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

// Waits for `holds`, looking every millisecond, for 20 seconds at the most.
template <typename Condition>
bool waitUntil(Condition holds) {
  for (int look = 0; look < 20'000; ++look) {
    if (holds()) {
      return true;
    }
    Sleep(1);
  }
  return false;
}

BOOL WINAPI hostKeepsRunning(DWORD /*event*/) {
  return TRUE;  // the event is for the program; the host goes on
}

void typeKeys(HANDLE input, std::string_view keys) {
  std::vector<INPUT_RECORD> records;
  for (const char key : keys) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.uChar.AsciiChar = key;
    records.push_back(record);
  }
  DWORD written = 0;
  WriteConsoleInputA(input, records.data(), static_cast<DWORD>(records.size()), &written);
}

DWORD waitingKeys(HANDLE input) {
  DWORD events = 0;
  GetNumberOfConsoleInputEvents(input, &events);
  return events;
}

// A Ctrl-C while the run's one write waits on a pipe nobody reads: the run
// reaches the pipe whole, then ^C and a line end, the program ends with 255,
// and the keys typed ahead are gone.
bool ctrlCWhileTheWriteWaitsForRoom() {
  SetConsoleCtrlHandler(hostKeepsRunning, TRUE);
  HANDLE input = openInheritable("CONIN$", GENERIC_READ | GENERIC_WRITE);
  FlushConsoleInputBuffer(input);
  typeKeys(input, "abc");
  if (!check(waitingKeys(input) == 3, "three keys wait on the console")) {
    return false;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE pipeRead = nullptr;
  HANDLE pipeWrite = nullptr;
  CreatePipe(&pipeRead, &pipeWrite, &inherit, 1);  // takes a byte at a time: the write waits
  SetHandleInformation(pipeRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = openInheritable("NUL", GENERIC_WRITE);
  PROCESS_INFORMATION program = startProgram(input, pipeWrite, nul);
  CloseHandle(pipeWrite);
  DWORD waiting = 0;
  const bool writeWaits = waitUntil([&] {
    return PeekNamedPipe(pipeRead, nullptr, 0, nullptr, &waiting, nullptr) != 0 && waiting > 0;
  });
  if (!check(writeWaits, "the run's write waits on the pipe")) {
    return false;
  }
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  // The routine only counts the break and cancels the waiting write; the
  // run's thread then discards the keys and writes the ending, into the pipe
  // that nobody has read yet.
  if (!check(waitUntil([&] { return waitingKeys(input) == 0; }),
             "the keys typed ahead were discarded")) {
    return false;
  }
  std::string received;
  const bool ended = waitUntil([&] {
    DWORD available = 0;
    while (PeekNamedPipe(pipeRead, nullptr, 0, nullptr, &available, nullptr) != 0 &&
           available > 0) {
      char buffer[4096];
      DWORD size = 0;
      ReadFile(pipeRead, buffer, sizeof buffer, &size, nullptr);
      received.append(buffer, size);
    }
    // A console's host may keep the pipe's write end open: the end is the
    // program's exit with nothing left in the pipe.
    return WaitForSingleObject(program.hProcess, 0) == WAIT_OBJECT_0 &&
           (PeekNamedPipe(pipeRead, nullptr, 0, nullptr, &available, nullptr) == 0 ||
            available == 0);
  });
  const DWORD status = waitForExit(program);
  bool good = check(ended, "the program ended");
  good = check(status == 255, "exit status 255, not " + std::to_string(status)) && good;
  good = check(received.ends_with("^C\r\n"), "^C and a line end come last") && good;
  if (received.ends_with("^C\r\n")) {
    const support::RunTextCheck run =
        support::checkRunText(std::string_view(received).substr(0, received.size() - 4));
    good = check(run.problem.empty() && run.complete, "the whole run came before ^C") && good;
  }
  if (!good) {
    say("received: " + received);
  }
  return good;
}

// The size of the console's screen buffer, as the host's scenario sets it: by
// default 80 x 60, on which every run fits and nothing scrolls off the top.
SHORT bufferColumns = 80;
SHORT bufferRows = 60;
constexpr WORD kColours = FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE;
constexpr char kMark = '#';  // no run writes it
// The marks' own colours, which the clearing must not keep.
constexpr WORD kMarkColours = FOREGROUND_RED | BACKGROUND_GREEN;

// The console's screen buffer, bufferColumns x bufferRows, marked with kMark in
// kMarkColours, kColours the colours it writes in, and with the cursor away
// from the top left; the mode's VT processing as asked. False where the
// console will not take the mode.
bool markTheScreen(HANDLE output, bool virtualTerminal) {
  // The window first shrinks to a cell, so that a buffer narrower than it
  // was can be set, then grows to the buffer's width where it can.
  const SMALL_RECT cell{0, 0, 0, 0};
  SetConsoleWindowInfo(output, TRUE, &cell);
  SetConsoleScreenBufferSize(output, COORD{bufferColumns, bufferRows});
  const COORD largest = GetLargestConsoleWindowSize(output);
  const SHORT width = largest.X > 0 ? std::min(bufferColumns, largest.X) : bufferColumns;
  const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), 24};
  SetConsoleWindowInfo(output, TRUE, &window);
  DWORD mode = 0;
  GetConsoleMode(output, &mode);
  mode = virtualTerminal ? mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING
                         : mode & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  if (SetConsoleMode(output, mode) == 0) {
    return false;
  }
  DWORD done = 0;
  SetConsoleTextAttribute(output, kColours);
  FillConsoleOutputCharacterA(output, kMark, bufferColumns * bufferRows, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(output, kMarkColours, bufferColumns * bufferRows, COORD{0, 0}, &done);
  SetConsoleCursorPosition(output, COORD{7, 5});
  return true;
}

std::vector<std::string> screenRows(HANDLE output) {
  std::vector<std::string> rows;
  for (SHORT row = 0; row < bufferRows; ++row) {
    std::string text(bufferColumns, '\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterA(output, text.data(), bufferColumns, COORD{0, row}, &read);
    rows.push_back(text);
  }
  return rows;
}

bool everyCellKeepsTheColours(HANDLE output) {
  std::vector<WORD> attributes(bufferColumns * bufferRows);
  DWORD read = 0;
  ReadConsoleOutputAttribute(output, attributes.data(), bufferColumns * bufferRows, COORD{0, 0},
                             &read);
  for (const WORD attribute : attributes) {
    if (attribute != kColours) {
      return false;
    }
  }
  return true;
}

// A console that takes no control sequences is cleared with the console API:
// no mark left, every cell in the console's colours, the run from the top left.
bool clearedWithTheConsoleApi() {
  HANDLE output = openInheritable("CONOUT$", GENERIC_READ | GENERIC_WRITE);
  if (!check(markTheScreen(output, false), "the console takes its mode")) {
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  GetConsoleScreenBufferInfo(output, &screen);
  if (!check(screen.dwSize.X == bufferColumns && screen.dwSize.Y == bufferRows,
             "the console takes the size " + std::to_string(bufferColumns) + " x " +
                 std::to_string(bufferRows))) {
    return false;
  }
  HANDLE nul = openInheritable("NUL", GENERIC_READ | GENERIC_WRITE);
  const DWORD status = waitForExit(startProgram(nul, output, nul));
  const std::vector<std::string> rows = screenRows(output);
  bool good = check(status == 0, "exit status 0, not " + std::to_string(status));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    good = check(rows[row].find(kMark) == std::string::npos,
                 "no mark left on row " + std::to_string(row) + ": " + rows[row]) &&
           good;
  }
  good = check(rows[0] == std::string(bufferColumns, ' '), "row 1 is empty: " + rows[0]) && good;
  // The rule is 80 stars: a narrower screen wraps it onto the next row.
  const std::size_t ruleWidth = std::min<std::size_t>(80, static_cast<std::size_t>(bufferColumns));
  good = check(rows[1].substr(0, ruleWidth) == std::string(ruleWidth, '*'),
               "row 2 is the rule: " + rows[1]) &&
         good;
  good = check(everyCellKeepsTheColours(output), "every cell in the console's colours") && good;
  return good;
}

// A console that takes control sequences gets them, before the run: wine's
// console shows them as characters instead of acting on them, which the host
// finds out first by writing them itself.
DWORD clearedWithControlSequences() {
  HANDLE output = openInheritable("CONOUT$", GENERIC_READ | GENERIC_WRITE);
  if (!markTheScreen(output, true)) {
    say("wine's console does not take ENABLE_VIRTUAL_TERMINAL_PROCESSING");
    return kSkipped;
  }
  DWORD written = 0;
  WriteFile(output, "\x1b[H", 3, &written, nullptr);
  const std::string probe = screenRows(output)[5].substr(7, 3);
  if (probe.find("[H") == std::string::npos) {
    say("wine's console acts on the sequences: the clearing looks the same either way");
    return kSkipped;
  }
  markTheScreen(output, true);
  HANDLE nul = openInheritable("NUL", GENERIC_READ | GENERIC_WRITE);
  const DWORD status = waitForExit(startProgram(nul, output, nul));
  // Where the cursor stood: the sequences, shown, then the run's empty line.
  const std::string shown = screenRows(output)[5].substr(7, 7);
  bool good = check(status == 0, "exit status 0, not " + std::to_string(status));
  good = check(shown.substr(1, 2) == "[H" && shown.substr(4, 3) == "[2J",
               "ESC [ H ESC [ 2 J come first: " + shown) &&
         good;
  return good ? 0 : 1;
}

// The one look at the output: a console takes a write per statement and its
// clearing; a pipe and a file take the whole run in one write, and have no
// screen to clear.
bool eachStatementOnlyOnAConsole() {
  HANDLE console = openInheritable("CONOUT$", GENERIC_READ | GENERIC_WRITE);
  HANDLE pipeRead = nullptr;
  HANDLE pipeWrite = nullptr;
  CreatePipe(&pipeRead, &pipeWrite, nullptr, 0);
  char folder[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "sym", 0, path);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (!check(
          console != INVALID_HANDLE_VALUE && pipeWrite != nullptr && file != INVALID_HANDLE_VALUE,
          "a console, a pipe and a file to look at")) {
    return false;
  }
  const OutputConsole::Setup onConsole = consoleSetupFor(console, pipeWrite);
  bool good = check(onConsole.flush == FlushPolicy::EachStatement, "a console: each statement");
  good = check(!onConsole.clearingSequence.empty() || onConsole.clear != nullptr,
               "a console is cleared") &&
         good;
  for (HANDLE other : {pipeWrite, file}) {
    const std::string what = other == file ? "a file" : "a pipe";
    const OutputConsole::Setup setup = consoleSetupFor(other, console);
    good = check(setup.flush == FlushPolicy::WholeRun, what + ": the whole run") && good;
    good = check(setup.clearingSequence.empty() && setup.clear == nullptr,
                 what + ": no screen to clear") &&
           good;
  }
  CloseHandle(file);
  CloseHandle(pipeRead);
  CloseHandle(pipeWrite);
  return good;
}

DWORD host(std::string_view scenario) {
  if (scenario == "ctrl-c") {
    return ctrlCWhileTheWriteWaitsForRoom() ? 0 : 1;
  }
  if (scenario == "console-api") {
    return clearedWithTheConsoleApi() ? 0 : 1;
  }
  // Buffers wider than tall and taller than wide: every cell is blanked, so
  // that the count of cells takes both sides.
  if (scenario == "console-api-wide") {
    bufferColumns = 120;
    bufferRows = 40;
    return clearedWithTheConsoleApi() ? 0 : 1;
  }
  if (scenario == "console-api-tall") {
    bufferColumns = 40;
    bufferRows = 120;
    return clearedWithTheConsoleApi() ? 0 : 1;
  }
  if (scenario == "setup") {
    return eachStatementOnlyOnAConsole() ? 0 : 1;
  }
  if (scenario == "control-sequences") {
    return clearedWithControlSequences();
  }
  say("no such scenario");
  return 2;
}

// Runs `scenario` in a new process that hosts a console of its own, with no
// window, and gives what it reported; `status` is its exit status.
std::string runHost(const char* scenario, DWORD& status) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE reportRead = nullptr;
  HANDLE reportWrite = nullptr;
  CreatePipe(&reportRead, &reportWrite, &inherit, 0);
  SetHandleInformation(reportRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = reportWrite;
  startup.hStdError = reportWrite;
  std::string command = std::string("\"") + self + "\" --host " + scenario;
  PROCESS_INFORMATION process{};
  status = 2;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                     nullptr, &startup, &process) == 0) {
    return "the host did not start";
  }
  CloseHandle(reportWrite);
  std::string reported;
  char buffer[4096];
  DWORD size = 0;
  while (ReadFile(reportRead, buffer, sizeof buffer, &size, nullptr) != 0 && size > 0) {
    reported.append(buffer, size);
  }
  status = waitForExit(process);
  CloseHandle(reportRead);
  return reported;
}

class ConsoleHostTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ConsoleHostTest, OnAConsoleOfItsOwn) {
  DWORD status = 0;
  const std::string reported = runHost(GetParam(), status);
  if (status == kSkipped) {
    GTEST_SKIP() << reported;
  }
  EXPECT_EQ(status, 0U) << reported;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ConsoleHostTest,
                         ::testing::Values("ctrl-c", "console-api", "control-sequences",
                                           "console-api-wide", "console-api-tall", "setup"),
                         [](const auto& info) {
                           std::string name;
                           bool upper = true;
                           for (const char* c = info.param; *c != '\0'; ++c) {
                             if (*c == '-') {
                               upper = true;
                               continue;
                             }
                             name += upper ? static_cast<char>(*c - 'a' + 'A') : *c;
                             upper = false;
                           }
                           return name;
                         });

// Off a console the run is one write: a message-mode pipe keeps each write as
// one message.
TEST(OffAConsoleTest, TheRunIsOneWrite) {
  const std::string name = "\\\\.\\pipe\\symbols-test-" + std::to_string(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0,
                                   1 << 16, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  HANDLE client = openInheritable(name.c_str(), GENERIC_WRITE);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  // The client is there already: the server's end is connected to it.
  ASSERT_TRUE(ConnectNamedPipe(server, nullptr) != 0 || GetLastError() == ERROR_PIPE_CONNECTED);
  HANDLE nul = openInheritable("NUL", GENERIC_READ | GENERIC_WRITE);
  PROCESS_INFORMATION program = startProgram(nul, client, nul);
  CloseHandle(client);
  std::vector<std::string> messages;
  for (;;) {
    char buffer[4096];
    DWORD size = 0;
    if (ReadFile(server, buffer, sizeof buffer, &size, nullptr) == 0) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
      break;  // the program's end of the pipe is closed
    }
    messages.emplace_back(buffer, size);
  }
  EXPECT_EQ(waitForExit(program), 0U);
  CloseHandle(server);
  ASSERT_EQ(messages.size(), 1U) << "writes: " << messages.size();
  EXPECT_TRUE(support::checkRunText(messages[0]).complete);
}

}  // namespace
}  // namespace symbols

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--host") {
    const DWORD status = symbols::host(argv[2]);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), symbols::report.data(),
              static_cast<DWORD>(symbols::report.size()), &written, nullptr);
    return static_cast<int>(status);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
