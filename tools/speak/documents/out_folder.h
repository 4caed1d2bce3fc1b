// `--out DIR`: a folder with a file per formula. Each formula's JSON object
// goes into NAME.json and, with a sound source, its sound into NAME.wav,
// NAME being the formula's id made safe as a file name (else its number),
// unique within the run. index.json and index.csv list every formula with
// its status, so that one that failed is listed beside the others.
#ifndef TOOLS_SPEAK_DOCUMENTS_OUT_FOLDER_H_
#define TOOLS_SPEAK_DOCUMENTS_OUT_FOLDER_H_

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/speak/reading/reading.h"
#include "tools/speak/reading/report.h"

namespace dutch::speak::documents {

struct OutOptions {
  std::string folder;
  std::string bank;     // play each formula from this bank
  bool espeak = false;  // else speak each formula's glosses with espeak-ng
  double gap_ms = 40;
};

// What a row of the index says of a formula besides its reading.
struct OutEntry {
  std::string id;
  int number = 0;
  std::string place;  // "chapter.xhtml, line 3, column 5"
};

// `text` made a file name that every system takes: letters, digits, "-",
// "_" and "." kept, every other byte "_", at most 80 bytes, never a
// device name of Windows or a hidden file. Empty for empty input.
std::string SafeFileName(std::string_view text);

class OutFolder {
 public:
  // `before_message` runs before a failure is written to standard error
  // (to blank a progress line).
  explicit OutFolder(std::function<void()> before_message = nullptr)
      : before_message_(std::move(before_message)) {}

  // Makes the folder (and its parents). False with `*error` when it
  // cannot be made or is a file.
  bool Open(const OutOptions& options, std::string* error);

  // Writes the formula's files: `json_line` (its report, or its error
  // object, as JsonLine writes it) and, when `reading` is given and a sound
  // source is set, its WAV.
  // `failure` non-empty marks a formula that was not read. Returns false
  // (with the reason in the index and on standard error) when the formula
  // failed or a file could not be written.
  bool Add(const OutEntry& entry, const std::string& json_line,
           const Reading* reading, const std::string& failure);

  // Writes index.json and index.csv. False with `*error` when they cannot
  // be written.
  bool Finish(std::string* error);

  int size() const { return static_cast<int>(rows_.size()); }

 private:
  struct Row {
    OutEntry entry;
    std::string name;
    std::string status;  // "ok", else what failed
    std::string words;   // the reading in Dutch words
    std::string wav;     // the file's name, empty if none
    double seconds = 0;
  };

  std::string UniqueName(const OutEntry& entry);
  // Writes the WAV of `reading` to `row->wav`; false with `*error`.
  bool WriteSound(const Reading& reading, Row* row, std::string* error);

  std::function<void()> before_message_;
  OutOptions options_;
  std::filesystem::path folder_;
  std::set<std::string> taken_;  // names in lower case: Windows ignores case
  std::vector<Row> rows_;
};

}  // namespace dutch::speak::documents

#endif  // TOOLS_SPEAK_DOCUMENTS_OUT_FOLDER_H_
