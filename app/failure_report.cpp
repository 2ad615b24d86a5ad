/*
 * Builds the failure message in a fixed buffer, each helper writing at a cursor and returning the
 * position after its last character.
 */
#include "app/failure_report.h"

#include <algorithm>
#include <cstdint>

namespace symbols {

namespace {

char* putText(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

// Needs a value below 1000; leading zeros stay, so 7 gives "007".
char* putDecimal3(char* out, unsigned value) {
  *out++ = static_cast<char>('0' + value / 100);
  *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

char* putHex4(char* out, std::uint16_t value) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    *out++ = kHexDigits[(value >> shift) & 0xF];
  }
  return out;
}

}  // namespace

// The pieces take 14+3+4+4+1+4+3 = 33 characters, exactly filling text_, so any change in wording
// must resize it.
FailureReport::FailureReport(const OutputFault& fault) {
  char* out = text_.data();
  out = putText(out, "Runtime error ");
  out = putDecimal3(out, static_cast<unsigned>(failureExitStatus(fault)));
  out = putText(out, " at ");
  out = putHex4(out, fault.place);
  out = putText(out, ":");
  out = putHex4(out, fault.statementNumber);
  putText(out, ".\r\n");
}

int failureExitStatus(const OutputFault& fault) {
  // The mask keeps the result within 0 to 255, so three digits suffice: 300 gives 44.
  return fault.errorCode & 0xFF;
}

}  // namespace symbols
