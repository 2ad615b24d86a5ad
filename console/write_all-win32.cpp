#include "console/write_all.h"

#include <windows.h>

#include <algorithm>

namespace symbols {

long systemWrite(HANDLE output, const char* bytes, std::size_t size, int& error) noexcept {
  // WriteFile passes the bytes as they stand: no text-mode translation.
  const auto asked = static_cast<DWORD>(std::min<std::size_t>(size, 0x7FFFFFFF));
  DWORD written = 0;
  if (WriteFile(output, bytes, asked, &written, nullptr) == 0) {
    error = static_cast<int>(GetLastError());
    return -1;
  }
  return static_cast<long>(written);
}

int systemClose(HANDLE output) noexcept {
  return CloseHandle(output) != 0 ? 0 : static_cast<int>(GetLastError());
}

WriteOutcome writeAll(HANDLE output, std::string_view bytes, SystemWrite write,
                      const std::atomic<bool>* stop) noexcept {
  WriteOutcome outcome;
  while (outcome.accepted < bytes.size()) {
    if (stop != nullptr && stop->load()) {
      outcome.stopped = true;
      return outcome;
    }
    int error = 0;
    const long written =
        write(output, bytes.data() + outcome.accepted, bytes.size() - outcome.accepted, error);
    if (written > 0) {
      outcome.accepted += static_cast<std::size_t>(written);
      continue;
    }
    // Nothing taken and no reason given: retrying would spin.
    outcome.error = written == 0 ? static_cast<int>(ERROR_WRITE_FAULT) : error;
    return outcome;
  }
  return outcome;
}

}  // namespace symbols
