// Fragment names of the number readers, built in batches on the stack.
#ifndef LANGUAGE_DUTCH_SPEECH_NUMBERS_WORD_H_
#define LANGUAGE_DUTCH_SPEECH_NUMBERS_WORD_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "speech/fragment_list.h"

namespace dutch::speech::numbers_internal {

inline constexpr std::u16string_view kNumberFolder = u"M_MN_C\\";
inline constexpr std::u16string_view kScaleFolder = u"M_GN_P\\";
inline constexpr std::u16string_view kOrdinalFolder = u"M_MN_O\\";
inline constexpr std::u16string_view kCommaWord = u"M_P_GN\\celoe";

// Longest body a word may have: the decimal text of any std::size_t.
inline constexpr std::size_t kMaxBody = 20;

// Number words whose body and suffix are filled in, each with the "," that
// goes in front of it in the joined text: ",M_MN_C\" + body + "_" + suffix.
inline constexpr std::array<char16_t, 13> kNumberWord = {
    u',',  u'M', u'_', u'M', u'N', u'_', u'C',
    u'\\', u'0', u'0', u'0', u'_', u'p'};
inline constexpr std::size_t kBodyAt = 8;
inline constexpr std::size_t kSuffixAt = 12;

// The longest entry that one character of a number text may add, separator
// included: a number word, a fraction digit, the comma word or an ordinal
// word.
inline constexpr std::size_t kMostPerCharacter = kNumberWord.size();

// Words on their way into a target: written on the stack, each with its ","
// in front, and handed to the target in one copy per batch (when the batch
// is full and when it goes out of scope). The target takes
// `AppendSeparated(text, count)` as FragmentList does and tells its entry
// count by `size()`.
template <typename Target>
class BasicWordBatch {
 public:
  // The most that a reader writes between two calls of MakeRoom: a triad's
  // three number words and its scale word.
  static constexpr std::size_t kStepRoom =
      3 * kNumberWord.size() + 1 + kScaleFolder.size() + kMaxBody + 2;

  explicit BasicWordBatch(Target& target) : target_(target) {}
  BasicWordBatch(const BasicWordBatch&) = delete;
  BasicWordBatch& operator=(const BasicWordBatch&) = delete;
  ~BasicWordBatch() { Flush(); }

  // Makes room for kStepRoom more characters.
  void MakeRoom() {
    if (buffer_.size() - length_ < kStepRoom) Flush();
  }

  // Writes all of `text` at the end and returns where, for the caller to
  // fill in variable characters; only its first `length` characters, which
  // hold `count` words each with its "," in front, stay in the batch. The
  // whole array is copied whatever stays, so that a reader's choice of
  // words costs no branch. N is at most kStepRoom.
  template <std::size_t N>
  char16_t* Put(const std::array<char16_t, N>& text, std::size_t length,
                std::size_t count) {
    char16_t* at = buffer_.data() + length_;
    std::copy(text.begin(), text.end(), at);
    length_ += length;
    count_ += count;
    return at;
  }

  // Adds the number word "M_MN_C\" + a + b + c + "_" + suffix. The three
  // characters go into the name unchanged, whatever they are.
  void NumberWord(char16_t a, char16_t b, char16_t c, char16_t suffix) {
    char16_t* at = Put(kNumberWord, kNumberWord.size(), 1);
    at[kBodyAt] = a;
    at[kBodyAt + 1] = b;
    at[kBodyAt + 2] = c;
    at[kSuffixAt] = suffix;
  }

  // Adds folder + body + "_" + suffix; `body` holds at most kMaxBody
  // characters.
  void Word(std::u16string_view folder, std::u16string_view body,
            char16_t suffix) {
    char16_t* at = buffer_.data() + length_;
    *at++ = u',';
    at = std::copy(folder.begin(), folder.end(), at);
    at = std::copy(body.begin(), body.end(), at);
    *at++ = u'_';
    *at++ = suffix;
    length_ = static_cast<std::size_t>(at - buffer_.data());
    ++count_;
  }

  // Adds `fragment` as it stands (at most kStepRoom - 1 characters; empty
  // is an entry too). Call MakeRoom first.
  void Fragment(std::u16string_view fragment) {
    char16_t* at = buffer_.data() + length_;
    *at++ = u',';
    at = std::copy(fragment.begin(), fragment.end(), at);
    length_ = static_cast<std::size_t>(at - buffer_.data());
    ++count_;
  }

  // Entries of the target with those still in the batch.
  std::size_t entries() const { return target_.size() + count_; }

  // Hands the words written so far to the target.
  void Flush() {
    target_.AppendSeparated(std::u16string_view(buffer_.data(), length_),
                            count_);
    length_ = 0;
    count_ = 0;
  }

 private:
  Target& target_;
  std::array<char16_t, 256> buffer_;  // left unset: only [0, length_) counts
  std::size_t length_ = 0;
  std::size_t count_ = 0;
};

using WordBatch = BasicWordBatch<FragmentList>;

// At least as many joined characters as any reader appends for a number
// text of `length` characters: one word per character, a scale word per
// triad and a little for the words of an empty text. Reserving it up front
// lets the list's buffer grow at most once per text.
constexpr std::size_t MostAppendedFor(std::size_t length) {
  const std::size_t triads = length / 3;
  std::size_t scale_body = 1;  // the decimal text of the largest scale number
  for (std::size_t value = triads + 1; value >= 10; value /= 10) ++scale_body;
  // A scale word: separator, folder, body, "_" and the end form.
  return kMostPerCharacter * length +
         triads * (1 + kScaleFolder.size() + scale_body + 2) +
         2 * kMostPerCharacter;
}

// Reserves MostAppendedFor(length) in `list`.
inline void ReserveFor(FragmentList& list, std::size_t length) {
  list.Reserve(MostAppendedFor(length));
}

// Appends the fragments of `digits` followed by `zeros` characters "0", read
// as a whole number (what ReadCardinal appends for that string), without
// building the string: the padding in front and the zeros after are only
// counted. Callers reserve room for the text first (ReserveFor).
void AppendCardinal(FragmentList& list, std::u16string_view digits,
                    std::size_t zeros = 0);

// The words of AppendCardinal given to `out`, a BasicWordBatch, from any
// text of the readers: a std::u16string_view or the characters of a host
// line read in place (speech/element_characters.h), which take size(), []
// and substr(pos, count) as the view does.
template <typename Out, typename Text>
void CardinalWords(Out& out, const Text& digits, std::size_t zeros = 0);

// The position of the last character of `text` that is not `ch`, or npos.
template <typename Text>
constexpr std::size_t FindLastNotOf(const Text& text, char16_t ch) {
  std::size_t at = text.size();
  while (at != 0 && text[at - 1] == ch) --at;
  return at - 1;  // npos for none
}

// The position of the first character of `text` that is not `ch`, or npos.
template <typename Text>
constexpr std::size_t FindFirstNotOf(const Text& text, char16_t ch) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != ch) return at;
  }
  return std::u16string_view::npos;
}

// The joined text of `list`, leaving the list empty. A short text is
// copied, so that the list keeps its buffer for the next one; a long text
// moves out with the buffer, since copying it would cost about as much
// memory traffic as building it did.
inline std::u16string TakeText(FragmentList& list) {
  constexpr std::size_t kMovedFrom = 4096;  // characters
  if (list.Joined().size() >= kMovedFrom) return list.TakeJoined();
  std::u16string text = list.Joined();
  list.Clear();
  return text;
}

// `number` without its leading zeros, keeping its last character.
template <typename Text>
constexpr Text WithoutLeadingZeros(const Text& number) {
  std::size_t skip = 0;
  while (skip + 1 < number.size() && number[skip] == u'0') ++skip;
  return number.substr(skip);
}

}  // namespace dutch::speech::numbers_internal

#endif  // LANGUAGE_DUTCH_SPEECH_NUMBERS_WORD_H_
