// The joined text of a reader's words, measured and written without the
// FragmentList: the same word code that feeds the list feeds a counter, or
// a writer into a caller's buffer bounded by its size. For the texts that
// the per-triad tables of in_place.h do not cover: numbers that hold
// characters other than digits, and ordinals of more than nine places.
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
// buffer of `capacity` characters without measuring them first, as
// InPlace does for the tables' words: nothing is written at or past the
// capacity, and a text that does not fit there with its terminator is
// not written on and ends up empty.
class JoinedWithin {
 public:
  JoinedWithin(char16_t* buffer, std::size_t capacity)
      : buffer_(buffer), at_(buffer), end_(buffer + capacity) {}
  void AppendSeparated(std::u16string_view separated, std::size_t count) {
    if (count == 0) return;
    if (entries_ == 0) separated.remove_prefix(1);
    entries_ += count;
    if (static_cast<std::size_t>(end_ - at_) < separated.size()) {
      overflowed_ = true;
      at_ = end_;
      return;
    }
    at_ = std::copy(separated.begin(), separated.end(), at_);
  }
  std::size_t size() const { return entries_; }

  // Puts the terminator after the text; returns false, leaving an empty
  // text, when the two do not fit. The capacity must be at least 1.
  bool Finish() {
    if (overflowed_ || at_ == end_) {
      *buffer_ = u'\0';
      return false;
    }
    *at_ = u'\0';
    return true;
  }

 private:
  char16_t* buffer_;
  char16_t* at_;
  char16_t* end_;
  std::size_t entries_ = 0;
  bool overflowed_ = false;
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

// Writes those words joined and their terminator into `buffer` of
// `capacity` characters (at least 1), or an empty text when they do not
// fit there; returns whether they did.
template <typename Words>
bool WriteJoinedWithin(Words words, char16_t* buffer, std::size_t capacity) {
  JoinedWithin writer(buffer, capacity);
  {
    BasicWordBatch<JoinedWithin> batch(writer);
    words(batch);
  }
  return writer.Finish();
}

}  // namespace dutch::speech::numbers_internal

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_JOINED_H_
