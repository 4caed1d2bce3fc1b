// A stream of MathML split as it is read: the pieces SplitMathml gives, and
// a formula past its limit given as its start with the rest passed over.
#include "tools/speak/mathml/stream.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/formula.h"

namespace dutch::speak {
namespace {

// The pieces of `input` read through a file, as standard input is.
std::vector<MathmlPiece> Streamed(const std::string& input) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  std::fwrite(input.data(), 1, input.size(), file);
  std::rewind(file);
  MathmlStream stream(file);
  std::vector<MathmlPiece> pieces;
  for (MathmlPiece piece; stream.Next(&piece);) pieces.push_back(piece);
  std::fclose(file);
  return pieces;
}

TEST(MathmlStreamTest, GivesThePiecesOfSplitMathml) {
  const std::string input =
      "\xEF\xBB\xBF<math><mi>a</mi></math>\n"
      "<?xml version=\"1.0\"?>\n<math>\n  <mi>b</mi>\n</math>  <math/>\n"
      "stray text\n"
      "<m:math xmlns:m=\"http://www.w3.org/1998/Math/MathML\"><m:mi>c</m:mi>"
      "<!-- </math> --></m:math>\n"
      "<math><mi>never closed</mi>\n"
      "<math><mi>d</mi></math>\n"
      "<math alttext=\"x/>y\" title='a>b'><mi>e</mi></math>\n"
      "<math><!-- unclosed";
  std::vector<MathmlPiece> split = SplitMathml(input);
  std::vector<MathmlPiece> streamed = Streamed(input);
  ASSERT_EQ(streamed.size(), split.size());
  ASSERT_EQ(split.size(), 9u);
  for (std::size_t i = 0; i < split.size(); ++i) {
    EXPECT_EQ(streamed[i].text, split[i].text) << i;
    EXPECT_EQ(streamed[i].line, split[i].line) << i;
    EXPECT_EQ(streamed[i].column, split[i].column) << i;
  }
  EXPECT_TRUE(Streamed("").empty());
  EXPECT_TRUE(Streamed(" \n\t").empty());
}

TEST(MathmlStreamTest, KeepsAFormulaToItsLimitAndPassesOverTheRest) {
  const std::string open = "<math><mtext>";
  const std::string close = "</mtext></math>";
  auto formula = [&](std::size_t size) {
    return open + std::string(size - open.size() - close.size(), 'a') + close;
  };
  const std::string next = "\n<math><mi>y</mi></math>\n";

  // At the limit: given whole.
  std::vector<MathmlPiece> at = Streamed(formula(kMaxMathmlBytes) + next);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0].text.size(), kMaxMathmlBytes);
  EXPECT_EQ(at[1].text, "<math><mi>y</mi></math>");

  // One past it, and far past it: its start, which FromMathml refuses; the
  // formula after it still read, at its place.
  for (std::size_t size : {kMaxMathmlBytes + 1, 3 * kMaxMathmlBytes}) {
    std::vector<MathmlPiece> past = Streamed(formula(size) + next);
    ASSERT_EQ(past.size(), 2u) << size;
    EXPECT_EQ(past[0].text.size(), kMaxMathmlBytes + 1);
    host::Formula records;
    MathmlError error;
    EXPECT_EQ(FromMathml(past[0].text, records, &error), nullptr);
    EXPECT_NE(error.message.find("more than 1 MiB"), std::string::npos)
        << error.message;
    EXPECT_EQ(past[1].text, "<math><mi>y</mi></math>");
    EXPECT_EQ(past[1].line, 2);
    EXPECT_EQ(past[1].column, 1);
  }

  // Never closed, an element or a comment: one piece, then the end.
  for (const std::string& start : {open, std::string("<math><!--")}) {
    std::vector<MathmlPiece> unclosed =
        Streamed(start + std::string(2 * kMaxMathmlBytes, 'a'));
    ASSERT_EQ(unclosed.size(), 1u) << start;
    EXPECT_EQ(unclosed[0].text.size(), kMaxMathmlBytes + 1);
  }
  // Stray text past the limit ends at the next tag.
  std::vector<MathmlPiece> stray = Streamed(
      std::string(kMaxMathmlBytes + 5, 'a') + "<math><mi>z</mi></math>");
  ASSERT_EQ(stray.size(), 2u);
  EXPECT_EQ(stray[1].text, "<math><mi>z</mi></math>");
}

}  // namespace
}  // namespace dutch::speak
