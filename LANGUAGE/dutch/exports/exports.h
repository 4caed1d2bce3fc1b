// The module's ABI: the sixteen exported functions, their C signatures and
// calling convention. The host finds them by these undecorated names; the
// list of names itself is in dutch.def.
//
// Every argument and result is a pointer, a 32-bit int or a 16-bit value.
// The host owns every record and buffer it passes, before, during and after
// the call; the module keeps no pointer to them. No exception crosses an
// export.
#ifndef LANGUAGE_DUTCH_EXPORTS_EXPORTS_H_
#define LANGUAGE_DUTCH_EXPORTS_EXPORTS_H_

#include <cstdint>

#if defined(_WIN32)
#define DUTCH_CALL __cdecl
#else
#define DUTCH_CALL
#endif

namespace dutch {
// The platform's logical-font record (LOGFONTW), 92 bytes; the host owns it.
struct LogFontW {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char16_t lfFaceName[32];
};
static_assert(sizeof(LogFontW) == 92);
}  // namespace dutch

extern "C" {
// Speech, measure pass: writes the text size of every object that gets a
// speech text. `line` is a host FormulaLine. The result carries nothing (0).
int32_t DUTCH_CALL PrepareSound(void* line);
// Speech, fill pass: copies the same texts into the host's buffers.
int32_t DUTCH_CALL Sound(void* line);

// Reading order: writes positions into the objects given and their parts.
void DUTCH_CALL OrderFormula(void* element);
void DUTCH_CALL OrderCommentsArray(void** entries, int32_t count);
void DUTCH_CALL OrderAxis(void* axis);
void DUTCH_CALL OrderTable(void* table);
void DUTCH_CALL OrderGraph2D(void* graph);

// Language and fonts: constants of the module.
uint16_t DUTCH_CALL GetLangID();
char16_t DUTCH_CALL GetFloatDelimiter();
int32_t DUTCH_CALL HasDutchLogarithm();
void DUTCH_CALL SetLogFont(dutch::LogFontW* font);
void DUTCH_CALL SetFormulaLogFont(dutch::LogFontW* font);
void DUTCH_CALL SetCommLogFont(dutch::LogFontW* font);
// Writes the font file name into `buffer` only when `capacity` (characters,
// signed) holds it with its terminator; always returns the places needed.
// Exported also as GetFormulaFontFile and GetCommentsFontFile.
int32_t DUTCH_CALL GetFontFile(char16_t* buffer, int32_t capacity);
}

namespace dutch {
// Pointer types of the exports, for hosts that look them up by name.
using PrepareSoundFn = int32_t(DUTCH_CALL*)(void*);
using SoundFn = int32_t(DUTCH_CALL*)(void*);
using OrderFormulaFn = void(DUTCH_CALL*)(void*);
using OrderCommentsArrayFn = void(DUTCH_CALL*)(void**, int32_t);
using OrderAxisFn = void(DUTCH_CALL*)(void*);
using OrderTableFn = void(DUTCH_CALL*)(void*);
using OrderGraph2DFn = void(DUTCH_CALL*)(void*);
using GetLangIDFn = uint16_t(DUTCH_CALL*)();
using GetFloatDelimiterFn = char16_t(DUTCH_CALL*)();
using HasDutchLogarithmFn = int32_t(DUTCH_CALL*)();
using SetLogFontFn = void(DUTCH_CALL*)(LogFontW*);
using GetFontFileFn = int32_t(DUTCH_CALL*)(char16_t*, int32_t);
}  // namespace dutch

#endif  // LANGUAGE_DUTCH_EXPORTS_EXPORTS_H_
