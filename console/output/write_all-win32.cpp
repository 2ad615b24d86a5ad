#include "console/output/write_all.h"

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

FailedWrite afterFailedWrite(HANDLE /*output*/, int error) noexcept {
  // A synchronous WriteFile is never told to try later; it is cut short only
  // when another thread cancels it (CancelSynchronousIo), as the break's
  // control routine does while the write waits.
  if (error == ERROR_OPERATION_ABORTED) {
    return {0, true, true};
  }
  return {error};
}

}  // namespace symbols
