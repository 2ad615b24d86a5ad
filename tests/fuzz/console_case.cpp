#include "tests/fuzz/console_case.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "console/break/break_rules.h"
#include "console/output/output_console.h"
#include "tests/support/printers.h"
#include "tests/support/run_text.h"
#include "tests/support/scripted_breaks.h"

namespace symbols::support {

namespace {

// The input, read a byte at a time; 0 once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned next() { return at_ < size_ ? data_[at_++] : 0U; }
  unsigned below(std::size_t bound) { return next() % static_cast<unsigned>(bound); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// How every write call fails from a chosen byte of the output on.
enum class Failure { None, Refused, ZeroByteWrite, ReaderGone };
enum class BreakMoment { None, BeforeAStatementEnds, InsideAWrite, AfterTheRun };

// How a write call that writes nothing returns, when it does not fail.
enum class Interruption {
  InterruptedWithNoRoom,  // a signal interrupted it while it waited for room
  InterruptedWithRoom,    // a signal interrupted it as it began: the output has room
  WouldBlock,             // the descriptor was left non-blocking, and has room again
  WouldBlockWithNoRoom,   // the same with no room: a signal interrupts the wait for room
};

enum class CloseKind { Succeeds, Fails, None };

// One write call to the output, counted from the first.
struct Step {
  unsigned most = 255;  // the most bytes it writes; 0: it writes none, as `interruption`
  Interruption interruption = Interruption::InterruptedWithNoRoom;
};

// What a statement writes after its letters.
enum class Extra { None, Char, LineEnd, Integer };

struct Statement {
  std::string letters;
  Extra extra = Extra::None;
  int integer = 0;
  std::uint16_t place = 0;
};

struct Case {
  FlushPolicy flush = FlushPolicy::EachStatement;
  std::size_t storage = 1;
  std::size_t marks = 1;
  bool clearFirst = false;
  std::vector<Statement> statements;
  std::vector<Step> steps;  // the first calls; every later one writes up to 255 bytes
  Failure failure = Failure::None;
  std::size_t failAt = 0;
  BreakMoment moment = BreakMoment::None;
  std::size_t breakBefore = 0;  // the statement, for BeforeAStatementEnds
  bool beforeItsText = false;   // and the break comes before its text, not after
  int breakOnCall = 0;          // for InsideAWrite; calls count from 1
  int secondBreakOnCall = 0;    // one more break inside this call; 0: none
  bool terminalShowed = false;  // the terminal showed ^C for the break
  CloseKind close = CloseKind::Succeeds;
};

constexpr std::array<int, 7> kIntegers = {0, -7, 255, 32767, -32768, INT_MAX, INT_MIN};
constexpr char kExtraChar = '#';

// The fields come in the order they were added, so that an input kept from
// before a field was added still means what it meant: a used-up input reads
// 0, the field's old behaviour.
Case readCase(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  Case c;
  c.flush = in.below(2) == 0 ? FlushPolicy::EachStatement : FlushPolicy::WholeRun;
  c.storage = 1 + in.below(64);
  c.marks = 1 + in.below(8);
  const std::size_t count = in.below(41);
  std::size_t letters = 0;
  for (std::size_t index = 0; index < count; ++index) {
    Statement statement;
    statement.letters.resize(in.below(25));
    for (char& letter : statement.letters) {
      letter = static_cast<char>('a' + in.below(26));
    }
    letters += statement.letters.size();
    statement.place = static_cast<std::uint16_t>(1 + in.below(11));
    c.statements.push_back(std::move(statement));
  }
  for (unsigned call = in.below(16); call > 0; --call) {
    c.steps.push_back({in.below(4) == 0 ? 0U : 1 + in.below(64)});
  }
  c.failure = static_cast<Failure>(in.below(4));
  c.failAt = in.below(letters + 2);
  c.moment = static_cast<BreakMoment>(in.below(4));
  c.breakBefore = count == 0 ? 0 : in.below(count);
  c.breakOnCall = c.moment == BreakMoment::InsideAWrite ? 1 + static_cast<int>(in.below(40)) : 0;
  c.terminalShowed = in.below(2) == 1;
  for (Step& step : c.steps) {
    if (step.most == 0) {
      step.interruption = static_cast<Interruption>(in.below(4));
    }
  }
  c.secondBreakOnCall = static_cast<int>(in.below(41));
  c.close = static_cast<CloseKind>(in.below(3));
  c.beforeItsText = c.moment == BreakMoment::BeforeAStatementEnds && in.below(2) == 1;
  const unsigned pieces = in.below(4);
  c.clearFirst = (pieces & 2U) != 0;
  std::size_t extraBytes = c.clearFirst ? kScreenClearing.size() : 0;
  if ((pieces & 1U) != 0) {
    for (Statement& statement : c.statements) {
      const unsigned extra = in.below(3 + kIntegers.size());
      statement.extra = extra < 3 ? static_cast<Extra>(extra) : Extra::Integer;
      statement.integer = extra < 3 ? 0 : kIntegers[extra - 3];
      extraBytes += 11;  // at most
    }
  }
  // Past the letters, into the extras and the ending's four bytes.
  c.failAt += in.below(extraBytes + 5);
  return c;
}

std::string extraText(const Statement& statement) {
  switch (statement.extra) {
    case Extra::Char:
      return std::string(1, kExtraChar);
    case Extra::LineEnd:
      return std::string(kLineEnd);
    case Extra::Integer:
      return std::to_string(statement.integer);
    case Extra::None:
      break;
  }
  return "";
}

// The system under the console: what each write call to the output does, the
// bytes it took, the close, and the breaks, raised inside the calls the
// case names or by the run's driver.
class ScriptedSystem {
 public:
  enum class Result { Written, Interrupted, Refused };
  struct Call {
    Result result = Result::Written;
    std::size_t written = 0;
    Interruption interruption = Interruption::InterruptedWithNoRoom;
  };

  ScriptedSystem(const Case& c, ScriptedBreaks& breaks) : case_(c), breaks_(breaks) {}

  Call write(std::string_view offered) {
    offers_.emplace_back(offered);
    const auto call = static_cast<int>(offers_.size());
    if (call == case_.breakOnCall) {
      raiseBreak();
    }
    if (call == case_.secondBreakOnCall) {
      raiseBreak();
    }
    if (case_.failure != Failure::None && sink_.size() >= case_.failAt) {
      return {Result::Refused};
    }
    const Step step = step_ < case_.steps.size() ? case_.steps[step_++] : Step{};
    if (step.most == 0) {
      return {Result::Interrupted, 0, step.interruption};
    }
    std::size_t written = std::min<std::size_t>(offered.size(), step.most);
    if (case_.failure != Failure::None) {
      written = std::min(written, case_.failAt - sink_.size());
    }
    sink_.append(offered.substr(0, written));
    return {Result::Written, written};
  }

  // 0, or the error the close ends with.
  int close() {
    ++closes_;
    if (case_.moment == BreakMoment::AfterTheRun) {
      raiseBreak();
      raisedInClose_ = true;
    }
    return case_.close == CloseKind::Fails ? EIO : 0;
  }

  void raiseBreak() { ++breaks_.come; }

  int breaks() const { return breaks_.come; }
  bool raisedInClose() const { return raisedInClose_; }
  int closes() const { return closes_; }
  const std::string& sink() const { return sink_; }
  const std::vector<std::string>& offers() const { return offers_; }

 private:
  const Case& case_;
  std::string sink_;  // every byte written to the output
  std::vector<std::string> offers_;
  std::size_t step_ = 0;
  ScriptedBreaks& breaks_;
  int closes_ = 0;
  bool raisedInClose_ = false;
};

// Everything a run leaves that the rules decide.
struct Outcome {
  std::string output;
  std::vector<std::string> offers;  // what each write call was given
  OutputEnd end = OutputEnd::Complete;
  OutputFault fault;
  int stoppedAt = -1;  // the statement whose end stopped the run; -1: none did
  int closes = 0;
  int endingsBegun = 0;  // the ending's starts, each discarding the typed keys
};

// The error codes the system's failures become.
constexpr int kRefusedCode = 110;        // ENOSPC
constexpr int kZeroByteWriteCode = 112;  // a zero-byte write fails as EIO
constexpr int kReaderGoneCode = 113;     // EPIPE
constexpr int kFailedCloseCode = 112;    // EIO

int codeOf(Failure failure) {
  switch (failure) {
    case Failure::ZeroByteWrite:
      return kZeroByteWriteCode;
    case Failure::ReaderGone:
      return kReaderGoneCode;
    default:
      return kRefusedCode;
  }
}

// The console's output descriptor is real, since the console asks `poll`
// whether an interrupted call left it with no room: before such a call
// returns, the descriptor is made the write end of a pipe that nobody writes
// (room) or of one filled up that nobody reads (none). The pipes live as long
// as the process.
struct Outputs {
  int output = -1;
  int roomy = -1;
  int full = -1;
  bool outputIsFull = false;
  std::string problem;  // empty when the pipes are as described
};

bool closeOnExec(int fd) {
  return ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC) == 0;
}

bool hasRoom(int fd) {
  pollfd request{fd, POLLOUT, 0};
  return ::poll(&request, 1, 0) == 1;
}

Outputs openOutputs() {
  Outputs outputs;
  int roomy[2] = {-1, -1};
  int full[2] = {-1, -1};
  if (::pipe(roomy) != 0 || ::pipe(full) != 0) {
    outputs.problem = "no pipe for the console's output";
    return outputs;
  }
  for (const int fd : {roomy[0], roomy[1], full[0], full[1]}) {
    (void)closeOnExec(fd);
  }
  // Filled until it takes not even one byte more.
  (void)::fcntl(full[1], F_SETFL, ::fcntl(full[1], F_GETFL) | O_NONBLOCK);
  static const std::array<char, 4096> filler{};
  while (::write(full[1], filler.data(), filler.size()) > 0) {
  }
  while (::write(full[1], filler.data(), 1) > 0) {
  }
  outputs.roomy = roomy[1];
  outputs.full = full[1];
  outputs.output = ::fcntl(roomy[1], F_DUPFD_CLOEXEC, 0);
  if (outputs.output < 0 || !hasRoom(outputs.roomy) || hasRoom(outputs.full)) {
    outputs.problem = "no pipe with room and one without for the console's output";
  }
  return outputs;
}

Outputs& outputs() {
  static Outputs opened = openOutputs();
  return opened;
}

// Makes the output the pipe with room or the full one.
void pointOutputAt(bool full) {
  Outputs& fds = outputs();
  if (fds.outputIsFull != full) {
    ::dup2(full ? fds.full : fds.roomy, fds.output);
    (void)closeOnExec(fds.output);
    fds.outputIsFull = full;
  }
}

// Signals handled on the run's thread, by a handler that does nothing more.
std::atomic<unsigned> wakeUpsHandled{0};

// Interrupts the console's wait for room in a full pipe, which nothing else
// ends: a thread signals the run's thread again and again until the console's
// next call, so that whenever the wait begins, a signal comes during it. One
// signal at a time, so that none is merged with another, and the next call
// goes on only once every signal sent has been handled: none comes later. The
// signal is one nobody else sends.
class WaitInterrupter {
 public:
  // False when no handler could be set.
  bool start() {
    static const bool installed = [] {
      struct sigaction wakeUp {};
      wakeUp.sa_handler = [](int /*signal*/) { wakeUpsHandled.fetch_add(1); };
      sigemptyset(&wakeUp.sa_mask);
      sigset_t signals;
      sigemptyset(&signals);
      sigaddset(&signals, kSignal);
      return ::sigaction(kSignal, &wakeUp, nullptr) == 0 &&
             ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr) == 0;
    }();
    if (!installed) {
      return false;
    }
    stopping_ = false;
    sent_ = wakeUpsHandled.load();
    thread_ = std::thread([this, target = ::pthread_self()] {
      while (!stopping_) {
        if (wakeUpsHandled.load() == sent_ && ::pthread_kill(target, kSignal) == 0) {
          ++sent_;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
    });
    return true;
  }

  void stop() {
    if (thread_.joinable()) {
      stopping_ = true;
      thread_.join();
      while (wakeUpsHandled.load() != sent_) {
      }
    }
  }

 private:
  static constexpr int kSignal = SIGURG;  // ignored unless handled: nobody else reacts to it
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<unsigned> sent_{0};
};

WaitInterrupter waitInterrupter;

// The system the console's calls reach; one case at a time.
ScriptedSystem* runningSystem = nullptr;
Failure runningFailure = Failure::None;
int strayWrites = 0;  // to anything but the output
bool noInterrupter = false;

long scriptedWrite(OutputHandle output, const char* bytes, std::size_t size, int& error) noexcept {
  waitInterrupter.stop();
  if (output != outputs().output || runningSystem == nullptr) {
    ++strayWrites;
    return static_cast<long>(size);
  }
  const ScriptedSystem::Call call = runningSystem->write(std::string_view(bytes, size));
  switch (call.result) {
    case ScriptedSystem::Result::Written:
      return static_cast<long>(call.written);
    case ScriptedSystem::Result::Interrupted: {
      const bool waits = call.interruption == Interruption::WouldBlockWithNoRoom;
      pointOutputAt(waits || call.interruption == Interruption::InterruptedWithNoRoom);
      if (waits && !waitInterrupter.start()) {
        noInterrupter = true;
        pointOutputAt(false);  // a wait for room in the full pipe would never end
      }
      error = waits || call.interruption == Interruption::WouldBlock ? EAGAIN : EINTR;
      return -1;
    }
    case ScriptedSystem::Result::Refused:
      break;
  }
  switch (runningFailure) {
    case Failure::ZeroByteWrite:
      return 0;
    case Failure::ReaderGone:
      error = EPIPE;
      return -1;
    default:
      error = ENOSPC;
      return -1;
  }
}

int scriptedClose(OutputHandle /*output*/) noexcept {
  waitInterrupter.stop();
  return runningSystem->close();
}

// The console over the scripted system, driven as the run drives it: it stops
// at the first statement that says so, then finishes the run.
Outcome runConsole(const Case& c, std::string& problem) {
  ScriptedBreaks breaks;
  breaks.caretCShown = c.terminalShowed;
  ScriptedSystem system(c, breaks);
  runningSystem = &system;
  runningFailure = c.failure;
  strayWrites = 0;
  noInterrupter = false;
  std::vector<char> storage(c.storage);
  std::vector<StatementEnd> marks(c.marks);
  OutputConsole::Setup setup;
  setup.output = outputs().output;
  setup.reportFallback = -1;
  setup.flush = c.flush;
  setup.clearingSequence = c.clearFirst ? kScreenClearing : std::string_view();
  setup.write = scriptedWrite;
  setup.close = c.close == CloseKind::None ? nullptr : scriptedClose;
  OutputConsole console(setup, storage, marks, &breaks);

  Outcome outcome;
  if (c.clearFirst) {
    console.clearScreen();
  }
  for (std::size_t index = 0; index < c.statements.size(); ++index) {
    const Statement& statement = c.statements[index];
    const bool breakHere = c.moment == BreakMoment::BeforeAStatementEnds && index == c.breakBefore;
    if (breakHere && c.beforeItsText) {
      system.raiseBreak();
    }
    console.writeText(statement.letters);
    switch (statement.extra) {
      case Extra::Char:
        console.writeChar(kExtraChar);
        break;
      case Extra::LineEnd:
        console.endLine();
        break;
      case Extra::Integer:
        console.writeInteger(statement.integer);
        break;
      case Extra::None:
        break;
    }
    if (breakHere && !c.beforeItsText) {
      system.raiseBreak();
    }
    if (!console.finishStatement(statement.place)) {
      outcome.stoppedAt = static_cast<int>(index);
      break;
    }
  }
  outcome.end = console.finishRun();
  waitInterrupter.stop();
  if (c.moment == BreakMoment::AfterTheRun && !system.raisedInClose()) {
    system.raiseBreak();  // nothing looks any more
  }
  outcome.output = system.sink();
  outcome.offers = system.offers();
  outcome.fault = console.fault();
  outcome.closes = system.closes();
  outcome.endingsBegun = breaks.discards;
  if (breaks.wakeUpsStarted != breaks.discards) {
    problem = "the ending's waits were not woken up once, as its keys were discarded";
  }
  if (breaks.wakingUp) {
    problem = "the ending's wake-ups still run after the run's end";
  }
  if (breaks.discards > 0 && breaks.askedFor != outputs().output) {
    problem = "the terminal asked about was another handle than the output";
  }
  if (noInterrupter) {
    problem = "no signal handler to interrupt a wait for room";
  }
  if (strayWrites != 0) {
    problem = "the console wrote to another handle than the output";
  }
  runningSystem = nullptr;
  return outcome;
}

// The console's rules, over the whole text of the run rather than storage:
// - Text is buffered until it no longer fits: when the storage is full and
//   another byte comes, everything buffered is flushed. A statement that ends
//   when the statements' storage is full first flushes what is buffered.
//   Flushed a statement at a time, each statement goes as it ends; else all
//   that is buffered goes when the run ends.
// - Each flush is written until the system has taken all of it. Once a break
//   has come, a call that leaves part of it unwritten (an interrupted call, a
//   partial write) stops it. A break is also seen as a statement ends (after
//   its end is marked) and after the run's last flush. The run stops there.
// - After a break: what the ended statements still have unwritten, then ^C
//   and a line end (the line end alone where the terminal showed ^C), then
//   the close. Flushed a statement at a time, a statement a break left partly
//   written stays so. These writes go on through later breaks, until a
//   second break has come and a call is interrupted with no room: then
//   nothing more is written, not even the close.
// - A refusal is the run's failure, whichever break comes: reported for the
//   statement of the first refused byte; in the ^C or the close, for the last
//   ended statement. Nothing is written after it.
class Model {
 public:
  explicit Model(const Case& c) : case_(c), system_(c, breaks_) {
    whole_ = c.clearFirst ? std::string(kScreenClearing) : std::string();
    for (const Statement& statement : c.statements) {
      starts_.push_back(whole_.size());
      whole_ += statement.letters + extraText(statement);
      ends_.push_back(whole_.size());
    }
  }

  Outcome run() {
    if (case_.clearFirst) {
      collect(kScreenClearing.size());
    }
    for (std::size_t index = 0; index < case_.statements.size(); ++index) {
      const bool breakHere =
          case_.moment == BreakMoment::BeforeAStatementEnds && index == case_.breakBefore;
      if (breakHere && case_.beforeItsText) {
        system_.raiseBreak();
      }
      collect(ends_[index] - starts_[index]);
      if (breakHere && !case_.beforeItsText) {
        system_.raiseBreak();
      }
      if (!finishStatement(index)) {
        outcome_.stoppedAt = static_cast<int>(index);
        break;
      }
    }
    finishRun();
    outcome_.output = system_.sink();
    outcome_.offers = system_.offers();
    outcome_.closes = system_.closes();
    return outcome_;
  }

 private:
  enum class State { Running, AtBreak, Failed };
  enum class Rule { TheRun, TheEnding };
  enum class Written { All, Refused, Stopped };

  bool running() const { return state_ == State::Running; }

  void collect(std::size_t count) {
    for (; count > 0 && running(); --count) {
      if (collected_ - bufferedFrom_ == case_.storage) {
        flush();
      }
      if (running()) {
        ++collected_;
      }
    }
  }

  bool finishStatement(std::size_t index) {
    if (running() && bufferedEnds_ == case_.marks) {
      flush();
    }
    if (running()) {
      ++bufferedEnds_;
      ended_ = index + 1;
      if (system_.breaks() > 0) {
        state_ = State::AtBreak;
      } else if (case_.flush == FlushPolicy::EachStatement) {
        flush();
      }
    }
    return running();
  }

  void finishRun() {
    if (running()) {
      flush();
    }
    if (running() && system_.breaks() > 0) {
      state_ = State::AtBreak;
    }
    if (running()) {
      close();
    } else if (state_ == State::AtBreak) {
      endAtBreak();
    }
    if (state_ == State::Failed) {
      outcome_.end = OutputEnd::Failed;
    } else {
      outcome_.end = running() ? OutputEnd::Complete : OutputEnd::Interrupted;
    }
  }

  void flush() {
    if (collected_ > bufferedFrom_) {
      std::size_t written = 0;
      const std::string_view buffered =
          std::string_view(whole_).substr(bufferedFrom_, collected_ - bufferedFrom_);
      switch (write(buffered, Rule::TheRun, written)) {
        case Written::Refused:
          failAtByte(bufferedFrom_ + written);
          return;
        case Written::Stopped:
          state_ = State::AtBreak;
          stoppedByBreak_ = true;
          return;
        case Written::All:
          break;
      }
    }
    bufferedFrom_ = collected_;
    bufferedEnds_ = 0;
  }

  void endAtBreak() {
    ++outcome_.endingsBegun;
    const std::size_t endedEnd = ended_ == 0 ? 0 : ends_[ended_ - 1];
    const std::size_t written = system_.sink().size();
    std::string_view rest;
    const bool partStays = case_.flush == FlushPolicy::EachStatement && stoppedByBreak_;
    if (!partStays && written < endedEnd) {
      rest = std::string_view(whole_).substr(written, endedEnd - written);
    }
    std::size_t restWritten = 0;
    switch (write(rest, Rule::TheEnding, restWritten)) {
      case Written::Refused:
        failAtByte(written + restWritten);
        return;
      case Written::Stopped:
        return;
      case Written::All:
        break;
    }
    std::size_t endingWritten = 0;
    switch (write(case_.terminalShowed ? kLineEnd : kBreakEnding, Rule::TheEnding, endingWritten)) {
      case Written::Refused:
        failAtLastStatement(codeOf(case_.failure));
        return;
      case Written::Stopped:
        return;
      case Written::All:
        break;
    }
    close();
  }

  Written write(std::string_view bytes, Rule rule, std::size_t& written) {
    while (written < bytes.size()) {
      const ScriptedSystem::Call call = system_.write(bytes.substr(written));
      if (call.result == ScriptedSystem::Result::Refused) {
        return Written::Refused;
      }
      written += call.written;
      const bool interrupted = call.result == ScriptedSystem::Result::Interrupted &&
                               call.interruption != Interruption::WouldBlock;
      const bool noRoom = interrupted && call.interruption != Interruption::InterruptedWithRoom;
      const bool stops = rule == Rule::TheRun
                             ? system_.breaks() > 0 && (interrupted || written < bytes.size())
                             : system_.breaks() > 1 && noRoom;
      if (stops) {
        return Written::Stopped;
      }
    }
    return Written::All;
  }

  void close() {
    if (case_.close != CloseKind::None && system_.close() != 0) {
      failAtLastStatement(kFailedCloseCode);
    }
  }

  // The statement of the byte: the first that ends past it, or, past every
  // end, the statement that never ended, which has no place.
  void failAtByte(std::size_t byte) {
    state_ = State::Failed;
    const auto statement = static_cast<std::size_t>(
        std::upper_bound(ends_.begin(), ends_.end(), byte) - ends_.begin());
    outcome_.fault = {
        codeOf(case_.failure),
        statement < ends_.size() ? case_.statements[statement].place : std::uint16_t{0},
        static_cast<std::uint16_t>(statement + 1)};
  }

  void failAtLastStatement(int code) {
    state_ = State::Failed;
    outcome_.fault = {code, ended_ == 0 ? std::uint16_t{0} : case_.statements[ended_ - 1].place,
                      static_cast<std::uint16_t>(ended_)};
  }

  const Case& case_;
  ScriptedBreaks breaks_;  // the model's own count, raised as the case says
  ScriptedSystem system_;
  std::string whole_;  // every byte the run gives the console, in order
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> ends_;
  State state_ = State::Running;
  std::size_t collected_ = 0;     // the bytes of the whole text given so far
  std::size_t bufferedFrom_ = 0;  // the first not yet flushed whole
  std::size_t bufferedEnds_ = 0;  // statements ended since then
  std::size_t ended_ = 0;         // statements ended
  bool stoppedByBreak_ = false;   // a break stopped a flush of the run partly written
  Outcome outcome_;
};

std::string shown(std::string_view bytes) {
  std::string text = "\"";
  for (const char byte : bytes) {
    if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\n') {
      text += "\\n";
    } else if (byte == '\x1b') {
      text += "\\e";
    } else {
      text += byte;
    }
  }
  return text + "\"";
}

std::string shown(const OutputFault& fault) {
  return "code " + std::to_string(fault.errorCode) + " at place " + std::to_string(fault.place) +
         ", statement " + std::to_string(fault.statementNumber);
}

std::string shown(const std::vector<std::string>& offers) {
  std::string text;
  for (const std::string& offer : offers) {
    text += (text.empty() ? "" : " ") + shown(offer);
  }
  return "[" + text + "]";
}

std::string describe(const Case& c) {
  std::string text = c.flush == FlushPolicy::EachStatement ? "each statement flushed"
                                                           : "the whole run flushed at once";
  text += "; storage " + std::to_string(c.storage) + " bytes, " + std::to_string(c.marks) +
          " statement ends";
  if (c.clearFirst) {
    text += "; the screen cleared first";
  }
  text += "; statements (letters, extra, place):";
  for (const Statement& statement : c.statements) {
    text += " " + std::to_string(statement.letters.size()) + shown(extraText(statement)) + "@" +
            std::to_string(statement.place);
  }
  text += "; write calls:";
  for (const Step& step : c.steps) {
    if (step.most != 0) {
      text += " " + std::to_string(step.most);
    } else {
      static const std::array<const char*, 4> interruptions = {
          " interrupted-no-room", " interrupted-room", " would-block", " would-block-no-room"};
      text += interruptions.at(static_cast<std::size_t>(step.interruption));
    }
  }
  text += " then all";
  static const std::array<const char*, 4> failures = {"", "refused", "zero-byte write",
                                                      "reader gone"};
  if (c.failure != Failure::None) {
    text += "; from byte " + std::to_string(c.failAt) + " every call fails (" +
            failures.at(static_cast<std::size_t>(c.failure)) + ")";
  }
  switch (c.moment) {
    case BreakMoment::BeforeAStatementEnds:
      text += "; a break before statement " + std::to_string(c.breakBefore + 1) +
              (c.beforeItsText ? " is written" : " ends");
      break;
    case BreakMoment::InsideAWrite:
      text += "; a break inside write call " + std::to_string(c.breakOnCall);
      break;
    case BreakMoment::AfterTheRun:
      text += "; a break in the close, or after the run";
      break;
    case BreakMoment::None:
      break;
  }
  if (c.secondBreakOnCall != 0) {
    text += "; another break inside write call " + std::to_string(c.secondBreakOnCall);
  }
  if (c.terminalShowed) {
    text += "; the terminal showed ^C";
  }
  if (c.close != CloseKind::Succeeds) {
    text += c.close == CloseKind::Fails ? "; the close fails" : "; no close";
  }
  return text;
}

std::string compare(const Outcome& expected, const Outcome& actual) {
  if (actual.output != expected.output) {
    return "the output is " + shown(actual.output) + ", not " + shown(expected.output);
  }
  if (actual.end != expected.end) {
    return "the output ended " + std::string(outputEndName(actual.end)) + ", not " +
           outputEndName(expected.end);
  }
  if (actual.fault.errorCode != expected.fault.errorCode ||
      actual.fault.place != expected.fault.place ||
      actual.fault.statementNumber != expected.fault.statementNumber) {
    return "the fault is " + shown(actual.fault) + ", not " + shown(expected.fault);
  }
  if (actual.stoppedAt != expected.stoppedAt) {
    return "the run stopped at statement " + std::to_string(actual.stoppedAt + 1) + ", not " +
           std::to_string(expected.stoppedAt + 1) + " (0: none)";
  }
  if (actual.closes != expected.closes) {
    return "the output was closed " + std::to_string(actual.closes) + " times, not " +
           std::to_string(expected.closes);
  }
  if (actual.endingsBegun != expected.endingsBegun) {
    return "the ending began " + std::to_string(actual.endingsBegun) + " times, not " +
           std::to_string(expected.endingsBegun);
  }
  if (actual.offers != expected.offers) {
    return "the write calls were given " + shown(actual.offers) + ", not " + shown(expected.offers);
  }
  return "";
}

}  // namespace

std::string checkConsoleCase(const std::uint8_t* data, std::size_t size) {
  if (!outputs().problem.empty()) {
    return outputs().problem;
  }
  const Case c = readCase(data, size);
  std::string problem;
  const Outcome actual = runConsole(c, problem);
  if (problem.empty()) {
    problem = compare(Model(c).run(), actual);
  }
  return problem.empty() ? "" : problem + "; the case: " + describe(c);
}

}  // namespace symbols::support
