// The recording script of a sound bank: one row per fragment name, with
// the file a studio saves it as, the Dutch words to say, a formula in
// which a pupil hears it and how to say it; then the names that cannot be
// files and the names that differ only in letter case.
#ifndef TOOLS_SPEAK_BANK_SCRIPT_H_
#define TOOLS_SPEAK_BANK_SCRIPT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dutch::speak::bank {

struct ScriptRow {
  std::string name;      // the fragment name, UTF-8
  std::string file;      // "Znaki/pl.wav"; empty when it cannot be a file
  std::string words;     // the Dutch words to say
  std::string example;   // a formula (speak's notation) in which it is heard
  std::string heard;     // the whole example as it is heard, in words
  std::string delivery;  // how to say it, from the name's form
  std::string note;      // what the form means, where a studio cannot guess
};

// The words heard for a formula in speak's notation (the glosses of its
// fragments, one after another), or empty.
using HeardWords = std::function<std::string(const std::string& formula)>;

// The rows of `names` by folder (in the order the folders first appear),
// then by value (number words by their number), else in the order given;
// `heard`, when given, fills each row's heard words.
std::vector<ScriptRow> ScriptRows(const std::vector<std::u16string>& names,
                                  const HeardWords& heard = nullptr);

// A formula in speak's notation in which `name` is heard, or empty.
std::string ExampleOf(std::u16string_view name);

// One CSV field as RFC 4180 quotes it: in double quotes, with the quotes
// inside doubled, when it holds a comma, a quote, a line break or an
// outer space.
std::string CsvField(std::string_view text);

// The whole script as a CSV file: UTF-8 with a byte order mark, CRLF line
// ends, a header row and one row per name; after an empty row, a second
// section lists the names that cannot be files and the case collisions,
// each with the reason; after another, a third holds what the readings
// fix and a studio cannot change.
std::string ScriptCsv(const std::vector<std::u16string>& names,
                      const HeardWords& heard = nullptr);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_SCRIPT_H_
