# Read by ctest once it has the tests GoogleTest's discovery found: labels each
# test with what it needs beyond the built program, so that `ctest -L` and
# `ctest -LE` pick tests by it. tmux, strace, gdb: that tool. proc: the
# kernel's view of a process in /proc (the system call it waits in, the
# signals it catches), which under an emulator is the emulator's own.
# Each pattern is matched against the test's name, past the name of its
# instantiation (the "Breaks/" of a parameterised test).
set(needs
  tmux "^([^/]*/)?(TerminalTest|TerminalBreakTest)\\."
  strace "^([^/]*/)?(WriteCountTest|FailedCloseTest|RefusedWriteTest|StuckBreakTest)\\."
  gdb "^([^/]*/)?BreakUnderGdbTest\\."
  proc "^([^/]*/)?(BreakTest\\.|TypedAheadTest\\.|TerminalBreakTest\\.|BreakWhileStuckTest\\.|BreakRuleTest\\.|WriteAllTest\\.InterruptedAndWouldBlock|EndingWakeUpTest\\..*/OneBreak)")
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
