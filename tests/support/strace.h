#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace symbols::support {

// strace places a fault or a signal at a chosen system call of the program, so
// that a test meets an exact moment. Skips the current test under an
// emulator, whose calls strace would see, and without strace (failing under
// CI), saying `why` it needs strace. Call from a fixture's SetUp, or return
// from the test after it when IsSkipped().
void needStrace(const std::string& why);

// A launcher (ChildSetup::launcher) that runs the program under strace, which
// logs its write, close, rt_sigreturn and poll calls to `log` and makes each
// of `injections` (strace's inject option, such as "close:error=EIO:when=9").
std::vector<std::string> underStrace(const std::string& log,
                                     const std::vector<std::string>& injections = {});

// How many calls of each kind a strace log shows before its first line that
// starts with `line`. strace counts a call from the process's start on, the
// dynamic loader's and a sanitizer's calls too: the tests count them in a run
// without faults, and the same program makes the same ones again.
std::map<std::string, int> callsBefore(const std::string& log, std::string_view line);

// The write calls on descriptor 1 in a strace log.
std::vector<std::string> writesToStandardOutput(const std::string& log);

// The calls the program makes before its first write to its standard output,
// the run's own first write: counted in a run under strace into a pipe.
std::map<std::string, int> callsBeforeTheRun();

}  // namespace symbols::support
