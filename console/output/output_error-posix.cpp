/*
 * Folds the errno of a failed write or close into the few codes a failure report carries.
 */
#include "console/output/output_error.h"

#include <cerrno>

namespace symbols {

int outputErrorCode(int systemError) {
  switch (systemError) {
    case EBADF:
      return output_error::kNotOpenForWriting;
    case ENOSPC:
    case EDQUOT:
      return output_error::kNoSpaceLeft;
    // Seen only while SIGXFSZ is ignored; by default that signal ends the process first.
    case EFBIG:
      return output_error::kFileTooLarge;
    case EIO:
      return output_error::kInputOutput;
    case EPIPE:
    case ECONNRESET:  // a stream socket's reader went away
      return output_error::kBrokenPipe;
    default:
      return output_error::kOtherWriteFault;
  }
}

}  // namespace symbols
