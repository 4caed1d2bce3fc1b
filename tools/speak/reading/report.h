// What speak prints of a reading: the text report for people and the JSON
// objects for programs. Every JSON object carries "version", the project's
// version, so that programs can tell formats apart.
#ifndef TOOLS_SPEAK_READING_REPORT_H_
#define TOOLS_SPEAK_READING_REPORT_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "nlohmann/json.hpp"
#include "tools/speak/reading/reading.h"

namespace dutch::speak {

// JSON objects keep their members in the documented order.
using Json = nlohmann::ordered_json;

// The project's version, as `speak --version` prints it.
const char* Version();

// Where a report goes as it is written: each piece in order, pieces of
// some kilobytes, so that a long formula's report is never held whole.
using ReportSink = std::function<void(std::string_view)>;

// One line per text (place, text, with `gloss` the Dutch words), one per
// part the module does not speak ("silent: ..."), then the fragments heard (and
// with `gloss` the Dutch words in order).
std::string TextReport(const Reading& reading, bool gloss);
// The same report handed to `sink` as it is made.
void WriteTextReport(const Reading& reading, bool gloss,
                     const ReportSink& sink);

// {"version", "formula", "texts": [{"place", "slot", "text", "fragments"
// (, "glosses")}], "silent": [{"place", "kind", "form"}], "sequence"
// (, "glosses")}.
Json JsonReport(const Reading& reading, bool gloss);
// JsonLine of JsonReport with the members of the object `more` behind its
// own, byte for byte, handed to `sink` as it is made: one text's object at
// a time, never the whole report.
void WriteJsonReport(const Reading& reading, bool gloss, const Json& more,
                     const ReportSink& sink);

// {"version", "formula", "error": {"message", "column" (, "key")}}: a
// formula that could not be read; "key" names the message in the message
// table, for programs that show it in a language of their own.
Json JsonError(const std::string& formula, const std::string& message,
               int column, const std::string& key = "");

// {"version", "names" (, "glosses")}.
Json JsonInventory(const std::vector<std::u16string>& names, bool gloss);

// A JSON value as one line. Text that is not valid UTF-8 (from the input)
// is written with U+FFFD in its place, so the line is always valid JSON.
std::string JsonLine(const Json& json);

// The strings of `names` as a JSON array.
Json JsonStrings(const std::vector<std::u16string>& names);

}  // namespace dutch::speak

#endif  // TOOLS_SPEAK_READING_REPORT_H_
