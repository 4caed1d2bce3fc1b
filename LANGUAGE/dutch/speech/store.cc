#include "speech/store.h"

#include <cstddef>

#include "speech/speak_line.h"

namespace dutch::speech {

void StoreText(model::HostObject* record, TextFields fields,
               std::u16string_view text, int32_t pass) {
  const std::size_t size = text.size() + 1;
  if (pass == kMeasurePass) {
    model::Set(record, fields.size, static_cast<int32_t>(size));
    return;
  }
  char16_t* buffer = model::Get(record, fields.buffer);
  const int32_t capacity = model::Get(record, fields.size);
  if (buffer == nullptr || capacity < 0 ||
      static_cast<std::size_t>(capacity) < size) {
    return;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
}

}  // namespace dutch::speech
