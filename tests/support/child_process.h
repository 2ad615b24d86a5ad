#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace symbols::support {

// How the built program is started: what its standard output is, which
// signals it starts with ignored, and its file size limit. Its standard
// error goes to a pipe the test reads, unless the test names a descriptor.
struct ChildSetup {
  enum class Output {
    Pipe,               // a pipe the test reads
    Closed,             // descriptor 1 closed
    ReadOnly,           // /dev/null opened for reading only
    Path,               // `outputPath` opened for writing (a file or a device)
    PipeWithoutReader,  // a pipe whose read end is already closed
    Descriptor,         // `outputFd`, owned by the test
  };
  Output output = Output::Pipe;
  std::string outputPath;
  int outputFd = -1;
  int inputFd = -1;  // the standard input; /dev/null when -1
  // The standard input, a terminal, becomes the controlling terminal of a new
  // session whose leader is in the foreground, and the program runs there as a
  // background job; the exit status is the program's (126 if it was stopped).
  bool backgroundJob = false;
  // When the terminal stops the background job, its leader sends it SIGINT
  // and lets it go on; when the terminal stops it again, the leader brings it
  // to the foreground and lets it go on, as a shell's fg does. A third stop
  // ends it with 126.
  bool breakWhenStopped = false;
  // The program leads a new session whose controlling terminal is the
  // standard input, a terminal, and runs in its foreground.
  bool controllingTerminal = false;
  // With `controllingTerminal`: the terminal that becomes the controlling one,
  // where it is not the standard input.
  int terminalFd = -1;
  int errorFd = -1;  // the standard error; a pipe the test reads when -1
  bool ignoreSigpipe = false;
  bool ignoreSigint = false;
  bool blockSigint = false;  // started with SIGINT blocked, as some parents leave it
  std::optional<rlim_t> fileSizeLimit;
  std::vector<std::string> arguments;
  // A program to start the program through, such as a tracer, with its own
  // arguments; the program's path and arguments follow them.
  std::vector<std::string> launcher;
  std::vector<std::string> extraEnvironment;  // NAME=value, added to the test's own or replacing it
};

struct ChildResult {
  std::string out;  // what the output pipe received (Output::Pipe only)
  std::string err;
  int waitStatus = 0;
  int stops = 0;  // how often the terminal stopped the background job

  bool exited() const;
  int exitCode() const;  // -1 when the program did not exit by itself
  int signal() const;    // the signal that ended it, or 0
};

// The built program, running.
class Child {
 public:
  explicit Child(const ChildSetup& setup);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // The program's own pid: for a background job, not that of the process
  // waited for.
  pid_t pid() const { return programPid_; }
  // Reads both pipes to their end and waits for the program; a program still
  // running after 30 seconds is killed, and the test fails.
  ChildResult finish();

 private:
  pid_t pid_ = -1;
  pid_t programPid_ = -1;
  int outRead_ = -1;
  int errRead_ = -1;
  int stopsRead_ = -1;  // where a background job's leader tells how often it was stopped
  bool finished_ = false;
};

ChildResult runSymbols(const ChildSetup& setup = {});

// The built program as a shell starts it: through the emulator, when there is
// one.
std::string programCommandLine();

}  // namespace symbols::support
