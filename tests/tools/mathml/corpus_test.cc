// The corpus of school mathematics in corpus.txt, as documents and tools
// write it, read through the module: every formula gives the fragments and
// silent parts written beside it, or the refusal.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"
#include "host/module.h"
#include "host/utf8.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/reading/reading.h"

namespace dutch::speak {
namespace {

struct Entry {
  std::string name;
  std::string document;
  std::string heard;                // fragments joined with spaces
  std::vector<std::string> silent;  // "place kind form"
  std::string error;                // or the message expected
};

std::vector<Entry> Corpus() {
  std::ifstream in(DUTCH_SOURCE_DIR "/tests/tools/mathml/corpus.txt");
  std::vector<Entry> entries;
  Entry entry;
  bool header = true;
  auto finish = [&] {
    if (!header && !entry.name.empty()) entries.push_back(entry);
    entry = Entry();
    header = false;
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      finish();
    } else if (header) {
      continue;
    } else if (line.rfind("# ", 0) == 0 && entry.name.empty()) {
      entry.name = line.substr(2);
    } else if (line.rfind("heard:", 0) == 0) {
      entry.heard = line.size() > 7 ? line.substr(7) : "";
    } else if (line.rfind("silent: ", 0) == 0) {
      entry.silent.push_back(line.substr(8));
    } else if (line.rfind("error: ", 0) == 0) {
      entry.error = line.substr(7);
    } else {
      entry.document += line + "\n";
    }
  }
  finish();
  return entries;
}

TEST(MathmlCorpusTest, EveryFormulaReadsAsWrittenBesideIt) {
  std::vector<Entry> corpus = Corpus();
  ASSERT_GE(corpus.size(), 40u);
  int refused = 0;
  for (const Entry& entry : corpus) {
    host::Formula formula;
    MathmlError error;
    host::Formula::Node root = FromMathml(entry.document, formula, &error);
    if (!entry.error.empty()) {
      ++refused;
      EXPECT_EQ(root, nullptr) << entry.name;
      EXPECT_EQ(error.message, entry.error) << entry.name;
      continue;
    }
    ASSERT_NE(root, nullptr) << entry.name << ": " << error.message;
    Reading reading =
        ReadFormula(host::SharedModule(), formula, root, entry.document);
    EXPECT_TRUE(reading.faults.empty()) << entry.name;
    std::string heard;
    for (const std::u16string& fragment : Heard(reading)) {
      heard += (heard.empty() ? "" : " ") + host::ToUtf8(fragment);
    }
    EXPECT_EQ(heard, entry.heard) << entry.name;
    std::vector<std::string> silent;
    for (const SilentPart& part : reading.silent) {
      silent.push_back(part.place + " " + std::to_string(part.kind) + " " +
                       part.form);
    }
    EXPECT_EQ(silent, entry.silent) << entry.name;
  }
  EXPECT_EQ(refused, 3);
}

}  // namespace
}  // namespace dutch::speak
