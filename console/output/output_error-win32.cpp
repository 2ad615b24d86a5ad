/*
 * Folds the GetLastError() value of a failed write or close into the same codes as on POSIX.
 */
#include "console/output/output_error.h"

#include <windows.h>

namespace symbols {

int outputErrorCode(int systemError) {
  switch (static_cast<DWORD>(systemError)) {
    case ERROR_INVALID_HANDLE:
    // Writing through a handle opened only for reading fails with this.
    case ERROR_ACCESS_DENIED:
      return output_error::kNotOpenForWriting;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return output_error::kNoSpaceLeft;
    case ERROR_FILE_TOO_LARGE:
      return output_error::kFileTooLarge;
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
      return output_error::kInputOutput;
    case ERROR_BROKEN_PIPE:
    // Despite its name, a write gets this when the pipe's reading end is closing.
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return output_error::kBrokenPipe;
    default:
      return output_error::kOtherWriteFault;
  }
}

}  // namespace symbols
