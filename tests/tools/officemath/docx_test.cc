// Word documents read by `speak doc`: the parts that hold text, in their
// order, and a document without formulas.
#include "tools/speak/officemath/docx.h"

#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/tools/speak_process.h"
#include "tools/speak/documents/document.h"

namespace dutch::speak::officemath {
namespace {

const std::string kFixtures =
    DUTCH_SOURCE_DIR "/tests/tools/officemath/fixtures/";

// parts.docx holds one formula in each part, the formula the number of
// its place in the reading order; the comment's formula (0) is not read,
// nor the text box's fallback, which repeats it.
TEST(DocxTest, PartsReadInOrder) {
  documents::Document document;
  std::string error;
  ASSERT_TRUE(documents::ReadDocumentFile(kFixtures + "parts.docx", {},
                                          &document, &error))
      << error;
  EXPECT_EQ(document.format, "DOCX");
  std::vector<std::pair<std::string, int>> places;
  for (std::size_t i = 0; i < document.formulas.size(); ++i) {
    const documents::Formula& formula = document.formulas[i];
    EXPECT_NE(formula.markup.find("<m:t>" + std::to_string(i + 1) + "</m:t>"),
              std::string::npos)
        << formula.markup;
    places.emplace_back(formula.part, formula.paragraph);
  }
  EXPECT_EQ(places, (std::vector<std::pair<std::string, int>>{
                        {"word/document.xml", 2},
                        {"word/document.xml", 4},
                        {"word/footnotes.xml", 1},
                        {"word/endnotes.xml", 1},
                        {"word/header2.xml", 1},
                        {"word/header10.xml", 1},
                        {"word/footer1.xml", 1},
                    }));
}

TEST(DocxTest, TextPartsByContentType) {
  auto types = [](const std::vector<std::pair<std::string, std::string>>& o) {
    std::string text =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "content-types\">";
    for (const auto& [name, type] : o) {
      text += "<Override PartName=\"/" + name +
              "\" ContentType=\"application/" + type + "+xml\"/>";
    }
    return text + "</Types>";
  };
  const std::string w = "vnd.openxmlformats-officedocument.wordprocessingml.";
  std::vector<std::string> parts;
  std::string error;
  ASSERT_TRUE(WordTextParts(
      types({{"word/footer1.xml", w + "footer"},
             {"word/header10.xml", w + "header"},
             {"word/styles.xml", w + "styles"},
             {"word/header9.xml", w + "header"},
             {"doc/main.xml", "vnd.ms-word.document.macroEnabled.main"}}),
      &parts, &error))
      << error;
  EXPECT_EQ(parts, (std::vector<std::string>{"doc/main.xml", "word/header9.xml",
                                             "word/header10.xml",
                                             "word/footer1.xml"}));
  parts.clear();
  EXPECT_FALSE(WordTextParts(types({{"word/header1.xml", w + "header"}}),
                             &parts, &error));
  EXPECT_EQ(error,
            "[Content_Types].xml names no Word main part "
            "(application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document."
            "main+xml)");
  EXPECT_FALSE(WordTextParts("<Types>", &parts, &error));
  EXPECT_EQ(error.rfind("[Content_Types].xml is not well-formed XML: ", 0), 0u);
}

// A teacher's file through the command: the worksheet's formulas with
// their paragraphs, and a document without formulas is no error.
TEST(DocxTest, SpeakDocReadsAWorksheet) {
  testing::Result sheet = testing::Speak(
      {"doc", "--json", testing::Native(kFixtures + "worksheet.docx")});
  EXPECT_EQ(sheet.status, 0) << sheet.err;
  std::vector<std::string> lines = testing::Lines(sheet.out);
  ASSERT_EQ(lines.size(), 15u) << sheet.out;
  EXPECT_NE(lines[0].find("\"part\":\"word/document.xml\""), std::string::npos);
  EXPECT_NE(lines[0].find("\"paragraph\":4"), std::string::npos) << lines[0];
  EXPECT_NE(lines[14].find("\"part\":\"word/footnotes.xml\""),
            std::string::npos)
      << lines[14];

  testing::Result plain =
      testing::Speak({"doc", testing::Native(kFixtures + "plain.docx")});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, "");
}

}  // namespace
}  // namespace dutch::speak::officemath
