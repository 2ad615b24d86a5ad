#pragma once

#include <string>
#include <vector>

#include "console/output/console.h"
#include "tests/support/event_log.h"

namespace symbols::support {

// Keeps every output statement and its place; can make the n-th statement
// fail with a code, or meet a break, as a console that flushes each statement
// as it ends.
class CapturingConsole final : public Console {
 public:
  explicit CapturingConsole(EventLog* log = nullptr) : log_(log) {}

  // Statement `number` (counted from 1) and every later one report `errorCode`.
  // The failed statement's text still counts as written, as a real console
  // flushes it before the failure report.
  void failAtStatement(int number, int errorCode);
  // A break comes during statement `number`: it stops the run there, and the
  // run ends as interrupted.
  void breakAtStatement(int number);

  void clearScreen() override;
  void writeText(std::string_view text) override;
  void writeInteger(int value) override;
  void writeChar(char character) override;
  void endLine() override;
  [[nodiscard]] bool finishStatement(std::uint16_t place) override;
  [[nodiscard]] OutputEnd finishRun() override;
  OutputFault fault() const override { return fault_; }
  void reportFailure(std::string_view line) override;

  // All finished statements' text, in order.
  std::string text() const;
  const std::vector<std::string>& statements() const { return statements_; }
  const std::vector<std::uint16_t>& places() const { return places_; }
  const std::vector<std::string>& reports() const { return reports_; }
  int clearCount() const { return clearCount_; }
  int finishRunCount() const { return finishRunCount_; }
  // Text written after a statement that stopped the run (a failure or a
  // break), or not ended by a statement.
  bool wroteAfterFailure() const { return wroteAfterFailure_; }
  const std::string& unfinished() const { return pending_; }

 private:
  void note(const char* event);
  void collect(std::string_view bytes);

  EventLog* log_;
  int failingStatement_ = 0;
  int errorCode_ = 0;
  int breakingStatement_ = 0;
  bool stopped_ = false;  // a fault or a break stopped the run
  OutputFault fault_;
  bool wroteAfterFailure_ = false;
  int clearCount_ = 0;
  int finishRunCount_ = 0;
  std::string pending_;
  std::vector<std::string> statements_;
  std::vector<std::uint16_t> places_;
  std::vector<std::string> reports_;
};

}  // namespace symbols::support
