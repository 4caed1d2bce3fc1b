#include "tools/speak/documents/out_folder.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "host/utf8.h"
#include "tools/common/write_whole.h"
#include "tools/speak/bank/espeak.h"
#include "tools/speak/bank/playback.h"
#include "tools/speak/bank/sound.h"
#include "tools/speak/reading/glossary.h"

namespace dutch::speak::documents {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameBytes = 80;

// Names Windows keeps for devices, whatever the extension.
constexpr std::array<std::string_view, 22> kDeviceNames{
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4",
    "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3",
    "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

double Milliseconds(double seconds) {
  return std::round(seconds * 1000) / 1000;
}

std::string Decimal(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", seconds);
  return text;
}

}  // namespace

std::string SafeFileName(std::string_view text) {
  std::string name;
  for (char c : text.substr(0, kMaxNameBytes)) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    name += keep ? c : '_';
  }
  // Windows drops a name's trailing dots; a leading one hides the file.
  while (!name.empty() && name.back() == '.') name.back() = '_';
  if (!name.empty() && name.front() == '.') name.front() = '_';
  std::string stem = Lower(name.substr(0, name.find('.')));
  for (std::string_view device : kDeviceNames) {
    if (stem == device) return "_" + name;
  }
  return name;
}

bool OutFolder::Open(const OutOptions& options, std::string* error) {
  options_ = options;
  folder_ = fs::path(host::FromUtf8(options.folder));
  std::error_code failure;
  fs::create_directories(folder_, failure);
  if (!fs::is_directory(folder_)) {
    *error = "cannot make the folder " + options.folder +
             (failure ? ": " + failure.message() : ": a file is in the way");
    return false;
  }
  // The index's own names are never a formula's.
  taken_ = {"index"};
  return true;
}

std::string OutFolder::UniqueName(const OutEntry& entry) {
  std::string base = SafeFileName(entry.id);
  if (base.empty()) base = "formula-" + std::to_string(entry.number);
  std::string name = base;
  for (int n = 2; !taken_.insert(Lower(name)).second; ++n) {
    name = base + "-" + std::to_string(n);
  }
  return name;
}

bool OutFolder::WriteSound(const Reading& reading, Row* row,
                           std::string* error) {
  const fs::path wav = folder_ / host::FromUtf8(row->name + ".wav");
  if (!options_.bank.empty()) {
    bank::Playback playback;
    if (!bank::Play(fs::path(host::FromUtf8(options_.bank)), Heard(reading),
                    bank::PlayOptions{options_.gap_ms}, &playback, error) ||
        !bank::WritePlayback(playback, wav, error)) {
      return false;
    }
    row->seconds = playback.Seconds(playback.sound.frames());
  } else {
    bool not_installed = false;
    *error = bank::Synthesize(bank::SpokenWords(Heard(reading)), wav,
                              &not_installed);
    if (!error->empty()) return false;
    bank::WavInfo info;
    if (bank::ReadWavInfo(wav, &info, error)) {
      row->seconds = info.format.rate > 0
                         ? static_cast<double>(info.frames) / info.format.rate
                         : 0;
    }
    error->clear();
  }
  row->wav = row->name + ".wav";
  return true;
}

bool OutFolder::Add(const OutEntry& entry, const std::string& json_line,
                    const Reading* reading, const std::string& failure) {
  Row row;
  row.entry = entry;
  row.name = UniqueName(entry);
  row.status = failure.empty() ? "ok" : failure;
  if (reading != nullptr) {
    for (const std::u16string& name : Heard(*reading)) {
      row.words += (row.words.empty() ? "" : " ") + host::ToUtf8(Gloss(name));
    }
  }
  std::string error;
  if (reading != nullptr && failure.empty() &&
      (!options_.bank.empty() || options_.espeak) &&
      !WriteSound(*reading, &row, &error)) {
    row.status = "no sound: " + error;
  }
  if (!tools::WriteWhole(folder_ / host::FromUtf8(row.name + ".json"),
                         json_line, &error)) {
    row.status = error;
  }
  bool ok = row.status == "ok";
  if (!ok) {
    if (before_message_) before_message_();
    // As `speak doc` names a formula that failed: place, then id or number.
    std::string name =
        entry.id.empty() ? "formula " + std::to_string(entry.number) : entry.id;
    std::fprintf(stderr, "speak: %s, %s: %s\n", entry.place.c_str(),
                 name.c_str(), row.status.c_str());
  }
  rows_.push_back(std::move(row));
  return ok;
}

bool OutFolder::Finish(std::string* error) {
  Json index = Json::array();
  std::string csv = "id,number,place,status,reading,wav,duration\n";
  for (const Row& row : rows_) {
    index.push_back(
        {{"id", row.entry.id},
         {"number", row.entry.number},
         {"place", row.entry.place},
         {"status", row.status},
         {"reading", row.words},
         {"json", row.name + ".json"},
         {"wav", row.wav.empty() ? Json() : Json(row.wav)},
         {"duration",
          row.wav.empty() ? Json() : Json(Milliseconds(row.seconds))}});
    csv += CsvField(row.entry.id) + "," + std::to_string(row.entry.number) +
           "," + CsvField(row.entry.place) + "," + CsvField(row.status) + "," +
           CsvField(row.words) + "," + CsvField(row.wav) + "," +
           (row.wav.empty() ? "" : Decimal(row.seconds)) + "\n";
  }
  Json all = {{"version", Version()}, {"formulas", std::move(index)}};
  return tools::WriteWhole(folder_ / "index.json", JsonLine(all), error) &&
         tools::WriteWhole(folder_ / "index.csv", csv, error);
}

}  // namespace dutch::speak::documents
