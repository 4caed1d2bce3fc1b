/*
 * dutch.h: the interface of the Dutch language module, for hosts written in
 * C (C89 with <stdint.h>, or later) or C++.
 *
 * The module is a 32-bit library: dutch.dll for 32-bit Windows, libdutch.so
 * for 32-bit x86 Linux. A host loads it by name (LoadLibraryW, dlopen) and
 * looks up its sixteen exports by their undecorated names (GetProcAddress,
 * dlsym); the pointer types below are for that. The module reads and writes
 * the host's records only at the byte offsets given below.
 *
 * Ownership, for every export: the host owns every record and every buffer
 * it passes, before, during and after the call; the module keeps no pointer
 * to any of them once the call returns, allocates nothing the host must
 * free, and frees nothing of the host's. No exception leaves an export.
 * Nothing is validated and nothing is reported: pointers, counts, kinds and
 * buffers are taken as the host gives them. Call the module from one thread,
 * one call at a time: it keeps one working list for the whole process.
 *
 * docs/INTEGRATION.md gives the order of calls and a worked example;
 * examples/host.c is a complete host in C.
 */
#ifndef DUTCH_H_
#define DUTCH_H_

#include <stdint.h>

/*
 * Calling conventions, pinned per compiler.
 *
 * DUTCH_CALL: every export. __cdecl on Windows (MSVC, clang, mingw-w64);
 * on 32-bit x86 Linux the System V cdecl, the default.
 *
 * DUTCH_MEMBER_CALL: the functions in a record's table (GetKind), which the
 * module calls as a C++ member function of the platform's ABI. On 32-bit
 * Windows that is __thiscall: the object in ECX, nothing on the stack, the
 * callee clears the stack. MSVC accepts __thiscall only on member functions,
 * so C declares these functions __fastcall, which for a function whose only
 * argument is the object is the same call (first argument in ECX, callee
 * clears the stack); all Windows compilers use it, so that the compilers the
 * module is tested with build what MSVC builds. On Linux a member function
 * takes the object as its first argument on the stack: plain cdecl.
 */
#if defined(_WIN32)
#define DUTCH_CALL __cdecl
#define DUTCH_MEMBER_CALL __fastcall
#elif defined(__GNUC__) && defined(__i386__)
#define DUTCH_CALL __attribute__((cdecl))
#define DUTCH_MEMBER_CALL __attribute__((cdecl))
#else
#define DUTCH_CALL
#define DUTCH_MEMBER_CALL
#endif

/* `static inline` in every dialect the header takes: C89 has no inline. */
#if defined(__cplusplus) || \
    (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define DUTCH_INLINE static inline
#elif defined(__GNUC__) || defined(__clang__)
#define DUTCH_INLINE static __inline__
#elif defined(_MSC_VER)
#define DUTCH_INLINE static __inline
#else
#define DUTCH_INLINE static
#endif

/* Compile-time checks that hold in C89, C11 and C++. */
#if defined(__cplusplus) && \
    (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600))
#define DUTCH_STATIC_ASSERT(condition, name) static_assert(condition, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define DUTCH_STATIC_ASSERT(condition, name) _Static_assert(condition, #name)
#else
#define DUTCH_STATIC_ASSERT(condition, name) \
  typedef char dutch_static_assert_##name[(condition) ? 1 : -1]
#endif

/* The records hold 32-bit pointers: build the host for 32-bit x86. */
DUTCH_STATIC_ASSERT(sizeof(void*) == 4, the_module_is_32_bit);

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * The object header: every element and every line of a formula begins with
 * a pointer to the host's table of functions. The module calls one function
 * of it, GetKind, in slot 1 (the second slot); slot 0 is never called.
 *
 * C host:
 *   static void DUTCH_MEMBER_CALL Unused(dutch_object* self) { (void)self; }
 *   static int32_t DUTCH_MEMBER_CALL KindOf(dutch_object* self) {
 *     return ((struct my_record*)self)->kind;
 *   }
 *   static const dutch_object_table kTable = {Unused, KindOf};
 *   record->object.table = &kTable;   (object first in struct my_record)
 *
 * C++ host: a class whose first two virtual functions are some function
 * and then `virtual int32_t GetKind()` has this table, with MSVC and with
 * g++ or clang alike. Declare no virtual destructor before them: MSVC gives
 * it one slot, the Itanium ABI (g++ on Linux) two.
 * ------------------------------------------------------------------------ */
typedef struct dutch_object dutch_object;
typedef struct dutch_object_table {
  /* Slot 0: not used by the module. */
  void(DUTCH_MEMBER_CALL* unused)(dutch_object* self);
  /* Slot 1: the record's ElementKind (below). Called any number of times,
   * in both speech passes and in reading order; must have no other effect. */
  int32_t(DUTCH_MEMBER_CALL* get_kind)(dutch_object* self);
} dutch_object_table;
struct dutch_object {
  const dutch_object_table* table; /* offset 0; host's */
};

/* How the module asks a record its kind (`object` is evaluated twice). */
#define DUTCH_KIND_OF(object) \
  ((object)->table->get_kind((dutch_object*)(object)))

/* ------------------------------------------------------------------------
 * ElementKind: the int that GetKind answers. Speech speaks the kinds marked
 * "spoken"; it leaves the others and everything inside them without a text.
 * Reading order numbers every kind listed except the two leaves. A kind not
 * listed is skipped by speech and ignored by reading order.
 * ------------------------------------------------------------------------ */
enum dutch_kind {
  DUTCH_KIND_BRACKET = 0,       /* spoken */
  DUTCH_KIND_FRACTION = 1,      /* spoken */
  DUTCH_KIND_SINGLE_LINE = 2,   /* spoken */
  DUTCH_KIND_MULTI_LINE = 3,    /* spoken */
  DUTCH_KIND_INDEXED_ROOT = 5,  /* spoken */
  DUTCH_KIND_POWER = 7,         /* spoken */
  DUTCH_KIND_SQUARE_ROOT = 8,   /* spoken */
  DUTCH_KIND_FORMULA_LINE = 9,  /* spoken when passed; as an element, not */
  DUTCH_KIND_CHARACTER = 10,    /* spoken; a leaf */
  DUTCH_KIND_BLOCK = 11,
  DUTCH_KIND_BLOCK_VARIANT = 12,
  DUTCH_KIND_PRIMED_FUNCTION = 13, /* spoken */
  DUTCH_KIND_FUNCTION = 14,        /* spoken */
  DUTCH_KIND_PAIR = 18,
  DUTCH_KIND_INERT = 19, /* a leaf */
  DUTCH_KIND_LINE_HOLDER = 20,
  DUTCH_KIND_ENCLOSURE = 25,
  DUTCH_KIND_BASED_FUNCTION = 27,
  DUTCH_KIND_BRACKETED_FUNCTION_FIRST = 28, /* 28 and 29 */
  DUTCH_KIND_BRACKETED_FUNCTION_LAST = 29,
  DUTCH_KIND_LINE_FUNCTION_FIRST = 30, /* 30 to 41 */
  DUTCH_KIND_LINE_FUNCTION_LAST = 41,
  DUTCH_KIND_TWO_LINE = 42,
  DUTCH_KIND_GRID = 43,
  DUTCH_KIND_THREE_LINE = 44,
  DUTCH_KIND_LINE_PAIR = 45
};

/* ------------------------------------------------------------------------
 * Record layouts: the byte offset of every field the module reads or
 * writes, from the start of the record (its table pointer). Every field is
 * 4 bytes (a pointer or an int32_t) except the character's code unit (a
 * uint16_t). Each line gives the field's type, then who writes it. Bytes
 * not named here are the host's: the module neither reads nor writes them.
 * Hold the host's own structures against these, for instance with
 * offsetof(struct my_fraction, numerator) == DUTCH_FRACTION_NUMERATOR.
 *
 * Positions (order, own text, the bracket and grid positions) are written
 * by reading order (OrderFormula and the other Order... exports): a part's
 * place among its parent's parts, read by the host in rising order. A text
 * size counts UTF-16 units with the terminating zero; the measure pass
 * (PrepareSound) writes it, the fill pass (Sound) writes that many units
 * into the buffer the host stored beside it.
 * ------------------------------------------------------------------------ */

/* Every element and line. */
enum {
  DUTCH_TEXT_BUFFER = 36, /* uint16_t*: host sets; Sound writes into it */
  DUTCH_TEXT_SIZE = 40,   /* int32_t: PrepareSound writes */
  DUTCH_ORDER = 52        /* int32_t: reading order writes (read only for
                             comment entries, and written again by speech for
                             the numerator line of a fraction read "divided
                             by") */
};

/* FormulaLine (kind 9). */
enum {
  DUTCH_LINE_ELEMENTS = 64, /* dutch_object**: host's; read */
  DUTCH_LINE_COUNT = 68,    /* int32_t: host's; read; 0 reads no element */
  DUTCH_LINE_OWN_TEXT = 80  /* int32_t: reading order writes 0 */
};

/* CharacterElement (kind 10). */
enum {
  DUTCH_CHARACTER_CODE = 64,          /* uint16_t: host's; read */
  DUTCH_CHARACTER_NUMBER_STYLE = 264, /* int32_t: host's; read */
  /* The number style of a digit run's last digit: 2 reads the run as digit
   * groups (numbers that commas keep apart); any other value reads it as
   * one decimal number. */
  DUTCH_DIGIT_GROUPS_STYLE = 2
};

/* BracketElement (kind 0). Its own text buffer and size (36, 40) are not
 * used: the opening and closing brackets have a text each. */
enum {
  DUTCH_BRACKET_INNER = 156,         /* dutch_object*: host's line; read */
  DUTCH_BRACKET_OPEN_BUFFER = 164,   /* uint16_t*: host sets; Sound writes */
  DUTCH_BRACKET_CLOSE_BUFFER = 168,  /* uint16_t*: host sets; Sound writes */
  DUTCH_BRACKET_OPEN_SIZE = 172,     /* int32_t: PrepareSound writes */
  DUTCH_BRACKET_CLOSE_SIZE = 176,    /* int32_t: PrepareSound writes */
  DUTCH_BRACKET_OWN_TEXT = 180,      /* int32_t: reading order writes 0 */
  DUTCH_BRACKET_OPEN_POSITION = 184, /* int32_t: reading order writes 1 */
  DUTCH_BRACKET_CLOSE_POSITION = 188 /* int32_t: reading order writes 3
                                        (the inner line's order is 2) */
};

/* FractionElement (kind 1). */
enum {
  DUTCH_FRACTION_NUMERATOR = 60,   /* dutch_object*: host's line; read */
  DUTCH_FRACTION_DENOMINATOR = 64, /* dutch_object*: host's line; read */
  DUTCH_FRACTION_OWN_TEXT = 164    /* int32_t: reading order writes 0;
                                      speech writes 1 for "divided by" */
};

/* The records below have children the host sets and the module only reads
 * (dutch_object*, "line": a FormulaLine) and an own-text position
 * (int32_t) that reading order writes. */
/* SingleLineElement (kind 2) */
enum {
  DUTCH_SINGLE_LINE_LINE = 60,
  DUTCH_SINGLE_LINE_OWN_TEXT = 64
};
/* MultiLineElement (kind 3) */
enum {
  DUTCH_MULTI_LINE_LINES = 64, /* dutch_object**: array of lines */
  DUTCH_MULTI_LINE_COUNT = 68, /* int32_t: host's; read */
  DUTCH_MULTI_LINE_OWN_TEXT = 84
};
/* IndexedRootElement (kind 5) */
enum {
  DUTCH_INDEXED_ROOT_RADICAND = 60, /* line */
  DUTCH_INDEXED_ROOT_INDEX = 64,    /* line */
  DUTCH_INDEXED_ROOT_OWN_TEXT = 72
};
/* PowerElement (kind 7): an exponent on the element before it */
enum {
  DUTCH_POWER_EXPONENT = 152, /* line */
  DUTCH_POWER_OWN_TEXT = 156
};
/* SquareRootElement (kind 8) */
enum {
  DUTCH_SQUARE_ROOT_RADICAND = 64, /* line */
  DUTCH_SQUARE_ROOT_OWN_TEXT = 68
};
/* BlockElement (kind 11) */
enum {
  DUTCH_BLOCK_BLOCK = 60, /* a MultiLineElement */
  DUTCH_BLOCK_OWN_TEXT = 76
};
/* BlockVariantElement (kind 12) */
enum {
  DUTCH_BLOCK_VARIANT_BLOCK = 60, /* a MultiLineElement */
  DUTCH_BLOCK_VARIANT_OWN_TEXT = 68
};
/* The argument of a (primed) function is walked as a FormulaLine by speech
 * (DUTCH_LINE_ELEMENTS, DUTCH_LINE_COUNT) and numbered as a BracketElement
 * by reading order (DUTCH_BRACKET_INNER and the three bracket positions):
 * one host object carries both sets of fields. */
/* PrimedFunctionElement (kind 13) */
enum {
  DUTCH_PRIMED_FUNCTION_NAME = 60,     /* a CharacterElement */
  DUTCH_PRIMED_FUNCTION_PRIMES = 64,   /* line, one element a prime */
  DUTCH_PRIMED_FUNCTION_ARGUMENT = 68, /* argument, as above */
  DUTCH_PRIMED_FUNCTION_OWN_TEXT = 72
};
/* FunctionElement (kind 14) */
enum {
  DUTCH_FUNCTION_NAME = 60,     /* a CharacterElement */
  DUTCH_FUNCTION_ARGUMENT = 64, /* argument, as above */
  DUTCH_FUNCTION_OWN_TEXT = 68
};
/* PairElement (kind 18) */
enum {
  DUTCH_PAIR_FIRST = 60,  /* any element */
  DUTCH_PAIR_SECOND = 64, /* any element */
  DUTCH_PAIR_OWN_TEXT = 84
};
/* LineHolderElement (kind 20): no own-text position */
enum {
  DUTCH_LINE_HOLDER_LINE = 60
};
/* EnclosureElement (kind 25): positions written like a bracket's */
enum {
  DUTCH_ENCLOSURE_INNER = 156, /* line */
  DUTCH_ENCLOSURE_OWN_TEXT = 160,
  DUTCH_ENCLOSURE_OPEN_POSITION = 164,
  DUTCH_ENCLOSURE_CLOSE_POSITION = 168
};
/* BasedFunctionElement (kind 27) */
enum {
  DUTCH_BASED_FUNCTION_POWER = 60,    /* a PowerElement */
  DUTCH_BASED_FUNCTION_BASE = 64,     /* line */
  DUTCH_BASED_FUNCTION_ARGUMENT = 68, /* a BracketElement */
  DUTCH_BASED_FUNCTION_OWN_TEXT = 72
};
/* BracketedFunctionElement (kinds 28, 29) */
enum {
  DUTCH_BRACKETED_FUNCTION_POWER = 64,    /* a PowerElement */
  DUTCH_BRACKETED_FUNCTION_ARGUMENT = 68, /* a BracketElement */
  DUTCH_BRACKETED_FUNCTION_OWN_TEXT = 72
};
/* LineFunctionElement (kinds 30 to 41) */
enum {
  DUTCH_LINE_FUNCTION_POWER = 64,    /* a PowerElement */
  DUTCH_LINE_FUNCTION_ARGUMENT = 68, /* line */
  DUTCH_LINE_FUNCTION_OWN_TEXT = 72
};
/* TwoLineElement (kind 42) */
enum {
  DUTCH_TWO_LINE_FIRST = 152,
  DUTCH_TWO_LINE_SECOND = 156,
  DUTCH_TWO_LINE_OWN_TEXT = 160
};
/* ThreeLineElement (kind 44) */
enum {
  DUTCH_THREE_LINE_FIRST = 60,
  DUTCH_THREE_LINE_SECOND = 64,
  DUTCH_THREE_LINE_THIRD = 68,
  DUTCH_THREE_LINE_OWN_TEXT = 76
};
/* LinePairElement (kind 45) */
enum {
  DUTCH_LINE_PAIR_FIRST = 64,
  DUTCH_LINE_PAIR_SECOND = 68,
  DUTCH_LINE_PAIR_OWN_TEXT = 72
};

/* GridElement (kind 43), and the TableGrid that is a Table's first part:
 * one layout, the GridElement's 8 bytes higher. Counts, the cell array and
 * the two position arrays are the host's. Reading order writes the own-text
 * position, rows + 1 and columns + 1 entries of the position arrays, and
 * the order (DUTCH_ORDER) of every cell that is not null. */
enum {
  DUTCH_GRID_ROWS = 68,             /* int32_t */
  DUTCH_GRID_COLUMNS = 72,          /* int32_t */
  DUTCH_GRID_CELLS = 92,            /* dutch_object**: rows x columns, row
                                       after row; null: an empty cell */
  DUTCH_GRID_OWN_TEXT = 112,        /* int32_t */
  DUTCH_GRID_ROW_POSITIONS = 116,   /* int32_t*: rows + 1 ints */
  DUTCH_GRID_COLUMN_POSITIONS = 120 /* int32_t*: columns + 1 ints */
};
enum {
  DUTCH_TABLE_GRID_ROWS = 60,
  DUTCH_TABLE_GRID_COLUMNS = 64,
  DUTCH_TABLE_GRID_CELLS = 84,
  DUTCH_TABLE_GRID_OWN_TEXT = 104,
  DUTCH_TABLE_GRID_ROW_POSITIONS = 108,
  DUTCH_TABLE_GRID_COLUMN_POSITIONS = 112
};

/* The records of OrderTable, OrderGraph2D, OrderAxis and OrderCommentsArray.
 * Their parts are element arrays; reading order writes the parts' orders
 * (DUTCH_ORDER) and the own-text position. */
/* Table: its first part is its TableGrid */
enum {
  DUTCH_TABLE_PARTS = 64,
  DUTCH_TABLE_OWN_TEXT = 80
};
/* Graph2D: only its first part is used */
enum {
  DUTCH_GRAPH_PARTS = 64,
  DUTCH_GRAPH_OWN_TEXT = 80
};
/* Axis */
enum {
  DUTCH_AXIS_PARTS = 64,
  DUTCH_AXIS_COUNT = 68,
  DUTCH_AXIS_OWN_TEXT = 80
};
/* CommentEntry: its DUTCH_ORDER is read and written */
enum {
  DUTCH_COMMENT_PARTS = 64,
  DUTCH_COMMENT_COUNT = 68
};

/* Records of this many bytes hold every field above. */
enum { DUTCH_RECORD_END = 268 };

/* ------------------------------------------------------------------------
 * The platform's logical-font record (LOGFONTW, 92 bytes), which the three
 * font exports fill whole. The host owns it; on Windows pass a LOGFONTW.
 * ------------------------------------------------------------------------ */
typedef struct dutch_logfontw {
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
  uint16_t lfFaceName[32];
} dutch_logfontw;
DUTCH_STATIC_ASSERT(sizeof(dutch_logfontw) == 92, logfontw_is_92_bytes);

/* ------------------------------------------------------------------------
 * The exports: sixteen names, fourteen functions. Record arguments are the
 * host's records as above, passed as void*.
 * ------------------------------------------------------------------------ */

/* Speech. `line` is a FormulaLine. The measure pass writes the text size of
 * every object that gets a text; the fill pass writes the same texts into
 * the buffers the host then stored. Both return 0, which means nothing. */
int32_t DUTCH_CALL PrepareSound(void* line);
int32_t DUTCH_CALL Sound(void* line);

/* Reading order: writes the positions of the object given and its parts. */
void DUTCH_CALL OrderFormula(void* element); /* a line or any element */
void DUTCH_CALL OrderCommentsArray(void** entries, int32_t count);
void DUTCH_CALL OrderAxis(void* axis);
void DUTCH_CALL OrderTable(void* table);
void DUTCH_CALL OrderGraph2D(void* graph);

/* The language: 1043 (0x0413, Dutch, Netherlands); ',' (U+002C); 1 (the
 * base of a logarithm is written raised before "log"). */
uint16_t DUTCH_CALL GetLangID(void);
uint16_t DUTCH_CALL GetFloatDelimiter(void);
int32_t DUTCH_CALL HasDutchLogarithm(void);
/* Fill all 92 bytes of `font`: the general, formula and comments fonts. */
void DUTCH_CALL SetLogFont(dutch_logfontw* font);
void DUTCH_CALL SetFormulaLogFont(dutch_logfontw* font);
void DUTCH_CALL SetCommLogFont(dutch_logfontw* font);
/* Returns the UTF-16 units the font file name needs with its terminator
 * (12, "timesbi.ttf"); writes them into `buffer` only when `capacity` (in
 * units, signed) is at least that, and otherwise does not touch `buffer`.
 * Exported also as GetFormulaFontFile and GetCommentsFontFile. */
int32_t DUTCH_CALL GetFontFile(uint16_t* buffer, int32_t capacity);
int32_t DUTCH_CALL GetFormulaFontFile(uint16_t* buffer, int32_t capacity);
int32_t DUTCH_CALL GetCommentsFontFile(uint16_t* buffer, int32_t capacity);

/* ------------------------------------------------------------------------
 * Speech texts. A text is fragment names joined by ',' in speaking order,
 * with nothing else between them. A fragment name is a folder, a backslash
 * and a sound name ("Znaki\pl", the sound file Znaki/pl.wav); the folders
 * are Znaki, Bukvi, M_MN_C, M_GN_P, M_P_GN and M_MN_O. A sound name may hold
 * a ',' itself ("Bukvi\,_b", "M_MN_C\00,_p"), so a text is not split at
 * every comma. The rule:
 *
 *   A ',' ends a fragment where the text ends after it, where another ','
 *   follows it, or where one of the six folder names and a backslash follow
 *   it. Every other ',' belongs to the name it stands in.
 *
 * No fragment name holds a ',' in those places (none ends with ',', none
 * holds ",," or ",FOLDER\"), so the rule gives back every name whole. The
 * pieces between two joining commas, or after a final one, are empty: they
 * name no sound (digit groups end each group's text with ',').
 *
 * DutchFragmentEnd(text, length, start): the end of the fragment that
 * begins at text[start], that is the index of the ',' that ends it, or
 * `length`. `length` counts the text's units without the terminator (its
 * text size - 1). A host plays a text fragment by fragment so:
 *
 *   int32_t start = 0, end;
 *   while (start < length) {
 *     end = DutchFragmentEnd(text, length, start);
 *     if (end > start) Play(text + start, end - start);
 *     start = end + 1;
 *   }
 * ------------------------------------------------------------------------ */

/* Nonzero when text[at] starts a folder name and its backslash. */
DUTCH_INLINE int DutchStartsFolder(const uint16_t* text, int32_t length,
                                   int32_t at) {
  static const char* const kFolders[6] = {"Znaki\\",  "Bukvi\\",
                                          "M_MN_C\\", "M_GN_P\\",
                                          "M_P_GN\\", "M_MN_O\\"};
  int f;
  for (f = 0; f < 6; ++f) {
    const char* folder = kFolders[f];
    int32_t i = 0;
    while (folder[i] != '\0' && at + i < length &&
           text[at + i] == (uint16_t)(unsigned char)folder[i]) {
      ++i;
    }
    if (folder[i] == '\0') return 1;
  }
  return 0;
}

DUTCH_INLINE int32_t DutchFragmentEnd(const uint16_t* text, int32_t length,
                                      int32_t start) {
  int32_t i;
  for (i = start; i < length; ++i) {
    if (text[i] != ',') continue;
    if (i + 1 == length || text[i + 1] == ',' ||
        DutchStartsFolder(text, length, i + 1)) {
      return i;
    }
  }
  return length;
}

/* ------------------------------------------------------------------------
 * Registration with the host program's runtime. When it is loaded, the
 * module looks up two functions by these names in the program that loads
 * it: on Windows in the program's own export table (GetModuleHandle(NULL),
 * GetProcAddress; from DllMain), on Linux in the global scope
 * (dlsym(RTLD_DEFAULT, ...); from its load hook, before dlopen returns).
 * When both are there it calls DutchRtAddExtension once with a record of
 * its own memory; when it is unloaded (FreeLibrary, dlclose) it calls
 * DutchRtRemoveExtension with the same record, if the add answered nonzero.
 * In a program without them it does nothing. Both are plain C functions,
 * DUTCH_CALL like the exports, called on the thread that loads or unloads,
 * inside the loader (DllMain, dlopen, dlclose): they must be short and load
 * nothing. On Windows the removal comes with FreeLibrary only, not at the
 * end of the process.
 *
 * The program must export them: on Windows __declspec(dllexport); on Linux
 * the symbols of an executable are not in the global scope unless it is
 * linked with -rdynamic or with
 *   -Wl,--export-dynamic-symbol=DutchRtAddExtension
 *   -Wl,--export-dynamic-symbol=DutchRtRemoveExtension
 * (without them the module finds nothing and registers nothing, silently).
 * ------------------------------------------------------------------------ */
typedef struct dutch_extension {
  /* offset 0: the runtime's link to the next older registration: null
   * when the module hands the record over, the runtime's while linked */
  struct dutch_extension* next;
  /* offset 4: Windows: the module's handle (HMODULE), whose resource
   * section holds the resources; Linux: null */
  void* module;
  /* offset 8: Linux: the resources as a .res image (the records that
   * windres -O res writes, DWORD aligned), inside the module; Windows:
   * null */
  const void* image;
  /* offset 12: the image's size in bytes; 0 with no image */
  uint32_t image_size;
} dutch_extension;
DUTCH_STATIC_ASSERT(sizeof(dutch_extension) == 16, extension_is_16_bytes);

#define DUTCH_ADD_EXTENSION_NAME "DutchRtAddExtension"
#define DUTCH_REMOVE_EXTENSION_NAME "DutchRtRemoveExtension"
/* Links `record` in as the newest registration. Answers nonzero when it did,
 * 0 when it did not (already linked, or an image it cannot read); the module
 * then does not call the removal. The record stays valid until it is
 * removed. */
typedef int32_t(DUTCH_CALL* dutch_add_extension_fn)(dutch_extension* record);
/* Unlinks `record`; nothing when it is not linked. */
typedef void(DUTCH_CALL* dutch_remove_extension_fn)(dutch_extension* record);

/* Pointer types, for GetProcAddress and dlsym. */
typedef int32_t(DUTCH_CALL* dutch_prepare_sound_fn)(void* line);
typedef int32_t(DUTCH_CALL* dutch_sound_fn)(void* line);
typedef void(DUTCH_CALL* dutch_order_formula_fn)(void* element);
typedef void(DUTCH_CALL* dutch_order_comments_array_fn)(void** entries,
                                                        int32_t count);
typedef void(DUTCH_CALL* dutch_order_axis_fn)(void* axis);
typedef void(DUTCH_CALL* dutch_order_table_fn)(void* table);
typedef void(DUTCH_CALL* dutch_order_graph2d_fn)(void* graph);
typedef uint16_t(DUTCH_CALL* dutch_get_lang_id_fn)(void);
typedef uint16_t(DUTCH_CALL* dutch_get_float_delimiter_fn)(void);
typedef int32_t(DUTCH_CALL* dutch_has_dutch_logarithm_fn)(void);
typedef void(DUTCH_CALL* dutch_set_log_font_fn)(dutch_logfontw* font);
typedef int32_t(DUTCH_CALL* dutch_get_font_file_fn)(uint16_t* buffer,
                                                    int32_t capacity);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DUTCH_H_ */
