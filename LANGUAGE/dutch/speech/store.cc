#include "speech/store.h"

#include <cstddef>

#include "speech/numbers/in_place.h"
#include "speech/speak_line.h"

namespace dutch::speech {

void StoreText(model::HostObject* record, TextFields fields,
               std::u16string_view text, int32_t pass) {
  if (pass == kMeasurePass) {
    StoreSize(record, fields, text.size());
    return;
  }
  char16_t* buffer = FillBuffer(record, fields, text.size());
  if (buffer == nullptr) return;
  numbers_internal::CopyText(text.data(), text.size(), buffer);
  buffer[text.size()] = u'\0';
}

}  // namespace dutch::speech
