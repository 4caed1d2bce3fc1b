// The reports written as they are made are the reports made whole, byte for
// byte, in pieces of some kilobytes.
#include "tools/speak/reading/report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/module.h"
#include "tools/speak/reading/input.h"

namespace dutch::speak {
namespace {

// The pieces a report was handed on in.
struct Written {
  std::vector<std::string> pieces;
  ReportSink Sink() {
    return [this](std::string_view piece) { pieces.emplace_back(piece); };
  }
  std::string Whole() const {
    std::string whole;
    for (const std::string& piece : pieces) whole += piece;
    return whole;
  }
};

// `json` with the members of `more` behind its own, as speak adds them.
Json WithMembers(Json json, const Json& more) {
  for (const auto& member : more.items()) json[member.key()] = member.value();
  return json;
}

// "x+x+..." of at least `bytes`.
std::string LongLine(std::size_t bytes) {
  std::string line = "x";
  while (line.size() < bytes) line += "+x";
  return line;
}

TEST(ReportTest, TheJsonWrittenAsItIsMadeIsTheObjectsLine) {
  const Json kNone = Json::object();
  const Json kMore = {
      {"warnings", {{{"key", "k"}, {"message", "m \"q\""}, {"line", 1}}}},
      {"error", {{"message", "too long"}}},
      {"id", "f\xC3\xA9"},
      {"number", 3}};
  const std::string kFormulas[] = {
      "1+1",                    // plain
      "\\frac{1}{2}+\\sin(x)",  // a silent part
      "(a+b)^2-\\sqrt[3]{8}",   // brackets, slots, a root
      "x_1+2 3/4",              // a subscript, a mixed number
      "\"a\"+\\backslash\tb",   // quotes and backslashes
      "!",                      // nothing heard
      LongLine(2048),           // pieces
  };
  for (const std::string& formula : kFormulas) {
    InputReading read;
    ASSERT_TRUE(ReadInput(host::SharedModule(), {formula}, &read)) << formula;
    for (bool gloss : {false, true}) {
      for (const Json* more : {&kNone, &kMore}) {
        Written written;
        WriteJsonReport(read.reading, gloss, *more, written.Sink());
        EXPECT_EQ(written.Whole(),
                  JsonLine(WithMembers(JsonReport(read.reading, gloss), *more)))
            << formula << (gloss ? " with glosses" : "");
      }
    }
  }
}

TEST(ReportTest, ALongReportComesInPiecesOfSomeKilobytes) {
  InputReading read;
  ASSERT_TRUE(ReadInput(host::SharedModule(), {LongLine(8 * 1024)}, &read));
  Written text;
  WriteTextReport(read.reading, true, text.Sink());
  Written json;
  WriteJsonReport(read.reading, true, Json::object(), json.Sink());
  EXPECT_EQ(text.Whole(), TextReport(read.reading, true));
  for (const Written* written : {&text, &json}) {
    ASSERT_GT(written->pieces.size(), 5u);
    // The first piece carries the formula as given, whatever its length.
    for (std::size_t i = 1; i < written->pieces.size(); ++i) {
      EXPECT_LE(written->pieces[i].size(), 20u * 1024) << i;
      EXPECT_FALSE(written->pieces[i].empty()) << i;
    }
  }
}

TEST(ReportTest, AnEmptySequenceEndsItsLineAtTheLabel) {
  InputReading read;
  ASSERT_TRUE(ReadInput(host::SharedModule(), {"!"}, &read));
  EXPECT_EQ(TextReport(read.reading, false), "!\n  heard:\n");
  EXPECT_EQ(TextReport(read.reading, true), "!\n  heard:\n  Dutch:  \n");
}

}  // namespace
}  // namespace dutch::speak
