#include "console/output/write_all.h"

#include <windows.h>

#include <algorithm>

namespace symbols {

const int kZeroByteWriteError = ERROR_WRITE_FAULT;

long systemWrite(HANDLE output, const char* bytes, std::size_t size, int& error) noexcept {
  // WriteFile passes the bytes as they stand: no text-mode translation.
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(size, 0x7FFFFFFF));
  DWORD written = 0;
  if (WriteFile(output, bytes, asked, &written, nullptr) != 0) {
    return static_cast<long>(written);
  }
  // A write cancelled after it wrote some bytes made progress all the same.
  if (GetLastError() == ERROR_OPERATION_ABORTED && written > 0) {
    return static_cast<long>(written);
  }
  error = static_cast<int>(GetLastError());
  return -1;
}

int systemClose(HANDLE output) noexcept {
  return CloseHandle(output) != 0 ? 0 : static_cast<int>(GetLastError());
}

WriteErrorKind kindOfWriteError(int error) noexcept {
  // A synchronous WriteFile is never told to try later; it is interrupted only
  // when another thread cancels it (CancelSynchronousIo), as the break's
  // control routine does while the write waits.
  return error == ERROR_OPERATION_ABORTED ? WriteErrorKind::Interrupted : WriteErrorKind::Fatal;
}

bool hasRoom(HANDLE /*output*/) noexcept {
  return false;  // only a write that waits is cancelled
}

bool waitForRoom(HANDLE /*output*/) noexcept {
  return false;  // no handle here would block: WriteFile waits itself
}

}  // namespace symbols
