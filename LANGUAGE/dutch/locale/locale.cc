#include "locale/locale.h"

#include <cstring>

namespace dutch::locale {

void FillFont(const FontSpec& spec, LogFontW* font) {
  std::memset(font, 0, sizeof(*font));
  font->lfHeight = spec.height;
  font->lfWeight = spec.weight;
  font->lfItalic = spec.italic;
  font->lfCharSet = spec.char_set;
  font->lfPitchAndFamily = spec.pitch_and_family;
  static_assert(kGeneralFont.face_name.size() < 32 &&
                kFormulaFont.face_name.size() < 32 &&
                kCommentsFont.face_name.size() < 32);
  std::memcpy(font->lfFaceName, spec.face_name.data(),
              spec.face_name.size() * sizeof(char16_t));
}

int32_t CopyFontFile(char16_t* buffer, int32_t capacity) {
  constexpr int32_t kNeeded = static_cast<int32_t>(kFontFile.size()) + 1;
  if (capacity >= kNeeded) {
    std::memcpy(buffer, kFontFile.data(), kFontFile.size() * sizeof(char16_t));
    buffer[kFontFile.size()] = u'\0';
  }
  return kNeeded;
}

}  // namespace dutch::locale
