/*
 * Defines both calls as empty, so shared callers need no platform check.
 */
#include "console/signals/signals.h"

namespace symbols {

void ignoreFileSizeSignal() {}

void ignoreBrokenPipeSignal() {}

}  // namespace symbols
