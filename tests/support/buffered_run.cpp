/*
 * Writes one bare line end, two integers each followed by a space, and a lone '7' left unfinished.
 */
#include "tests/support/buffered_run.h"

namespace symbols::support {

void bufferPartOfARun(Console& console) {
  console.endLine();
  (void)console.finishStatement(1);
  for (const int code : {66, 81}) {
    console.writeInteger(code);
    console.writeChar(' ');
    (void)console.finishStatement(3);
  }
  console.writeChar('7');
}

}  // namespace symbols::support
