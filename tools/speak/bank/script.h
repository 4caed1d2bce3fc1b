// The recording script of a sound bank: one row per fragment name, with
// the file a studio saves it as, the Dutch words to say, a formula in
// which a pupil hears it and how to say it; then the names that cannot be
// files and the names that differ only in letter case.
#ifndef TOOLS_SPEAK_BANK_SCRIPT_H_
#define TOOLS_SPEAK_BANK_SCRIPT_H_

#include <string>
#include <string_view>
#include <vector>

namespace dutch::speak::bank {

struct ScriptRow {
  std::string name;      // the fragment name, UTF-8
  std::string file;      // "Znaki/pl.wav"; empty when it cannot be a file
  std::string words;     // the Dutch words to say
  std::string example;   // a formula (speak's notation) in which it is heard
  std::string delivery;  // how to say it, from the name's form
  std::string note;      // what the form means, where a studio cannot guess
};

// The rows of `names` by folder (in the order the folders first appear),
// then by value (number words by their number), else in the order given.
std::vector<ScriptRow> ScriptRows(const std::vector<std::u16string>& names);

// A formula in speak's notation in which `name` is heard, or empty.
std::string ExampleOf(std::u16string_view name);

// One CSV field as RFC 4180 quotes it: in double quotes, with the quotes
// inside doubled, when it holds a comma, a quote, a line break or an
// outer space.
std::string CsvField(std::string_view text);

// The whole script as a CSV file: UTF-8 with a byte order mark, CRLF line
// ends, a header row and one row per name; after an empty row, a second
// section lists the names that cannot be files and the case collisions,
// each with the reason.
std::string ScriptCsv(const std::vector<std::u16string>& names);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_SCRIPT_H_
