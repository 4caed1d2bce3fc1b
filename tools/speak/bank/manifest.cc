#include "tools/speak/bank/manifest.h"

#include <cstdio>

#include "host/utf8.h"
#include "tools/common/write_whole.h"
#include "tools/speak/bank/espeak.h"
#include "tools/speak/bank/names.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak::bank {
namespace {

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", seconds);
  return text;
}

}  // namespace

std::string PlaceholderSoftware() {
  return "speak bank make 1: a placeholder spoken by espeak-ng";
}

bool IsPlaceholder(const WavInfo& info) {
  return info.software.rfind(PlaceholderSoftware(), 0) == 0;
}

bool UpdateManifest(const std::filesystem::path& bank,
                    const std::vector<std::u16string>& names,
                    std::string* error) {
  std::string text = "name\tfile\tduration\tgloss\tsource\n";
  for (const std::u16string& name : names) {
    SoundFile file = TakeIn(bank, name);
    WavInfo info;
    std::string why;
    if (!file.ok() || !ReadWavInfo(file.In(bank), &info, &why)) continue;
    double duration = info.format.rate > 0
                          ? static_cast<double>(info.frames) / info.format.rate
                          : 0;
    text +=
        host::ToUtf8(name) + "\t" + file.Relative() + "\t" + Seconds(duration) +
        "\t" + host::ToUtf8(Gloss(name)) + "\t" +
        (IsPlaceholder(info) ? "placeholder: " + EspeakSource() : "recording") +
        "\n";
  }
  return tools::WriteWhole(bank / "bank.tsv", text, error);
}

}  // namespace dutch::speak::bank
