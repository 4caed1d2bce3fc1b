// The module-wide list in which the number readers build speech texts.
//
// Producers append fragment names, then take the joined text out; every
// producer leaves the list empty. The list keeps its entries already joined
// with ",", so join costs nothing and append is amortised constant in the
// length of the fragment.
//
// The speech passes build no text here. Every text they store is measured
// and written straight into the host's buffer by the same word code that
// feeds the list: from the per-triad tables (numbers/in_place.h) for digits,
// and through the counting and writing targets of numbers/joined.h for the
// rare texts that hold other characters (a root index with letters, a mixed
// number whose run holds a ","). The readers below that fill the list
// (ReadCardinal, ReadDecimal, ReadDigitGroups, ReadOrdinal and their views)
// are what those texts are checked against; no case of speech needs the
// list.
#ifndef LANGUAGE_DUTCH_SPEECH_FRAGMENT_LIST_H_
#define LANGUAGE_DUTCH_SPEECH_FRAGMENT_LIST_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace dutch::speech {

class FragmentList {
 public:
  // Puts `fragment` after the last entry. An empty fragment is an entry too.
  void Append(std::u16string_view fragment) {
    if (count_ != 0) joined_.push_back(u',');
    joined_.append(fragment);
    ++count_;
  }

  // Puts `count` entries after the last entry, given in `separated` each
  // with a "," in front: a producer that builds several fragments hands
  // them over in one copy. The count is given, since a fragment may itself
  // hold ",". With `count` 0, `separated` must be empty.
  void AppendSeparated(std::u16string_view separated, std::size_t count) {
    if (count == 0) return;
    joined_.append(count_ == 0 ? separated.substr(1) : separated);
    count_ += count;
  }

  // Makes room for `characters` more joined characters (separators
  // included), so that appends of up to that many do not grow the buffer.
  void Reserve(std::size_t characters) {
    if (joined_.capacity() - joined_.size() < characters) {
      joined_.reserve(joined_.size() + characters);
    }
  }

  // The entries in order with "," between each two; empty for no entries.
  const std::u16string& Joined() const { return joined_; }

  // Join, then clear: the joined text moves out and the list is empty.
  std::u16string TakeJoined() {
    std::u16string text = std::move(joined_);
    Clear();
    return text;
  }

  void Clear() {
    joined_.clear();
    count_ = 0;
  }

  // Clear, and give back the storage of a text larger than a line's worth:
  // between calls the list holds no memory of the largest text it spoke.
  void ClearAndTrim() {
    Clear();
    if (joined_.capacity() > kKeptCapacity) std::u16string().swap(joined_);
  }

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

 private:
  static constexpr std::size_t kKeptCapacity = 4096;
  std::u16string joined_;
  std::size_t count_ = 0;
};

// The one list of the module: created empty when the module is loaded and
// destroyed when it is unloaded.
FragmentList& Fragments();

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_FRAGMENT_LIST_H_
