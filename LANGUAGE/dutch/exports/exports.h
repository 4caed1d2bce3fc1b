// The module's ABI as C++ sees it: the declarations of dutch.h, the public
// header that hosts compile against, and C++ names for its types. The list
// of exported names itself is in dutch.def.
#ifndef LANGUAGE_DUTCH_EXPORTS_EXPORTS_H_
#define LANGUAGE_DUTCH_EXPORTS_EXPORTS_H_

#include "exports/dutch.h"

namespace dutch {
// The platform's logical-font record (LOGFONTW), 92 bytes; the host owns it.
using LogFontW = ::dutch_logfontw;

// Pointer types of the exports, for hosts that look them up by name.
using PrepareSoundFn = ::dutch_prepare_sound_fn;
using SoundFn = ::dutch_sound_fn;
using OrderFormulaFn = ::dutch_order_formula_fn;
using OrderCommentsArrayFn = ::dutch_order_comments_array_fn;
using OrderAxisFn = ::dutch_order_axis_fn;
using OrderTableFn = ::dutch_order_table_fn;
using OrderGraph2DFn = ::dutch_order_graph2d_fn;
using GetLangIDFn = ::dutch_get_lang_id_fn;
using GetFloatDelimiterFn = ::dutch_get_float_delimiter_fn;
using HasDutchLogarithmFn = ::dutch_has_dutch_logarithm_fn;
using SetLogFontFn = ::dutch_set_log_font_fn;
using GetFontFileFn = ::dutch_get_font_file_fn;
}  // namespace dutch

#endif  // LANGUAGE_DUTCH_EXPORTS_EXPORTS_H_
