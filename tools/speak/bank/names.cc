#include "tools/speak/bank/names.h"

#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "host/utf8.h"
#include "tools/speak/reading/glossary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unicode/uchar.h>
#endif

namespace dutch::speak::bank {
namespace {

// Characters that Windows refuses in a file name ("/" also Linux).
constexpr std::u16string_view kNotInFileNames = u"\\/:*?\"<>|";

// Names Windows keeps for devices, with any extension ("nul.wav").
constexpr std::array<std::u16string_view, 22> kDeviceNames = {
    u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4",
    u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
    u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};

// Why `part` cannot be a file or folder name, or empty.
std::string PartProblem(std::u16string_view part, const char* what) {
  if (part.empty()) return std::string("the ") + what + " is empty";
  for (char16_t ch : part) {
    if (ch < 0x20)
      return std::string("a ") + what + " cannot hold a control character";
    if (kNotInFileNames.find(ch) != std::u16string_view::npos) {
      char code[16];
      std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(ch));
      return std::string("a ") + what + " cannot hold " +
             host::ToUtf8(std::u16string(1, ch)) + " (" + code + ") on " +
             (ch == u'/' ? "Windows or Linux" : "Windows");
    }
  }
  if (part.back() == u' ' || part.back() == u'.') {
    return std::string("a ") + what +
           " cannot end in a space or \".\" on Windows";
  }
  std::u16string stem = UpperCase(part.substr(0, part.find(u'.')));
  for (std::u16string_view device : kDeviceNames) {
    if (stem == device) {
      return "\"" + host::ToUtf8(stem) + "\" is a device name on Windows";
    }
  }
  return "";
}

#if defined(_WIN32)
constexpr std::pair<char16_t, char16_t> kGreekCapitals[] = {
    {u'\u00B5', u'\u039C'},  // µ (micro sign) Μ
    {u'\u03C2', u'\u03A3'},  // ς Σ
    {u'\u03D1', u'\u0398'},  // ϑ Θ
    {u'\u03D5', u'\u03A6'},  // ϕ Φ
    {u'\u03D6', u'\u03A0'},  // ϖ Π
    {u'\u03F1', u'\u03A1'},  // ϱ Ρ
    {u'\u03F5', u'\u0395'},  // ϵ Ε
};
#endif

}  // namespace

std::string SoundFile::Relative() const {
  return host::ToUtf8(folder) + "/" + host::ToUtf8(file);
}

std::filesystem::path SoundFile::In(const std::filesystem::path& bank) const {
  return bank / std::filesystem::path(folder) / std::filesystem::path(file);
}

SoundFile FileOf(std::u16string_view name) {
  SoundFile sound;
  std::size_t slash = name.find(u'\\');
  if (slash == std::u16string_view::npos) {
    sound.problem = "the name has no folder (no \"\\\")";
    return sound;
  }
  sound.folder = name.substr(0, slash);
  sound.file = std::u16string(name.substr(slash + 1)) + u".wav";
  sound.problem = PartProblem(sound.folder, "folder name");
  if (sound.problem.empty()) {
    sound.problem = PartProblem(name.substr(slash + 1), "file name");
  }
  return sound;
}

namespace {

std::u16string CodePoint(char16_t ch) {
  char code[16];
  std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(ch));
  return host::FromUtf8(code);
}

struct Delivery {
  SoundFile file;
  std::u16string first;  // the name of its collision group that keeps its
                         // own file; empty for a name that cannot be a file
};

// The delivery files of the inventory's names, made once.
const std::map<std::u16string, Delivery, std::less<>>& Deliveries() {
  static const auto* deliveries = [] {
    auto* map = new std::map<std::u16string, Delivery, std::less<>>();
    // Letter case is the same for every count of scale words.
    std::vector<std::u16string> names = Inventory(1);
    auto put = [&](const std::u16string& name, std::u16string part,
                   const std::u16string& first) {
      SoundFile own = FileOf(name);
      SoundFile file;
      file.folder = own.folder;
      file.file = part + u".wav";
      file.problem = PartProblem(part, "file name");
      if (file.ok()) map->emplace(name, Delivery{file, first});
    };
    for (const std::u16string& name : names) {
      SoundFile own = FileOf(name);
      std::size_t slash = name.find(u'\\');
      if (own.ok() || slash == std::u16string::npos ||
          !PartProblem(own.folder, "folder name").empty()) {
        continue;
      }
      std::u16string part;
      for (char16_t ch : name.substr(slash + 1)) {
        bool bad =
            ch < 0x20 || kNotInFileNames.find(ch) != std::u16string_view::npos;
        part += bad ? CodePoint(ch) : std::u16string(1, ch);
      }
      put(name, part, u"");
    }
    for (const auto& group : CaseCollisions(names)) {
      std::u16string first = FileOf(group[0]).file;
      for (std::size_t i = 1; i < group.size(); ++i) {
        std::u16string own = FileOf(group[i]).file;
        own.resize(own.size() - 4);  // ".wav"
        std::u16string part;
        for (std::size_t k = 0; k < own.size(); ++k) {
          char16_t ch = own[k];
          if (k < first.size() && ch == first[k]) {
            part += ch;
          } else if (k < first.size() &&
                     UpperCase(std::u16string(1, first[k])) ==
                         std::u16string(1, ch)) {
            part += u"hoofdletter_" + std::u16string(1, ch);
          } else {
            part += CodePoint(ch);
          }
        }
        put(group[i], part, group[0]);
      }
    }
    return map;
  }();
  return *deliveries;
}

}  // namespace

bool IsPause(std::u16string_view name) { return name == u"Bukvi\\,_b"; }

const SoundFile* DeliveryFileOf(std::u16string_view name) {
  const auto& deliveries = Deliveries();
  auto found = deliveries.find(name);
  return found == deliveries.end() ? nullptr : &found->second.file;
}

SoundFile TakeIn(const std::filesystem::path& bank, std::u16string_view name) {
  SoundFile own = FileOf(name);
  const auto& deliveries = Deliveries();
  auto found = deliveries.find(name);
  if (found == deliveries.end()) return own;
  const Delivery& delivery = found->second;
  std::error_code error;
  if (!own.ok() || std::filesystem::exists(delivery.file.In(bank), error)) {
    return delivery.file;
  }
  if (!std::filesystem::exists(own.In(bank), error)) return delivery.file;
  // Its own file, unless that is the first name's file in another case.
  std::filesystem::path first = FileOf(delivery.first).In(bank);
  if (std::filesystem::exists(first, error) &&
      std::filesystem::equivalent(own.In(bank), first, error)) {
    return delivery.file;
  }
  return own;
}

std::u16string UpperCase(std::u16string_view text) {
  std::u16string upper(text);
#if defined(_WIN32)
  if (!upper.empty()) {
    CharUpperBuffW(reinterpret_cast<wchar_t*>(upper.data()),
                   static_cast<DWORD>(upper.size()));
  }
  // Some casing tables (Wine's) leave the final sigma, the micro sign and
  // the variant Greek forms as they are; Unicode's simple mappings, which ICU
  // follows in the Linux build, make them capitals.
  for (char16_t& ch : upper) {
    for (const auto& [from, to] : kGreekCapitals) {
      if (ch == from) ch = to;
    }
  }
#else
  for (char16_t& ch : upper) {
    UChar32 mapped = u_toupper(ch);
    if (mapped <= 0xFFFF) ch = static_cast<char16_t>(mapped);
  }
#endif
  return upper;
}

std::vector<std::vector<std::u16string>> CaseCollisions(
    const std::vector<std::u16string>& names) {
  std::map<std::u16string, std::size_t> group_of;
  std::vector<std::vector<std::u16string>> groups;
  for (const std::u16string& name : names) {
    SoundFile sound = FileOf(name);
    if (!sound.ok()) continue;
    std::u16string key = UpperCase(sound.folder + u"/" + sound.file);
    auto [at, fresh] = group_of.emplace(key, groups.size());
    if (fresh) groups.emplace_back();
    groups[at->second].push_back(name);
  }
  std::vector<std::vector<std::u16string>> collisions;
  for (auto& group : groups) {
    if (group.size() > 1) collisions.push_back(std::move(group));
  }
  return collisions;
}

}  // namespace dutch::speak::bank
