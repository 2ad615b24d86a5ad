#pragma once

#include "console/console.h"
#include "console/random_source.h"

namespace symbols {

// The whole run, from the cleared screen to the verdict on ONE. Returns the
// exit status: 0 after a complete run, whatever the verdict; after a failed
// output statement, the failure report has been written and the status is
// the error code's low 8 bits.
int runExercise(Console& console, RandomSource& random);

}  // namespace symbols
