// Storing a speech text in a host object, in either pass.
#ifndef LANGUAGE_DUTCH_SPEECH_STORE_H_
#define LANGUAGE_DUTCH_SPEECH_STORE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/host_records.h"
#include "speech/numbers/in_place.h"
#include "speech/numbers/joined.h"
#include "speech/speak_line.h"

namespace dutch::speech {

// The buffer and size fields of one text of a host object.
struct TextFields {
  model::Field<char16_t*> buffer;
  model::Field<int32_t> size;
};

// An element's or a line's own text.
inline constexpr TextFields kOwnText{model::common::kTextBuffer,
                                     model::common::kTextSize};
// The two bracket texts of a BracketElement.
inline constexpr TextFields kOpeningBracketText{model::bracket::kOpenBuffer,
                                                model::bracket::kOpenSize};
inline constexpr TextFields kClosingBracketText{model::bracket::kCloseBuffer,
                                                model::bracket::kCloseSize};

// Measure pass: sets the size field to the text's length plus one and leaves
// the buffer alone. Fill pass: copies the text and a terminating zero into
// the buffer and leaves the size alone -- but only into a non-null buffer
// whose size field still holds at least the length plus one, so that a host
// that changed the formula between the passes gets no text rather than a
// write past its buffer.
inline void StoreText(model::HostObject* record, TextFields fields,
                      std::u16string_view text, int32_t pass);

// The measure pass's half of StoreText, for a text of `length` characters.
inline void StoreSize(model::HostObject* record, TextFields fields,
                      std::size_t length) {
  model::Set(record, fields.size, static_cast<int32_t>(length + 1));
}

// The fill pass's test of StoreText: the buffer into which a text of
// `length` characters and its terminator may be written, or null when
// none may.
inline char16_t* FillBuffer(model::HostObject* record, TextFields fields,
                            std::size_t length) {
  char16_t* buffer = model::Get(record, fields.buffer);
  const int32_t capacity = model::Get(record, fields.size);
  if (buffer == nullptr || capacity < 0 ||
      static_cast<std::size_t>(capacity) < length + 1) {
    return nullptr;
  }
  return buffer;
}

// Stores a text of `length` characters in either pass: the measure pass
// stores its size; the fill pass, where FillBuffer allows, calls
// `write(buffer)`, which writes the text and its terminator.
template <typename Write>
inline void StoreWritten(model::HostObject* record, TextFields fields,
                         std::size_t length, int32_t pass, Write write) {
  if (pass == kMeasurePass) {
    StoreSize(record, fields, length);
  } else if (char16_t* buffer = FillBuffer(record, fields, length)) {
    write(buffer);
  }
}

// Stores a text in either pass, measuring it in the measure pass only: the
// measure pass stores the size of `length()` characters; the fill pass
// calls `write(buffer, capacity)` with the host's buffer and size, where
// the buffer is not null and its size at least 1. `write` writes the text
// and its terminator within `capacity` characters, or an empty text when
// they do not fit there (numbers_internal::InPlace does both), so that a
// host that lowered the size between the passes still gets no character
// at or past it. Behind the terminator, within the size, characters may
// be overwritten: a host that raised the size keeps none of them.
template <typename Length, typename Write>
inline void StoreWrittenWithin(model::HostObject* record, TextFields fields,
                               int32_t pass, Length length, Write write) {
  if (pass == kMeasurePass) {
    StoreSize(record, fields, length());
    return;
  }
  char16_t* const buffer = model::Get(record, fields.buffer);
  const int32_t capacity = model::Get(record, fields.size);
  if (buffer != nullptr && capacity >= 1) {
    write(buffer, static_cast<std::size_t>(capacity));
  }
}

// Stores as the object's own text the joined text of the words that
// `words(batch)` gives a word batch (numbers/joined.h), for the texts that
// the per-triad tables do not hold: measured by the word code in the
// measure pass, written within the host's size in the fill pass.
template <typename Words>
inline void StoreJoined(model::HostObject* record, int32_t pass, Words words) {
  StoreWrittenWithin(
      record, kOwnText, pass,
      [&] { return numbers_internal::JoinedLengthOf(words); },
      [&](char16_t* buffer, std::size_t capacity) {
        numbers_internal::WriteJoinedWithin(words, buffer, capacity);
      });
}

inline void StoreText(model::HostObject* record, TextFields fields,
                      std::u16string_view text, int32_t pass) {
  StoreWritten(record, fields, text.size(), pass, [text](char16_t* buffer) {
    numbers_internal::CopyText(text.data(), text.size(), buffer);
    buffer[text.size()] = u'\0';
  });
}

// The same, for the object's own text.
inline void StoreText(model::HostObject* record, std::u16string_view text,
                      int32_t pass) {
  StoreText(record, kOwnText, text, pass);
}

}  // namespace dutch::speech

#endif  // LANGUAGE_DUTCH_SPEECH_STORE_H_
