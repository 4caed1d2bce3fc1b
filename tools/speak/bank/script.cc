#include "tools/speak/bank/script.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "host/utf8.h"
#include "tools/speak/bank/names.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak::bank {
namespace {

using host::ToUtf8;

struct Fixed {
  std::u16string_view name;
  std::string_view example;
  std::string_view note;
};

// Names whose example or meaning does not follow from their form.
constexpr Fixed kFixed[] = {
    {u"Znaki\\pl", "a+b", ""},
    {u"Znaki\\mi", "a-b", "also the minus sign of a negative number"},
    {u"Znaki\\mu", "a*b", "also for \\cdot and \\times"},
    {u"Znaki\\di", "a:b",
     "also between numerator and denominator of a fraction of letters"},
    {u"Znaki\\equal", "x=1", ""},
    {u"Znaki\\bol", "x>1", ""},
    {u"Znaki\\men", "x<1", ""},
    {u"Znaki\\nr", "x≠1", ""},
    {u"Znaki\\bolr", "x≥1", ""},
    {u"Znaki\\menr", "x≤1", ""},
    {u"Znaki\\skobk1", "(a+b)*c", ""},
    {u"Znaki\\skobk3", "(a+b)*c", ""},
    {u"Znaki\\drob", "\\frac{5,1}{2}",
     "said before a fraction whose parts are not plain whole numbers"},
    {u"Znaki\\chisl", "\\frac{5,1}{2}", "introduces the numerator"},
    {u"Znaki\\znamen", "\\frac{5,1}{2}", "introduces the denominator"},
    {u"Znaki\\st", "x^2", ""},
    {u"Znaki\\koren2", "\\sqrt{x}", ""},
    {u"Znaki\\korenn", "\\sqrt[3]{x}",
     "said after the root's index: derde machtswortel"},
    {u"Znaki\\iz", "\\sqrt{x}", "joins a root to what stands under it"},
    {u"Znaki\\ot", "f(x)", "joins a function to its argument: f van x"},
    {u"Znaki\\strih", "f'(x)", "one prime: f accent van x"},
    {u"Znaki\\strih2", "f''(x)", "two or more primes"},
    {u"M_MN_C\\000_b", "0", "zero as a whole number"},
    {u"M_MN_C\\000_p", "0,05", "a zero after the decimal comma"},
    {u"M_MN_C\\00,_p", "1,2,3", "a second decimal comma"},
    {u"M_MN_C\\0,0_b", "3,5 1/2",
     "a decimal comma in the whole part of "
     "a mixed number, a digit after it"},
    {u"M_MN_C\\0,0_p", "5,0 1/2",
     "a decimal comma in the whole part of "
     "a mixed number, a zero after it"},
    {u"M_MN_C\\,00_b", "5,12 1/2",
     "a decimal comma in the whole part of "
     "a mixed number, two digits after it"},
    {u"M_MN_C\\,00_p", "5,00 1/2",
     "a decimal comma in the whole part of "
     "a mixed number, two zeros after it"},
    {u"M_MN_C\\01,_p", "1,\\frac{1}{2}",
     "a comma in the whole part of a mixed number after a 1: tien komma"},
    {u"M_P_GN\\celoe", "0,5", "the decimal comma"},
    {u"M_MN_O\\000_1", "1/0", ""},
    {u"M_MN_O\\002_2", "1/2",
     "the one ordinal word ending in _2; there is no M_MN_O\\002_1"},
    {u"M_MN_O\\_1", "\\frac{1}{}",
     "the ordinal of an empty denominator: only the ending -de"},
    {u"Bukvi\\ς_b", "ς", "the final form of sigma"},
    {u"Bukvi\\’_b", "’", "also the apostrophe"},
    {u"Bukvi\\,_b", "a,b", "a comma that follows no digit"},
};

constexpr std::u16string_view kEscaped = u"&#";

const Fixed* FixedOf(std::u16string_view name) {
  for (const Fixed& fixed : kFixed) {
    if (fixed.name == name) return &fixed;
  }
  return nullptr;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::u16string_view FolderOf(std::u16string_view name) {
  return name.substr(0, name.find(u'\\') + 1);
}

// The part between the folder and the last "_": "020" of "M_MN_C\020_b".
std::u16string_view Middle(std::u16string_view name) {
  std::size_t start = name.find(u'\\') + 1;
  std::size_t end = name.rfind(u'_');
  if (end == std::u16string_view::npos || end < start) return {};
  return name.substr(start, end - start);
}

std::u16string_view Suffix(std::u16string_view name) {
  std::size_t end = name.rfind(u'_');
  return end == std::u16string_view::npos ? std::u16string_view{}
                                          : name.substr(end);
}

// The number of a middle made of digits only, or -1.
long NumberOf(std::u16string_view middle) {
  if (middle.empty() || middle.size() > 6) return -1;
  long value = 0;
  for (char16_t ch : middle) {
    if (ch < u'0' || ch > u'9') return -1;
    value = value * 10 + (ch - u'0');
  }
  return value;
}

// A whole number whose reading holds the number word `value` (three
// digits "htu") with `suffix`.
std::string NumberExample(long value, std::u16string_view suffix) {
  bool runs_on = suffix == u"_b";
  long h = value / 100, t = value / 10 % 10, u = value % 10;
  if (h > 0) return std::to_string(value + (runs_on ? 1 : 0));
  if (t >= 2) return std::to_string(value + (runs_on ? 1 : 0));
  if (t == 1 || u > 0) return std::to_string(value);
  return "0";
}

std::string Delivery(std::u16string_view name) {
  std::u16string_view folder = FolderOf(name);
  std::u16string_view suffix = Suffix(name);
  if (folder == u"M_MN_C\\") {
    if (name == u"M_MN_C\\000_b") return "on its own: the number zero";
    if (name == u"M_MN_C\\000_p") return "on its own: a digit after the comma";
    if (suffix == u"_b") {
      return "running on: another number word of the same group of three "
             "digits follows";
    }
    return "closing: the last word of its group of three digits";
  }
  if (folder == u"M_GN_P\\") {
    return suffix == u"_b" ? "closing: the number ends with this word"
                           : "running on: more of the number follows";
  }
  if (folder == u"M_MN_O\\") return "closing: the last word of an ordinal";
  if (folder == u"M_P_GN\\")
    return "running on: the digits after the comma follow";
  return "plain: a word of its own";
}

// What the readings fix and a studio cannot change, the script's last
// section.
constexpr std::string_view kDesignNotes[] = {
    "Every sound is one fragment: the host plays the fragments of a reading "
    "one after another, with a short gap, in the order the module gives.",
    "Numbers from 21 to 99 are read tens first: 21 is \"twintig\" then "
    "\"één\", 45 is \"veertig\" then \"vijf\". Record \"twintig\" and "
    "\"één\" each alone, never \"eenentwintig\" (no name holds it).",
    "The end of a root, a power or a fraction is not spoken: nothing is said "
    "after the radicand, the exponent or the denominator, so no take needs a "
    "closing word or a closing intonation for them.",
    "Trailing zeros after the decimal comma are not read: 2,50 is heard as "
    "\"twee komma vijf\".",
    "One take can serve the seven names said \"komma\" (M_P_GN\\celoe, "
    "Bukvi\\,_b, M_MN_C\\00,_p, M_MN_C\\0,0_b, M_MN_C\\0,0_p, "
    "M_MN_C\\,00_b, M_MN_C\\,00_p): save it under each of their files.",
    "Names that differ only in letter case (Bukvi\\a_b, Bukvi\\A_b) are one "
    "file on the host's Windows: the second section lists them.",
};

// The names said "komma": one take serves them all.
constexpr std::string_view kKommaNote =
    "one of the seven names said \"komma\": one take can serve them all";

std::string Note(std::u16string_view name) {
  std::string note;
  if (const Fixed* fixed = FixedOf(name); fixed != nullptr) {
    note = std::string(fixed->note);
  }
  if (Gloss(name) == u"komma") {
    note = (note.empty() ? "" : note + "; ") + std::string(kKommaNote);
  }
  if (name == u"M_MN_C\\020_b" || name == u"M_MN_C\\020_p") {
    note =
        "record \"twintig\" alone: 21 is \"twintig\" then \"één\", "
        "tens first";
  }
  if (!note.empty()) return note;
  std::u16string_view folder = FolderOf(name);
  std::u16string_view suffix = Suffix(name);
  if (folder == u"M_MN_C\\" && (suffix == u"_b" || suffix == u"_p")) {
    return "_b and _p are the same word: _b runs on into the next number "
           "word, _p ends its group";
  }
  if (folder == u"M_GN_P\\") {
    return "long scale (miljard is 10^9, biljoen 10^12); _b ends the "
           "number, _p is followed by more of it";
  }
  if (folder == u"M_MN_O\\" && NumberOf(Middle(name)) < 0) {
    return "a root index of one letter: the " +
           ToUtf8(std::u16string(Middle(name).substr(2))) + "-th root";
  }
  if (folder == u"Bukvi\\" && suffix == u"_b") {
    return "_b belongs to every letter's name";
  }
  return "";
}

}  // namespace

std::string ExampleOf(std::u16string_view name) {
  if (const Fixed* fixed = FixedOf(name); fixed != nullptr) {
    return std::string(fixed->example);
  }
  std::u16string_view folder = FolderOf(name);
  std::u16string_view suffix = Suffix(name);
  long value = NumberOf(Middle(name));
  if (folder == u"M_MN_C\\" && value >= 0) return NumberExample(value, suffix);
  if (folder == u"M_GN_P\\" && value >= 2) {
    std::string number = "1";
    for (long k = 2; k < value; ++k) number += "000";
    return number + (suffix == u"_b" ? "000" : "001");
  }
  if (folder == u"M_MN_O\\") {
    if (value >= 0) return "1/" + std::to_string(value);
    std::u16string index(Middle(name));
    if (StartsWith(index, u"00")) index.erase(0, 2);
    return "\\sqrt[" + ToUtf8(index) + "]{x}";
  }
  if (folder == u"Bukvi\\" && Middle(name).size() == 1) {
    char16_t ch = Middle(name)[0];
    if (std::string example = Example(name); !example.empty()) return example;
    std::string character = ToUtf8(Middle(name));
    if (kEscaped.find(ch) != std::u16string_view::npos) return "\\" + character;
    return character;
  }
  return "";
}

std::vector<ScriptRow> ScriptRows(const std::vector<std::u16string>& names,
                                  const HeardWords& heard) {
  std::map<std::u16string, int, std::less<>> folder_rank;
  struct Keyed {
    int folder;
    long value;  // the number of a number word; -1 keeps the given order
    std::size_t index;
  };
  std::vector<Keyed> keys;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::u16string folder(FolderOf(names[i]));
    auto rank = folder_rank.emplace(folder, folder_rank.size()).first->second;
    long value = -1;
    if (folder != u"Znaki\\" && folder != u"Bukvi\\") {
      value = NumberOf(Middle(names[i]));
    }
    keys.push_back({rank, value, i});
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyed& a, const Keyed& b) {
                     if (a.folder != b.folder) return a.folder < b.folder;
                     bool a_number = a.value >= 0, b_number = b.value >= 0;
                     if (a_number != b_number) return a_number;
                     if (a_number && a.value != b.value)
                       return a.value < b.value;
                     return a.index < b.index;
                   });
  std::vector<ScriptRow> rows;
  for (const Keyed& key : keys) {
    const std::u16string& name = names[key.index];
    SoundFile sound = FileOf(name);
    std::string example = ExampleOf(name);
    rows.push_back({ToUtf8(name), sound.ok() ? sound.Relative() : "",
                    ToUtf8(Gloss(name)), example,
                    heard && !example.empty() ? heard(example) : "",
                    Delivery(name), Note(name)});
    if (!sound.ok()) {
      rows.back().note = "no file: " + sound.problem + " (see the list below)";
    }
  }
  return rows;
}

std::string CsvField(std::string_view text) {
  bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string ScriptCsv(const std::vector<std::u16string>& names,
                      const HeardWords& heard) {
  std::string out = "\xEF\xBB\xBF";
  auto row = [&out](std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
      if (!first) out += ",";
      out += CsvField(field);
      first = false;
    }
    out += "\r\n";
  };
  row({"name", "file", "words", "example", "heard", "delivery", "note"});
  for (const ScriptRow& r : ScriptRows(names, heard)) {
    row({r.name, r.file, r.words, r.example, r.heard, r.delivery, r.note});
  }
  out += "\r\n";
  row({"name", "file", "problem"});
  for (const std::u16string& name : names) {
    SoundFile sound = FileOf(name);
    if (!sound.ok()) {
      row({ToUtf8(name), "",
           "cannot be a file: " + sound.problem +
               "; bank make makes no sound for it"});
    }
  }
  for (const std::vector<std::u16string>& group : CaseCollisions(names)) {
    for (const std::u16string& name : group) {
      std::string others;
      for (const std::u16string& other : group) {
        if (other == name) continue;
        others += (others.empty() ? "" : " and ") + ToUtf8(other);
      }
      row({ToUtf8(name), FileOf(name).Relative(),
           "differs only in letter case from " + others +
               ": one file on a case-insensitive file system (Windows)"});
    }
  }
  out += "\r\n";
  row({"what the readings fix"});
  for (std::string_view note : kDesignNotes) row({note});
  return out;
}

}  // namespace dutch::speak::bank
