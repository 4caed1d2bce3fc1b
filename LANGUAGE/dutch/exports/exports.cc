// The sixteen exports. Each catches everything, so that no exception reaches
// the host, and leaves the module as it is between calls.
#include "exports/exports.h"

#include "locale/locale.h"
#include "model/host_records.h"
#include "order/order.h"
#include "speech/fragment_list.h"
#include "speech/speak_line.h"

#if defined(_WIN32)
#define DUTCH_EXPORT
#else
#define DUTCH_EXPORT __attribute__((visibility("default")))
#endif

namespace {

int32_t RunSpeech(void* line, int32_t pass) {
  try {
    dutch::speech::SpeakLine(static_cast<dutch::model::HostObject*>(line),
                             pass);
  } catch (...) {
  }
  // Empty between calls, also after an allocation failure mid-walk.
  dutch::speech::Fragments().ClearAndTrim();
  return 0;
}

template <typename F>
void Guarded(F&& body) {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace

extern "C" {

DUTCH_EXPORT int32_t DUTCH_CALL PrepareSound(void* line) {
  return RunSpeech(line, dutch::speech::kMeasurePass);
}

DUTCH_EXPORT int32_t DUTCH_CALL Sound(void* line) {
  return RunSpeech(line, dutch::speech::kFillPass);
}

DUTCH_EXPORT void DUTCH_CALL OrderFormula(void* element) {
  Guarded([&] {
    dutch::order::OrderElement(static_cast<dutch::model::HostObject*>(element));
  });
}

DUTCH_EXPORT void DUTCH_CALL OrderCommentsArray(void** entries,
                                                int32_t count) {
  Guarded([&] { dutch::order::OrderCommentsArray(entries, count); });
}

DUTCH_EXPORT void DUTCH_CALL OrderAxis(void* axis) {
  Guarded([&] { dutch::order::OrderAxis(axis); });
}

DUTCH_EXPORT void DUTCH_CALL OrderTable(void* table) {
  Guarded([&] { dutch::order::OrderTable(table); });
}

DUTCH_EXPORT void DUTCH_CALL OrderGraph2D(void* graph) {
  Guarded([&] { dutch::order::OrderGraph2D(graph); });
}

DUTCH_EXPORT uint16_t DUTCH_CALL GetLangID() {
  return dutch::locale::kLanguageId;
}

DUTCH_EXPORT uint16_t DUTCH_CALL GetFloatDelimiter() {
  return dutch::locale::kFloatDelimiter;
}

DUTCH_EXPORT int32_t DUTCH_CALL HasDutchLogarithm() {
  return dutch::locale::kHasDutchLogarithm;
}

DUTCH_EXPORT void DUTCH_CALL SetLogFont(dutch::LogFontW* font) {
  dutch::locale::FillFont(dutch::locale::kGeneralFont, font);
}

DUTCH_EXPORT void DUTCH_CALL SetFormulaLogFont(dutch::LogFontW* font) {
  dutch::locale::FillFont(dutch::locale::kFormulaFont, font);
}

DUTCH_EXPORT void DUTCH_CALL SetCommLogFont(dutch::LogFontW* font) {
  dutch::locale::FillFont(dutch::locale::kCommentsFont, font);
}

// The text type of the C interface is uint16_t; the module's is char16_t,
// of the same size and representation.
DUTCH_EXPORT int32_t DUTCH_CALL GetFontFile(uint16_t* buffer,
                                            int32_t capacity) {
  return dutch::locale::CopyFontFile(reinterpret_cast<char16_t*>(buffer),
                                     capacity);
}

#if !defined(_WIN32)
// One function under three names; the Windows build aliases in dutch.def.
DUTCH_EXPORT int32_t DUTCH_CALL GetFormulaFontFile(uint16_t*, int32_t)
    __attribute__((alias("GetFontFile")));
DUTCH_EXPORT int32_t DUTCH_CALL GetCommentsFontFile(uint16_t*, int32_t)
    __attribute__((alias("GetFontFile")));
#endif

}  // extern "C"
