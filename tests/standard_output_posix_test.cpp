// The one look at the output that sets the console up: the flush policy and the
// screen clearing for a terminal, a pipe and a file, under each TERM.
#include "console/output/standard_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "tests/support/descriptors.h"
#include "tests/support/printers.h"

namespace symbols {
namespace {

// Sets TERM for one test and puts back what it was.
class TermVariable {
 public:
  TermVariable() {
    // The value is copied into a string, because the pointer getenv gives may no longer hold it
    // once setenv has run.
    if (const char* value = std::getenv("TERM"); value != nullptr) {
      saved_ = value;
    }
  }
  // A copy would put TERM back a second time, perhaps over a later change.
  TermVariable(const TermVariable&) = delete;
  TermVariable& operator=(const TermVariable&) = delete;
  ~TermVariable() {
    // A TERM that was set but empty comes back set and empty, and one that was unset is removed
    // again.
    if (saved_) {
      ::setenv("TERM", saved_->c_str(), 1);
    } else {
      ::unsetenv("TERM");
    }
  }
  // Null removes the variable, a case of its own beside the empty string.
  void set(const char* value) {
    if (value != nullptr) {
      ::setenv("TERM", value, 1);
    } else {
      ::unsetenv("TERM");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(StandardOutputTest, ATerminalTakesEachStatementAndAnythingElseTheWholeRunWithNoScreen) {
  TermVariable term;
  term.set("xterm-256color");
  const support::Pseudoterminal terminal;
  support::Pipe pipe;
  ASSERT_TRUE(support::openPipe(pipe));
  const support::Descriptor file = support::openAnonymousFile();
  ASSERT_TRUE(file.isOpen());

  const OutputConsole::Setup onTerminal = consoleSetupFor(terminal.keyboard(), 2);
  EXPECT_EQ(onTerminal.output, terminal.keyboard());
  EXPECT_EQ(onTerminal.reportFallback, 2);
  EXPECT_EQ(onTerminal.flush, FlushPolicy::EachStatement);
  EXPECT_EQ(onTerminal.clearingSequence, kHomeAndErase);
  EXPECT_EQ(onTerminal.clear, nullptr) << "a POSIX terminal is cleared by control sequences only";
  EXPECT_NE(onTerminal.close, nullptr) << "the program's output is closed and checked";
  for (const int other : {pipe.writeEnd.get(), file.get()}) {
    const OutputConsole::Setup setup = consoleSetupFor(other, 2);
    EXPECT_EQ(setup.output, other);
    EXPECT_EQ(setup.reportFallback, 2);
    EXPECT_EQ(setup.flush, FlushPolicy::WholeRun);
    EXPECT_EQ(setup.clearingSequence, "") << "no screen, whatever TERM says";
    EXPECT_EQ(setup.clear, nullptr);
    EXPECT_NE(setup.close, nullptr);
  }
}

TEST(StandardOutputTest, OnlyATerminalThatTakesControlSequencesIsClearedWithThem) {
  TermVariable term;
  const support::Pseudoterminal terminal;
  const struct {
    const char* term;
    std::string_view clearing;
  } cases[] = {{"xterm-256color", kHomeAndErase},
               {"dumb", ""},
               {"", ""},
               {nullptr, ""},
               // Names that sort before and after "dumb", and near it: only
               // "dumb" itself takes none.
               {"ansi", kHomeAndErase},
               {"alacritty", kHomeAndErase},
               {"cygwin", kHomeAndErase},
               {"xterm", kHomeAndErase},
               {"vt100", kHomeAndErase},
               {"dumb-emacs", kHomeAndErase},
               {"dum", kHomeAndErase},
               {"Dumb", kHomeAndErase},
               // A first byte above 0x7F, negative as a char where char is signed.
               {"\x80", kHomeAndErase},
               {"\xff", kHomeAndErase}};
  for (const auto& termCase : cases) {
    SCOPED_TRACE(termCase.term == nullptr ? "TERM unset" : std::string("TERM=") + termCase.term);
    term.set(termCase.term);
    const OutputConsole::Setup setup = consoleSetupFor(terminal.keyboard(), 2);
    EXPECT_EQ(setup.clearingSequence, termCase.clearing);
    EXPECT_EQ(setup.flush, FlushPolicy::EachStatement) << "a dumb terminal still shows each code";
  }
}

}  // namespace
}  // namespace symbols
