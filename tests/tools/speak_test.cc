// speak end to end: the built program beside this test, run as a user runs
// it, with the module it finds beside itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/module.h"
#include "host/utf8.h"
#include "nlohmann/json.hpp"
#include "tests/tools/speak_process.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace dutch {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::Lines;
using testing::Native;
using testing::Quote;
using testing::Result;
using testing::Scratch;
using testing::Slurp;
using testing::Speak;

// The JSON objects that speak --json printed, one a line.
std::vector<Json> Readings(const std::string& out) {
  std::vector<Json> readings;
  for (const std::string& line : Lines(out)) {
    Json json = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    EXPECT_FALSE(json.is_discarded()) << "not JSON: " << line;
    readings.push_back(json);
  }
  return readings;
}

std::vector<std::string> Texts(const Json& reading) {
  std::vector<std::string> texts;
  for (const Json& text : reading["texts"]) {
    texts.push_back(text["text"]);
  }
  return texts;
}

std::vector<std::string> Places(const Json& reading) {
  std::vector<std::string> places;
  for (const Json& text : reading["texts"]) {
    std::string place = text["place"];
    if (text["slot"] != "own") place += " " + text["slot"].get<std::string>();
    places.push_back(place);
  }
  return places;
}

const std::vector<std::string> kTypicalTexts = {
    "M_MN_C\\002_p", "M_MN_C\\003_p", "M_MN_O\\004_1",
    "Znaki\\pl",     "Bukvi\\x_b",    "Znaki\\st,M_MN_C\\002_p"};

TEST(SpeakTest, TypicalRequestInBothNotations) {
  Result result = Speak({"--json"}, "2\\frac{3}{4}+x^2\n2 3/4 + x^2\n");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<Json> readings = Readings(result.out);
  ASSERT_EQ(readings.size(), 2u);
  for (const Json& reading : readings) {
    SCOPED_TRACE(reading["formula"].get<std::string>());
    EXPECT_EQ(Texts(reading), kTypicalTexts);
    EXPECT_EQ(Places(reading),
              (std::vector<std::string>{"1", "2.1", "2.2", "3", "4", "5"}));
    EXPECT_EQ(reading["sequence"].get<std::vector<std::string>>(),
              (std::vector<std::string>{
                  "M_MN_C\\002_p", "M_MN_C\\003_p", "M_MN_O\\004_1",
                  "Znaki\\pl", "Bukvi\\x_b", "Znaki\\st", "M_MN_C\\002_p"}));
  }
  EXPECT_EQ(readings[0]["formula"].get<std::string>(), "2\\frac{3}{4}+x^2");
}

TEST(SpeakTest, TypicalRequestAsText) {
  Result result = Speak({"--", "2\\frac{3}{4}+x^2"}, "");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Lines(result.out),
            (std::vector<std::string>{
                "2\\frac{3}{4}+x^2", "  1       M_MN_C\\002_p",
                "  2.1     M_MN_C\\003_p", "  2.2     M_MN_O\\004_1",
                "  3       Znaki\\pl", "  4       Bukvi\\x_b",
                "  5       Znaki\\st,M_MN_C\\002_p",
                "  heard:  M_MN_C\\002_p M_MN_C\\003_p M_MN_O\\004_1 Znaki\\pl "
                "Bukvi\\x_b Znaki\\st M_MN_C\\002_p"}));
}

TEST(SpeakTest, GlossesBesideEveryFragment) {
  Result result = Speak({"--json", "--gloss"}, "2 3/4+x^2\n");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<Json> readings = Readings(result.out);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0]["glosses"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"twee", "drie", "vierde", "plus", "iks",
                                      "tot de macht", "twee"}));
  EXPECT_EQ(readings[0]["texts"][5]["glosses"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"tot de macht", "twee"}));

  Result text = Speak({"--gloss", "--", "x^2"}, "");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Znaki\\st (tot de macht) M_MN_C\\002_p (twee)"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("Dutch:  iks tot de macht twee"), std::string::npos)
      << text.out;
}

struct KindCase {
  const char* name;
  const char* formula;
  std::vector<std::string> places;
  std::vector<std::string> texts;
};

TEST(SpeakTest, EveryStructureKind) {
  const KindCase cases[] = {
      {"characters",
       "(a+b)*c",
       {"1", "2", "3", "4", "5", "6", "7"},
       {"Znaki\\skobk1", "Bukvi\\a_b", "Znaki\\pl", "Bukvi\\b_b",
        "Znaki\\skobk3", "Znaki\\mu", "Bukvi\\c_b"}},
      {"relations and silence",
       "x\\le 10 \\ne n!",
       {"1", "2", "4", "5", "6"},
       {"Bukvi\\x_b", "Znaki\\menr", "M_MN_C\\010_p", "Znaki\\nr",
        "Bukvi\\n_b"}},
      {"decimal comma",
       "3,5",
       {"3"},
       {"M_MN_C\\003_p,M_P_GN\\celoe,M_MN_C\\005_p"}},
      {"other scripts",
       "π/2",
       {"1", "2", "3"},
       {"Bukvi\\π_b", "Bukvi\\/_b", "M_MN_C\\002_p"}},
      {"bracketed group",
       "\\left(x+1\\right)",
       {"1 open", "1.2.1", "1.2.2", "1.2.3", "1 close"},
       {"Znaki\\skobk1", "Bukvi\\x_b", "Znaki\\pl", "M_MN_C\\001_p",
        "Znaki\\skobk3"}},
      {"divided-by fraction, read in its new order",
       "\\frac{a}{b}",
       {"1.0.1", "1", "1.2.1"},
       {"Bukvi\\a_b", "Znaki\\di", "Bukvi\\b_b"}},
      {"general fraction",
       "\\frac{x+1}{2}",
       {"1", "1.1", "1.1.1", "1.1.2", "1.1.3", "1.2", "1.2.1"},
       {"Znaki\\drob", "Znaki\\chisl", "Bukvi\\x_b", "Znaki\\pl",
        "M_MN_C\\001_p", "Znaki\\znamen", "M_MN_C\\002_p"}},
      {"power of a letter",
       "x^{n}",
       {"1", "2", "2.1.1"},
       {"Bukvi\\x_b", "Znaki\\st", "Bukvi\\n_b"}},
      {"square root",
       "\\sqrt{2}",
       {"1", "1.1.1"},
       {"Znaki\\koren2,Znaki\\iz", "M_MN_C\\002_p"}},
      {"indexed root",
       "\\sqrt[3]{x}",
       {"1.0", "1.2", "1.2.1"},
       {"M_MN_O\\003_1,Znaki\\korenn", "Znaki\\iz", "Bukvi\\x_b"}},
      {"function",
       "f(x)",
       {"1.1", "1.2.2.1"},
       {"Bukvi\\f_b,Znaki\\ot", "Bukvi\\x_b"}},
      {"primed function",
       "f''(x)",
       {"1.1", "1.2", "1.3.2.1"},
       {"Bukvi\\f_b", "Znaki\\strih2,Znaki\\ot", "Bukvi\\x_b"}},
      {"single line", "\\line{12}", {"1.1.2"}, {"M_MN_C\\012_p"}},
      {"system",
       "\\cases{x=1\\\\y=2}",
       {"1.1.1", "1.1.2", "1.1.3", "1.2.1", "1.2.2", "1.2.3"},
       {"Bukvi\\x_b", "Znaki\\equal", "M_MN_C\\001_p", "Bukvi\\y_b",
        "Znaki\\equal", "M_MN_C\\002_p"}},
      {"grid: numbered, not spoken", "\\matrix{1&2\\\\3&4}", {}, {}},
      {"digit groups",
       "\\groups{1,2,3}",
       {"5"},
       {"M_MN_C\\001_p,M_MN_C\\002_p,M_MN_C\\003_p,"}},
  };
  std::string input;
  for (const KindCase& c : cases) input += std::string(c.formula) + "\n";
  Result result = Speak({"--json"}, input);
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<Json> readings = Readings(result.out);
  ASSERT_EQ(readings.size(), std::size(cases));
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const KindCase& c = cases[i];
    EXPECT_EQ(readings[i]["formula"].get<std::string>(), c.formula) << c.name;
    EXPECT_EQ(Places(readings[i]), c.places) << c.name;
    EXPECT_EQ(Texts(readings[i]), c.texts) << c.name;
  }
}

TEST(SpeakTest, DigitGroupsOptionAndSplitting) {
  Result result = Speak({"--json", "--digit-groups"}, "1,,2\n");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<Json> readings = Readings(result.out);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(Texts(readings[0]),
            (std::vector<std::string>{"M_MN_C\\001_p,,M_MN_C\\002_p,"}));
  // Empty names are dropped from what is heard; the comma letter stays whole.
  EXPECT_EQ(readings[0]["sequence"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"M_MN_C\\001_p", "M_MN_C\\002_p"}));
  Result comma = Speak({"--json"}, ",x\n");
  ASSERT_EQ(comma.status, 0) << comma.err;
  EXPECT_EQ(Readings(comma.out)[0]["sequence"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"Bukvi\\,_b", "Bukvi\\x_b"}));
}

TEST(SpeakTest, InventoryHoldsEveryNameOfTheWorkedExamples) {
  Result result = Speak({"--inventory"}, "");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines = Lines(result.out);
  std::set<std::string> names(lines.begin(), lines.end());
  EXPECT_EQ(names.size(), lines.size()) << "a name is listed twice";
  const char* used[] = {
      "Znaki\\equal",  "Znaki\\bol",    "Znaki\\men",    "Znaki\\nr",
      "Znaki\\bolr",   "Znaki\\menr",   "Znaki\\pl",     "Znaki\\mi",
      "Znaki\\mu",     "Znaki\\di",     "Znaki\\skobk1", "Znaki\\skobk3",
      "Znaki\\drob",   "Znaki\\chisl",  "Znaki\\znamen", "Znaki\\st",
      "Znaki\\koren2", "Znaki\\korenn", "Znaki\\iz",     "Znaki\\ot",
      "Znaki\\strih",  "Znaki\\strih2", "Bukvi\\a_b",    "Bukvi\\b_b",
      "Bukvi\\c_b",    "Bukvi\\f_b",    "Bukvi\\g_b",    "Bukvi\\n_b",
      "Bukvi\\t_b",    "Bukvi\\x_b",    "Bukvi\\y_b",    "Bukvi\\,_b",
      "Bukvi\\._b",    "Bukvi\\/_b",    "Bukvi\\^_b",    "Bukvi\\π_b",
      "Bukvi\\φ_b",    "M_MN_C\\000_b", "M_MN_C\\000_p", "M_MN_C\\001_p",
      "M_MN_C\\007_p", "M_MN_C\\009_p", "M_MN_C\\010_p", "M_MN_C\\019_p",
      "M_MN_C\\020_p", "M_MN_C\\020_b", "M_MN_C\\090_b", "M_MN_C\\100_p",
      "M_MN_C\\100_b", "M_MN_C\\200_b", "M_MN_C\\300_b", "M_MN_C\\900_b",
      "M_MN_C\\00,_p", "M_MN_C\\0,0_b", "M_GN_P\\2_p",   "M_GN_P\\2_b",
      "M_GN_P\\3_p",   "M_GN_P\\3_b",   "M_GN_P\\4_b",   "M_GN_P\\5_b",
      "M_P_GN\\celoe", "M_MN_O\\000_1", "M_MN_O\\001_1", "M_MN_O\\002_2",
      "M_MN_O\\004_1", "M_MN_O\\009_1", "M_MN_O\\010_1", "M_MN_O\\011_1",
      "M_MN_O\\012_1", "M_MN_O\\019_1", "M_MN_O\\020_1", "M_MN_O\\090_1",
      "M_MN_O\\100_1", "M_MN_O\\900_1", "M_MN_O\\00n_1", "M_MN_O\\_1",
  };
  for (const char* name : used) EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(names.count("M_MN_O\\002_1"), 0u) << "never spoken";

  Result five = Speak({"--inventory", "--triads", "5", "--gloss"}, "");
  ASSERT_EQ(five.status, 0) << five.err;
  EXPECT_NE(five.out.find("M_GN_P\\5_b\tbiljoen\n"), std::string::npos);
  EXPECT_EQ(five.out.find("M_GN_P\\6_"), std::string::npos);
}

TEST(SpeakTest, ChecksSoundsInAFolder) {
  // The folder's name is taken byte for byte: on Linux a Latin-1 "é" that
  // is no UTF-8, on Windows any character.
#if defined(_WIN32)
  fs::path folder = Scratch() / fs::path(u"sounds\u00E9\u0101");
#else
  fs::path folder = Scratch() / "sounds\xE9";
#endif
  fs::create_directories(folder / "Znaki");
  fs::create_directories(folder / "M_MN_C");
  std::ofstream(folder / "Znaki" / "pl.wav") << "RIFF";
  std::ofstream(folder / "M_MN_C" / "002_p.wav") << "RIFF";
  std::ofstream(folder / "Znaki" / "mi.mp3") << "not a wav";

  Result all = Speak({"--inventory", "--triads", "2"}, "");
  Result check = Speak({"--check-sounds", Native(folder), "--triads", "2"}, "");
  // The alias of `speak bank check`: a line "NAME<tab>KIND<tab>FILE..." per
  // name with a finding, names that cannot be files too (under their
  // delivery files).
  EXPECT_EQ(check.status, 1) << check.err;
  std::vector<std::string> found;
  for (const std::string& line : Lines(check.out)) {
    found.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
  }
  std::vector<std::string> expected;
  for (const std::string& name : Lines(all.out)) {
    if (name == "Znaki\\pl" || name == "M_MN_C\\002_p") {
      expected.push_back(name + "\tunreadable");
    } else {
      expected.push_back(name + "\tmissing");
    }
  }
  EXPECT_EQ(found, expected);
  EXPECT_NE(check.err.find(std::to_string(expected.size() - 2) + " of " +
                           std::to_string(expected.size())),
            std::string::npos)
      << check.err;

  Result nowhere =
      Speak({"--check-sounds", Native(Scratch() / "no such folder")}, "");
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_EQ(nowhere.out, "");
}

struct BadCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  const char* message;  // a part of standard error
};

TEST(SpeakTest, BadInputIsRefusedWithStatusTwo) {
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "\\sqrt{";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "}";
    return text + "\n";
  };
  const BadCase cases[] = {
      {"formula with an extra brace",
       {},
       "2\\frac{3}}{4}\n",
       "line 1, column 10: \\frac needs {denominator}"},
      {"unknown option", {"--loud"}, "x\n", "unknown option --loud"},
      {"option without its value", {"--module"}, "x\n", "--module needs"},
      {"triads not a number",
       {"--inventory", "--triads", "many"},
       "",
       "--triads takes"},
      {"missing module",
       {"--module", Native(Scratch() / "nomodule.bin")},
       "x\n",
       "nomodule.bin"},
      {"no input", {}, "", "no formula given"},
      {"blank lines only", {}, "\n  \n\n", "no formula given"},
      {"invalid UTF-8", {}, "ab\xFF\n", "not valid UTF-8"},
      {"nested too deep", {}, nested(1001), "nested deeper than 1000"},
  };
  for (const BadCase& c : cases) {
    Result result = Speak(c.args, c.input);
    EXPECT_EQ(result.status, 2) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos)
        << c.name << ": " << result.err;
  }
  // The caret stands under the column named.
  Result caret = Speak({}, "2\\frac{3}}{4}\n");
  EXPECT_EQ(Lines(caret.err),
            (std::vector<std::string>{
                "speak: line 1, column 10: \\frac needs {denominator} after "
                "{numerator}",
                "  2\\frac{3}}{4}", "           ^"}));
  // The same in Dutch, and only the two languages.
  Result dutch = Speak({"--lang", "nl"}, "2\\frac{3}}{4}\n");
  EXPECT_EQ(Lines(dutch.err),
            (std::vector<std::string>{
                "speak: regel 1, kolom 10: \\frac heeft na {teller} nog "
                "{noemer} nodig",
                "  2\\frac{3}}{4}", "           ^"}));
  // MathML's refusals and warnings too.
  Result mathml = Speak({"--mathml", "--lang", "nl"},
                        "<math><msup><mi>x</mi></msup></math>\n"
                        "<math>\n<mfoo/></math>\n");
  EXPECT_NE(mathml.err.find("speak: warning: line 1, column 7: <msup> bevat "
                            "alleen het grondtal"),
            std::string::npos)
      << mathml.err;
  EXPECT_NE(mathml.err.find("speak: regel 3, kolom 1: onbekend element <mfoo>"),
            std::string::npos)
      << mathml.err;
  Result german = Speak({"--lang", "de"}, "x\n");
  EXPECT_EQ(german.status, 2);
  EXPECT_NE(german.err.find("--lang"), std::string::npos) << german.err;
  // One-line messages for options and modules.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--loud"},
        std::vector<std::string>{"--module", Native(Scratch() / "none")}}) {
    EXPECT_EQ(Lines(Speak(args, "x\n").err).size(), 1u) << args[0];
  }
}

// A bank of one sound, the letter x: 100 samples of 16-bit mono PCM.
fs::path OneSoundBank() {
  fs::path bank = Scratch() / "one_sound";
  fs::create_directories(bank / "Bukvi");
  auto le = [](uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
    return out;
  };
  std::string data;
  for (int i = 0; i < 100; ++i) data += le(i % 2 ? 3000 : -3000, 2);
  std::string fmt =
      le(1, 2) + le(1, 2) + le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2);
  std::ofstream(bank / "Bukvi" / "x_b.wav", std::ios::binary)
      << "RIFF" << le(36 + static_cast<uint32_t>(data.size()), 4) << "WAVEfmt "
      << le(16, 4) << fmt << "data" << le(static_cast<uint32_t>(data.size()), 4)
      << data;
  return bank;
}

// Every number an option takes, at its bounds and one past them: NaN,
// infinities, negatives, overflow, fractions where a whole number is due,
// other spellings and empty values are refused with one line and status 2.
TEST(SpeakTest, NumbersOfOptionsAtAndPastTheirBounds) {
  const std::string bank = Native(OneSoundBank());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // the one line on standard error
  };
  const std::string gap = "speak: --gap takes a number from 0 to 10000";
  const std::string triads =
      "speak: --triads takes a whole number from 1 to 1000";
  const std::string port = "speak: --port takes a whole number from 0 to 65535";
  std::vector<Case> cases = {
      {{"--bank", bank, "--gap", "0", "x"}, 0, ""},
      {{"--bank", bank, "--gap", "10000", "x"}, 0, ""},
      {{"--bank", bank, "--gap", "12.5", "x"}, 0, ""},
      {{"--inventory", "--triads", "1"}, 0, ""},
      {{"--inventory", "--triads", "1000"}, 0, ""},
  };
  // speak doc's --gap is held to the same bounds as read's.
  const fs::path page = Scratch() / "gap_page.html";
  std::ofstream(page) << "<p><math><mi>x</mi></math></p>\n";
  auto doc = [&](const std::string& value) {
    return std::vector<std::string>{
        "doc",    Native(page), "--out", Native(Scratch() / "gap_out"),
        "--bank", bank,         "--gap", value};
  };
  for (const char* good : {"0", "10000", "12.5"}) {
    cases.push_back({doc(good), 0, ""});
  }
  for (const char* bad : {"nan", "NaN", "inf", "-inf", "-1", "-0.001",
                          "10000.001", "1e400", "0x10", "", " 5", "5ms"}) {
    cases.push_back({{"--bank", bank, "--gap", bad, "x"}, 2, gap});
  }
  // The same check: its bounds and the spellings another check let pass.
  for (const char* bad : {"-0.001", "10000.001", "nan", "0x10", "5ms"}) {
    cases.push_back({doc(bad), 2, gap});
  }
  for (const char* bad : {"0", "1001", "1.5", "nan", "-1",
                          "99999999999999999999", "4294967297", "0x10", ""}) {
    cases.push_back({{"--inventory", "--triads", bad}, 2, triads});
    cases.push_back({{"bank", "script", "-", "--triads", bad}, 2, triads});
  }
  for (const char* bad : {"-1", "65536", "nan", "80.5", "99999999999999999999",
                          "4294975376", ""}) {
    cases.push_back({{"serve", "--port", bad}, 2, port});
  }
#if !defined(_WIN32)
  for (const char* bad : {"0", "257", "nan", "2.5"}) {
    cases.push_back({{"bank", "make", bank, "--jobs", bad},
                     2,
                     "speak: --jobs takes a whole number from 1 to 256"});
  }
#endif
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += "[" + arg + "]";
    SCOPED_TRACE(name);
    Result result = Speak(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.status != 0) {
      EXPECT_EQ(Lines(result.err), std::vector<std::string>{c.message});
      EXPECT_EQ(result.out, "");
    }
  }
}

// Every option and argument that names a file or folder refuses an empty
// name with one line and status 2, before anything is read or written.
TEST(SpeakTest, EmptyNamesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the one line on standard error
  };
  const Case kCases[] = {
    {{"--wav", "", "x"}, "speak: --wav takes a name, not an empty one"},
    {{"--bank", "", "x"}, "speak: --bank takes a name, not an empty one"},
    {{"--out", "", "x"}, "speak: --out takes a name, not an empty one"},
    {{"--module", "", "x"}, "speak: --module takes a name, not an empty one"},
    {{"--check-sounds", ""},
     "speak: --check-sounds takes a name, not an empty one"},
    {{"read", "--out", "", "x"}, "speak: --out takes a name, not an empty one"},
    {{"doc", ""}, "speak: FILE takes a name, not an empty one"},
    {{"doc", "a.html", "", "b.html"},
     "speak: FILE takes a name, not an empty one"},
    {{"doc", "a.html", "--out", ""},
     "speak: --out takes a name, not an empty one"},
    {{"doc", "a.html", "--out", Native(Scratch() / "empty_bank"), "--bank", ""},
     "speak: --bank takes a name, not an empty one"},
    {{"doc", "a.html", "--module", ""},
     "speak: --module takes a name, not an empty one"},
    {{"bank", "check", ""}, "speak: DIR takes a name, not an empty one"},
    {{"bank", "script", ""}, "speak: FILE.csv takes a name, not an empty one"},
    // An address no machine has: a server that did start stops at once.
    {{"serve", "--bank", "", "--host", "256.0.0.1"},
     "speak: --bank takes a name, not an empty one"},
#if !defined(_WIN32)
    {{"bank", "make", ""}, "speak: DIR takes a name, not an empty one"},
#endif
  };
  for (const Case& c : kCases) {
    std::string name;
    for (const std::string& arg : c.args) name += "[" + arg + "]";
    SCOPED_TRACE(name);
    Result result = Speak(c.args, "x\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(Lines(result.err), std::vector<std::string>{c.message});
    EXPECT_EQ(result.out, "");
  }
}

// A formula of the notation is at most 64 KiB: at the bound it is read, past
// it it is refused unread (the rest of its line skipped, not held) and the
// next line still goes through.
TEST(SpeakTest, AFormulaAtAndPastItsLength) {
  const std::size_t kMax = 64 * 1024;
  Result at = Speak({"--print-mathml"}, std::string(kMax, 'x') + "\n");
  EXPECT_EQ(at.status, 0) << at.err.substr(0, 200);
  EXPECT_EQ(Lines(at.out).size(), 1u);
  const std::vector<std::string> refused = {
      "speak: line 1: the formula is over 64 KiB; a formula is at most 65536 "
      "bytes"};
  for (std::size_t size : {kMax + 1, std::size_t{10} << 20}) {
    SCOPED_TRACE(size);
    Result past = Speak({"--json"}, std::string(size, 'x') + "\n1+1\n");
    EXPECT_EQ(past.status, 2);
    EXPECT_EQ(Lines(past.err), refused);
    std::vector<Json> readings = Readings(past.out);
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0]["error"]["column"], kMax + 1);
    EXPECT_EQ(readings[1]["formula"], "1+1");
  }
  // A character of several bytes across the bound counts once.
  Result wide = Speak({"--json"}, std::string(kMax - 1, 'x') + "\xC3\xA9\n");
  EXPECT_EQ(wide.status, 2);
  ASSERT_EQ(Readings(wide.out).size(), 1u);
  EXPECT_EQ(Readings(wide.out)[0]["error"]["column"], kMax);
#if !defined(_WIN32)
  // As an argument (Windows' command line holds no such length).
  Result argument = Speak({std::string(kMax + 1, 'x')});
  EXPECT_EQ(argument.status, 2);
  EXPECT_EQ(argument.err,
            "speak: formula 1: the formula is over 64 KiB; a formula is at "
            "most 65536 bytes\n");
#endif
}

#if !defined(_WIN32)
// Out of memory is its own status, 4, with one line; not an abort.
TEST(SpeakTest, OutOfMemoryIsStatusFour) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit the bound";
#endif
  // Bounded in data rather than address space: speak starts in under 2 MB
  // of data and reads this line in some 25 MB, while its address space at
  // the start (libraries, stacks) is most of what the line then needs.
  Result result =
      Speak({"--json"}, std::string(64 * 1024, 'x') + "\n", "ulimit -d 8000; ");
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.err, "speak: out of memory\n");
}
#endif

TEST(SpeakTest, ABadFormulaAmongGoodOnesLetsTheOthersThrough) {
  const std::string input = "x+1\n\n2^}\ny\n";
  Result text = Speak({}, input);
  EXPECT_EQ(text.status, 2);
  EXPECT_NE(text.err.find("line 3, column 3:"), std::string::npos) << text.err;
  EXPECT_EQ(text.out.find("2^}"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("heard:  Bukvi\\y_b"), std::string::npos) << text.out;

  Result json = Speak({"--json"}, input);
  EXPECT_EQ(json.status, 2);
  std::vector<Json> readings = Readings(json.out);
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(Texts(readings[0]).size(), 3u);
  EXPECT_EQ(readings[1],
            Json::parse(R"({"version": "1.0.0", "formula": "2^}", "error":
                {"message": "\"^\" needs an exponent", "column": 3,
                 "key": "notation.needs_exponent"}})"));
  EXPECT_EQ(Texts(readings[2]), std::vector<std::string>{"Bukvi\\y_b"});
}

TEST(SpeakTest, JsonIsValidWhateverTheInputHolds) {
  // Quotes, backslashes, control characters, a letter outside the BMP and
  // bad UTF-8 in the formulas. (A lone surrogate in a text comes out as
  // U+FFFD: the codec's tests show it.)
  Result result =
      Speak({"--json", "--gloss"},
            "\"a\"+\\frac{1}{2}\tb\n\x01x\n\xF0\x9D\x91\xA5+1\nab\xC0\xAF\n");
  EXPECT_EQ(result.status, 2) << result.err;  // the last is not UTF-8
  std::vector<Json> readings = Readings(result.out);
  ASSERT_EQ(readings.size(), 4u);
  EXPECT_EQ(readings[0]["formula"], "\"a\"+\\frac{1}{2}\tb");
  EXPECT_EQ(readings[0]["sequence"][0], "Bukvi\\\"_b");
  EXPECT_EQ(readings[2]["formula"], "\U0001D465+1");
  EXPECT_EQ(readings[2]["error"]["column"], 1);
  EXPECT_EQ(readings[3]["formula"], "ab\uFFFD\uFFFD");
  EXPECT_EQ(readings[3]["error"]["message"], "not valid UTF-8");
  for (const Json& reading : readings) {
    EXPECT_EQ(reading["version"], "1.0.0");
    EXPECT_TRUE(host::IsValidUtf8(reading.dump()));
  }
}

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;  // a part of standard output
};

TEST(SpeakTest, CommandsAndOptions) {
  const OptionCase cases[] = {
      {"version", {"--version"}, 0, "speak 1.0.0\n"},
      {"help lists the subcommands", {"--help"}, 0, "inventory"},
      {"-h", {"-h"}, 0, "Usage: speak"},
      {"help of a subcommand",
       {"inventory", "--help"},
       0,
       "Usage: speak inventory"},
      {"help names the docs that exist", {"--help"}, 0, "/NOTATION.md"},
      {"read is the default", {"read", "--", "x"}, 0, "heard:  Bukvi\\x_b"},
      {"a formula with a leading minus",
       {"-x+1"},
       0,
       "heard:  Znaki\\mi Bukvi\\x_b"},
      {"options after formulas", {"x", "--gloss"}, 0, "Dutch:  iks"},
      {"option=value", {"--triads=2", "--inventory"}, 0, "M_GN_P\\2_p"},
      {"inventory as a subcommand",
       {"inventory", "--triads", "1", "--gloss"},
       0,
       "M_MN_C\\001_p\t\xC3\xA9\xC3\xA9n"},
      {"inventory as JSON",
       {"inventory", "--json", "--triads", "1"},
       0,
       "{\"version\":\"1.0.0\",\"names\":["},
      {"a subcommand's unknown option", {"inventory", "--loud"}, 2, ""},
  };
  for (const OptionCase& c : cases) {
    Result result = Speak(c.args, "");
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
    EXPECT_NE(result.out.find(c.out), std::string::npos)
        << c.name << ": " << result.out;
  }
  // The help's docs folder is one that exists.
  std::string help = Speak({"--help"}, "").out;
  std::size_t at = help.find("Usage and notation: ");
  ASSERT_NE(at, std::string::npos);
  std::string docs =
      help.substr(at + 20, help.find("/README.md", at) - at - 20);
  EXPECT_TRUE(
      fs::is_regular_file(fs::path(host::FromUtf8(docs)) / "NOTATION.md"))
      << docs;
}

// Every argument is one formula, whatever it holds: the option parser reads
// "[a,b]" given to a list as two items, and "-x" as a short option.
TEST(SpeakTest, FormulaArgumentsPassWhole) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> formulas;
  };
  const Case cases[] = {
      {{"--json", "[2,5]"}, {"[2,5]"}},
      {{"--json", "[0,10]"}, {"[0,10]"}},
      {{"--json", "--", "[0,10]", "-x"}, {"[0,10]", "-x"}},
      {{"read", "--json", "[1,2]", "[3]"}, {"[1,2]", "[3]"}},
      {{"-x", "[a,b]", "--json"}, {"-x", "[a,b]"}},
      {{"--json", "[a]+[b,c]"}, {"[a]+[b,c]"}},
      {{"--json", "[]"}, {"[]"}},
      {{"--json", "\\left[ 0,1 \\right]"}, {"\\left[ 0,1 \\right]"}},
  };
  for (const Case& c : cases) {
    Result result = Speak(c.args, "");
    ASSERT_EQ(result.status, 0) << c.args[1] << ": " << result.err;
    std::vector<std::string> formulas;
    for (const Json& reading : Readings(result.out)) {
      formulas.push_back(reading["formula"]);
    }
    EXPECT_EQ(formulas, c.formulas) << c.args[1];
  }
  // Where no formulas are read, a bracketed argument stays as typed: the
  // recording script goes to the file "[..]" in the current folder.
  const std::string file = "[speak_bracket_argument]";
  Result made = Speak({"bank", "script", file, "--triads", "1"}, "");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::is_regular_file(file));
  std::error_code ignored;
  for (const char* suffix : {"", "-names.csv", "-notes.txt"}) {
    fs::remove(file + suffix, ignored);
  }
}

TEST(SpeakTest, ModuleByNameInTheCurrentFolderAndByAnyPath) {
  fs::path folder = Scratch() / fs::path(u"m\u00F3dul\u00FC");
  fs::create_directories(folder);
  fs::path module = host::Module::DefaultPath();
  fs::copy_file(module, folder / module.filename(),
                fs::copy_options::overwrite_existing);
  Result by_path =
      Speak({"--module", Native(folder / module.filename()), "--", "x"}, "");
  EXPECT_EQ(by_path.status, 0) << by_path.err;
#if defined(_WIN32)
  std::string cd = "cd /d " + Quote(Native(folder)) + " && ";
#else
  std::string cd = "cd " + Quote(Native(folder)) + " && ";
#endif
  Result by_name =
      Speak({"--module", module.filename().string(), "--", "x"}, "", cd);
  EXPECT_EQ(by_name.status, 0) << by_name.err;
  EXPECT_NE(by_name.out.find("Bukvi\\x_b"), std::string::npos);
}

#if !defined(_WIN32)
TEST(SpeakTest, OutputThatCannotBeWrittenFails) {
  Result result = Speak({"--", "x"}, "", "exec >/dev/full; ");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("cannot write the output"), std::string::npos)
      << result.err;
}
#endif

TEST(SpeakTest, DeepestAllowedFormulaIsSpoken) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "\\sqrt{";
  text += "x";
  for (int i = 0; i < 1000; ++i) text += "}";
  Result result = Speak({"--json"}, text + "\n");
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<Json> readings = Readings(result.out);
  ASSERT_EQ(readings.size(), 1u);
  std::vector<std::string> heard =
      readings[0]["sequence"].get<std::vector<std::string>>();
  ASSERT_EQ(heard.size(), 2001u);
  EXPECT_EQ(heard[0], "Znaki\\koren2");
  EXPECT_EQ(heard[1999], "Znaki\\iz");
  EXPECT_EQ(heard[2000], "Bukvi\\x_b");
}

#if defined(_WIN32)
TEST(SpeakTest, WavNeedsABankOnWindows) {
  Result result = Speak({"--wav", Native(Scratch() / "x.wav")}, "x\n");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("--wav needs --bank"), std::string::npos)
      << result.err;
}
#else
TEST(SpeakTest, WavPreviewWithEspeak) {
  fs::path wav = Scratch() / "preview.wav";
  Result result = Speak({"--wav", Native(wav)}, "2 3/4+x^2\n");
  if (result.status == 1 &&
      result.err.find("not installed") != std::string::npos) {
    GTEST_SKIP() << "espeak-ng is not installed";
  }
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Slurp(wav).substr(0, 4), "RIFF");
  EXPECT_NE(result.out.find("heard:"), std::string::npos);

  // Without espeak-ng on the path: a clear message, status 1.
  Result missing = Speak({"--wav", Native(Scratch() / "none.wav")}, "x\n",
                         "PATH=" + Native(Scratch()) + " ");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("espeak-ng is not installed"), std::string::npos)
      << missing.err;
  EXPECT_FALSE(fs::exists(Scratch() / "none.wav"));
}
#endif

TEST(SpeakTest, NamedFunctionsAndSubscriptsAreMarkedSilent) {
  Result json = Speak({"--json", "\\sin(x)+x_1"}, "");
  ASSERT_EQ(json.status, 0) << json.err;
  std::vector<Json> readings = Readings(json.out);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0]["silent"],
            Json::parse(R"json([{"place": "1", "kind": 30, "form": "sin(x)"
},
                            {"place": "4", "kind": 42, "form": "_{1}"}])json"));
  EXPECT_EQ(Texts(readings[0]),
            (std::vector<std::string>{"Znaki\\pl", "Bukvi\\x_b"}));

  // In the text report each silent part stands at its place.
  Result text = Speak({"\\sin(x)+x_1"}, "");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(Lines(text.out),
            (std::vector<std::string>{
                "\\sin(x)+x_1",
                "  1       silent: sin(x), kind 30, not spoken by the module",
                "  2       Znaki\\pl", "  3       Bukvi\\x_b",
                "  4       silent: _{1}, kind 42, not spoken by the module",
                "  heard:  Znaki\\pl Bukvi\\x_b"}));
}

TEST(SpeakTest, PrintMathmlThenMathmlReadsAsTheNotation) {
  const std::string formulas =
      "2\\frac{3}{4}+x^2\nf'(x)=\\left(x+1\\right)^{-1}\n"
      "\\cases{x+y=1 \\\\ x-y=2}\n\\sqrt[3]{8}\\cdot 2,5\n"
      "\\log_2(x)+\\matrix{1&2}\n";
  Result mathml = Speak({"--print-mathml"}, formulas);
  ASSERT_EQ(mathml.status, 0) << mathml.err;
  ASSERT_EQ(Lines(mathml.out).size(), 5u);
  Result notation = Speak({"--json"}, formulas);
  Result again = Speak({"--json", "--mathml"}, mathml.out);
  ASSERT_EQ(again.status, 0) << again.err;
  std::vector<Json> expected = Readings(notation.out);
  std::vector<Json> readings = Readings(again.out);
  ASSERT_EQ(readings.size(), expected.size());
  for (std::size_t i = 0; i < readings.size(); ++i) {
    EXPECT_EQ(readings[i]["texts"], expected[i]["texts"]) << i;
    EXPECT_EQ(readings[i]["silent"], expected[i]["silent"]) << i;
    EXPECT_EQ(readings[i]["sequence"], expected[i]["sequence"]) << i;
  }
}

TEST(SpeakTest, PrintMathmlJsonKeepsTheErrorOfABadFormula) {
  Result result = Speak({"--print-mathml", "--json"}, "x^2\nx^{\n1\n");
  EXPECT_EQ(result.status, 2);
  std::vector<Json> lines = Readings(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  EXPECT_TRUE(lines[0].contains("mathml"));
  EXPECT_EQ(lines[1]["formula"], "x^{");
  EXPECT_EQ(lines[1]["error"]["column"], 2);
  EXPECT_TRUE(lines[2].contains("mathml"));
}

TEST(SpeakTest, MathmlAcrossLinesWithABadFormulaAmongThem) {
  const std::string input =
      "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">\n"
      "  <mfrac><mn>1</mn><mn>2</mn></mfrac>\n"
      "</math>\n"
      "<math>\n  <mfrac><mn>1</mn></mfrac>\n</math>\n"
      "<math><mi>x</mi><mo>&minus;</mo><mn>3.5</mn></math>\n";
  Result result = Speak({"--mathml", "--json"}, input);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "speak: line 5, column 3: <mfrac> needs 2 children "
                "(numerator, denominator), found 1"}));
  std::vector<Json> readings = Readings(result.out);
  ASSERT_EQ(readings.size(), 3u);
  EXPECT_EQ(readings[0]["formula"],
            "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mn>1"
            "</mn><mn>2</mn></mfrac></math>");
  EXPECT_EQ(Texts(readings[0]),
            (std::vector<std::string>{"M_MN_C\\001_p", "M_MN_O\\002_2"}));
  EXPECT_EQ(readings[1]["error"]["line"], 5);
  EXPECT_EQ(readings[1]["error"]["column"], 3);
  EXPECT_EQ(
      Texts(readings[2]),
      (std::vector<std::string>{"Bukvi\\x_b", "Znaki\\mi",
                                "M_MN_C\\003_p,M_P_GN\\celoe,M_MN_C\\005_p"}));

  // As text: nothing on standard output for the bad formula.
  Result text = Speak({"--mathml"}, input);
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(text.out.find("mfrac><mn>1</mn></mfrac>"), std::string::npos);
  EXPECT_NE(text.out.find("M_P_GN\\celoe"), std::string::npos);

  // Arguments: each one a document; its messages name it.
  Result args =
      Speak({"--mathml", "<math><mi>x</mi></math>", "<math><y/></math>"}, "");
  EXPECT_EQ(args.status, 2);
  EXPECT_NE(args.err.find("speak: formula 2, line 1, column 7: "),
            std::string::npos)
      << args.err;
  EXPECT_NE(args.out.find("Bukvi\\x_b"), std::string::npos);
}

// Malformed MathML read leniently: a warning line on standard error at the
// place in the whole input, status 0, the warning in --json; --strict
// refuses it.
TEST(SpeakTest, MathmlReadLenientlyWarnsAndStrictRefuses) {
  const std::string input =
      "<math><mi>y</mi></math>\n"
      "<math>\n  <msup><mi>x</mi></msup>\n</math>\n";
  Result result = Speak({"--mathml", "--json"}, input);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{
                "speak: warning: line 3, column 3: <msup> holds its base "
                "only: read as the base without a script"}));
  std::vector<Json> readings = Readings(result.out);
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_FALSE(readings[0].contains("warnings"));
  EXPECT_EQ(readings[1]["warnings"][0]["key"], "mathml.script-without-script");
  EXPECT_EQ(readings[1]["warnings"][0]["line"], 3);

  Result strict = Speak({"--mathml", "--strict"}, input);
  EXPECT_EQ(strict.status, 2);
  EXPECT_NE(strict.err.find("speak: line 3, column 3: <msup> needs 2"),
            std::string::npos)
      << strict.err;
}

}  // namespace
}  // namespace dutch
