/* clang-format off */
/*
 * A host of the Dutch module in C, with nothing but dutch.h. It loads the
 * module by name and calls every export: the language's answers and fonts,
 * a few formulas numbered and spoken (every text printed in reading order
 * with its place, then the fragments as heard, the way `speak` prints
 * them), a grid, a table, a graph, an axis and a comment list numbered,
 * the registration the module makes at load and its resources (the menu
 * and the three bitmaps), and what the module does with three kinds of bad
 * input. docs/INTEGRATION.md shows its output, family by family.
 *
 * Build it from the package's folder (the one holding dutch.h) and run it
 * there, beside the module:
 *   mingw-w64:  i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -I. examples/host.c -o host.exe
 *   MSVC (x86): cl /nologo /W4 /I. examples\host.c /Fe:host.exe user32.lib
 *   Linux:      gcc -m32 -std=c99 -Wall -Wextra -I. examples/host.c -o host -ldl -rdynamic
 * (-rdynamic exports the host's registration functions, below, which the
 * module looks up when it is loaded.) With HOST_LINKED defined it calls the
 * exports through the import library dutch.lib instead of looking them up
 * by name:
 *   MSVC (x86): cl /nologo /W4 /DHOST_LINKED /I. examples\host.c /Fe:host.exe dutch.lib user32.lib
 * On Linux, ./host loads ./libdutch.so, or the file given as its argument.
 * Status: 0 when every export was found, every text was whole and the
 * module registered itself.
 */
/* clang-format on */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dutch.h"

#ifdef _WIN32
#include <windows.h>
#define HOST_EXPORT __declspec(dllexport)
#else
#include <dlfcn.h>
#define HOST_EXPORT __attribute__((visibility("default")))
#endif

/* ---- Records ----------------------------------------------------------- */

/* One record of any kind: the object header (the table pointer), the kind
 * and a count of the module's GetKind calls among the host's own bytes (4
 * to 35, which no field of the module uses), then room for every field of
 * every kind. The fields are written and read at the offsets of dutch.h. */
enum { kRecordSize = 272 };
typedef struct record {
  dutch_object object; /* offset 0 */
  int32_t kind;        /* offset 4 */
  int32_t kind_calls;  /* offset 8 */
  unsigned char fields[kRecordSize - 12];
} record;

static void DUTCH_MEMBER_CALL RecordUnused(dutch_object* self) { (void)self; }
static int32_t DUTCH_MEMBER_CALL RecordKind(dutch_object* self) {
  ++((record*)self)->kind_calls;
  return ((record*)self)->kind;
}
/* Slot 0, then GetKind in slot 1. */
static const dutch_object_table kRecordTable = {RecordUnused, RecordKind};

static void SetInt(record* r, int offset, int32_t value) {
  memcpy((unsigned char*)r + offset, &value, sizeof value);
}
static int32_t GetInt(const record* r, int offset) {
  int32_t value;
  memcpy(&value, (const unsigned char*)r + offset, sizeof value);
  return value;
}
static void SetPointer(record* r, int offset, const void* value) {
  memcpy((unsigned char*)r + offset, &value, sizeof value);
}
static void* GetPointer(const record* r, int offset) {
  void* value;
  memcpy(&value, (const unsigned char*)r + offset, sizeof value);
  return value;
}

/* The host owns every record and element array; these live as long as the
 * program. */
static record records[160];
static int record_count = 0;
static dutch_object* arrays[320];
static int array_count = 0;

static record* NewRecord(int32_t kind) {
  record* r = &records[record_count++];
  memset(r, 0, sizeof *r);
  r->object.table = &kRecordTable;
  r->kind = kind;
  return r;
}

static record* Character(char code, int32_t style) {
  record* r = NewRecord(DUTCH_KIND_CHARACTER);
  uint16_t unit = (uint16_t)(unsigned char)code;
  memcpy((unsigned char*)r + DUTCH_CHARACTER_CODE, &unit, sizeof unit);
  SetInt(r, DUTCH_CHARACTER_NUMBER_STYLE, style); /* 2: digit groups */
  return r;
}

/* An element array of `count` records; a null record is a null entry. */
static dutch_object** Array(int count, record** elements) {
  dutch_object** array = &arrays[array_count];
  int i;
  for (i = 0; i < count; ++i) {
    array[i] = elements[i] != NULL ? &elements[i]->object : NULL;
  }
  array_count += count;
  return array;
}

/* A FormulaLine of `count` elements, given as record pointers. */
static record* Line(int count, ...) {
  record* elements[16];
  record* r = NewRecord(DUTCH_KIND_FORMULA_LINE);
  va_list args;
  int i;
  va_start(args, count);
  for (i = 0; i < count; ++i) elements[i] = va_arg(args, record*);
  va_end(args);
  SetPointer(r, DUTCH_LINE_ELEMENTS, count > 0 ? Array(count, elements) : 0);
  SetInt(r, DUTCH_LINE_COUNT, count);
  return r;
}

/* A line of one CharacterElement per character, in number style `style`. */
static record* StyledLine(const char* characters, int32_t style) {
  record* elements[16];
  record* r = NewRecord(DUTCH_KIND_FORMULA_LINE);
  int count = 0;
  while (characters[count] != '\0') {
    elements[count] = Character(characters[count], style);
    ++count;
  }
  SetPointer(r, DUTCH_LINE_ELEMENTS, Array(count, elements));
  SetInt(r, DUTCH_LINE_COUNT, count);
  return r;
}
static record* TextLine(const char* characters) {
  return StyledLine(characters, 0);
}

static record* Fraction(record* numerator, record* denominator) {
  record* r = NewRecord(DUTCH_KIND_FRACTION);
  SetPointer(r, DUTCH_FRACTION_NUMERATOR, numerator);
  SetPointer(r, DUTCH_FRACTION_DENOMINATOR, denominator);
  return r;
}

/* An exponent on the element before the power in its line. */
static record* Power(record* exponent) {
  record* r = NewRecord(DUTCH_KIND_POWER);
  SetPointer(r, DUTCH_POWER_EXPONENT, exponent);
  return r;
}

static record* Bracket(record* inner) {
  record* r = NewRecord(DUTCH_KIND_BRACKET);
  SetPointer(r, DUTCH_BRACKET_INNER, inner);
  return r;
}

static record* SquareRoot(record* radicand) {
  record* r = NewRecord(DUTCH_KIND_SQUARE_ROOT);
  SetPointer(r, DUTCH_SQUARE_ROOT_RADICAND, radicand);
  return r;
}

/* A function's argument: speech walks it as a line, reading order numbers it
 * as a bracket, so one record carries the inner line (as a bracket) and the
 * same elements (as a line). Neither asks its kind. */
static record* Argument(record* inner) {
  record* r = Bracket(inner);
  SetPointer(r, DUTCH_LINE_ELEMENTS, GetPointer(inner, DUTCH_LINE_ELEMENTS));
  SetInt(r, DUTCH_LINE_COUNT, GetInt(inner, DUTCH_LINE_COUNT));
  return r;
}

static record* Function(record* name, record* argument) {
  record* r = NewRecord(DUTCH_KIND_FUNCTION);
  SetPointer(r, DUTCH_FUNCTION_NAME, name);
  SetPointer(r, DUTCH_FUNCTION_ARGUMENT, argument);
  return r;
}

/* ---- The module -------------------------------------------------------- */

static struct {
  dutch_prepare_sound_fn prepare_sound;
  dutch_sound_fn sound;
  dutch_order_formula_fn order_formula;
  dutch_order_comments_array_fn order_comments_array;
  dutch_order_axis_fn order_axis;
  dutch_order_table_fn order_table;
  dutch_order_graph2d_fn order_graph2d;
  dutch_get_lang_id_fn get_lang_id;
  dutch_get_float_delimiter_fn get_float_delimiter;
  dutch_has_dutch_logarithm_fn has_dutch_logarithm;
  dutch_set_log_font_fn set_log_font;
  dutch_set_log_font_fn set_formula_log_font;
  dutch_set_log_font_fn set_comm_log_font;
  dutch_get_font_file_fn get_font_file;
  dutch_get_font_file_fn get_formula_font_file;
  dutch_get_font_file_fn get_comments_font_file;
} dutch;

#ifdef _WIN32
typedef HMODULE module_handle;
#else
typedef void* module_handle;
#endif
static module_handle module;

#ifdef HOST_LINKED
/* Through the import library: the loader loaded the module with the program,
 * before main. */
static int LoadDutch(const char* path) {
  (void)path;
#ifdef _WIN32
  module = GetModuleHandleW(L"dutch.dll");
#endif
  dutch.prepare_sound = PrepareSound;
  dutch.sound = Sound;
  dutch.order_formula = OrderFormula;
  dutch.order_comments_array = OrderCommentsArray;
  dutch.order_axis = OrderAxis;
  dutch.order_table = OrderTable;
  dutch.order_graph2d = OrderGraph2D;
  dutch.get_lang_id = GetLangID;
  dutch.get_float_delimiter = GetFloatDelimiter;
  dutch.has_dutch_logarithm = HasDutchLogarithm;
  dutch.set_log_font = SetLogFont;
  dutch.set_formula_log_font = SetFormulaLogFont;
  dutch.set_comm_log_font = SetCommLogFont;
  dutch.get_font_file = GetFontFile;
  dutch.get_formula_font_file = GetFormulaFontFile;
  dutch.get_comments_font_file = GetCommentsFontFile;
  printf("module: linked through its import library\n");
  return 1;
}
static void UnloadDutch(void) {}
#else
/* Any function, as found by name; cast to its type from dutch.h. */
typedef void (*any_function)(void);

#ifdef _WIN32
static module_handle OpenModule(const char* path) {
  (void)path;
  /* A bare name: Windows looks in the program's own folder first. */
  return LoadLibraryW(L"dutch.dll");
}
static any_function Find(module_handle handle, const char* name) {
  return (any_function)GetProcAddress(handle, name);
}
static void CloseModule(module_handle handle) { FreeLibrary(handle); }
#else
static module_handle OpenModule(const char* path) {
  return dlopen(path != NULL ? path : "./libdutch.so", RTLD_NOW);
}
static any_function Find(module_handle handle, const char* name) {
  void* symbol = dlsym(handle, name);
  any_function function;
  memcpy(&function, &symbol, sizeof function); /* as POSIX allows */
  return function;
}
static void CloseModule(module_handle handle) { dlclose(handle); }
#endif

/* Looks up all sixteen names, in the order of `dutch`'s fields. */
static int LoadDutch(const char* path) {
  static const char* const kNames[16] = {
      "PrepareSound",       "Sound",       "OrderFormula",
      "OrderCommentsArray", "OrderAxis",   "OrderTable",
      "OrderGraph2D",       "GetLangID",   "GetFloatDelimiter",
      "HasDutchLogarithm",  "SetLogFont",  "SetFormulaLogFont",
      "SetCommLogFont",     "GetFontFile", "GetFormulaFontFile",
      "GetCommentsFontFile"};
  any_function found[16];
  int i;
  module = OpenModule(path);
  if (module == NULL) {
    fprintf(stderr, "host: cannot load the module\n");
    return 0;
  }
  for (i = 0; i < 16; ++i) {
    found[i] = Find(module, kNames[i]);
    if (found[i] == NULL) {
      fprintf(stderr, "host: the module does not export %s\n", kNames[i]);
      return 0;
    }
  }
  dutch.prepare_sound = (dutch_prepare_sound_fn)found[0];
  dutch.sound = (dutch_sound_fn)found[1];
  dutch.order_formula = (dutch_order_formula_fn)found[2];
  dutch.order_comments_array = (dutch_order_comments_array_fn)found[3];
  dutch.order_axis = (dutch_order_axis_fn)found[4];
  dutch.order_table = (dutch_order_table_fn)found[5];
  dutch.order_graph2d = (dutch_order_graph2d_fn)found[6];
  dutch.get_lang_id = (dutch_get_lang_id_fn)found[7];
  dutch.get_float_delimiter = (dutch_get_float_delimiter_fn)found[8];
  dutch.has_dutch_logarithm = (dutch_has_dutch_logarithm_fn)found[9];
  dutch.set_log_font = (dutch_set_log_font_fn)found[10];
  dutch.set_formula_log_font = (dutch_set_log_font_fn)found[11];
  dutch.set_comm_log_font = (dutch_set_log_font_fn)found[12];
  dutch.get_font_file = (dutch_get_font_file_fn)found[13];
  dutch.get_formula_font_file = (dutch_get_font_file_fn)found[14];
  dutch.get_comments_font_file = (dutch_get_font_file_fn)found[15];
  printf("module: 16 exports found by name\n");
  return 1;
}
static void UnloadDutch(void) { CloseModule(module); }
#endif

/* ---- Registration ------------------------------------------------------ */

/* The host's side of the registration: the module calls these two, found by
 * name, when it is loaded and unloaded. A real host's runtime links the
 * record into its chain of modules; this one keeps the one record. */
static dutch_extension* registered;
static int add_calls, remove_calls;

HOST_EXPORT int32_t DUTCH_CALL DutchRtAddExtension(dutch_extension* record);
HOST_EXPORT void DUTCH_CALL DutchRtRemoveExtension(dutch_extension* record);

HOST_EXPORT int32_t DUTCH_CALL DutchRtAddExtension(dutch_extension* record) {
  ++add_calls;
  if (registered != NULL) return 0;
  registered = record;
  return 1;
}
HOST_EXPORT void DUTCH_CALL DutchRtRemoveExtension(dutch_extension* record) {
  ++remove_calls;
  if (record == registered) registered = NULL;
}

static int faults = 0;

static void PrintRegistration(void) {
  if (registered == NULL) {
    printf("registration: none (%d calls of %s)\n", add_calls,
           DUTCH_ADD_EXTENSION_NAME);
    ++faults;
    return;
  }
#ifdef _WIN32
  printf("registration: %s called %d time at load, with %s\n",
         DUTCH_ADD_EXTENSION_NAME, add_calls,
         registered->module == (void*)module ? "the module's handle"
                                             : "another handle");
#else
  printf(
      "registration: %s called %d time at load, with a .res image of %u "
      "bytes\n",
      DUTCH_ADD_EXTENSION_NAME, add_calls, (unsigned)registered->image_size);
#endif
}

/* ---- Resources --------------------------------------------------------- */

static uint16_t Unit(const unsigned char* p) {
  return (uint16_t)(p[0] | p[1] << 8);
}
static uint32_t Word32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
         (uint32_t)p[3] << 24;
}

/* Prints UTF-16 text of `count` units (or up to a zero unit when count < 0)
 * as UTF-8; returns the units read, the zero included. */
static int PrintUtf16(const uint16_t* text, int32_t count) {
  int32_t i = 0;
  while (count < 0 ? text[i] != 0 : i < count) {
    uint32_t c = text[i++];
    if (c >= 0xD800 && c < 0xDC00 && (count < 0 || i < count)) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    }
    if (c < 0x80) {
      putchar((int)c);
    } else if (c < 0x800) {
      putchar((int)(0xC0 | c >> 6));
      putchar((int)(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      putchar((int)(0xE0 | c >> 12));
      putchar((int)(0x80 | (c >> 6 & 0x3F)));
      putchar((int)(0x80 | (c & 0x3F)));
    } else {
      putchar((int)(0xF0 | c >> 18));
      putchar((int)(0x80 | (c >> 12 & 0x3F)));
      putchar((int)(0x80 | (c >> 6 & 0x3F)));
      putchar((int)(0x80 | (c & 0x3F)));
    }
  }
  return count < 0 ? i + 1 : i;
}

/* Prints one level of a standard menu template (flags, identifier unless a
 * pop-up, caption) and the levels below it; returns the bytes read. */
static size_t PrintMenuLevel(const unsigned char* items, size_t size,
                             int depth) {
  size_t at = 0;
  for (;;) {
    uint16_t flags;
    if (at + 4 > size) return size;
    flags = Unit(items + at);
    at += 2;
    printf("%*s", 2 + 2 * depth, "");
    if (flags & 0x10) { /* a pop-up: no identifier, its items follow */
      at += 2 * PrintUtf16((const uint16_t*)(items + at), -1);
      printf("\n");
      at += PrintMenuLevel(items + at, size - at, depth + 1);
    } else {
      uint16_t id = Unit(items + at);
      at += 2;
      if (id == 0 && Unit(items + at) == 0) {
        printf("-");
        at += 2;
      } else {
        printf("%u%s ", (unsigned)id, (flags & 0x08) ? " checked" : "");
        at += 2 * PrintUtf16((const uint16_t*)(items + at), -1);
      }
      printf("\n");
    }
    if (flags & 0x80) return at; /* the level's last item */
  }
}

/* Prints a resource found in the module: the menu item by item, a bitmap by
 * its header. */
static void PrintResource(int is_menu, unsigned number, unsigned language,
                          const unsigned char* data, uint32_t size) {
  if (is_menu) {
    printf("menu \"MAINMENU\", language %u, %u bytes, version %u:\n", language,
           (unsigned)size, (unsigned)Unit(data));
    PrintMenuLevel(data + 4, size - 4, 0);
  } else {
    printf(
        "bitmap %u, language %u, %u bytes: %ld x %ld pixels, %u bits a "
        "pixel\n",
        number, language, (unsigned)size, (long)(int32_t)Word32(data + 4),
        (long)(int32_t)Word32(data + 8), (unsigned)Unit(data + 14));
  }
}

#ifdef _WIN32
/* Through the platform's resource functions, in the module's handle: the
 * menu in any language (it is neutral), the bitmaps in language 1049. */
static void PrintResources(void) {
  static const unsigned kBitmaps[3] = {177, 178, 179};
  HRSRC found = FindResourceW(module, L"MAINMENU", MAKEINTRESOURCEW(4));
  HMENU menu = LoadMenuW(module, L"MAINMENU");
  HRSRC bitmaps[3];
  int i;
  printf("LoadMenuW(\"MAINMENU\"): %d pop-ups\n",
         menu != NULL ? GetMenuItemCount(menu) : -1);
  printf("LoadBitmapW:");
  for (i = 0; i < 3; ++i) {
    HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(kBitmaps[i]));
    printf(" %u %s", kBitmaps[i], bitmap != NULL ? "found" : "missing");
    if (bitmap == NULL) ++faults;
    bitmaps[i] = FindResourceExW(module, MAKEINTRESOURCEW(2),
                                 MAKEINTRESOURCEW(kBitmaps[i]), 1049);
  }
  printf("\n");
  if (found == NULL || menu == NULL) {
    printf("the menu is not found\n");
    ++faults;
  } else {
    PrintResource(
        1, 0, 0,
        (const unsigned char*)LockResource(LoadResource(module, found)),
        SizeofResource(module, found));
  }
  for (i = 0; i < 3; ++i) {
    if (bitmaps[i] == NULL) {
      printf("bitmap %u is not found in language 1049\n", kBitmaps[i]);
      ++faults;
      continue;
    }
    PrintResource(
        0, kBitmaps[i], 1049,
        (const unsigned char*)LockResource(LoadResource(module, bitmaps[i])),
        SizeofResource(module, bitmaps[i]));
  }
}
#else
/* A .res image: records of a data size, a header size, the type and name
 * (0xFFFF and a number, or a string), then the language, each part DWORD
 * aligned. The first record is an empty one of type 0. Prints the menu
 * (`menus` nonzero) or the bitmaps. */
static void PrintImage(int menus) {
  const unsigned char* image = (const unsigned char*)registered->image;
  uint32_t at = 0;
  while (at + 8 <= registered->image_size) {
    uint32_t data_size = Word32(image + at);
    uint32_t header_size = Word32(image + at + 4);
    const unsigned char* field = image + at + 8;
    unsigned type = 0, number = 0;
    int named = 0;
    if (Unit(field) == 0xFFFF) {
      type = Unit(field + 2);
      field += 4;
    } else {
      while (Unit(field) != 0) field += 2;
      field += 2;
    }
    if (Unit(field) == 0xFFFF) {
      number = Unit(field + 2);
      field += 4;
    } else {
      named = 1;
      while (Unit(field) != 0) field += 2;
      field += 2;
    }
    field = image + ((field - image + 3) & ~3u);
    /* field: data version (4), memory flags (2), language (2), ... */
    if (menus ? type == 4 && named : type == 2) {
      PrintResource(menus, number, Unit(field + 6), image + at + header_size,
                    data_size);
    }
    at += (header_size + data_size + 3) & ~3u;
  }
}
static void PrintResources(void) {
  if (registered == NULL) return;
  PrintImage(1);
  PrintImage(0);
}
#endif

/* ---- Speaking ---------------------------------------------------------- */

/* The size and buffer fields of a text: an object's own text, or one of a
 * bracket's two. */
typedef enum { kOwn, kOpen, kClose } slot;
static const int kSizeField[3] = {DUTCH_TEXT_SIZE, DUTCH_BRACKET_OPEN_SIZE,
                                  DUTCH_BRACKET_CLOSE_SIZE};
static const int kBufferField[3] = {
    DUTCH_TEXT_BUFFER, DUTCH_BRACKET_OPEN_BUFFER, DUTCH_BRACKET_CLOSE_BUFFER};
static int SlotCount(const record* r) {
  return r->kind == DUTCH_KIND_BRACKET ? 3 : 1;
}

/* Zeroes every size and buffer: a size the module does not write stays 0,
 * and that object gets no text. (A bracket's own text is never used.) */
static void ResetTexts(void) {
  int i, s;
  for (i = 0; i < record_count; ++i) {
    for (s = 0; s < SlotCount(&records[i]); ++s) {
      SetInt(&records[i], kSizeField[s], 0);
      SetPointer(&records[i], kBufferField[s], NULL);
    }
  }
}

/* Gives every measured text a buffer of exactly its size, or frees them. */
static void AllocateTexts(void) {
  int i, s;
  for (i = 0; i < record_count; ++i) {
    for (s = 0; s < SlotCount(&records[i]); ++s) {
      int32_t size = GetInt(&records[i], kSizeField[s]);
      if (size > 0) {
        SetPointer(&records[i], kBufferField[s],
                   calloc((size_t)size, sizeof(uint16_t)));
      }
    }
  }
}
static void FreeTexts(void) {
  int i, s;
  for (i = 0; i < record_count; ++i) {
    for (s = 0; s < SlotCount(&records[i]); ++s) {
      free(GetPointer(&records[i], kBufferField[s]));
      SetPointer(&records[i], kBufferField[s], NULL);
    }
  }
}

/* What the host plays, in order: the texts as read, kept for the "heard"
 * line. */
static const uint16_t* heard_texts[64];
static int32_t heard_lengths[64];
static int heard_count = 0;

/* Prints a text after checking that it fills its buffer: size - 1
 * characters and the terminator. */
static void PrintText(const char* place, const char* label, const record* r,
                      slot s) {
  const uint16_t* text = (const uint16_t*)GetPointer(r, kBufferField[s]);
  int32_t size = GetInt(r, kSizeField[s]);
  int32_t length = 0;
  char line[32];
  snprintf(line, sizeof line, "%s%s%s", place, label[0] != '\0' ? " " : "",
           label);
  printf("  %-7s ", line);
  while (length + 1 < size && text[length] != 0) ++length;
  PrintUtf16(text, length);
  putchar('\n');
  if (length + 1 != size || text[size - 1] != 0) {
    printf("  (this text does not fill its buffer)\n");
    ++faults;
  }
  heard_texts[heard_count] = text;
  heard_lengths[heard_count++] = length;
}

/* Every fragment of the texts read, split by dutch.h's rule: what the host
 * plays one sound file after another. */
static void PrintHeard(void) {
  int t, first = 1;
  printf("  heard:");
  for (t = 0; t < heard_count; ++t) {
    const uint16_t* text = heard_texts[t];
    int32_t start = 0, end;
    while (start < heard_lengths[t]) {
      end = DutchFragmentEnd(text, heard_lengths[t], start);
      if (end > start) {
        printf(first ? "  " : " ");
        first = 0;
        PrintUtf16(text + start, end - start);
      }
      start = end + 1;
    }
  }
  putchar('\n');
  heard_count = 0;
}

/* One part of a record: a child at its position, or (child null) one of the
 * record's own texts. */
typedef struct part {
  int32_t position;
  record* child;
  slot s;
} part;

static int AddPart(part* parts, int n, int32_t position, record* child,
                   slot s) {
  parts[n].position = position;
  parts[n].child = child;
  parts[n].s = s;
  return n + 1;
}
static int AddChild(part* parts, int n, record* child) {
  return AddPart(parts, n, GetInt(child, DUTCH_ORDER), child, kOwn);
}

/* The parts of `r` as reading order numbered them, in rising order. Only the
 * kinds that this host builds are listed. */
static int PartsOf(record* r, part* parts) {
  int n = 0, i, j;
  switch (r->kind) {
    case DUTCH_KIND_FORMULA_LINE: {
      dutch_object** elements =
          (dutch_object**)GetPointer(r, DUTCH_LINE_ELEMENTS);
      n = AddPart(parts, n, GetInt(r, DUTCH_LINE_OWN_TEXT), NULL, kOwn);
      for (i = 0; i < GetInt(r, DUTCH_LINE_COUNT); ++i) {
        n = AddChild(parts, n, (record*)elements[i]);
      }
      break;
    }
    case DUTCH_KIND_BRACKET:
      n = AddPart(parts, n, GetInt(r, DUTCH_BRACKET_OPEN_POSITION), NULL,
                  kOpen);
      n = AddChild(parts, n, (record*)GetPointer(r, DUTCH_BRACKET_INNER));
      n = AddPart(parts, n, GetInt(r, DUTCH_BRACKET_CLOSE_POSITION), NULL,
                  kClose);
      break;
    case DUTCH_KIND_FRACTION:
      n = AddPart(parts, n, GetInt(r, DUTCH_FRACTION_OWN_TEXT), NULL, kOwn);
      n = AddChild(parts, n, (record*)GetPointer(r, DUTCH_FRACTION_NUMERATOR));
      n = AddChild(parts, n,
                   (record*)GetPointer(r, DUTCH_FRACTION_DENOMINATOR));
      break;
    case DUTCH_KIND_POWER:
      n = AddPart(parts, n, GetInt(r, DUTCH_POWER_OWN_TEXT), NULL, kOwn);
      n = AddChild(parts, n, (record*)GetPointer(r, DUTCH_POWER_EXPONENT));
      break;
    case DUTCH_KIND_SQUARE_ROOT:
      n = AddPart(parts, n, GetInt(r, DUTCH_SQUARE_ROOT_OWN_TEXT), NULL, kOwn);
      n = AddChild(parts, n,
                   (record*)GetPointer(r, DUTCH_SQUARE_ROOT_RADICAND));
      break;
    case DUTCH_KIND_FUNCTION:
      n = AddPart(parts, n, GetInt(r, DUTCH_FUNCTION_OWN_TEXT), NULL, kOwn);
      n = AddChild(parts, n, (record*)GetPointer(r, DUTCH_FUNCTION_NAME));
      n = AddChild(parts, n, (record*)GetPointer(r, DUTCH_FUNCTION_ARGUMENT));
      break;
    default:
      break; /* characters are leaves; other kinds get no text here */
  }
  /* Insertion sort: stable, so that equal positions keep their order. */
  for (i = 1; i < n; ++i) {
    part moving = parts[i];
    for (j = i; j > 0 && parts[j - 1].position > moving.position; --j) {
      parts[j] = parts[j - 1];
    }
    parts[j] = moving;
  }
  return n;
}

/* Prints the texts of `r` and its parts, depth first: a part's place is its
 * parent's place, a dot, and its position. */
static void Read(record* r, const char* place) {
  static const char* const kLabel[3] = {"", "open", "close"};
  part parts[20];
  int n = PartsOf(r, parts), i;
  for (i = 0; i < n; ++i) {
    char child_place[64];
    if (parts[i].child == NULL) {
      if (GetInt(r, kSizeField[parts[i].s]) > 0) {
        PrintText(place[0] != '\0' ? place : "0", kLabel[parts[i].s], r,
                  parts[i].s);
      }
      continue;
    }
    snprintf(child_place, sizeof child_place, "%s%s%d", place,
             place[0] != '\0' ? "." : "", (int)parts[i].position);
    if (parts[i].child->kind == DUTCH_KIND_CHARACTER) {
      if (GetInt(parts[i].child, DUTCH_TEXT_SIZE) > 0) {
        PrintText(child_place, "", parts[i].child, kOwn);
      }
    } else {
      Read(parts[i].child, child_place);
    }
  }
}

/* The order of calls: number, zero the sizes, measure, allocate, fill,
 * play (here: print). */
static void Speak(const char* title, record* line) {
  printf("%s\n", title);
  dutch.order_formula(line);
  ResetTexts();
  dutch.prepare_sound(line);
  AllocateTexts();
  dutch.sound(line);
  heard_count = 0;
  Read(line, "");
}

static void SpeakFormula(const char* notation, record* line) {
  char title[96];
  snprintf(title, sizeof title, "formula %s", notation);
  Speak(title, line);
  PrintHeard();
  FreeTexts();
}

/* ---- The language ------------------------------------------------------ */

static void PrintFont(const char* name, dutch_set_log_font_fn set) {
  dutch_logfontw font;
  memset(&font, 0xA5, sizeof font); /* every byte must be written */
  set(&font);
  printf(
      "  %-17s height %ld, weight %ld, italic %u, character set %u, "
      "pitch and family %u, face \"",
      name, (long)font.lfHeight, (long)font.lfWeight, (unsigned)font.lfItalic,
      (unsigned)font.lfCharSet, (unsigned)font.lfPitchAndFamily);
  PrintUtf16(font.lfFaceName, -1);
  printf("\"\n");
}

/* GetFontFile and its two other names, at a capacity too small and at the
 * size it answers: the buffer is written only when it is large enough. */
static void PrintFontFile(const char* name, dutch_get_font_file_fn get) {
  uint16_t buffer[16];
  int32_t needed;
  memset(buffer, 0xA5, sizeof buffer);
  needed = get(buffer, 11);
  printf("  %-19s capacity 11: %ld, buffer %s; ", name, (long)needed,
         buffer[0] == 0xA5A5 ? "untouched" : "written");
  needed = get(buffer, needed);
  printf("capacity %ld: \"", (long)needed);
  PrintUtf16(buffer, -1);
  printf("\"%s\n", buffer[needed] == 0xA5A5 ? "" : ", and past it");
}

static void PrintLanguage(void) {
  printf("language\n");
  printf("  GetLangID           %u\n", (unsigned)dutch.get_lang_id());
  printf("  GetFloatDelimiter   U+%04X\n",
         (unsigned)dutch.get_float_delimiter());
  printf("  HasDutchLogarithm   %ld\n", (long)dutch.has_dutch_logarithm());
  PrintFont("SetLogFont", dutch.set_log_font);
  PrintFont("SetFormulaLogFont", dutch.set_formula_log_font);
  PrintFont("SetCommLogFont", dutch.set_comm_log_font);
  PrintFontFile("GetFontFile", dutch.get_font_file);
  PrintFontFile("GetFormulaFontFile", dutch.get_formula_font_file);
  PrintFontFile("GetCommentsFontFile", dutch.get_comments_font_file);
}

/* ---- Grids, tables, graphs, axes, comments ------------------------------ */

static void PrintInts(const char* label, const int32_t* values, int count) {
  int i;
  printf("  %s", label);
  for (i = 0; i < count; ++i) printf(" %ld", (long)values[i]);
  printf("\n");
}

/* A grid's numbering: own text, column and row positions, then every cell's
 * order ("_" for a null cell). Offsets of a GridElement, or of a TableGrid
 * (`shift` -8). */
static void PrintGrid(record* grid, int shift) {
  int32_t rows = GetInt(grid, DUTCH_GRID_ROWS + shift);
  int32_t columns = GetInt(grid, DUTCH_GRID_COLUMNS + shift);
  dutch_object** cells =
      (dutch_object**)GetPointer(grid, DUTCH_GRID_CELLS + shift);
  int32_t i;
  printf("  own text %ld\n", (long)GetInt(grid, DUTCH_GRID_OWN_TEXT + shift));
  PrintInts(
      "column positions",
      (const int32_t*)GetPointer(grid, DUTCH_GRID_COLUMN_POSITIONS + shift),
      columns + 1);
  PrintInts("row positions",
            (const int32_t*)GetPointer(grid, DUTCH_GRID_ROW_POSITIONS + shift),
            rows + 1);
  printf("  cells");
  for (i = 0; i < rows * columns; ++i) {
    if (cells[i] == NULL) {
      printf(" _");
    } else {
      printf(" %ld", (long)GetInt((record*)cells[i], DUTCH_ORDER));
    }
  }
  printf("\n");
}

/* `count` position ints, each -1 until the module writes it. */
static int32_t* Positions(int32_t* storage, int count) {
  int i;
  for (i = 0; i < count; ++i) storage[i] = -1;
  return storage;
}

static record* Grid(int32_t rows, int32_t columns, record** cells, int shift,
                    int32_t kind, int32_t* rows_at, int32_t* columns_at) {
  record* grid = NewRecord(kind);
  SetInt(grid, DUTCH_GRID_ROWS + shift, rows);
  SetInt(grid, DUTCH_GRID_COLUMNS + shift, columns);
  SetPointer(grid, DUTCH_GRID_CELLS + shift, Array(rows * columns, cells));
  SetPointer(grid, DUTCH_GRID_ROW_POSITIONS + shift,
             Positions(rows_at, rows + 1));
  SetPointer(grid, DUTCH_GRID_COLUMN_POSITIONS + shift,
             Positions(columns_at, columns + 1));
  return grid;
}

/* A grid of 2 rows and 3 columns in a formula, two of its cells empty. */
static void OrderGridInAFormula(void) {
  static int32_t rows_at[3], columns_at[4];
  record* cells[6];
  record* grid;
  cells[0] = Character('1', 0);
  cells[1] = Character('2', 0);
  cells[2] = NULL;
  cells[3] = Character('3', 0);
  cells[4] = NULL;
  cells[5] = Character('4', 0);
  grid = Grid(2, 3, cells, 0, DUTCH_KIND_GRID, rows_at, columns_at);
  printf(
      "grid of 2 rows and 3 columns, cells 1 2 _ / 3 _ 4, in a formula "
      "line: OrderFormula\n");
  dutch.order_formula(Line(1, grid));
  PrintGrid(grid, 0);
}

/* A table: its TableGrid of 2 x 2, a cell a formula line, one cell empty.
 * The table, its grid and the cells' records: only the cells are asked
 * their kind. */
static void OrderATable(void) {
  static int32_t rows_at[3], columns_at[3];
  record* cells[4];
  record *table, *grid, *first;
  first = TextLine("x+1");
  cells[0] = first;
  cells[1] = TextLine("2");
  cells[2] = NULL;
  cells[3] = TextLine("y");
  grid = Grid(2, 2, cells, DUTCH_TABLE_GRID_ROWS - DUTCH_GRID_ROWS, -1, rows_at,
              columns_at);
  table = NewRecord(-1);
  SetPointer(table, DUTCH_TABLE_PARTS, Array(1, &grid));
  printf(
      "table whose grid has 2 rows and 2 columns, cells x+1 2 / _ y: "
      "OrderTable\n");
  dutch.order_table(table);
  printf("  table: own text %ld, its grid %ld\n",
         (long)GetInt(table, DUTCH_TABLE_OWN_TEXT),
         (long)GetInt(grid, DUTCH_ORDER));
  PrintGrid(grid, DUTCH_TABLE_GRID_ROWS - DUTCH_GRID_ROWS);
  printf("  the cell x+1: own text %ld, elements",
         (long)GetInt(first, DUTCH_LINE_OWN_TEXT));
  {
    dutch_object** elements =
        (dutch_object**)GetPointer(first, DUTCH_LINE_ELEMENTS);
    int i;
    for (i = 0; i < 3; ++i)
      printf(" %ld", (long)GetInt((record*)elements[i], DUTCH_ORDER));
  }
  printf("\n  GetKind calls: table %ld, grid %ld, cell x+1 %ld\n",
         (long)table->kind_calls, (long)grid->kind_calls,
         (long)first->kind_calls);
}

/* A part whose order starts at -1, and its inside likewise. */
static record* Part(const char* characters) {
  record* line = TextLine(characters);
  dutch_object** elements =
      (dutch_object**)GetPointer(line, DUTCH_LINE_ELEMENTS);
  int i;
  SetInt(line, DUTCH_ORDER, -1);
  SetInt(line, DUTCH_LINE_OWN_TEXT, -1);
  for (i = 0; i < GetInt(line, DUTCH_LINE_COUNT); ++i) {
    SetInt((record*)elements[i], DUTCH_ORDER, -1);
  }
  return line;
}

static void PrintPartOrders(const char* label, record** parts, int count) {
  int i;
  printf("  %s", label);
  for (i = 0; i < count; ++i) {
    dutch_object** elements =
        (dutch_object**)GetPointer(parts[i], DUTCH_LINE_ELEMENTS);
    printf(" %ld (inside %ld)", (long)GetInt(parts[i], DUTCH_ORDER),
           (long)GetInt((record*)elements[0], DUTCH_ORDER));
  }
  printf("\n");
}

static void OrderAGraphAndAnAxis(void) {
  record* graph_parts[2];
  record* axis_parts[3];
  record *graph, *axis;
  graph_parts[0] = Part("y");
  graph_parts[1] = Part("x");
  graph = NewRecord(-1);
  SetPointer(graph, DUTCH_GRAPH_PARTS, Array(2, graph_parts));
  printf("graph of two parts, y and x, every order -1 before: OrderGraph2D\n");
  dutch.order_graph2d(graph);
  printf("  own text %ld\n", (long)GetInt(graph, DUTCH_GRAPH_OWN_TEXT));
  PrintPartOrders("parts", graph_parts, 2);
  printf("  GetKind calls: graph %ld, parts %ld\n", (long)graph->kind_calls,
         (long)(graph_parts[0]->kind_calls + graph_parts[1]->kind_calls));

  axis_parts[0] = Part("0");
  axis_parts[1] = Part("5");
  axis_parts[2] = Part("x");
  axis = NewRecord(-1);
  SetPointer(axis, DUTCH_AXIS_PARTS, Array(3, axis_parts));
  SetInt(axis, DUTCH_AXIS_COUNT, 3);
  printf(
      "axis of three parts, 0, 5 and x, every order -1 before: "
      "OrderAxis\n");
  dutch.order_axis(axis);
  printf("  own text %ld\n", (long)GetInt(axis, DUTCH_AXIS_OWN_TEXT));
  PrintPartOrders("parts", axis_parts, 3);
  printf("  GetKind calls: axis %ld, parts %ld\n", (long)axis->kind_calls,
         (long)(axis_parts[0]->kind_calls + axis_parts[1]->kind_calls +
                axis_parts[2]->kind_calls));
}

static record* CommentEntry(int32_t order, record* first, record* second) {
  record* parts[2];
  record* entry = NewRecord(-1);
  parts[0] = first;
  parts[1] = second;
  SetInt(entry, DUTCH_ORDER, order);
  SetPointer(entry, DUTCH_COMMENT_PARTS, Array(2, parts));
  SetInt(entry, DUTCH_COMMENT_COUNT, 2);
  return entry;
}

static void PrintComments(record** entries, int count) {
  int i, k;
  for (i = 0; i < count; ++i) {
    dutch_object** parts =
        (dutch_object**)GetPointer(entries[i], DUTCH_COMMENT_PARTS);
    printf("  entry %d: order %ld, parts", i + 1,
           (long)GetInt(entries[i], DUTCH_ORDER));
    for (k = 0; k < GetInt(entries[i], DUTCH_COMMENT_COUNT); ++k) {
      printf(" %ld", (long)GetInt((record*)parts[k], DUTCH_ORDER));
    }
    printf("\n");
  }
}

/* Three entries: the first and the last preset to a nonzero order (each read
 * as one piece), the middle one to 0 (its parts read one by one). */
static void OrderComments(void) {
  record* entries[3];
  void* array[3];
  int i;
  entries[0] = CommentEntry(1, Part("a"), Part("b"));
  entries[1] = CommentEntry(0, Part("c"), Part("d"));
  entries[2] = CommentEntry(7, Part("e"), Part("f"));
  for (i = 0; i < 3; ++i) array[i] = entries[i];
  printf(
      "comments: entries preset to orders 1, 0 and 7, two parts each "
      "(orders -1): OrderCommentsArray\n");
  dutch.order_comments_array(array, 3);
  PrintComments(entries, 3);
  printf("  the same array again: the first entry's order is now 0\n");
  dutch.order_comments_array(array, 3);
  PrintComments(entries, 3);
}

/* ---- Bad input --------------------------------------------------------- */

static void ShowBadInput(void) {
  record *run, *bang, *skipped, *empty;
  printf("bad input\n");
  skipped = NewRecord(4); /* no record has kind 4 */
  Speak("an element of kind 4, which the module skips, between x and y",
        Line(3, Character('x', 0), skipped, Character('y', 0)));
  printf("  kind 4: order %d, text size %d: no text\n",
         (int)GetInt(skipped, DUTCH_ORDER),
         (int)GetInt(skipped, DUTCH_TEXT_SIZE));
  FreeTexts();

  empty = Line(0); /* its element array is null: never read */
  Speak("a line of 0 elements", empty);
  printf("  own-text position %d, text size %d: no text\n",
         (int)GetInt(empty, DUTCH_LINE_OWN_TEXT),
         (int)GetInt(empty, DUTCH_TEXT_SIZE));
  FreeTexts();

  bang = Character('!', 0);
  run = Line(2, Character('n', 0), bang);
  Speak("n!, whose \"!\" measures 0, so its buffer stays null", run);
  printf("  \"!\": text size %d, buffer %s after Sound\n",
         (int)GetInt(bang, DUTCH_TEXT_SIZE),
         GetPointer(bang, DUTCH_TEXT_BUFFER) == NULL ? "null" : "set");
  FreeTexts();
}

int main(int argc, char** argv) {
  record* argument;
  if (!LoadDutch(argc > 1 ? argv[1] : NULL)) return 2;
  PrintRegistration();
  printf("\n");
  PrintLanguage();
  printf("\n");

  /* Each formula as speak's notation writes it, then its records. */
  SpeakFormula("1234,5", TextLine("1234,5"));
  SpeakFormula(
      "2 3/4 + x^2",
      Line(5, Character('2', 0), Fraction(TextLine("3"), TextLine("4")),
           Character('+', 0), Character('x', 0), Power(TextLine("2"))));
  SpeakFormula("[a+b]*c", Line(3, Bracket(TextLine("a+b")), Character('*', 0),
                               Character('c', 0)));
  SpeakFormula("\\frac{a}{b}", Line(1, Fraction(TextLine("a"), TextLine("b"))));
  SpeakFormula("\\sqrt{2}", Line(1, SquareRoot(TextLine("2"))));
  argument = Argument(TextLine("x"));
  SpeakFormula("f(x)", Line(1, Function(Character('f', 0), argument)));
  printf("  GetKind calls of the argument record: %ld\n",
         (long)argument->kind_calls);
  SpeakFormula("a,b", TextLine("a,b"));
  SpeakFormula("\\groups{12,,3}",
               StyledLine("12,,3", DUTCH_DIGIT_GROUPS_STYLE));
  printf("\n");

  OrderGridInAFormula();
  OrderATable();
  OrderAGraphAndAnAxis();
  OrderComments();
  printf("\n");

  PrintResources();
  printf("\n");
  ShowBadInput();
  printf("\n");

  UnloadDutch();
#ifndef HOST_LINKED
  printf("unloaded: %s called %d time\n", DUTCH_REMOVE_EXTENSION_NAME,
         remove_calls);
  if (remove_calls != 1) ++faults;
#endif
  return faults == 0 ? 0 : 1;
}
