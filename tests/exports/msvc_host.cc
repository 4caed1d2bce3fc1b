// A host built in the Microsoft ABI (clang --target=i686-pc-windows-msvc,
// linked by lld-link against KERNEL32 alone, no C runtime): it loads
// dutch.dll by name, finds its sixteen exports, and numbers and speaks the
// line 2 3/4 + x^2 with records whose virtual tables the Microsoft ABI lays
// out, so that the module calls GetKind as such a host compiles it
// (__thiscall, the object in ECX). It checks every position, size and text
// the module writes, and that it writes nothing else. Prints one line a
// check; exits 0 when all pass, 1 otherwise.
#include <cstdint>
#include <cstring>

#include "model/host_records.h"

#if !defined(_MSC_VER) || defined(__MINGW32__)
#error "this host is built in the Microsoft ABI"
#endif

extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes,
                                              unsigned long size,
                                              unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module,
                                                     const char* name);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(
    unsigned status);

// What the compiler may call for copies and clears; there is no C runtime.
void* memcpy(void* to, const void* from, size_t size) {
  auto* t = static_cast<unsigned char*>(to);
  auto* f = static_cast<const unsigned char*>(from);
  while (size-- != 0) *t++ = *f++;
  return to;
}
void* memset(void* to, int value, size_t size) {
  auto* t = static_cast<unsigned char*>(to);
  while (size-- != 0) *t++ = static_cast<unsigned char>(value);
  return to;
}
int __cdecl _purecall() { ExitProcess(3); }
}

inline void* operator new(size_t, void* at) noexcept { return at; }

namespace {

namespace m = dutch::model;

constexpr unsigned long kStandardOutput = static_cast<unsigned long>(-11);
constexpr int kRecordSize = 272;
constexpr int kRecords = 12;
constexpr int kArenaSize = 512;
constexpr char16_t kGuard = 0xFDFD;

int failures = 0;

size_t Length(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void Print(const char* text) {
  unsigned long written = 0;
  WriteFile(GetStdHandle(kStandardOutput), text,
            static_cast<unsigned long>(Length(text)), &written, nullptr);
}

void PrintNumber(long value) {
  char digits[16];
  int at = 15;
  digits[at] = 0;
  const bool negative = value < 0;
  unsigned long v = negative ? 0ul - static_cast<unsigned long>(value)
                             : static_cast<unsigned long>(value);
  do {
    digits[--at] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) digits[--at] = '-';
  Print(digits + at);
}

void Check(bool ok, const char* what) {
  Print(ok ? "ok   " : "FAIL ");
  Print(what);
  Print("\n");
  if (!ok) ++failures;
}

void CheckNumber(long actual, long expected, const char* what) {
  Check(actual == expected, what);
  if (actual != expected) {
    Print("     got ");
    PrintNumber(actual);
    Print(", expected ");
    PrintNumber(expected);
    Print("\n");
  }
}

// A host record as the Microsoft compiler lays it out: the virtual-table
// pointer, then the record's bytes. GetKind is the second virtual function,
// so it fills the table's second slot. The kind is kept at byte 4, among
// the host's own bytes that no field of the module uses.
class Record final : public m::HostObject {
 public:
  explicit Record(int32_t kind) : kind_(kind) {
    for (int i = 0; i < kRecordSize - 8; ++i) {
      rest_[i] = static_cast<unsigned char>(0xA5 ^ (i * 29));
    }
    Set(m::common::kTextBuffer, static_cast<char16_t*>(nullptr));
    Set(m::common::kTextSize, int32_t{0});
  }
  void UnusedSlot() override {}
  int32_t GetKind() override { return kind_; }

  template <typename T>
  T Get(m::Field<T> field) const {
    return m::Get(this, field);
  }
  template <typename T>
  void Set(m::Field<T> field, T value) {
    m::Set(this, field, value);
  }
  unsigned char* bytes() { return reinterpret_cast<unsigned char*>(this); }

 private:
  int32_t kind_;
  unsigned char rest_[kRecordSize - 8];
};
static_assert(sizeof(Record) == kRecordSize);

alignas(16) unsigned char record_storage[kRecords * kRecordSize];
int records_made = 0;
m::HostObject* element_arrays[16];
int elements_used = 0;
// The bytes every record should hold: what the host wrote, plus what the
// module was expected to write.
unsigned char expected_bytes[kRecords * kRecordSize];
char16_t arena[kArenaSize];
int arena_used = 0;

Record* Make(int32_t kind) {
  Record* record =
      new (record_storage + records_made * kRecordSize) Record(kind);
  ++records_made;
  return record;
}

Record* Character(char16_t ch) {
  Record* record = Make(m::kCharacter);
  record->Set(m::character::kCharacter, ch);
  record->Set(m::character::kNumberStyle, int32_t{0});
  return record;
}

Record* Line(Record* const* elements, int count) {
  Record* record = Make(m::kFormulaLine);
  m::HostObject** array = element_arrays + elements_used;
  for (int i = 0; i < count; ++i) array[i] = elements[i];
  elements_used += count;
  record->Set(m::line::kElements, array);
  record->Set(m::line::kCount, int32_t{count});
  return record;
}

int IndexOf(Record* record) {
  return static_cast<int>(
      (reinterpret_cast<unsigned char*>(record) - record_storage) /
      kRecordSize);
}

// Records what the host (or, as expected, the module) put into a field.
template <typename T>
void Expect(Record* record, m::Field<T> field, T value) {
  m::Set(expected_bytes + IndexOf(record) * kRecordSize, field, value);
}
template <typename T>
void HostSets(Record* record, m::Field<T> field, T value) {
  record->Set(field, value);
  Expect(record, field, value);
}

// `what` says which call wrote nothing but the fields expected of it.
void CheckNoOtherWrites(const char* what) {
  int differing = 0;
  for (int i = 0; i < records_made * kRecordSize; ++i) {
    if (record_storage[i] != expected_bytes[i]) ++differing;
  }
  CheckNumber(differing, 0, what);
}

bool SameText(const char16_t* actual, const char* expected) {
  size_t i = 0;
  for (; expected[i] != 0; ++i) {
    if (actual[i] != static_cast<char16_t>(expected[i])) return false;
  }
  return actual[i] == 0;
}

struct Export {
  const char* name;
  void* address = nullptr;
};

int Run() {
  void* module = LoadLibraryA("dutch.dll");
  Check(module != nullptr, "LoadLibraryA(\"dutch.dll\")");
  if (module == nullptr) return 1;

  Export exports[] = {
      {"PrepareSound"},        {"Sound"},       {"OrderFormula"},
      {"OrderCommentsArray"},  {"OrderAxis"},   {"OrderTable"},
      {"OrderGraph2D"},        {"GetLangID"},   {"GetFloatDelimiter"},
      {"HasDutchLogarithm"},   {"SetLogFont"},  {"SetFormulaLogFont"},
      {"SetCommLogFont"},      {"GetFontFile"}, {"GetFormulaFontFile"},
      {"GetCommentsFontFile"},
  };
  int found = 0;
  for (Export& e : exports) {
    e.address = GetProcAddress(module, e.name);
    if (e.address != nullptr) {
      ++found;
    } else {
      Print("     missing ");
      Print(e.name);
      Print("\n");
    }
  }
  CheckNumber(found, 16, "all sixteen exports found by name");
  if (found != 16) return 1;

  using LineCall = int32_t(__cdecl*)(void*);
  using Numbering = void(__cdecl*)(void*);
  using LangId = uint16_t(__cdecl*)();
  const auto prepare_sound = reinterpret_cast<LineCall>(exports[0].address);
  const auto sound = reinterpret_cast<LineCall>(exports[1].address);
  const auto order_formula = reinterpret_cast<Numbering>(exports[2].address);
  const auto get_lang_id = reinterpret_cast<LangId>(exports[7].address);
  CheckNumber(get_lang_id(), 1043, "GetLangID answers 1043");

  // 2 3/4 + x^2: the line 2, a fraction 3 over 4, +, x, a power with
  // exponent 2.
  Record* two = Character(u'2');
  Record* three = Character(u'3');
  Record* numerator = Line(&three, 1);
  Record* four = Character(u'4');
  Record* denominator = Line(&four, 1);
  Record* fraction = Make(m::kFraction);
  fraction->Set(m::fraction::kNumerator,
                static_cast<m::HostObject*>(numerator));
  fraction->Set(m::fraction::kDenominator,
                static_cast<m::HostObject*>(denominator));
  Record* plus = Character(u'+');
  Record* x = Character(u'x');
  Record* exponent_two = Character(u'2');
  Record* exponent = Line(&exponent_two, 1);
  Record* power = Make(m::kPower);
  power->Set(m::power::kExponent, static_cast<m::HostObject*>(exponent));
  Record* const elements[] = {two, fraction, plus, x, power};
  Record* line = Line(elements, 5);
  memcpy(expected_bytes, record_storage, records_made * kRecordSize);

  // Reading order: the own texts at 0, the parts from 1.
  order_formula(line);
  Expect(line, m::line::kOwnText, int32_t{0});
  for (int i = 0; i < 5; ++i) Expect(elements[i], m::common::kOrder, i + 1);
  Expect(fraction, m::fraction::kOwnText, int32_t{0});
  Expect(numerator, m::common::kOrder, int32_t{1});
  Expect(denominator, m::common::kOrder, int32_t{2});
  Expect(numerator, m::line::kOwnText, int32_t{0});
  Expect(denominator, m::line::kOwnText, int32_t{0});
  Expect(power, m::power::kOwnText, int32_t{0});
  Expect(exponent, m::common::kOrder, int32_t{1});
  Expect(exponent, m::line::kOwnText, int32_t{0});
  Record* const inner_elements[] = {three, four, exponent_two};
  for (Record* inner : inner_elements) {
    Expect(inner, m::common::kOrder, int32_t{1});
  }
  struct Position {
    Record* record;
    m::Field<int32_t> field;
    int32_t value;
    const char* what;
  };
  const Position positions[] = {
      {line, m::line::kOwnText, 0, "OrderFormula: the line's own text at 0"},
      {two, m::common::kOrder, 1, "OrderFormula: 2 at 1"},
      {fraction, m::common::kOrder, 2, "OrderFormula: the fraction at 2"},
      {plus, m::common::kOrder, 3, "OrderFormula: + at 3"},
      {x, m::common::kOrder, 4, "OrderFormula: x at 4"},
      {power, m::common::kOrder, 5, "OrderFormula: the power at 5"},
      {fraction, m::fraction::kOwnText, 0,
       "OrderFormula: the fraction's own text at 0"},
      {numerator, m::common::kOrder, 1, "OrderFormula: the numerator at 2.1"},
      {denominator, m::common::kOrder, 2,
       "OrderFormula: the denominator at 2.2"},
      {power, m::power::kOwnText, 0, "OrderFormula: the power's own text at 0"},
      {exponent, m::common::kOrder, 1, "OrderFormula: the exponent at 5.1"},
      {three, m::common::kOrder, 1, "OrderFormula: 3 at 2.1.1"},
      {four, m::common::kOrder, 1, "OrderFormula: 4 at 2.2.1"},
      {exponent_two, m::common::kOrder, 1, "OrderFormula: 2 at 5.1.1"},
  };
  for (const Position& p : positions) {
    CheckNumber(p.record->Get(p.field), p.value, p.what);
  }
  CheckNoOtherWrites("OrderFormula wrote no other byte of the records");

  // The measure pass: the sizes of exactly these texts.
  struct Text {
    Record* record;
    const char* text;
    const char* what;
  };
  const Text texts[] = {
      {two, "M_MN_C\\002_p", "2 speaks M_MN_C\\002_p"},
      {numerator, "M_MN_C\\003_p", "the numerator speaks M_MN_C\\003_p"},
      {denominator, "M_MN_O\\004_1", "the denominator speaks M_MN_O\\004_1"},
      {plus, "Znaki\\pl", "+ speaks Znaki\\pl"},
      {x, "Bukvi\\x_b", "x speaks Bukvi\\x_b"},
      {power, "Znaki\\st,M_MN_C\\002_p",
       "the power speaks Znaki\\st,M_MN_C\\002_p"},
  };
  CheckNumber(prepare_sound(line), 0, "PrepareSound returns 0");
  for (const Text& t : texts) {
    const int32_t size = static_cast<int32_t>(Length(t.text)) + 1;
    CheckNumber(t.record->Get(m::common::kTextSize), size, t.what);
    Expect(t.record, m::common::kTextSize, size);
  }
  CheckNoOtherWrites("PrepareSound wrote no other byte of the records");

  // Buffers of exactly the measured sizes, guards behind each.
  for (char16_t& c : arena) c = kGuard;
  arena_used = 1;
  for (const Text& t : texts) {
    const int32_t size = t.record->Get(m::common::kTextSize);
    HostSets(t.record, m::common::kTextBuffer, arena + arena_used);
    arena_used += size + 1;
  }

  CheckNumber(sound(line), 0, "Sound returns 0");
  for (const Text& t : texts) {
    char16_t* buffer = t.record->Get(m::common::kTextBuffer);
    const int32_t size = t.record->Get(m::common::kTextSize);
    Check(SameText(buffer, t.text) && buffer[size] == kGuard, t.what);
    Expect(t.record, m::common::kTextBuffer, buffer);
  }
  int guards = 0;
  for (int i = 0; i < arena_used; ++i) guards += arena[i] == kGuard;
  CheckNumber(guards, 1 + 6, "Sound: every guard character intact");
  CheckNoOtherWrites("Sound wrote no other byte of the records");
  return failures == 0 ? 0 : 1;
}

}  // namespace

// The program's entry point (lld-link /entry:HostMain): no C runtime starts
// it, so it ends the process itself.
extern "C" void __stdcall HostMain() {
  const int status = Run();
  Print(status == 0 ? "all checks passed\n" : "some checks FAILED\n");
  ExitProcess(static_cast<unsigned>(status));
}
