// Finding <math> elements in markup as browsers take it, each handed on as
// a well-formed MathML document.
#include "tools/speak/documents/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/speak/documents/document.h"

namespace dutch::speak::documents {
namespace {

std::vector<std::string> Found(std::string_view html) {
  std::vector<std::string> markup;
  for (const Formula& formula : FindMath(html, "")) {
    markup.push_back(formula.markup);
  }
  return markup;
}

constexpr char kX[] = "<math><mi>x</mi></math>";

TEST(FindMathTest, FindsWhatABrowserShowsAndNothingElse) {
  struct Case {
    const char* html;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"<p><math><mi>x</mi></math></p>", {kX}},
      {"<!-- <math><mi>y</mi></math> -->"
       "<math><mi>x</mi></math>",
       {kX}},
      {"<!--><math><mi>x</mi></math>", {kX}},
      {"<script>s = '<math><mi>y</mi></math>';</script>"
       "<math><mi>x</mi></math>",
       {kX}},
      {"<STYLE>p > b { }</style ><TITLE><math></TITLE><math><mi>x</mi></math>",
       {kX}},
      {"<![CDATA[ <math><mi>y</mi></math> ]]><math><mi>x</mi></math>", {kX}},
      {"<p title='a > <math>'><math><mi>x</mi></math>", {kX}},
      {"<?php echo '<b>'; ?><!DOCTYPE html><math><mi>x</mi></math>", {kX}},
      {"a < b <math><mi>x</mi></math>", {kX}},
      {"<MATH><mi>x</mi></MATH>", {"<MATH><mi>x</mi></MATH>"}},
      {"<m:math><m:mi>x</m:mi></m:math>", {"<m:math><m:mi>x</m:mi></m:math>"}},
      {"<math/><math>", {"<math/>", "<math></math>"}},
      {"<p>no formula</p>", {}},
      // A tag cut off at the end of the text is no tag.
      {"<math><mi>x</mi></math><math id=\"", {kX}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found(c.html), c.found) << c.html;
  }
}

TEST(FindMathTest, RewritesHtmlAsWellFormedXml) {
  struct Case {
    const char* html;
    const char* xml;
  };
  const std::vector<Case> cases = {
      {"<math display=block><mi>x</mi></math>",
       "<math display=\"block\"><mi>x</mi></math>"},
      {"<math><mo>&le;</mo><mo>&GreaterEqual;</mo><mi>&alpha;</mi></math>",
       "<math><mo>≤</mo><mo>≥</mo><mi>α</mi></math>"},
      {"<math><mtext>&nbsp;&amp&lt;&#x3B1;&#946;&#0;</mtext></math>",
       "<math><mtext>\xC2\xA0&amp;&lt;αβ\xEF\xBF\xBD</mtext></math>"},
      {"<math><mtext>&unknown; &</mtext></math>",
       "<math><mtext>&amp;unknown; &amp;</mtext></math>"},
      {"<math><mi title=\"a &quot;b&quot; <c>\">x</mi></math>",
       "<math><mi title=\"a &quot;b&quot; &lt;c&gt;\">x</mi></math>"},
      {"<math><mi a=1 a=2 \"bad=3>x</mi></math>",
       "<math><mi a=\"1\">x</mi></math>"},
      {"<math><mo><![CDATA[<]]></mo></math>", "<math><mo>&lt;</mo></math>"},
      {"<math><mrow><mi>x</mi></math>", "<math><mrow><mi>x</mi></mrow></math>"},
      {"<math><mi>x</mi></mrow></math>", "<math><mi>x</mi></math>"},
      {"<math><mfrac><mn>1</mn><mn>2</mn>",
       "<math><mfrac><mn>1</mn><mn>2</mn></mfrac></math>"},
      {"<math><!-- a note --><mi>x</mi></math>", kX},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found = Found(c.html);
    ASSERT_EQ(found.size(), 1u) << c.html;
    EXPECT_EQ(found[0], c.xml) << c.html;
  }
}

TEST(FindMathTest, KeepsIdsAnnotationsAndPlaces) {
  const char* html =
      "<html>\n<p>één <math id=\"f1\" alttext=\"x kwadraat\"><msup><mi>x</mi>"
      "<mn>2</mn></msup></math>\n"
      "  <m:math xml:id=\"e2\"><m:semantics><m:mi>a</m:mi>"
      "<m:annotation encoding=\"application/x-tex\">a &amp; b</m:annotation>"
      "</m:semantics></m:math></p>";
  std::vector<Formula> found = FindMath(html, "OEBPS/ch1.xhtml");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].id, "f1");
  EXPECT_EQ(found[0].alttext, "x kwadraat");
  EXPECT_EQ(found[0].part, "OEBPS/ch1.xhtml");
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(found[0].column, 8);  // "één " is four characters
  EXPECT_EQ(found[0].tex, "");
  EXPECT_EQ(found[1].id, "e2");
  EXPECT_EQ(found[1].tex, "a & b");
  EXPECT_EQ(found[1].line, 3);
  EXPECT_EQ(found[1].column, 3);
}

TEST(DecodeTextTest, NamedReferencesFromTheWholeHtmlTable) {
  EXPECT_EQ(DecodeText("&NotNestedGreaterGreater;"), "\u2AA2\u0338");
  EXPECT_EQ(DecodeText("&notin;&notit;"), "∉¬it;");  // "not" takes no ";"
  EXPECT_EQ(DecodeText("&#x110000;&#xD800;&#12;&#10"), "\uFFFD\uFFFD\uFFFD\n");
}

}  // namespace
}  // namespace dutch::speak::documents
