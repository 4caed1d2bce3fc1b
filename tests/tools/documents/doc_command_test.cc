// `speak doc` as a user runs it: reports, JSON members, --out's folder with
// a file per formula, and failures that cost only their own formula.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nlohmann/json.hpp"
#include "tests/tools/speak_process.h"
#include "tools/speak/bank/sound.h"

namespace dutch::testing {
namespace {

using Json = nlohmann::json;

fs::path Fixture(const std::string& name) {
  return fs::path(DUTCH_SOURCE_DIR) / "tests/fixtures/documents" / name;
}

fs::path WriteFile(const std::string& name, const std::string& text) {
  fs::path path = Scratch() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// x², a formula the bank below cannot play (a), and one that does not
// parse, with ids that clash once made file names.
constexpr char kPage[] =
    "<!DOCTYPE html><p>\n"
    "<math id=\"f/1\"><msup><mi>x</mi><mn>2</mn></msup></math>\n"
    "<math id=\"f:1\"><mi>a</mi></math>\n"
    "<math id=\"kapot\"><mfrac><mn>1</mn></mfrac></math>\n"
    "<math><msup><mi>x</mi><mn>2</mn></msup></math></p>";

TEST(DocCommandTest, ReportsNameEachFormulaAndJsonCarriesItsPlace) {
  Result text = Speak({"doc", Native(Fixture("latexml.html"))});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("S0.E1.m1 (1 of 8), ", 0), 0u) << text.out;

  Result json = Speak({"doc", "--json", Native(Fixture("pandoc.epub"))});
  ASSERT_EQ(json.status, 0) << json.err;
  std::vector<std::string> lines = Lines(json.out);
  ASSERT_EQ(lines.size(), 8u);
  Json first = Json::parse(lines[0]);
  EXPECT_EQ(first["number"], 1);
  EXPECT_EQ(first["place"]["part"], "EPUB/text/ch001.xhtml");
  EXPECT_EQ(first["place"]["line"], 21);
  EXPECT_TRUE(first["id"].is_null());
  EXPECT_FALSE(first["sequence"].empty());
}

// Each formula's sequence of fragments as `speak doc --json` reads it.
std::vector<Json> Sequences(const std::string& file) {
  Result result = Speak({"doc", "--json", Native(Fixture(file))});
  EXPECT_EQ(result.status, 0) << file << ": " << result.err;
  std::vector<Json> sequences;
  for (const std::string& line : Lines(result.out)) {
    sequences.push_back(Json::parse(line)["sequence"]);
  }
  return sequences;
}

// The same formula reads the same from every kind, where the producers
// write the same MathML (the fixtures' README lists where they do not).
TEST(DocCommandTest, TheSameFormulaReadsTheSameFromEveryKind) {
  const std::vector<Json> pandoc = Sequences("pandoc.html");
  ASSERT_EQ(pandoc.size(), 8u);
  EXPECT_EQ(Sequences("pandoc.epub"), pandoc);
  for (const char* file : {"latexml.html", "mathjax.html", "libreoffice.odt"}) {
    std::vector<Json> other = Sequences(file);
    ASSERT_EQ(other.size(), 8u) << file;
    for (std::size_t i : {0, 1, 3, 5}) {
      EXPECT_EQ(other[i], pandoc[i]) << file << ", formula " << i + 1;
    }
  }
}

TEST(DocCommandTest, AFormulaThatFailsCostsOnlyItself) {
  fs::path page = WriteFile("page.html", kPage);
  Result result = Speak({"doc", "--json", Native(page)});
  EXPECT_EQ(result.status, 1);
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Json::parse(lines[2])["id"], "kapot");
  EXPECT_TRUE(Json::parse(lines[2]).contains("error"));
  EXPECT_NE(result.err.find("line 4, column 1, kapot: "), std::string::npos)
      << result.err;
  EXPECT_EQ(Json::parse(lines[3])["number"], 4);
}

// MathML read by its evident meaning is read, and what was assumed is a
// warning line with the formula's place and id, in every output.
TEST(DocCommandTest, WhatWasAssumedIsAWarningLine) {
  fs::path page =
      WriteFile("lenient.html",
                "<p><math id=\"m1\"><msup><mi>x</mi></msup></math>\n"
                "<math><mi>y</mi><merror></merror></math></p>");
  const std::vector<std::string> kWarnings = {
      "speak: warning: " + Native(page) +
          ", line 1, column 4, m1: <msup> holds its base only: read as the "
          "base without a script",
      "speak: warning: " + Native(page) +
          ", line 2, column 1, formula 2: <merror> is empty: left out (it "
          "marks nothing to read)"};
  const std::vector<std::vector<std::string>> kRuns = {
      {"doc", Native(page)},
      {"doc", "--json", Native(page)},
      {"doc", Native(page), "--out", Native(Scratch() / "lenient_out")}};
  for (const std::vector<std::string>& args : kRuns) {
    SCOPED_TRACE(args[1]);
    Result result = Speak(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.err), kWarnings);
  }
}

TEST(DocCommandTest, DocumentsThatCannotBeReadAreOneLineEach) {
  fs::path text = WriteFile("notes.txt", "x^2 is a formula\n");
  fs::path huge = Scratch() / "huge.html";
  std::ofstream(huge) << "<p>";
  fs::resize_file(huge, uintmax_t{1} << 30);  // sparse: costs no disk
  Result result = Speak(
      {"doc", Native(text), Native(huge), Native(Fixture("latexml.html"))});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "speak: " + Native(text) +
                    ": not a document of a known kind: neither markup nor a "
                    "zip archive (known: EPUB, ODT, DOCX, HTML)",
                "speak: " + Native(huge) +
                    ": the file has 1073741824 bytes; a document may have at "
                    "most 268435456"}));
  // The readable one is read all the same.
  EXPECT_NE(result.out.find("S0.E8.m1 (8 of 8)"), std::string::npos);
}

TEST(DocCommandTest, OutWritesAFilePerFormulaAndAnIndex) {
  // A bank of x² only: "a" has no sound.
  fs::path bank = Scratch() / "bank";
  for (const char* name : {"Bukvi/x_b", "Znaki/st", "M_MN_C/002_p"}) {
    fs::path file = bank / (std::string(name) + ".wav");
    fs::create_directories(file.parent_path());
    speak::bank::Sound sound;
    sound.format = speak::bank::Format{22050, 1, 0};
    sound.samples.assign(2205, 1000);
    std::string error;
    ASSERT_TRUE(speak::bank::WriteWav(file, sound, "", "", &error)) << error;
  }
  fs::path page = WriteFile("out.html", kPage);
  fs::path out = Scratch() / "out";
  Result result = Speak({"doc", Native(page), "--out", Native(out), "--bank",
                         Native(bank), "--gap", "0"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(", line 3, column 1, f:1: no sound: "),
            std::string::npos)
      << result.err;
  EXPECT_NE(
      result.err.find(", line 4, column 1, kapot: <mfrac> needs 2 children"),
      std::string::npos)
      << result.err;

  Json index = Json::parse(Slurp(out / "index.json"));
  const Json& rows = index["formulas"];
  ASSERT_EQ(rows.size(), 4u);
  struct Row {
    const char* id;
    const char* json;
    const char* wav;
    bool ok;
  };
  const std::vector<Row> expected = {
      {"f/1", "f_1.json", "f_1.wav", true},
      {"f:1", "f_1-2.json", "", false},
      {"kapot", "kapot.json", "", false},
      {"", "formula-4.json", "formula-4.wav", true}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Json& row = rows[i];
    EXPECT_EQ(row["id"], expected[i].id);
    EXPECT_EQ(row["json"], expected[i].json);
    EXPECT_EQ(row["status"] == "ok", expected[i].ok) << row["status"];
    EXPECT_TRUE(fs::exists(out / expected[i].json)) << expected[i].json;
    if (*expected[i].wav != '\0') {
      EXPECT_EQ(row["wav"], expected[i].wav);
      EXPECT_TRUE(fs::exists(out / expected[i].wav));
      // Three fragments of 0.1 s, no gaps.
      EXPECT_DOUBLE_EQ(row["duration"].get<double>(), 0.3);
    } else {
      EXPECT_TRUE(row["wav"].is_null());
    }
  }
  // The reading in Dutch words, and none for a formula not read.
  EXPECT_NE(rows[0]["reading"].get<std::string>().find(' '), std::string::npos);
  EXPECT_EQ(rows[2]["reading"], "");
  EXPECT_EQ(rows[0]["place"], Native(page) + ", line 2, column 1");
  std::vector<std::string> csv = Lines(Slurp(out / "index.csv"));
  ASSERT_EQ(csv.size(), 5u);
  EXPECT_EQ(csv[0], "id,number,place,status,reading,wav,duration");
  EXPECT_EQ(csv[1].rfind("f/1,1,", 0), 0u) << csv[1];
  EXPECT_EQ(csv[1].substr(csv[1].size() - 14), ",f_1.wav,0.300");
}

}  // namespace
}  // namespace dutch::testing

namespace dutch::testing {
namespace {

// The same folder for a plain batch: a row per line, the one that does not
// parse among them.
TEST(DocCommandTest, OutTakesAPlainBatchToo) {
  fs::path out = Scratch() / "batch";
  Result result = Speak({"--out", Native(out)}, "x^2\nx^\n\n3/4\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("speak: line 2, formula 2: "), std::string::npos)
      << result.err;
  std::vector<std::string> csv = Lines(Slurp(out / "index.csv"));
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_EQ(csv[3].rfind(",3,line 4,ok,", 0), 0u) << csv[3];
  EXPECT_TRUE(fs::exists(out / "formula-3.json"));
}

}  // namespace
}  // namespace dutch::testing

namespace dutch::testing {
namespace {

#if defined(_WIN32)
TEST(DocCommandTest, SoundNeedsABankOnWindows) {
  Result result = Speak({"doc", Native(Fixture("latexml.html")), "--out",
                         Native(Scratch() / "nosound"), "--sound"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("--sound needs --bank"), std::string::npos)
      << result.err;
}
#else
TEST(DocCommandTest, SoundSpeaksEachFormulaWithEspeak) {
  fs::path out = Scratch() / "spoken";
  Result result = Speak({"doc", Native(Fixture("latexml.html")), "--out",
                         Native(out), "--sound"});
  if (result.status == 1 &&
      result.err.find("not installed") != std::string::npos) {
    GTEST_SKIP() << "espeak-ng is not installed";
  }
  ASSERT_EQ(result.status, 0) << result.err;
  Json index = Json::parse(Slurp(out / "index.json"));
  ASSERT_EQ(index["formulas"].size(), 8u);
  for (const Json& row : index["formulas"]) {
    EXPECT_EQ(Slurp(out / row["wav"].get<std::string>()).substr(0, 4), "RIFF");
    EXPECT_GT(row["duration"].get<double>(), 0.1) << row;
  }
}
#endif

}  // namespace
}  // namespace dutch::testing
