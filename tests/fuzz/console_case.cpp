#include "tests/fuzz/console_case.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <string_view>
#include <vector>

#include "app/failure_report.h"
#include "console/output/output_console.h"

namespace symbols::testing {

namespace {

// The input, read a byte at a time; 0 once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned next() { return at_ < size_ ? data_[at_++] : 0U; }
  unsigned below(unsigned bound) { return next() % bound; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

enum class Failure { None, Refused, TakesNothing, ReaderGone };
enum class BreakMoment { None, BeforeAStatementEnds, InsideAWrite, AfterTheRun };

// What the fake system does; one case at a time, so plain statics.
struct FakeSystem {
  std::string sink;             // every byte the system accepted
  std::vector<unsigned> steps;  // per write call: 0 interrupted, else the most it takes
  std::size_t step = 0;
  std::size_t failAt = 0;  // the byte from which on every write fails
  Failure failure = Failure::None;
  int breakOnCall = 0;  // the write call a break comes inside; 0: none
  int calls = 0;
  bool breakCame = false;
  bool breakChangedNothing = false;  // it came after the run had failed
  bool breakInThisCall = false;
  // An interrupted call in the ending's writes is a later break that finds
  // the ending stuck: the program ends at once, with what the system accepted.
  bool endedStuck = false;
  std::size_t sinkWhenStuck = 0;
  std::size_t sinkAtBreak = 0;  // what the system had accepted once the break came
  bool terminalShowed = false;
  BreakState* state = nullptr;
  std::jmp_buf ended{};
  int endStatus = -1;
  // How far the run has gone when a break comes: the statements that have
  // ended, and the one being written or ended.
  std::size_t done = 0;
};

FakeSystem fake;

// What the fake system does with one write call.
long systemTakes(const char* bytes, std::size_t size, int& error) noexcept {
  if (fake.failure != Failure::None && fake.sink.size() >= fake.failAt) {
    switch (fake.failure) {
      case Failure::TakesNothing:
        return 0;
      case Failure::ReaderGone:
        error = EPIPE;
        return -1;
      default:
        error = ENOSPC;
        return -1;
    }
  }
  const unsigned most = fake.step < fake.steps.size() ? fake.steps[fake.step++] : 255U;
  if (most == 0) {
    if (fake.state->ending.load() && !fake.state->writing.load() && !fake.endedStuck) {
      fake.endedStuck = true;
      fake.sinkWhenStuck = fake.sink.size();
    }
    error = EINTR;
    return -1;
  }
  std::size_t accepted = std::min<std::size_t>(size, most);
  if (fake.failure != Failure::None) {
    accepted = std::min(accepted, fake.failAt - fake.sink.size());
  }
  fake.sink.append(bytes, accepted);
  return static_cast<long>(accepted);
}

void breakComes(BreakState& state) {
  fake.breakCame = true;
  if (claimBreak(state)) {
    breakArrived(state, fake.terminalShowed);
  } else {
    fake.breakChangedNothing = true;
  }
}

long fakeWrite(int /*output*/, const char* bytes, std::size_t size, int& error) noexcept {
  ++fake.calls;
  fake.breakInThisCall = fake.calls == fake.breakOnCall && fake.state->writing.load();
  if (fake.breakInThisCall) {
    breakComes(*fake.state);
  }
  const long result = systemTakes(bytes, size, error);
  if (fake.breakInThisCall) {
    fake.sinkAtBreak = fake.sink.size();
  }
  return result;
}

int fakeClose(int /*output*/) noexcept {
  return 0;
}

[[noreturn]] void endProgram(int status) {
  fake.endStatus = status;
  std::longjmp(fake.ended, 1);
}

// The run, until its end or the break's end of the program. Everything it
// changes lives in `fake`, out of reach of the jump back.
int drive(OutputConsole& console, BreakState& state, const std::vector<std::string>& texts,
          const std::vector<std::uint16_t>& places, BreakMoment moment, std::size_t breakBefore) {
  if (setjmp(fake.ended) != 0) {
    return fake.endStatus;
  }
  for (; fake.done < texts.size(); ++fake.done) {
    console.writeText(texts[fake.done]);
    if (moment == BreakMoment::BeforeAStatementEnds && fake.done == breakBefore) {
      fake.sinkAtBreak = fake.sink.size();
      breakComes(state);
    }
    (void)console.finishStatement(places[fake.done]);
  }
  const int status = console.finishRun();
  if (moment == BreakMoment::AfterTheRun) {
    breakComes(state);
  }
  return status;
}

int codeOf(Failure failure) {
  switch (failure) {
    case Failure::TakesNothing:
      return 112;
    case Failure::ReaderGone:
      return 113;
    default:
      return 110;
  }
}

}  // namespace

std::string checkConsoleCase(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const HandOver handOver = in.below(2) == 0 ? HandOver::EachStatement : HandOver::WholeRun;
  std::vector<char> storage(1 + in.below(64));
  std::vector<StatementEnd> marks(1 + in.below(8));
  const std::size_t count = in.below(41);
  std::vector<std::string> texts;
  std::vector<std::uint16_t> places;
  std::vector<std::size_t> ends;  // where each statement ends in the whole text
  std::string whole;
  for (std::size_t index = 0; index < count; ++index) {
    std::string text(in.below(25), '\0');
    for (char& byte : text) {
      byte = static_cast<char>('a' + in.below(26));
    }
    whole += text;
    ends.push_back(whole.size());
    texts.push_back(std::move(text));
    places.push_back(static_cast<std::uint16_t>(1 + in.below(11)));
  }
  fake = FakeSystem{};
  for (unsigned call = in.below(16); call > 0; --call) {
    fake.steps.push_back(in.below(4) == 0 ? 0U : 1 + in.below(64));
  }
  fake.failure = static_cast<Failure>(in.below(4));
  fake.failAt = in.below(static_cast<unsigned>(whole.size()) + 2);
  const auto moment = static_cast<BreakMoment>(in.below(4));
  const std::size_t breakBefore = count == 0 ? 0 : in.below(static_cast<unsigned>(count));
  fake.breakOnCall = moment == BreakMoment::InsideAWrite ? 1 + static_cast<int>(in.below(40)) : 0;
  fake.terminalShowed = in.below(2) == 1;

  BreakState state;
  state.endProgram = endProgram;
  fake.state = &state;
  // No descriptor at all, which is never ready to take more: every write cut
  // short is a stuck one.
  OutputConsole console({-1, -1, handOver, ScreenClearing::None, fakeWrite, fakeClose}, storage,
                        marks, state);
  fake.done = 0;
  const int status = drive(console, state, texts, places, moment, breakBefore);
  const std::size_t done = fake.done;

  const bool failing = fake.failure != Failure::None && fake.failAt < whole.size();
  if (!fake.breakCame || fake.breakChangedNothing) {
    // The system takes the text up to the first byte it refuses, and the
    // statement that holds that byte is the one reported.
    const std::string expected = failing ? whole.substr(0, fake.failAt) : whole;
    if (fake.sink != expected) {
      return "the output is not the run up to the first refused byte";
    }
    if (!failing) {
      return status == 0 ? "" : "a complete run failed";
    }
    const auto holder = static_cast<std::size_t>(
        std::upper_bound(ends.begin(), ends.end(), fake.failAt) - ends.begin());
    const OutputFault expectedFault{codeOf(fake.failure), places[holder],
                                    static_cast<std::uint16_t>(holder + 1)};
    if (status != expectedFault.errorCode ||
        FailureReport(console.fault()).text() != FailureReport(expectedFault).text()) {
      return "the report names another statement than the one holding the refused byte";
    }
    return "";
  }

  if (status != kBreakExitStatus) {
    return "a break did not end the program with 255";
  }
  // Every statement that had ended reaches the output once, in order. Of the
  // one being written or ended: off a terminal what the system had accepted
  // of it; on a terminal, which shows the break after it, what the system had
  // accepted of the statement under way, and nothing of later ones. Then the
  // ending; after the run nothing follows. A refusal cuts all of it at its
  // byte.
  const bool afterTheRun = moment == BreakMoment::AfterTheRun;
  const std::size_t ended = done == 0 ? 0 : ends[std::min(done, count) - 1];
  std::size_t shown = whole.size();
  if (!afterTheRun) {
    shown =
        handOver == HandOver::EachStatement ? fake.sinkAtBreak : std::max(ended, fake.sinkAtBreak);
  }
  const std::string_view ending =
      afterTheRun ? "" : (fake.terminalShowed ? std::string_view("\r\n") : kBreakEnding);
  std::string expected = whole.substr(0, shown) + std::string(ending);
  if (fake.failure != Failure::None && fake.failAt < expected.size()) {
    expected.resize(fake.failAt);
  }
  if (fake.endedStuck) {
    expected.resize(std::min(expected.size(), fake.sinkWhenStuck));
  }
  return fake.sink == expected
             ? ""
             : "the output after a break is not the ended statements, once, then the ending";
}

}  // namespace symbols::testing
