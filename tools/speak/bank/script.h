// The recording script of a sound bank: one row per take a studio records
// (names said alike share one), with the Dutch words, how to say them, a
// formula in which a pupil hears it and the files the take is saved as;
// beside it the names that need care and the notes for the session.
#ifndef TOOLS_SPEAK_BANK_SCRIPT_H_
#define TOOLS_SPEAK_BANK_SCRIPT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dutch::speak::bank {

// One take a studio records: what to say and how, and every name whose
// take it is, with the file the editor saves it as for each.
struct ScriptTake {
  int number = 0;        // 1, 2, ...: the take's number in the session
  std::string words;     // the Dutch words to say
  std::string delivery;  // how to say them (Dutch), from the names' form
  std::string example;   // a formula (speak's notation) in which it is heard
  std::string heard;     // the whole example as it is heard, in words
  std::string note;      // what the first name means, where a studio
                         // cannot guess (Dutch)
  std::vector<std::string> names;  // UTF-8, in script order
  std::vector<std::string> files;  // "Znaki/pl.wav", one per name
};

// The words heard for a formula in speak's notation (the glosses of its
// fragments, one after another), or empty.
using HeardWords = std::function<std::string(const std::string& formula)>;

// The takes of `names`: names said with the same words and delivery share
// one, ordered by folder (in the order the folders first appear), then by
// value (number words by their number), else in the order given; `heard`,
// when given, fills each take's heard words.
std::vector<ScriptTake> ScriptTakes(const std::vector<std::u16string>& names,
                                    const HeardWords& heard = nullptr);

// A formula in speak's notation in which `name` is heard, or empty.
std::string ExampleOf(std::u16string_view name);

// One CSV field as RFC 4180 quotes it: in double quotes, with the quotes
// inside doubled, when it holds a comma, a quote, a line break or an
// outer space.
std::string CsvField(std::string_view text);

// The recording script: three texts, each UTF-8 with a byte order mark and
// CRLF line ends.
struct ScriptFiles {
  // The one table a studio records from: a header row and a row per take
  // (take, words, delivery, example, heard, files, names, note), with
  // nothing else, so that a CSV loader reads only takes.
  std::string table;
  // The names that need care (name, file, problem): those that cannot be
  // files and those that differ from another only in letter case, with
  // their delivery files.
  std::string names;
  // The notes: the number of takes and the session's length, the delivery
  // format and level, each folder's hint once, and what the readings fix.
  std::string notes;
};
ScriptFiles Script(const std::vector<std::u16string>& names,
                   const HeardWords& heard = nullptr);

}  // namespace dutch::speak::bank

#endif  // TOOLS_SPEAK_BANK_SCRIPT_H_
