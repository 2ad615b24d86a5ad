#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

#include "tests/support/descriptors.h"

namespace symbols::support {

// How the built program is started: where its standard output goes and the
// session it runs in, each made by a named constructor, and what it starts
// with besides, which goes with any of them.
struct ChildSetup {
  // Where the standard output goes.
  class Output {
   public:
    enum class Kind { Pipe, File, Descriptor, Closed, ReadOnly, PipeWithoutReader };

    // A pipe the test reads: ChildResult::out.
    static Output pipe() { return {Kind::Pipe, "", -1}; }
    // `path`, opened for writing: a file, created or emptied, or a device.
    static Output file(std::string path) { return {Kind::File, std::move(path), -1}; }
    // `fd`, owned by the test: a terminal, or a pipe whose other end it holds.
    static Output descriptor(int fd) { return {Kind::Descriptor, "", fd}; }
    // Descriptor 1 closed.
    static Output closed() { return {Kind::Closed, "", -1}; }
    // /dev/null, opened for reading only.
    static Output readOnly() { return {Kind::ReadOnly, "", -1}; }
    // A pipe whose read end is already closed.
    static Output pipeWithoutReader() { return {Kind::PipeWithoutReader, "", -1}; }

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }  // a file's; empty otherwise
    int fd() const { return fd_; }                     // a descriptor's; -1 otherwise

   private:
    Output(Kind kind, std::string path, int fd) : kind_(kind), path_(std::move(path)), fd_(fd) {}

    Kind kind_;
    std::string path_;
    int fd_;
  };

  // The session the program runs in.
  class Session {
   public:
    enum class Kind { TestsOwn, Leader, BackgroundJob };
    // What the leader of a background job does when the terminal stops it.
    enum class WhenStopped {
      End,  // kills it, and ends with 126
      // The first time sends it SIGINT and lets it go on; the second brings
      // it to the foreground and lets it go on, as a shell's fg does; the
      // third kills it, and ends with 126.
      BreakThenBringToTheForeground,
    };

    // The test's own.
    static Session testsOwn() { return {Kind::TestsOwn, -1, WhenStopped::End}; }
    // A new session that the program leads, with `terminal` as its
    // controlling terminal and the program in its foreground.
    static Session leaderOn(int terminal) { return {Kind::Leader, terminal, WhenStopped::End}; }
    // A new session with `terminal` as its controlling terminal, whose leader
    // stays in the foreground and runs the program as a background job of a
    // group of its own: a job that is not orphaned, as a shell's is. The exit
    // status is the program's, or 126 when it was stopped and killed.
    static Session backgroundJobOn(int terminal, WhenStopped whenStopped = WhenStopped::End) {
      return {Kind::BackgroundJob, terminal, whenStopped};
    }

    Kind kind() const { return kind_; }
    int terminal() const { return terminal_; }  // -1 for the test's own
    WhenStopped whenStopped() const { return whenStopped_; }

   private:
    Session(Kind kind, int terminal, WhenStopped whenStopped)
        : kind_(kind), terminal_(terminal), whenStopped_(whenStopped) {}

    Kind kind_;
    int terminal_;
    WhenStopped whenStopped_;
  };

  Output output = Output::pipe();
  Session session = Session::testsOwn();
  int inputFd = -1;  // the standard input; /dev/null when -1
  int errorFd = -1;  // the standard error; a pipe the test reads when -1
  bool ignoreSigpipe = false;
  bool ignoreSigint = false;
  bool blockSigint = false;  // started with SIGINT blocked, as some parents leave it
  std::optional<rlim_t> fileSizeLimit;
  std::optional<rlim_t> openFilesLimit;  // 0 leaves a dynamically linked program unable to load
  std::vector<std::string> arguments;
  // A program to start the program through, such as a tracer, with its own
  // arguments; the program's path and arguments follow them.
  std::vector<std::string> launcher;
  std::vector<std::string> extraEnvironment;  // NAME=value, added to the test's own or replacing it
};

struct ChildResult {
  std::string out;  // what the output pipe received (Output::pipe() only)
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
  Descriptor outRead_;
  Descriptor errRead_;
  Descriptor stopsRead_;  // where a background job's leader tells how often it was stopped
  bool finished_ = false;
};

ChildResult runSymbols(const ChildSetup& setup = {});

// The built program as a shell starts it: through the emulator, when there is
// one.
std::string programCommandLine();

}  // namespace symbols::support
