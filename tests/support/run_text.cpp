/*
 * Builds the text a run must write for a given row of symbols, and checks a whole or cut-off text
 * against it. runStatements is the one place that sets out the run, and expectedRunText joins its
 * pieces. checkRunText first reads the symbols back from the listing, whose content is random, and
 * tests their grouping; once the listing has ended, those symbols fix every later byte, so the
 * rest is compared with expectedRunText.
 */
#include "tests/support/run_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "tests/support/symbol_classes.h"

namespace symbols::support {

const std::string kStarRule(80, '*');
// 31 stars, 17 characters of title with its spaces and 32 stars make 80, the width of kStarRule.
const std::string kRowHeading = std::string(31, '*') + " Riadok simvoliv " + std::string(32, '*');
const std::string kFoundLine = "Slovo \"ONE\" znaideno!!!\r\n";
const std::string kNotFoundLine =
    std::string(15, '*') + "  Slovo \"ONE\" neznaideno!!! " + std::string(15, '*') + "\r\n";

namespace {

std::string listingEntry(char symbol) {
  return std::to_string(static_cast<int>(symbol)) + " ";
}

// Whether `partial` (fewer than three bytes) can start the entry of some symbol.
bool startsSomeEntry(std::string_view partial) {
  for (int code = 0; code < 128; ++code) {
    const char symbol = static_cast<char>(code);
    if (classOf(symbol) != SymbolClass::None && listingEntry(symbol).starts_with(partial)) {
      return true;
    }
  }
  return false;
}

// Consecutive groups differ in kind, so each run of one kind is one group.
std::string checkGroups(std::string_view symbols, bool listingComplete) {
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    // A change of class opens a new group: AAA00 gives the sizes 3 and 2.
    if (i == 0 || classOf(symbols[i]) != classOf(symbols[i - 1])) {
      sizes.push_back(0);
    }
    ++sizes.back();
  }
  for (std::size_t group = 0; group < sizes.size(); ++group) {
    // In an unfinished listing the last group may still grow, so it alone may hold fewer than 3
    // symbols.
    const bool lastOpen = !listingComplete && group + 1 == sizes.size();
    if (sizes[group] > 5 || (!lastOpen && sizes[group] < 3)) {
      return "group " + std::to_string(group + 1) + " holds " + std::to_string(sizes[group]) +
             " symbols";
    }
  }
  // Too many groups are wrong at any point, too few only once the listing has ended.
  if (sizes.size() > 49 || (listingComplete && sizes.size() < 10)) {
    return "the listing holds " + std::to_string(sizes.size()) + " groups";
  }
  return "";
}

}  // namespace

// Places 0x3 and 0x7 repeat for each symbol, so a row of 30 symbols gives 2 * 30 + 9 = 69
// statements.
std::vector<RunStatement> runStatements(std::string_view symbols) {
  std::vector<RunStatement> statements = {{0x1, "\r\n"}, {0x2, kStarRule + "\r\n"}};
  for (const char symbol : symbols) {
    statements.push_back({0x3, listingEntry(symbol)});
  }
  statements.insert(statements.end(), {{0x4, "\r\n"}, {0x5, "\r\n"}, {0x6, kRowHeading + "\r\n"}});
  for (const char symbol : symbols) {
    statements.push_back({0x7, std::string{symbol, ' '}});
  }
  const bool found = symbols.find("ONE") != std::string_view::npos;
  statements.insert(statements.end(), {{0x8, "\r\n"},
                                       {0x9, "\r\n"},
                                       {0xA, kStarRule + "\r\n"},
                                       {0xB, found ? kFoundLine : kNotFoundLine}});
  return statements;
}

std::string expectedRunText(std::string_view symbols) {
  std::string text;
  for (const RunStatement& statement : runStatements(symbols)) {
    text += statement.text;
  }
  return text;
}

std::string withoutAddedReturns(std::string bytes) {
  // Each round drops one return, so even several returns before a line feed shrink to a single
  // one.
  for (std::size_t at; (at = bytes.find("\r\r\n")) != std::string::npos;) {
    bytes.erase(at, 1);
  }
  return bytes;
}

RunTextCheck checkRunText(std::string_view bytes) {
  RunTextCheck check;
  const std::string header = "\r\n" + kStarRule + "\r\n";
  // A text shorter than the 84-byte header is compared only as far as it goes.
  const std::size_t headerSeen = std::min(bytes.size(), header.size());
  if (bytes.substr(0, headerSeen) != std::string_view(header).substr(0, headerSeen)) {
    check.problem = "the text does not begin with an empty line and the star rule";
    return check;
  }
  std::size_t at = header.size();
  bool partialEntry = false;
  // An entry starts with a digit, so a return here can only be the line end after the listing.
  while (at < bytes.size() && bytes[at] != '\r') {
    const std::string_view entry = bytes.substr(at, 3);
    if (entry.size() < 3) {
      if (!startsSomeEntry(entry)) {
        check.problem = "the listing ends in a broken entry at byte " + std::to_string(at);
      }
      at = bytes.size();
      partialEntry = true;
      break;
    }
    const int code = (entry[0] - '0') * 10 + (entry[1] - '0');
    const char symbol = static_cast<char>(code);
    // Writing the code out again catches what the arithmetic lets through. "66 " gives 6 * 10 + 6
    // = 66, and the entry for 66 is "66 " again, so it passes.
    if (classOf(symbol) == SymbolClass::None || listingEntry(symbol) != entry) {
      check.problem = "no symbol's code and space at byte " + std::to_string(at);
      return check;
    }
    check.symbols += symbol;
    at += 3;
  }
  check.listingComplete = at < bytes.size();
  check.problem = checkGroups(check.symbols, check.listingComplete);
  // Passing the check as if complete means at least 10 groups, with 3 to 5 symbols in the last one
  // too.
  check.listingMayHaveEnded = !check.listingComplete && !partialEntry &&
                              bytes.size() >= header.size() &&
                              checkGroups(check.symbols, true).empty();
  if (!check.problem.empty() || !check.listingComplete) {
    return check;
  }
  const std::string whole = expectedRunText(check.symbols);
  if (bytes.size() > whole.size() || whole.compare(0, bytes.size(), bytes) != 0) {
    // Both ends are given, so a text that only runs on too long is reported at the first byte past
    // the whole run.
    const auto mismatch = std::mismatch(bytes.begin(), bytes.end(), whole.begin(), whole.end());
    check.problem = "the text leaves the run its listing sets out at byte " +
                    std::to_string(mismatch.first - bytes.begin());
    return check;
  }
  check.complete = bytes.size() == whole.size();
  return check;
}

}  // namespace symbols::support
