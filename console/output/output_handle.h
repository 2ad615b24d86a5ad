#pragma once

namespace symbols {

// What the console writes to: a file descriptor on POSIX, a HANDLE on Windows.
#ifdef _WIN32
using OutputHandle = void*;
#else
using OutputHandle = int;
#endif

}  // namespace symbols
