/*
 * Gives the shared declarations empty bodies, so callers need no platform check.
 */
#include "console/output/write_signals.h"

namespace symbols {

void ignoreFileSizeLimitSignal() {}

void ignoreBrokenPipes() {}

}  // namespace symbols
