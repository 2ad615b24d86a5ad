#pragma once

namespace symbols {

// The error codes a failed console write raises; they become the failure
// report's code and the exit status.
namespace output_error {
inline constexpr int kNotOpenForWriting = 105;  // closed, or open for reading only
inline constexpr int kNoSpaceLeft = 110;        // the device or the quota is full
inline constexpr int kFileTooLarge = 111;       // the file size limit was reached
inline constexpr int kInputOutput = 112;        // the device reported an I/O error
inline constexpr int kBrokenPipe = 113;         // the reader went away (SIGPIPE ignored), or reset
inline constexpr int kOtherWriteFault = 119;    // any other refusal
}  // namespace output_error

// The error code for a write that failed with the system's error number
// `systemError` (errno on POSIX, GetLastError() on Windows); never 0.
int outputErrorCode(int systemError);

}  // namespace symbols
