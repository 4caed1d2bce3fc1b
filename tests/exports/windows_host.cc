// A minimal Windows host: loads dutch.dll with the real loader, finds every
// export by name, checks that the export directory holds exactly the
// sixteen names of dutch.def, and calls the locale exports.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "exports/exports.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// The names of dutch.def's EXPORTS section (aliases by their public name).
std::set<std::string> NamesOfDef(const char* path) {
  std::ifstream in(path);
  std::set<std::string> names;
  std::string line;
  bool in_exports = false;
  while (std::getline(in, line)) {
    if (line.rfind("EXPORTS", 0) == 0) {
      in_exports = true;
      continue;
    }
    if (!in_exports || line.empty() || (line[0] != ' ' && line[0] != '\t')) {
      continue;
    }
    std::size_t start = line.find_first_not_of(" \t");
    std::size_t end = line.find_first_of("= \t\r", start);
    names.insert(line.substr(start, end - start));
  }
  return names;
}

// The names in the loaded image's export directory.
std::set<std::string> ExportedNames(HMODULE module) {
  auto* base = reinterpret_cast<const unsigned char*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
      base + entry.VirtualAddress);
  auto* name_rvas =
      reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  std::set<std::string> names;
  for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
    names.insert(reinterpret_cast<const char*>(base + name_rvas[i]));
  }
  Check(directory->NumberOfFunctions == directory->NumberOfNames,
        "every exported function has a name (" +
            std::to_string(directory->NumberOfFunctions) + " functions)");
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: windows_host DLL DEF\n");
    return 2;
  }
  HMODULE module = LoadLibraryA(argv[1]);
  Check(module != nullptr, std::string("LoadLibrary ") + argv[1]);
  if (module == nullptr) return 1;

  std::set<std::string> expected = NamesOfDef(argv[2]);
  Check(expected.size() == 16, "dutch.def lists sixteen names");
  std::set<std::string> exported = ExportedNames(module);
  Check(exported == expected, "the export directory holds exactly them");
  for (const std::string& name : expected) {
    Check(GetProcAddress(module, name.c_str()) != nullptr,
          "GetProcAddress " + name);
  }

  auto get = [&](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
  };
  auto lang = reinterpret_cast<dutch::GetLangIDFn>(get("GetLangID"));
  auto delimiter =
      reinterpret_cast<dutch::GetFloatDelimiterFn>(get("GetFloatDelimiter"));
  auto logarithm =
      reinterpret_cast<dutch::HasDutchLogarithmFn>(get("HasDutchLogarithm"));
  auto font_file = reinterpret_cast<dutch::GetFontFileFn>(get("GetFontFile"));
  auto formula_font =
      reinterpret_cast<dutch::SetLogFontFn>(get("SetFormulaLogFont"));
  if (lang && delimiter && logarithm && font_file && formula_font) {
    Check(lang() == 1043, "GetLangID is 1043");
    Check(delimiter() == u',', "GetFloatDelimiter is ','");
    Check(logarithm() == 1, "HasDutchLogarithm is 1");
    uint16_t name[16] = {};
    Check(font_file(name, 11) == 12 && name[0] == 0,
          "GetFontFile(11) needs 12, writes nothing");
    Check(font_file(name, 16) == 12 &&
              std::u16string(reinterpret_cast<const char16_t*>(name)) ==
                  u"timesbi.ttf",
          "GetFontFile(16) writes timesbi.ttf");
    // The record as the platform declares it, filled by the module.
    LOGFONTW font;
    std::memset(&font, 0x33, sizeof(font));
    static_assert(sizeof(LOGFONTW) == sizeof(dutch::LogFontW));
    formula_font(reinterpret_cast<dutch::LogFontW*>(&font));
    Check(font.lfHeight == -25 && font.lfWeight == 400 && font.lfItalic == 1 &&
              font.lfPitchAndFamily == 32 &&
              std::wstring(font.lfFaceName) == L"Times New Roman",
          "SetFormulaLogFont fills a LOGFONTW");
  }
  FreeLibrary(module);
  std::printf("%s\n", failures == 0 ? "all checks passed" : "checks failed");
  return failures == 0 ? 0 : 1;
}
