// The XML reader under the MathML converter (xml.h), one table for both
// builds' readers: the same document gives the same tree, or the same kind
// of error at the same byte, whichever reader parses it. Only the wording of
// a message may differ. Each build runs the table through its own Parse and
// through the Windows build's reader (in the Windows build the same one).
#include "tools/speak/mathml/xml.h"

#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"
#include "tools/speak/mathml/from_mathml.h"
#include "tools/speak/mathml/xml_reader.h"

namespace dutch::speak::xml {
namespace {

// A tree in one line: name@offset[attribute=value ...](children), a text
// as "text"@offset, siblings side by side.
std::string Show(const std::vector<Node>& nodes) {
  std::string out;
  for (const Node& node : nodes) {
    if (!out.empty()) out += ' ';
    if (!node.IsElement()) {
      out += '"' + node.text + "\"@" + std::to_string(node.offset);
      continue;
    }
    out += node.name + '@' + std::to_string(node.offset);
    if (!node.attributes.empty()) {
      out += '[';
      for (std::size_t i = 0; i < node.attributes.size(); ++i) {
        if (i > 0) out += ' ';
        out += node.attributes[i].first + '=' + node.attributes[i].second;
      }
      out += ']';
    }
    if (!node.children.empty()) out += '(' + Show(node.children) + ')';
  }
  return out;
}

using Reader = bool (*)(std::string_view, int, Document*, Error*);
struct NamedReader {
  const char* name;
  Reader parse;
};
constexpr NamedReader kReaders[] = {{"Parse", Parse},
                                    {"ReadDocument", ReadDocument}};

struct TreeCase {
  const char* name;
  std::string_view text;
  const char* tree;
};

TEST(XmlTest, ReadsTheSameTreeOnBothBuilds) {
  using namespace std::string_view_literals;
  const TreeCase cases[] = {
      {"elements and text", "<math><mi>x</mi><mo>+</mo></math>",
       "math@0(mi@6(\"x\"@10) mo@16(\"+\"@20))"},
      {"prefixes kept as written",
       "<mml:math xmlns:mml=\"u\"><mml:mi>x</mml:mi></mml:math>",
       "mml:math@0[xmlns:mml=u](mml:mi@24(\"x\"@32))"},
      {"empty elements", "<math><none/><mi /></math>", "math@0(none@6 mi@13)"},
      {"attributes: quotes, references, white space made spaces",
       "<math a=\"x\ty\r\nz&#9;\" b='\"&lt;'\n c = \"\"/>",
       "math@0[a=x y z\t b=\"< c=]"},
      {"white space between tags dropped",
       "<math>\n  <mi>x</mi>\r\n\t<mn>1</mn>\n</math>\n",
       "math@0(mi@9(\"x\"@13) mn@22(\"1\"@26))"},
      {"white space inside a text kept", "<math><mi> x </mi></math>",
       "math@0(mi@6(\" x \"@10))"},
      {"character data and CDATA make one text",
       "<math><mtext>a<![CDATA[<b>&amp;]]>c</mtext></math>",
       "math@0(mtext@6(\"a<b>&amp;c\"@13))"},
      {"a text that starts with CDATA starts at its \"<\"",
       "<math><mtext> <![CDATA[x]]></mtext></math>",
       "math@0(mtext@6(\"x\"@14))"},
      {"only white space in CDATA is dropped",
       "<math><mi><![CDATA[ ]]></mi></math>", "math@0(mi@6)"},
      {"comments and processing instructions neither kept nor splitting",
       "<math>a<!-- <mi>no</mi> -->b<?pi x?>c</math>", "math@0(\"abc\"@6)"},
      {"references",
       "<math>&lt;&gt;&amp;&quot;&apos;&#65;&#x3B1;&#x1D465;</math>",
       "math@0(\"<>&\"'A\xCE\xB1\xF0\x9D\x91\xA5\"@6)"},
      {"a reference to white space only", "<math><mo>&#32;</mo></math>",
       "math@0(mo@6)"},
      {"line ends made line feeds", "<math>a\r\nb\rc</math>",
       "math@0(\"a\nb\nc\"@6)"},
      {"byte order mark, declaration, DOCTYPE with an external DTD",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<!DOCTYPE math PUBLIC \"-//W3C//DTD MathML 2.0//EN\"\n"
       " \"http://www.w3.org/Math/DTD/mathml2/mathml2.dtd\">\n<math/>",
       "math@144"},
      {"an external DTD is not fetched for its entities",
       "<!DOCTYPE math SYSTEM \"file:///etc/passwd\"><math>&x;</math>",
       "math@43(\"&x;\"@49)"},
      {"an internal subset with \"]\" and \">\" in quotes",
       "<!DOCTYPE math [ <!ATTLIST math a CDATA \"]>\"> ]><math/>", "math@48"},
      {"an internal subset with comments and conditional sections",
       "<!DOCTYPE math [ <!-- > --> <?pi >?> <![IGNORE[ <![ > ]]> ]]> ]>"
       "<math/>",
       "math@64"},
      {"declared entities are not expanded",
       "<!DOCTYPE m [<!ENTITY a \"b\"><!ENTITY c \"&a;&a;\">]><m>&c;</m>",
       "m@50(\"&c;\"@53)"},
      {"elements one after another", "<math/>\n<math><mi>y</mi></math>",
       "math@0 math@8(mi@14(\"y\"@18))"},
      {"names with digits, dots, hyphens, underscores",
       "<a.b-c_d:e9><_/></a.b-c_d:e9>", "a.b-c_d:e9@0(_@12)"},
      {"UTF-8 in names, values and text",
       "<m\xC3\xA9 \xC3\xA9=\"\xE2\x88\x92\">\xF0\x9D\x91\xA5</m\xC3\xA9>",
       "m\xC3\xA9@0[\xC3\xA9=\xE2\x88\x92](\"\xF0\x9D\x91\xA5\"@14)"},
      {"a tab by reference", "<math>a&#x9;b</math>", "math@0(\"a\tb\"@6)"},
      {"no reference in comments, CDATA and processing instructions",
       "<math><!-- &#0; --><mtext><![CDATA[&#1;]]></mtext><?pi &#0;?></math>",
       "math@0(mtext@19(\"&#1;\"@26))"},
  };
  for (const NamedReader& reader : kReaders) {
    for (const TreeCase& c : cases) {
      Document document;
      Error error;
      ASSERT_TRUE(reader.parse(c.text, 1000, &document, &error))
          << reader.name << ", " << c.name << ": " << error.message << " at "
          << error.offset;
      EXPECT_EQ(Show(document.top), c.tree) << reader.name << ", " << c.name;
    }
  }
}

struct ErrorCase {
  const char* name;
  std::string_view text;
  Error::Kind kind;
  std::size_t offset;
};

constexpr Error::Kind kSyntax = Error::Kind::kSyntax;
constexpr Error::Kind kEmpty = Error::Kind::kEmpty;

TEST(XmlTest, RefusesTheSameDocumentsAtTheSamePlace) {
  using namespace std::string_view_literals;
  const ErrorCase cases[] = {
      // No element.
      {"empty text", "", kEmpty, 0},
      {"only white space", " \n\t", kEmpty, 0},
      {"only a comment", "<!-- <math/> -->", kEmpty, 0},
      {"only a declaration", "<?xml version=\"1.0\"?>", kEmpty, 0},
      // Characters XML forbids, written or referred to, at their place.
      {"&#0;", "<math>&#0;</math>", kSyntax, 6},
      {"&#x0; in an attribute", "<math a=\"1&#x0;\"/>", kSyntax, 10},
      {"a surrogate", "<math>x&#xD800;</math>", kSyntax, 7},
      {"a low surrogate, decimal", "<math>&#57343;</math>", kSyntax, 6},
      {"U+FFFE", "<math>&#xFFFE;</math>", kSyntax, 6},
      {"past U+10FFFF", "<math>&#x110000;</math>", kSyntax, 6},
      {"too many digits", "<math>&#99999999999999999999;</math>", kSyntax, 6},
      {"a control", "<math>&#1;</math>", kSyntax, 6},
      {"a control written", "<math>\x01</math>", kSyntax, 6},
      {"U+FFFF written", "<math>\xEF\xBF\xBF</math>", kSyntax, 6},
      {"a NUL", "<math>a\0b</math>"sv, kSyntax, 7},
      {"a NUL after the element", "<math/>\0"sv, kSyntax, 7},
      {"a reference without digits", "<math>&#x;</math>", kSyntax, 6},
      {"a reference without \";\"", "<math>&#65</math>", kSyntax, 6},
      {"the first fault wins", "<math>&#0;<mi>\0"sv, kSyntax, 6},
      {"a control written in a comment", "<math><!-- \x01 --></math>", kSyntax,
       11},
      {"U+FFFE written in CDATA", "<math><![CDATA[\xEF\xBF\xBE]]></math>",
       kSyntax, 15},
      {"a control in a comment before a bad reference",
       "<math><!-- \x01 -->&#0;</math>", kSyntax, 11},
      {"a bad reference before a control in a comment",
       "<math>&#0;<!-- \x01 --></math>", kSyntax, 6},
      // Not well-formed.
      {"mismatched end tag", "<math><mi>a</mo></math>", kSyntax, 13},
      {"end tag of the outer element", "<math>\n<mi>a</mi>\n<mo>x<mi></math>",
       kSyntax, 29},
      {"end tag without start tag", "</math>", kSyntax, 2},
      {"element not closed", "<math><mi>a</mi>", kSyntax, 15},
      {"start tag not closed", "<math a=\"1\"", kSyntax, 10},
      {"attribute value without quotes", "<math a=b/>", kSyntax, 8},
      {"attribute value not closed", "<math a=\"1></math>", kSyntax, 9},
      {"no space between attributes", "<math a=\"1\"b=\"2\"/>", kSyntax, 11},
      {"comment not closed", "<math><!-- x </math>", kSyntax, 19},
      {"CDATA not closed", "<math><![CDATA[x</math>", kSyntax, 15},
      {"\"<\" before no name", "<1math/>", kSyntax, 1},
      {"a stray character after the name", "<math><mo=>x</mo></math>", kSyntax,
       10},
      {"a stray character among the attributes", "<math a=\"1\" ;/>", kSyntax,
       12},
      {"unknown markup", "<math><!ELEMENT x></math>", kSyntax, 8},
      {"a CDATA section misspelt", "<math><![CDAT[x]]></math>", kSyntax, 13},
      {"a DOCTYPE inside an element", "<math><!DOCTYPE math></math>", kSyntax,
       6},
      {"a DOCTYPE not closed", "<!DOCTYPE math [ <!ELEMENT math ANY> ]",
       kSyntax, 37},
      {"end tag not closed", "<math></math", kSyntax, 11},
  };
  for (const NamedReader& reader : kReaders) {
    for (const ErrorCase& c : cases) {
      Document document;
      Error error;
      std::string name = std::string(reader.name) + ", " + c.name;
      ASSERT_FALSE(reader.parse(c.text, 1000, &document, &error)) << name;
      EXPECT_EQ(error.kind, c.kind) << name << ": " << error.message;
      EXPECT_EQ(error.offset, c.offset) << name << ": " << error.message;
      EXPECT_FALSE(error.message.empty()) << name;
    }
  }
}

// Documents at each place where pugixml on its own departs from the
// contract (the table at the top of xml_pugixml.cc), and the answer both
// readers give: a tree, or "error@offset" (a kSyntax error; kEmpty for
// "empty").
struct DepartureCase {
  const char* departure;
  std::string_view text;
  const char* answer;
};

TEST(XmlTest, AnswersAlikeWherePugixmlDepartsFromTheContract) {
  using namespace std::string_view_literals;
  const DepartureCase cases[] = {
      {"forbidden reference in a value", "<m a=\"x&#1;\"/>", "error@7"},
      {"\"&#\" in a tag is no reference", "<m&#0;/>", "error@3"},
      {"\"&#\" in an end tag is no reference", "<m></m &#0;>", "error@7"},
      {"a valid reference in a tag", "<m &#65;/>", "error@3"},
      {"a control written in a DOCTYPE", "<!DOCTYPE m [\x01]><m/>", "error@13"},
      {"a quoted \">\" in a DOCTYPE", "<!DOCTYPE m SYSTEM \"a>&#0;\"><m/>",
       "m@28"},
      {"\"<!-->\" opens a comment only", "<!--> &#0; --><m/>", "m@14"},
      {"not UTF-8: a stray byte", "<m>\xFF</m>", "error@3"},
      {"not UTF-8: cut off in a value", "<m a=\"\xC3\"/>", "error@6"},
      {"not UTF-8: overlong", "<m>\xC0\xAF</m>", "error@3"},
      {"not UTF-8: in a comment", "<!-- \xED\xA0\x80 --><m/>", "error@5"},
      {"not UTF-8 after an earlier fault", "<m></n>\xFF", "error@5"},
      {"a NUL in a value", "<m a=\"x\0\"/>"sv, "error@7"},
      {"a NUL in a name", "<m\0/>"sv, "error@2"},
      {"a NUL in a comment", "<m><!-- \0 --></m>"sv, "error@8"},
      {"text after the element", "<m/> x", "m@0 \" x\"@4"},
      {"text before the element", "x<m/>", "\"x\"@0 m@1"},
      {"a reference outside", "<m/>&#65;", "m@0 \"A\"@4"},
      {"a forbidden reference outside", "<m/>&#0;", "error@4"},
      {"CDATA outside", "<![CDATA[y]]><m/>", "\"y\"@0 m@13"},
      {"text and no element", "abc", "empty"},
      {"a \"<\" ending the text", "<m/><", "error@4"},
      {"a \"<\" ending text outside", "x<", "error@1"},
      {"an attribute cut off at the end", "<m\th", "error@3"},
      {"a comment cut off at the end", "<m/><!-- x", "error@9"},
  };
  for (const NamedReader& reader : kReaders) {
    for (const DepartureCase& c : cases) {
      Document document;
      Error error;
      std::string answer;
      if (reader.parse(c.text, 1000, &document, &error)) {
        answer = Show(document.top);
      } else if (error.kind == Error::Kind::kEmpty) {
        answer = "empty";
      } else {
        answer = (error.kind == Error::Kind::kSyntax ? "error@" : "deep@") +
                 std::to_string(error.offset);
      }
      EXPECT_EQ(answer, c.answer)
          << reader.name << ", " << c.departure << ": " << error.message;
    }
  }
}

// `depth` elements, each inside the one before, with text in the deepest.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<mrow>";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "</mrow>";
  return text;
}

TEST(XmlTest, RefusesElementsNestedDeeperThanTheLimit) {
  for (const NamedReader& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    Document document;
    Error error;
    ASSERT_TRUE(reader.parse(Nested(1000), 1000, &document, &error))
        << error.message;
    const Node* node = &document.top[0];
    for (int depth = 1; depth < 1000; ++depth) node = &node->children.at(0);
    EXPECT_EQ(Show(node->children), "\"x\"@6000");

    // The first element too deep is named; a syntax fault after it is not.
    ASSERT_FALSE(reader.parse(Nested(1001) + "</mo>", 1000, &document, &error));
    EXPECT_EQ(error.kind, Error::Kind::kTooDeep);
    EXPECT_EQ(error.offset, 6000u);
    ASSERT_FALSE(reader.parse("<a><b/><b><c/></b></a>", 2, &document, &error));
    EXPECT_EQ(error.kind, Error::Kind::kTooDeep);
    EXPECT_EQ(error.offset, 10u);
    // A fault before it is.
    ASSERT_FALSE(reader.parse("<a>&#0;<b><c/></b></a>", 2, &document, &error));
    EXPECT_EQ(error.kind, Error::Kind::kSyntax);
    EXPECT_EQ(error.offset, 3u);

    // Far deeper than the limit: refused without exhausting the stack.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    ASSERT_FALSE(reader.parse(deep, 1000, &document, &error));
    EXPECT_EQ(error.kind, Error::Kind::kTooDeep);
    EXPECT_EQ(error.offset, 3000u);
  }
}

// The documents of the MathML tests, as converters and editors write them:
// both readers give each the same tree or the same error.
TEST(XmlTest, BothReadersReadTheTestDocumentsAlike) {
  int documents = 0;
  for (const char* file : {"corpus.txt", "fixtures/mathjax.xml",
                           "fixtures/katex.xml", "fixtures/temml.xml"}) {
    std::ifstream in(std::string(DUTCH_SOURCE_DIR "/tests/tools/mathml/") +
                     file);
    ASSERT_TRUE(in) << file;
    std::string all((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
    for (const MathmlPiece& piece : SplitMathml(all)) {
      Document ours, theirs;
      Error our_error, their_error;
      bool read = ReadDocument(piece.text, 1000, &ours, &our_error);
      ASSERT_EQ(Parse(piece.text, 1000, &theirs, &their_error), read)
          << file << " line " << piece.line;
      if (read) {
        ++documents;
        EXPECT_EQ(Show(ours.top), Show(theirs.top))
            << file << " line " << piece.line;
      } else {
        EXPECT_EQ(our_error.kind, their_error.kind) << file << piece.line;
        EXPECT_EQ(our_error.offset, their_error.offset) << file << piece.line;
      }
    }
  }
  EXPECT_GT(documents, 600);
}

}  // namespace
}  // namespace dutch::speak::xml
