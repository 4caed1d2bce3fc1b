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
    {u"Znaki\\mi", "a-b", "ook het minteken van een negatief getal"},
    {u"Znaki\\mu", "a*b", "ook voor \\cdot en \\times"},
    {u"Znaki\\di", "a:b",
     "ook tussen teller en noemer van een breuk met letters"},
    {u"Znaki\\equal", "x=1", ""},
    {u"Znaki\\bol", "x>1", ""},
    {u"Znaki\\men", "x<1", ""},
    {u"Znaki\\nr", "x≠1", ""},
    {u"Znaki\\bolr", "x≥1", ""},
    {u"Znaki\\menr", "x≤1", ""},
    {u"Znaki\\skobk1", "(a+b)*c", ""},
    {u"Znaki\\skobk3", "(a+b)*c", ""},
    {u"Znaki\\drob", "\\frac{5,1}{2}",
     "gezegd voor een breuk waarvan teller of noemer geen geheel getal is"},
    {u"Znaki\\chisl", "\\frac{5,1}{2}", "kondigt de teller aan"},
    {u"Znaki\\znamen", "\\frac{5,1}{2}", "kondigt de noemer aan"},
    {u"Znaki\\st", "x^2", ""},
    {u"Znaki\\koren2", "\\sqrt{x}", ""},
    {u"Znaki\\korenn", "\\sqrt[3]{x}",
     "gezegd na de index van de wortel: derde machtswortel"},
    {u"Znaki\\iz", "\\sqrt{x}", "verbindt de wortel met wat eronder staat"},
    {u"Znaki\\ot", "f(x)", "verbindt een functie met haar argument: f van x"},
    {u"Znaki\\strih", "f'(x)", "één accent: f accent van x"},
    {u"Znaki\\strih2", "f''(x)", "twee of meer accenten"},
    {u"M_MN_C\\000_b", "0", "nul als geheel getal"},
    {u"M_MN_C\\000_p", "0,05", "een nul na de decimale komma"},
    {u"M_MN_C\\00,_p", "1,2,3", "een tweede decimale komma"},
    {u"M_MN_C\\0,0_b", "3,5 1/2",
     "een decimale komma in het gehele deel van een gemengd getal, "
     "gevolgd door een cijfer"},
    {u"M_MN_C\\0,0_p", "5,0 1/2",
     "een decimale komma in het gehele deel van een gemengd getal, "
     "gevolgd door een nul"},
    {u"M_MN_C\\,00_b", "5,12 1/2",
     "een decimale komma in het gehele deel van een gemengd getal, "
     "gevolgd door twee cijfers"},
    {u"M_MN_C\\,00_p", "5,00 1/2",
     "een decimale komma in het gehele deel van een gemengd getal, "
     "gevolgd door twee nullen"},
    {u"M_MN_C\\01,_p", "1,\\frac{1}{2}",
     "een komma in het gehele deel van een gemengd getal na een 1: tien "
     "komma"},
    {u"M_P_GN\\celoe", "0,5", "de decimale komma"},
    {u"M_MN_O\\000_1", "1/0", ""},
    {u"M_MN_O\\002_2", "1/2",
     "het enige rangtelwoord op _2; er is geen M_MN_O\\002_1"},
    {u"M_MN_O\\_1", "\\frac{1}{}",
     "het rangtelwoord van een lege noemer: alleen de uitgang -de"},
    {u"Bukvi\\ς_b", "ς", "de slotvorm van sigma"},
    {u"Bukvi\\’_b", "’", "ook de apostrof"},
    {u"Bukvi\\,_b", "a,b",
     "de lijstkomma (1, 2, 3 en het punt (3, 5)): een korte pauze, zoals een "
     "docent een rij voorleest; \"komma\" klinkt als de decimale komma (3,5 "
     "is drie komma vijf)"},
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

// How to say a name's take, in Dutch, from the name's form.
std::string Delivery(std::u16string_view name) {
  std::u16string_view folder = FolderOf(name);
  std::u16string_view suffix = Suffix(name);
  if (IsPause(name)) return "pauze: niets zeggen, 200 ms stilte van de ruimte";
  if (folder == u"M_P_GN\\" ||
      (folder == u"M_MN_C\\" &&
       Middle(name).find(u',') != std::u16string::npos)) {
    return "doorlopend: de cijfers na de komma volgen";
  }
  if (folder == u"M_MN_C\\") {
    if (name == u"M_MN_C\\000_b") return "los: het getal nul";
    if (name == u"M_MN_C\\000_p") return "los: een cijfer na de komma";
    return suffix == u"_b" ? "doorlopend: een getalwoord van dezelfde groep "
                             "van drie cijfers volgt"
                           : "afsluitend: het laatste woord van zijn groep "
                             "van drie cijfers";
  }
  if (folder == u"M_GN_P\\") {
    return suffix == u"_b" ? "afsluitend: het getal eindigt met dit woord"
                           : "doorlopend: er volgt meer van het getal";
  }
  if (folder == u"M_MN_O\\")
    return "afsluitend: het laatste woord van een "
           "rangtelwoord";
  return "los: een woord op zich";
}

// A row's own note, where its name needs more than its section's hint.
std::string Note(std::u16string_view name) {
  std::string note;
  if (const Fixed* fixed = FixedOf(name); fixed != nullptr) {
    note = std::string(fixed->note);
  }
  if (name == u"M_MN_C\\020_b" || name == u"M_MN_C\\020_p") {
    note =
        "neem \"twintig\" los op: 21 is \"twintig\" en dan \"één\", de "
        "tientallen eerst";
  }
  if (!note.empty()) return note;
  if (FolderOf(name) == u"M_MN_O\\" && NumberOf(Middle(name)) < 0) {
    return "een wortelindex van één letter: de " +
           ToUtf8(std::u16string(Middle(name).substr(2))) + "-de machtswortel";
  }
  return "";
}

// Each folder's hint, said once in the notes rather than on every row.
struct FolderHint {
  std::u16string_view folder;
  std::string_view hint;
};
constexpr FolderHint kFolderHints[] = {
    {u"Znaki\\",
     "Znaki: de tekens van een formule (plus, min, is gelijk aan, haakjes, "
     "breuk, wortel, macht), elk een los woord."},
    {u"M_MN_C\\",
     "M_MN_C: de getalwoorden van een groep van drie cijfers. _b en _p zijn "
     "hetzelfde woord: _b loopt door in het volgende getalwoord (\"twintig\" "
     "in 21), _p sluit de groep af; neem ze daarom elk apart op."},
    {u"M_GN_P\\",
     "M_GN_P: de grote getallen in de lange schaal (miljard is 10^9, biljoen "
     "10^12); _b sluit het getal af, na _p volgt er meer van."},
    {u"M_MN_O\\",
     "M_MN_O: rangtelwoorden voor de noemer van een breuk en de index van een "
     "wortel (derde, vierde, n-de)."},
    {u"M_P_GN\\", "M_P_GN: de decimale komma; de cijfers erna volgen."},
    {u"Bukvi\\",
     "Bukvi: letters en tekens, elk als een los woord (\"a\", \"hoofdletter "
     "a\", \"alfa\", \"is element van\"). Elke naam eindigt op _b: dat hoort "
     "bij de naam, niet bij het woord."},
};

// What the readings fix and a studio cannot change.
constexpr std::string_view kDesignNotes[] = {
    "Elke opname is één fragment: de host speelt de fragmenten van een "
    "lezing na elkaar af, met een korte pauze, in de volgorde van de module.",
    "Getallen van 21 tot 99 worden tientallen eerst gelezen: 21 is "
    "\"twintig\" en dan \"één\", 45 is \"veertig\" en dan \"vijf\". Neem "
    "\"twintig\" en \"één\" elk los op, nooit \"eenentwintig\" (geen naam "
    "bevat het).",
    "Het einde van een wortel, een macht of een breuk wordt niet gezegd: na "
    "het grondtal, de exponent of de noemer volgt niets, dus geen opname "
    "heeft een afsluitend woord of een afsluitende intonatie daarvoor nodig.",
    "Nullen aan het eind na de decimale komma worden niet gelezen: 2,50 klinkt "
    "als \"twee komma vijf\".",
    "Eén opname kan meerdere namen dienen: de kolom files zegt onder welke "
    "bestanden de editor haar opslaat. Neem elke rij één keer op.",
    "Namen die geen bestand kunnen zijn, of alleen in hoofdletters van een "
    "andere verschillen, hebben een leveringsbestand (Bukvi/U+007C_b.wav, "
    "Bukvi/hoofdletter_A_b.wav): zie het bestand met de namen die zorg "
    "vragen.",
};

// Seconds a studio spends on one take: the slate, two readings, the pick.
constexpr int kSecondsPerTake = 20;

// A take's key: what is said and how.
std::pair<std::string, std::string> TakeKey(std::u16string_view name) {
  return {ToUtf8(Gloss(name)), Delivery(name)};
}

// The file a take of `name` is saved as.
std::string FileFor(std::u16string_view name) {
  const SoundFile* delivery = DeliveryFileOf(name);
  return delivery != nullptr ? delivery->Relative() : FileOf(name).Relative();
}

std::string CsvRow(std::initializer_list<std::string_view> fields) {
  std::string out;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out += ",";
    out += CsvField(field);
    first = false;
  }
  return out + "\r\n";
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

std::vector<ScriptTake> ScriptTakes(const std::vector<std::u16string>& names,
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
  // One take per words and delivery, in the order its first name comes.
  std::vector<ScriptTake> takes;
  std::map<std::pair<std::string, std::string>, std::size_t> take_of;
  for (const Keyed& key : keys) {
    const std::u16string& name = names[key.index];
    auto [at, fresh] = take_of.emplace(TakeKey(name), takes.size());
    if (fresh) {
      std::string example = ExampleOf(name);
      takes.push_back({static_cast<int>(takes.size()) + 1,
                       ToUtf8(Gloss(name)),
                       Delivery(name),
                       example,
                       heard && !example.empty() ? heard(example) : "",
                       Note(name),
                       {},
                       {}});
    }
    ScriptTake& take = takes[at->second];
    take.names.push_back(ToUtf8(name));
    take.files.push_back(FileFor(name));
  }
  return takes;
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

ScriptFiles Script(const std::vector<std::u16string>& names,
                   const HeardWords& heard) {
  ScriptFiles files;
  std::vector<ScriptTake> takes = ScriptTakes(names, heard);
  files.table = "\xEF\xBB\xBF" + CsvRow({"take", "words", "delivery", "example",
                                         "heard", "files", "names", "note"});
  auto joined = [](const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts)
      out += (out.empty() ? "" : " ") + part;
    return out;
  };
  for (const ScriptTake& t : takes) {
    files.table +=
        CsvRow({std::to_string(t.number), t.words, t.delivery, t.example,
                t.heard, joined(t.files), joined(t.names), t.note});
  }

  files.names = "\xEF\xBB\xBF" + CsvRow({"name", "file", "problem"});
  for (const std::u16string& name : names) {
    SoundFile own = FileOf(name);
    if (!own.ok()) {
      files.names += CsvRow(
          {ToUtf8(name), FileFor(name),
           "kan geen bestand zijn (" + own.problem + "): de opname heet " +
               FileFor(name) +
               "; een host op Windows vindt haar niet onder de eigen naam"});
    }
  }
  for (const std::vector<std::u16string>& group : CaseCollisions(names)) {
    for (std::size_t i = 1; i < group.size(); ++i) {
      files.names += CsvRow(
          {ToUtf8(group[i]), FileFor(group[i]),
           "verschilt alleen in hoofdletters van " + ToUtf8(group[0]) +
               ": de opname heet " + FileFor(group[i]) +
               "; een host op Windows zoekt " + FileOf(group[i]).Relative() +
               " en vindt dan " + FileOf(group[0]).Relative()});
    }
  }

  int hours_tenths = static_cast<int>((takes.size() * kSecondsPerTake + 179) /
                                      360);  // rounded up
  std::string& notes = files.notes;
  notes = "\xEF\xBB\xBFOpnamescript: " + std::to_string(takes.size()) + " opnames voor " +
          std::to_string(names.size()) + " fragmentnamen, ongeveer " +
          std::to_string(hours_tenths / 10) + "," +
          std::to_string(hours_tenths % 10) + " uur opnemen (" +
          std::to_string(kSecondsPerTake) +
          " s per opname: aankondigen, twee keer zeggen, kiezen).\r\n\r\n";
  notes +=
      "Levering: WAV, 16-bit PCM, mono, 22050 Hz (8000, 11025, 16000, 32000, "
      "44100 of 48000 Hz, mono of stereo mag ook, als de hele bank één "
      "formaat heeft). Niveau: RMS -18 dBFS per opname (binnen 6 dB van de "
      "rest), pieken onder -1 dBFS, ruisvloer onder -60 dBFS, geen brom. Ten "
      "hoogste 150 ms stilte voor en na het woord. Eén woord per bestand: "
      "geen adem, klik of tweede woord. speak bank check controleert dit "
      "alles.\r\n\r\n";
  notes += "Per map:\r\n";
  for (const FolderHint& hint : kFolderHints) {
    notes += "- " + std::string(hint.hint) + "\r\n";
  }
  notes += "\r\nWat de lezingen vastleggen:\r\n";
  for (std::string_view note : kDesignNotes) {
    notes += "- " + std::string(note) + "\r\n";
  }
  return files;
}

}  // namespace dutch::speak::bank
