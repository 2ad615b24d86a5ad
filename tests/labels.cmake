# Read by ctest once it has the tests GoogleTest's discovery found: labels each
# test with what it needs beyond the built program, so that `ctest -L` and
# `ctest -LE` pick tests by it. tmux, strace, gdb: that tool. proc: the
# kernel's view in /proc of the program started as a process (the call it
# waits in, the signals pending for it), which under an emulator is the
# emulator's own. The tests that wait for a call of their own threads or
# children read /proc too, in the host's numbering under an emulator
# (tests/support/system_calls.cpp), and carry no label: they run there.
# typed-break: a break typed as a key on a pseudo-terminal, which the kernel
# sends to a forked child of the test; ThreadSanitizer defers such a signal to
# a later call of its own and in those children, now and then, never hands it
# on, so its build leaves them out (the sanitize-thread test preset).
# Each pattern is matched against the test's name, past the name of its
# instantiation (the "Breaks/" of a parameterised test).
set(needs
  tmux "^([^/]*/)?(TerminalTest|TerminalBreakTest)\\."
  strace "^([^/]*/)?(WriteCountTest|FailedCloseTest|RefusedWriteTest|NoRoomBreakTest|InjectedWriteErrorTest)\\."
  gdb "^([^/]*/)?BreakUnderGdbTest\\."
  proc "^([^/]*/)?(BreakTest|NoRoomTest|TypedAheadTest|TerminalBreakTest)\\.|^WriteAllTest\\.AWaitThatPollCannotMake"
  typed-break "^([^/]*/)?CaretCDecisionTest\\..*/.*Typed")
foreach(test IN LISTS symbols_unit_tests_TESTS symbols_process_tests_TESTS)
  set(labels "")
  set(rest ${needs})
  while(rest)
    list(POP_FRONT rest label pattern)
    if(test MATCHES "${pattern}")
      list(APPEND labels ${label})
    endif()
  endwhile()
  if(labels)
    set_tests_properties("${test}" PROPERTIES LABELS "${labels}")
  endif()
endforeach()
