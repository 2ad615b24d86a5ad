#pragma once

namespace symbols {

// The signals a write can raise, turned into the write's own error. Windows
// has neither: there both do nothing.

// A file size limit makes the write fail with its own code (SIGXFSZ ignored),
// so that the run ends with a failure report instead of a signal.
void ignoreFileSizeLimitSignal();

// A reader gone away is a write error, never the end of the program by a
// signal (SIGPIPE ignored). Called before a failure report: during the run a
// pipe's reader going away ends the program quietly, as any other.
void ignoreBrokenPipes();

}  // namespace symbols
