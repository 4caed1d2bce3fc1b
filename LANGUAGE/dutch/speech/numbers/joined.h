// The joined text of a reader's words, measured and written without the
// FragmentList: the same word code that feeds the list feeds a counter, or
// a writer into a caller's buffer. For the texts that the per-triad tables
// of in_place.h do not cover: numbers that hold characters other than
// digits, and digit strings too long to be read from their value.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_JOINED_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_JOINED_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "speech/numbers/word.h"

namespace dutch::speech::numbers_internal {

// A target of BasicWordBatch that counts the joined characters: the ","
// in front of the first entry is not part of the text.
class JoinedLength {
 public:
  void AppendSeparated(std::u16string_view separated, std::size_t count) {
    if (count == 0) return;
    length_ += entries_ == 0 ? separated.size() - 1 : separated.size();
    entries_ += count;
  }
  std::size_t size() const { return entries_; }
  std::size_t length() const { return length_; }

 private:
  std::size_t length_ = 0;
  std::size_t entries_ = 0;
};

// A target of BasicWordBatch that writes the joined characters into a
// buffer that holds them all (measured first with JoinedLength).
class JoinedWriter {
 public:
  explicit JoinedWriter(char16_t* buffer) : at_(buffer) {}
  void AppendSeparated(std::u16string_view separated, std::size_t count) {
    if (count == 0) return;
    if (entries_ == 0) separated.remove_prefix(1);
    at_ = std::copy(separated.begin(), separated.end(), at_);
    entries_ += count;
  }
  std::size_t size() const { return entries_; }

 private:
  char16_t* at_;
  std::size_t entries_ = 0;
};

// The joined length of the words that `words(batch)` gives a WordBatch.
template <typename Words>
std::size_t JoinedLengthOf(Words words) {
  JoinedLength length;
  {
    BasicWordBatch<JoinedLength> batch(length);
    words(batch);
  }
  return length.length();
}

// Writes those words joined into `buffer`, which holds JoinedLengthOf(words)
// characters, and a terminator after them.
template <typename Words>
void WriteJoined(Words words, char16_t* buffer, std::size_t length) {
  JoinedWriter writer(buffer);
  {
    BasicWordBatch<JoinedWriter> batch(writer);
    words(batch);
  }
  buffer[length] = u'\0';
}

}  // namespace dutch::speech::numbers_internal

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_JOINED_H_
