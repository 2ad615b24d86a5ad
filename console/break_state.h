#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

#include "console/output_handle.h"
#include "console/write_all.h"

namespace symbols {

// What Ctrl-Break writes after the run's text, and the status it ends with.
inline constexpr std::string_view kBreakEnding = "^C\r\n";
inline constexpr int kBreakExitStatus = 255;

// What a break needs to end the program the console's way at any moment: the
// ended statements the console holds and has not handed to the system yet,
// and whether a write of them is under way. The program keeps it in static
// storage, so that a break while the program exits still finds it. A break
// comes as a signal handler between any two instructions, or, on Windows, on
// a thread of its own while the run's thread is stopped: the fields it reads
// once the run goes on are lock-free atomics.
struct BreakState {
  // Set before breaks are handled, and not changed afterwards.
  OutputHandle output{};
  SystemWrite write = systemWrite;
  const char* bytes = nullptr;
  bool outputIsTerminal =
      false;  // the output is a terminal: each statement was handed over as it ended
  void (*endProgram)(int status) = nullptr;  // ends the process at once; null: no break is handled

  // The ended statements' bytes held, from bytes[0] on; stored after the bytes.
  std::atomic<std::size_t> endedBytes{0};
  // The console's write of what it holds is under way: how much of it the
  // system accepts, only the writer learns. A break then leaves the ending to it.
  std::atomic<bool> writing{false};
  std::atomic<bool> breakPending{false};
  // The terminal has already shown ^C for the pending break.
  std::atomic<bool> terminalShowedBreak{false};
  // A break is ending the program: any later one changes nothing, unless the
  // ending's write is stuck.
  std::atomic<bool> ending{false};
  // The run has failed and its report is due or written: the program ends
  // with the failure's code, and a break changes nothing.
  std::atomic<bool> failed{false};
  // The run is over and the output closed: a break writes nothing more.
  std::atomic<bool> outputClosed{false};
};

static_assert(std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// A break has come. True when it is this break's to end the program; false
// when it changes nothing: the run has failed, or an earlier break is ending
// the program already. Async-signal-safe.
[[nodiscard]] bool claimBreak(BreakState& state) noexcept;

// The claimed break. With a write under way it notes the break for the writer
// and returns; otherwise it writes the ended statements still held, then the
// ending (only CR LF where the terminal showed ^C already), and ends the
// program with status 255. Async-signal-safe.
void breakArrived(BreakState& state, bool terminalShowedBreak) noexcept;

// The writer's part of a pending break, once its write has returned: off a
// terminal the ended statements the system has not accepted yet, from byte
// `accepted` to byte `ended`, then the ending, and the end of the program. On a
// terminal, which showed the break after what it accepted, the rest of the
// statement is dropped. Async-signal-safe.
void endAtPendingBreak(BreakState& state, std::size_t accepted, std::size_t ended) noexcept;

}  // namespace symbols
