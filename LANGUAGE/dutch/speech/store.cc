#include "speech/store.h"

#include <cstddef>

#include "speech/speak_line.h"

namespace dutch::speech {

void StoreSize(model::HostObject* record, TextFields fields,
               std::size_t length) {
  model::Set(record, fields.size, static_cast<int32_t>(length + 1));
}

char16_t* FillBuffer(model::HostObject* record, TextFields fields,
                     std::size_t length) {
  char16_t* buffer = model::Get(record, fields.buffer);
  const int32_t capacity = model::Get(record, fields.size);
  if (buffer == nullptr || capacity < 0 ||
      static_cast<std::size_t>(capacity) < length + 1) {
    return nullptr;
  }
  return buffer;
}

void StoreText(model::HostObject* record, TextFields fields,
               std::u16string_view text, int32_t pass) {
  if (pass == kMeasurePass) {
    StoreSize(record, fields, text.size());
    return;
  }
  char16_t* buffer = FillBuffer(record, fields, text.size());
  if (buffer == nullptr) return;
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
}

}  // namespace dutch::speech
