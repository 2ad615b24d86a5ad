#include "console/write_all.h"

#include <windows.h>

#include <algorithm>

namespace symbols {

WriteOutcome writeAll(OutputHandle output, std::string_view bytes) noexcept {
  WriteOutcome outcome;
  while (outcome.accepted < bytes.size()) {
    // WriteFile passes the bytes as they stand: no text-mode translation.
    const auto size =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - outcome.accepted, MAXDWORD));
    DWORD written = 0;
    if (WriteFile(output, bytes.data() + outcome.accepted, size, &written, nullptr) == 0) {
      outcome.error = static_cast<int>(GetLastError());
      return outcome;
    }
    if (written == 0) {
      outcome.error = ERROR_WRITE_FAULT;  // nothing taken and no reason given: retrying would spin
      return outcome;
    }
    outcome.accepted += written;
  }
  return outcome;
}

}  // namespace symbols
