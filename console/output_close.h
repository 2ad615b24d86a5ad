#pragma once

#include <atomic>
#include <string_view>

#include "console/output_handle.h"
#include "console/write_all.h"

namespace symbols {

// The end of the run's output, and the failure report that may follow it.
//
// After a complete run the output is closed and the close checked, so that an
// error the system reports only then (a network file system, a full quota) is
// still the run's. Once the close has been tried, whatever it returned, the
// output is never written again: a report then goes to the standard error.
// Before that a report goes to the output, and to the standard error only
// where the output refuses it. A report is written with SIGPIPE ignored, so
// that the program ends with the failure's code even where nobody reads it.
class OutputClose {
 public:
  // `closeCall` null leaves the output open. `closed` is set before the close is
  // tried, so that a break that comes during or after it writes nothing
  // more; it must outlive this object.
  OutputClose(OutputHandle output, OutputHandle reportFallback, SystemWrite writeCall,
              SystemClose closeCall, std::atomic<bool>& closed)
      : output_(output),
        reportFallback_(reportFallback),
        write_(writeCall),
        close_(closeCall),
        closed_(closed) {}

  // Closes the output, after a complete run: 0, or the system's error number.
  [[nodiscard]] int close();

  // Writes a failure report line where it may still go.
  void report(std::string_view line);

 private:
  OutputHandle output_;
  OutputHandle reportFallback_;
  SystemWrite write_;
  SystemClose close_;
  std::atomic<bool>& closed_;
};

}  // namespace symbols
