/*
 * Turns the run's output statements into console calls: the text goes first, then check ends the
 * statement under its place number. Clearing the screen and reporting a failure end no statement.
 */
#include "exercise/run_output.h"

namespace symbols {

void RunOutput::beginScreen() {
  console_.clearScreen();
}

bool RunOutput::line(std::string_view text, StatementPlace place) {
  console_.writeText(text);
  console_.endLine();
  return check(place);
}

// Number and space form one statement: code 65 goes out as "65 ".
bool RunOutput::listedCode(std::int16_t code) {
  console_.writeInteger(code);
  console_.writeChar(' ');
  return check(StatementPlace::ListedCode);
}

bool RunOutput::rowSymbol(char symbol) {
  console_.writeChar(symbol);
  console_.writeChar(' ');
  return check(StatementPlace::RowSymbol);
}

OutputEnd RunOutput::finish() {
  return console_.finishRun();
}

OutputFault RunOutput::fault() const {
  return console_.fault();
}

void RunOutput::report(std::string_view line) {
  console_.reportFailure(line);
}

bool RunOutput::check(StatementPlace place) {
  return console_.finishStatement(static_cast<std::uint16_t>(place));
}

}  // namespace symbols
