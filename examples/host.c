/*
 * A host of the Dutch module in C, with nothing but dutch.h: it loads the
 * module by name, builds the records of a few formulas, numbers and speaks
 * each one, and prints every text in reading order with its place, the way
 * `speak` prints them. Then it shows what the module does with three kinds
 * of bad input.
 *
 * Build it from the package's folder (the one holding dutch.h) and run it
 * there, beside the module:
 *   mingw-w64:  i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -I. examples/host.c -o host.exe
 *   MSVC (x86): cl /nologo /W4 /I. examples\host.c /Fe:host.exe
 *   Linux:      gcc -m32 -std=c99 -Wall -Wextra -I. examples/host.c -o host -ldl
 * On Linux, ./host loads ./libdutch.so, or the file given as its argument.
 * Status: 0 when every export was found and every text was whole.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dutch.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

/* ---- Records ----------------------------------------------------------- */

/* One record of any kind: the object header (the table pointer), the kind
 * among the host's own bytes (4 to 35, which no field of the module uses),
 * then room for every field of every kind. The fields are written and read
 * at the offsets of dutch.h. */
enum { kRecordSize = 272 };
typedef struct record {
  dutch_object object; /* offset 0 */
  int32_t kind;        /* offset 4 */
  unsigned char fields[kRecordSize - 8];
} record;

static void DUTCH_MEMBER_CALL RecordUnused(dutch_object* self) { (void)self; }
static int32_t DUTCH_MEMBER_CALL RecordKind(dutch_object* self) {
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
static record records[96];
static int record_count = 0;
static dutch_object* arrays[256];
static int array_count = 0;

static record* NewRecord(int32_t kind) {
  record* r = &records[record_count++];
  memset(r, 0, sizeof *r);
  r->object.table = &kRecordTable;
  r->kind = kind;
  return r;
}

static record* Character(char code) {
  record* r = NewRecord(DUTCH_KIND_CHARACTER);
  uint16_t unit = (uint16_t)(unsigned char)code;
  memcpy((unsigned char*)r + DUTCH_CHARACTER_CODE, &unit, sizeof unit);
  SetInt(r, DUTCH_CHARACTER_NUMBER_STYLE, 0); /* 2: digit groups */
  return r;
}

/* An element array of `count` records. */
static dutch_object** Array(int count, record** elements) {
  dutch_object** array = &arrays[array_count];
  int i;
  for (i = 0; i < count; ++i) array[i] = &elements[i]->object;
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

/* A line of one CharacterElement per character. */
static record* TextLine(const char* characters) {
  record* elements[16];
  record* r = NewRecord(DUTCH_KIND_FORMULA_LINE);
  int count = 0;
  while (characters[count] != '\0') {
    elements[count] = Character(characters[count]);
    ++count;
  }
  SetPointer(r, DUTCH_LINE_ELEMENTS, Array(count, elements));
  SetInt(r, DUTCH_LINE_COUNT, count);
  return r;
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
 * same elements (as a line). */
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

static dutch_prepare_sound_fn prepare_sound;
static dutch_sound_fn sound;
static dutch_order_formula_fn order_formula;
static dutch_get_lang_id_fn get_lang_id;

/* Any function, as found by name; cast to its type from dutch.h. */
typedef void (*any_function)(void);

#ifdef _WIN32
typedef HMODULE module_handle;
static module_handle OpenModule(const char* path) {
  (void)path;
  /* A bare name: Windows looks in the program's own folder first. */
  return LoadLibraryW(L"dutch.dll");
}
static any_function Find(module_handle module, const char* name) {
  return (any_function)GetProcAddress(module, name);
}
#else
typedef void* module_handle;
static module_handle OpenModule(const char* path) {
  return dlopen(path != NULL ? path : "./libdutch.so", RTLD_NOW);
}
static any_function Find(module_handle module, const char* name) {
  void* symbol = dlsym(module, name);
  any_function function;
  memcpy(&function, &symbol, sizeof function); /* as POSIX allows */
  return function;
}
#endif

/* Looks up all sixteen names; keeps the four this host calls. */
static int LoadDutch(const char* path) {
  static const char* const kNames[16] = {
      "PrepareSound",      "Sound",          "OrderFormula",
      "OrderCommentsArray", "OrderAxis",     "OrderTable",
      "OrderGraph2D",      "GetLangID",      "GetFloatDelimiter",
      "HasDutchLogarithm", "SetLogFont",     "SetFormulaLogFont",
      "SetCommLogFont",    "GetFontFile",    "GetFormulaFontFile",
      "GetCommentsFontFile"};
  any_function found[16];
  int i;
  module_handle module = OpenModule(path);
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
  prepare_sound = (dutch_prepare_sound_fn)found[0];
  sound = (dutch_sound_fn)found[1];
  order_formula = (dutch_order_formula_fn)found[2];
  get_lang_id = (dutch_get_lang_id_fn)found[7];
  return 1;
}

/* ---- Speaking ---------------------------------------------------------- */

/* The size and buffer fields of a text: an object's own text, or one of a
 * bracket's two. */
typedef enum { kOwn, kOpen, kClose } slot;
static const int kSizeField[3] = {DUTCH_TEXT_SIZE, DUTCH_BRACKET_OPEN_SIZE,
                                  DUTCH_BRACKET_CLOSE_SIZE};
static const int kBufferField[3] = {DUTCH_TEXT_BUFFER,
                                    DUTCH_BRACKET_OPEN_BUFFER,
                                    DUTCH_BRACKET_CLOSE_BUFFER};
static int SlotCount(const record* r) {
  return r->kind == DUTCH_KIND_BRACKET ? 3 : 1;
}

static int faults = 0;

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

/* Prints a text, UTF-16 to UTF-8, after checking that it fills its buffer:
 * size - 1 characters and the terminator. */
static void PrintText(const char* place, const char* label, const record* r,
                      slot s) {
  const uint16_t* text = (const uint16_t*)GetPointer(r, kBufferField[s]);
  int32_t size = GetInt(r, kSizeField[s]);
  char line[32];
  int32_t i;
  snprintf(line, sizeof line, "%s%s%s", place, label[0] != '\0' ? " " : "",
           label);
  printf("  %-7s ", line);
  for (i = 0; i + 1 < size; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 2 < size) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c == 0) break;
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
  putchar('\n');
  if (i + 1 != size || text[size - 1] != 0) {
    printf("  (this text does not fill its buffer)\n");
    ++faults;
  }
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
        PrintText(place, kLabel[parts[i].s], r, parts[i].s);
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
  order_formula(line);
  ResetTexts();
  prepare_sound(line);
  AllocateTexts();
  sound(line);
  Read(line, "");
}

int main(int argc, char** argv) {
  record *run, *bang, *skipped, *empty;
  if (!LoadDutch(argc > 1 ? argv[1] : NULL)) return 2;
  printf("GetLangID: %d\n\n", (int)get_lang_id());

  /* Each formula as speak's notation writes it, then its records. */
  Speak("formula 1234,5", TextLine("1234,5"));
  FreeTexts();
  Speak("formula 2 3/4 + x^2",
        Line(5, Character('2'), Fraction(TextLine("3"), TextLine("4")),
             Character('+'), Character('x'), Power(TextLine("2"))));
  FreeTexts();
  Speak("formula [a+b]*c",
        Line(3, Bracket(TextLine("a+b")), Character('*'), Character('c')));
  FreeTexts();
  Speak("formula \\sqrt{2}", Line(1, SquareRoot(TextLine("2"))));
  FreeTexts();
  Speak("formula f(x)",
        Line(1, Function(Character('f'), Argument(TextLine("x")))));
  FreeTexts();

  /* Bad input. The module checks nothing; these are the cases it handles by
   * writing nothing. */
  printf("\nbad input\n");
  skipped = NewRecord(4); /* no record has kind 4 */
  Speak("an element of kind 4, which the module skips, between x and y",
        Line(3, Character('x'), skipped, Character('y')));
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

  bang = Character('!');
  run = Line(2, Character('n'), bang);
  Speak("n!, whose \"!\" measures 0, so its buffer stays null", run);
  printf("  \"!\": text size %d, buffer %s after Sound\n",
         (int)GetInt(bang, DUTCH_TEXT_SIZE),
         GetPointer(bang, DUTCH_TEXT_BUFFER) == NULL ? "null" : "set");
  FreeTexts();

  return faults == 0 ? 0 : 1;
}
