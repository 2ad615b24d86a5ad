#pragma once

namespace symbols::support {

// The three classes a run's symbols come in, and none for any other byte.
enum class SymbolClass { Letter, Digit, Sign, None };

// A to Y are letters, 0 to 8 digits, '*' and '+' signs.
constexpr SymbolClass classOf(char symbol) {
  if (symbol >= 'A' && symbol <= 'Y') {
    return SymbolClass::Letter;
  }
  if (symbol >= '0' && symbol <= '8') {
    return SymbolClass::Digit;
  }
  if (symbol == '*' || symbol == '+') {
    return SymbolClass::Sign;
  }
  return SymbolClass::None;
}

// The first symbol of a class: a symbol's draw is its distance from it.
constexpr char firstOf(SymbolClass symbolClass) {
  switch (symbolClass) {
    case SymbolClass::Letter:
      return 'A';
    case SymbolClass::Digit:
      return '0';
    default:
      return '*';
  }
}

}  // namespace symbols::support
