#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace symbols {

// Where one buffered statement ends in the buffer, and its place.
struct StatementEnd {
  std::uint16_t end = 0;
  std::uint16_t place = 0;
};

// A statement as a failure report names it.
struct BufferedStatement {
  std::uint16_t place = 0;   // 0 for the statement still open: its place comes when it ends
  std::uint16_t number = 0;  // counted from 1 over the buffer's life
  bool open = false;         // not ended yet
};

// The bytes of a run's output statements, in fixed storage until they are
// flushed, and where each buffered statement ends, so that the statement that
// holds any buffered byte can be named. The bytes after the last end belong to
// the statement still open.
class StatementBuffer {
 public:
  StatementBuffer(std::span<char> bytes, std::span<StatementEnd> ends);

  // Copies as much of `text` as there is room for, and returns the rest.
  std::string_view append(std::string_view text);
  // Marks the end of the open statement, which is then ended; false, marking
  // nothing, when there is no room for another end.
  [[nodiscard]] bool endStatement(std::uint16_t place);

  // Every buffered byte, the open statement's too.
  std::string_view buffered() const { return {bytes_.data(), size_}; }
  // The buffered bytes of the ended statements.
  std::string_view ended() const;
  // Empties the buffer once it is flushed: the statements in it have gone.
  void clear();

  // The statement that holds buffered byte `index`, or the open statement
  // where `index` is past the ended ones.
  BufferedStatement holding(std::size_t index) const;
  // The statement ended last, flushed or not.
  BufferedStatement lastEnded() const { return {lastPlace_, endedCount(), false}; }

 private:
  std::uint16_t endedCount() const;

  std::span<char> bytes_;
  std::span<StatementEnd> ends_;
  std::size_t size_ = 0;          // the bytes buffered
  std::size_t endsBuffered_ = 0;  // the statements ended in the buffer
  std::size_t flushed_ = 0;       // the statements ended before those, and flushed
  std::uint16_t lastPlace_ = 0;
};

}  // namespace symbols
