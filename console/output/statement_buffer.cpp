/*
 * Collects statement text in storage the caller owns, with the offset just past each ended
 * statement. When bytes or ends run out, the return value says so, and the caller flushes and then
 * calls clear.
 */
#include "console/output/statement_buffer.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace symbols {

StatementBuffer::StatementBuffer(std::span<char> bytes, std::span<StatementEnd> ends)
    : bytes_(bytes), ends_(ends) {
  assert(!bytes.empty() && !ends.empty());
  assert(bytes.size() <= std::numeric_limits<std::uint16_t>::max());
}

std::string_view StatementBuffer::append(std::string_view text) {
  const std::size_t copied = std::min(text.size(), bytes_.size() - size_);
  // The common case is a few bytes: a plain loop, no call.
  for (std::size_t index = 0; index < copied; ++index) {
    bytes_[size_ + index] = text[index];
  }
  size_ += copied;
  return text.substr(copied);
}

bool StatementBuffer::endStatement(std::uint16_t place) {
  if (endsBuffered_ == ends_.size()) {
    return false;
  }
  // The constructor's limit on the storage keeps size_ within 16 bits, so the cast loses nothing.
  ends_[endsBuffered_++] = StatementEnd{static_cast<std::uint16_t>(size_), place};
  lastPlace_ = place;
  return true;
}

std::string_view StatementBuffer::ended() const {
  const std::size_t end = endsBuffered_ == 0 ? 0 : ends_[endsBuffered_ - 1].end;
  return {bytes_.data(), end};
}

void StatementBuffer::clear() {
  // Only ended statements are counted, so an open one keeps its number across the flush though its
  // bytes go.
  flushed_ += endsBuffered_;
  endsBuffered_ = 0;
  size_ = 0;
}

BufferedStatement StatementBuffer::holding(std::size_t index) const {
  for (std::size_t statement = 0; statement < endsBuffered_; ++statement) {
    // Ends are exclusive: with ends 3 and 8, index 3 belongs to the second statement.
    if (ends_[statement].end > index) {
      return {ends_[statement].place, static_cast<std::uint16_t>(flushed_ + statement + 1), false};
    }
  }
  return {0, static_cast<std::uint16_t>(endedCount() + 1), true};
}

std::uint16_t StatementBuffer::endedCount() const {
  return static_cast<std::uint16_t>(flushed_ + endsBuffered_);
}

}  // namespace symbols
