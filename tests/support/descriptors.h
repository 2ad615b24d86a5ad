#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "tests/support/test_tools.h"

namespace symbols::support {

// Where the system names no mode for echoing control keys, the program cannot
// know that a terminal showed ^C for a break, and writes it itself.
#ifdef ECHOCTL
inline constexpr bool kProgramSeesTheEcho = true;
#else
inline constexpr bool kProgramSeesTheEcho = false;
#endif

// The program leaves ^C out of a break's ending, taking it that its terminal
// has shown it: the first break counts as typed, and the terminal echoes
// Ctrl-C as ^C.
constexpr bool programLeavesOutCaretC(bool firstTyped, bool terminalEchoesCtrlC) {
  return kProgramSeesTheEcho && (firstTyped || kSentBreaksCountAsTyped) && terminalEchoesCtrlC;
}

// A pipe whose ends close on exec, and do not block when `nonBlocking`; false
// when none can be made. pipe and fcntl, as any POSIX system has them.
bool openPipe(int fds[2], bool nonBlocking = false);

// A new file of no name in the system's temporary folder, open for reading
// and writing; -1 when none can be made.
int openAnonymousFile();

// The write end of a pipe whose reader is already gone; -1 when no pipe can
// be made.
int pipeWithoutReader();

// Everything `fd` gives until its end, or, for one that does not block, until
// it has nothing more for now.
std::string readToEnd(int fd);

// A packet socket pair, which keeps each write as one message, so that a test
// sees exactly how a program's writes were cut.
class WriteRecorder {
 public:
  WriteRecorder();
  WriteRecorder(const WriteRecorder&) = delete;
  WriteRecorder& operator=(const WriteRecorder&) = delete;
  ~WriteRecorder();

  int writeEnd() const { return fds_[1]; }
  // Every write that came since the last look, one message each.
  std::vector<std::string> writes();

 private:
  int fds_[2] = {-1, -1};
};

// A pipe already full, so that the next blocking write to it waits until the
// test reads.
// The byte a filled pipe holds.
inline constexpr char kPipeFiller = '~';

// Fills the pipe whose write end is `writeEnd` to the last byte with
// kPipeFiller, so that a write to it waits for room; its blocking mode stays
// as it was. False where the pipe never said it was full.
bool fillPipe(int writeEnd);

class FullPipe {
 public:
  FullPipe();
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;
  ~FullPipe();

  int readEnd() const { return fds_[0]; }
  int writeEnd() const { return fds_[1]; }
  std::size_t fillerSize() const { return filler_; }
  void setWriterNonBlocking();
  void closeWriteEnd();

  // What comes until `wanted` bytes are in, the writers are gone, or nothing
  // has come for `quietMilliseconds`; the filler counts.
  std::string read(std::size_t wanted, int quietMilliseconds);
  // What comes after the filler, read as read() does, until `wanted` bytes
  // after it are in or nothing has come for 10 seconds.
  std::string readAfterFiller(std::size_t wanted = std::string::npos);

 private:
  int fds_[2] = {-1, -1};
  std::size_t filler_ = 0;
};

// A pseudo-terminal: `keyboard()` is what a program gets as its terminal,
// `typist()` the side that types into it.
class Pseudoterminal {
 public:
  Pseudoterminal();
  Pseudoterminal(const Pseudoterminal&) = delete;
  Pseudoterminal& operator=(const Pseudoterminal&) = delete;
  ~Pseudoterminal();

  int keyboard() const { return terminal_; }
  int typist() const { return controller_; }
  // Types `keys` before any program reads them: true once they wait on the
  // terminal for a reader; false after 5 seconds without.
  bool typeAhead(std::string_view keys) const;
  // How many typed bytes wait to be read; -1 where the terminal does not say.
  int keysWaiting() const;
  // Types Ctrl-S (XOFF), as a user stops a terminal's output: true once
  // writes to the terminal wait; false after 10 seconds without.
  bool stopOutput() const;
  // Types Ctrl-Q (XON): the output goes on.
  void resumeOutput() const;
  // What programs wrote to the terminal, until nothing more comes for 200 ms.
  std::string readAvailable() const;
  // What programs wrote to the terminal, until it ends in `ending`, or all
  // that came in 10 seconds.
  std::string readUntil(std::string_view ending) const;

 private:
  int controller_ = -1;
  int terminal_ = -1;
};

}  // namespace symbols::support
