#include "console/standard_output.h"

#include <windows.h>

namespace symbols {

namespace {

bool consoleMode(HANDLE output, DWORD& mode) {
  return GetConsoleMode(output, &mode) != 0;
}

}  // namespace

HandOver handOverFor(HANDLE output) {
  DWORD mode = 0;
  return consoleMode(output, mode) ? HandOver::EachStatement : HandOver::WholeRun;
}

ScreenClearing screenClearingFor(HANDLE output) {
  DWORD mode = 0;
  if (!consoleMode(output, mode)) {
    return ScreenClearing::None;
  }
  // The console's mode is left as the user has it.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ? ScreenClearing::ControlSequence
                                                          : ScreenClearing::ConsoleApi;
}

StdoutConsole::Setup standardOutputSetup() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  return {output,
          GetStdHandle(STD_ERROR_HANDLE),
          handOverFor(output),
          screenClearingFor(output),
          systemWrite,
          systemClose};
}

}  // namespace symbols
