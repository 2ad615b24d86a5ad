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

// A descriptor the test owns: closed once, when its owner ends or at close(),
// never twice. It moves, and is never copied.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }

  int get() const { return fd_; }  // -1 when it owns none
  bool isOpen() const { return fd_ >= 0; }
  // Gives the descriptor up, unclosed, to whoever closes it now.
  int release();
  void close();

 private:
  int fd_ = -1;
};

// The two ends of a pipe.
struct Pipe {
  Descriptor readEnd;
  Descriptor writeEnd;
};

// Makes `pipe` a new pipe whose ends close on exec, and do not block when
// `nonBlocking`; false, with neither end open, when none can be made. pipe and
// fcntl, as any POSIX system has them.
bool openPipe(Pipe& pipe, bool nonBlocking = false);

// A new file of no name in the system's temporary folder, open for reading
// and writing; none open when none can be made.
Descriptor openAnonymousFile();

// The write end of a pipe whose reader is already gone; none open when no
// pipe can be made.
Descriptor pipeWithoutReader();

// Where readUntil stops reading, besides at the end of file.
struct ReadStop {
  std::size_t size = std::string::npos;  // once this many bytes have come
  std::string_view ending = {};          // once what came ends with this
  // Once nothing more waits to be read: for bytes this thread's own calls
  // wrote, which are all there by now.
  bool whenNothingWaits = false;
};

// How long readUntil waits for its stop before the test fails: a bound for a
// fault, which no passing test comes near.
inline constexpr int kReadBoundSeconds = 20;

// What `fd` gives until `stop` is met or the end of file comes (for a
// terminal's controller, that no terminal side is open any more). A stop not
// met in kReadBoundSeconds fails the test, which then gets what came.
std::string readUntil(int fd, const ReadStop& stop = {});

// A packet socket pair, which keeps each write as one message, so that a test
// sees exactly how a program's writes were cut.
class WriteRecorder {
 public:
  WriteRecorder();

  int writeEnd() const { return writeEnd_.get(); }
  // Every write that came since the last look, one message each.
  std::vector<std::string> writes();

 private:
  Descriptor readEnd_;
  Descriptor writeEnd_;
};

// The byte fillPipe fills a pipe with.
inline constexpr char kPipeFiller = '~';

// Fills the pipe whose write end is `writeEnd` to the last byte with
// kPipeFiller, so that a write to it waits for room; its blocking mode stays
// as it was. False where the pipe never said it was full.
bool fillPipe(int writeEnd);

// A pipe already full, so that the next blocking write to it waits until the
// test reads.
class FullPipe {
 public:
  FullPipe();

  int readEnd() const { return pipe_.readEnd.get(); }
  int writeEnd() const { return pipe_.writeEnd.get(); }
  std::size_t fillerSize() const { return filler_; }
  void setWriterNonBlocking();
  void closeWriteEnd() { pipe_.writeEnd.close(); }

  // What comes after the filler, until `wanted` bytes after it are in or, by
  // default, to the end of file, once every writer is gone; read as
  // readUntil reads.
  std::string readAfterFiller(std::size_t wanted = std::string::npos);

 private:
  Pipe pipe_;
  std::size_t filler_ = 0;
};

// A pseudo-terminal: `keyboard()` is what a program gets as its terminal,
// `typist()` the side that types into it and reads what programs wrote.
class Pseudoterminal {
 public:
  Pseudoterminal();

  int keyboard() const { return terminal_.get(); }
  int typist() const { return controller_.get(); }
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
  // All that programs wrote to the terminal, once they have ended: a byte the
  // test writes after them comes after everything they wrote, and the read
  // stops at it (it is not part of what is given).
  std::string readWritten() const;

 private:
  Descriptor controller_;
  Descriptor terminal_;
};

}  // namespace symbols::support
