#include "console/write_all.h"

#include <windows.h>

#include <algorithm>

namespace symbols {

const int kTookNothing = ERROR_WRITE_FAULT;

long systemWrite(HANDLE output, const char* bytes, std::size_t size, int& error) noexcept {
  // WriteFile passes the bytes as they stand: no text-mode translation.
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(size, 0x7FFFFFFF));
  DWORD written = 0;
  if (WriteFile(output, bytes, asked, &written, nullptr) == 0) {
    error = static_cast<int>(GetLastError());
    // A write cancelled after it accepted some bytes made progress all the same.
    return error == ERROR_OPERATION_ABORTED && written > 0 ? static_cast<long>(written) : -1;
  }
  return static_cast<long>(written);
}

int systemClose(HANDLE output) noexcept {
  return CloseHandle(output) != 0 ? 0 : static_cast<int>(GetLastError());
}

int afterFailedWrite(HANDLE /*output*/, int error, bool& stuck) noexcept {
  // A synchronous WriteFile is never told to try later; it is cut short only
  // when another thread cancels it (CancelSynchronousIo), as a second break does.
  if (error == ERROR_OPERATION_ABORTED) {
    stuck = true;
    return 0;
  }
  return error;
}

}  // namespace symbols
