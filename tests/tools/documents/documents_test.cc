// Whole documents: the producers' files of tests/fixtures/documents read
// formula by formula, kinds told by their content, EPUB in spine order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/documents/zip_writer.h"
#include "tests/tools/speak_process.h"
#include "tools/speak/documents/document.h"

namespace dutch::speak::documents {
namespace {

namespace fs = std::filesystem;
using testing::MakeZip;

fs::path Fixture(const std::string& name) {
  return fs::path(DUTCH_SOURCE_DIR) / "tests/fixtures/documents" / name;
}

Document Read(const fs::path& path) {
  Document document;
  std::string error;
  EXPECT_TRUE(ReadDocumentFile(path, {}, &document, &error))
      << path << ": " << error;
  return document;
}

std::string ReadError(std::string bytes, const DocumentLimits& limits = {}) {
  Document document;
  std::string error;
  EXPECT_FALSE(
      ReadDocument("test", std::move(bytes), limits, &document, &error));
  return error;
}

TEST(DocumentsTest, EveryProducerDocumentGivesItsFormulasInOrder) {
  struct Case {
    const char* file;
    const char* format;
    int formulas;
    const char* first_id;  // "" where the producer writes none
    const char* first_part;
  };
  const std::vector<Case> cases = {
      {"pandoc.html", "HTML", 8, "", ""},
      {"pandoc.epub", "EPUB", 8, "", "EPUB/text/ch001.xhtml"},
      {"latexml.html", "HTML", 8, "S0.E1.m1", ""},
      {"mathjax.html", "HTML", 8, "", ""},
      {"libreoffice.odt", "ODT", 8, "Object1", "content.xml"},
      {"chapter40.html", "HTML", 40, "f01", ""},
  };
  for (const Case& c : cases) {
    Document document = Read(Fixture(c.file));
    EXPECT_EQ(document.format, c.format) << c.file;
    ASSERT_EQ(document.formulas.size(), static_cast<std::size_t>(c.formulas))
        << c.file;
    const Formula& first = document.formulas.front();
    EXPECT_EQ(first.id, c.first_id) << c.file;
    EXPECT_EQ(first.part, c.first_part) << c.file;
    EXPECT_GT(first.line, 0) << c.file;
    for (std::size_t i = 0; i < document.formulas.size(); ++i) {
      EXPECT_EQ(document.formulas[i].number, static_cast<int>(i + 1));
      host::Formula formula;
      MathmlError error;
      EXPECT_NE(FromMathml(document.formulas[i].markup, formula, &error),
                nullptr)
          << c.file << " formula " << i + 1 << ": " << error.message;
    }
  }
  Document latexml = Read(Fixture("latexml.html"));
  EXPECT_EQ(latexml.formulas[1].alttext, "2x+3=11");
  Document chapter = Read(Fixture("chapter40.html"));
  EXPECT_EQ(chapter.formulas.back().id, "f40");
}

// The kind comes from the bytes: a book named .html is still a book.
TEST(DocumentsTest, KindFromTheContentNotTheName) {
  fs::path renamed = dutch::testing::Scratch() / "book.html";
  fs::copy_file(Fixture("pandoc.epub"), renamed,
                fs::copy_options::overwrite_existing);
  EXPECT_EQ(Read(renamed).format, "EPUB");

  EXPECT_EQ(ReadError("just some text\n"),
            "not a document of a known kind: neither markup nor a zip "
            "archive (known: EPUB, ODT, DOCX, HTML)");
  EXPECT_EQ(ReadError(MakeZip({{"mimetype", "application/x-foo", false}})),
            "not a document of a known kind: a zip archive of type "
            "\"application/x-foo\" (known: EPUB, ODT, DOCX, HTML)");
  EXPECT_NE(ReadError(MakeZip({{"../x", "x"}})).find("outside the archive"),
            std::string::npos);
}

std::string Epub(const std::string& manifest, const std::string& spine,
                 std::vector<dutch::testing::ZipItem> chapters) {
  std::vector<dutch::testing::ZipItem> items = {
      {"mimetype", "application/epub+zip", false},
      {"META-INF/container.xml",
       "<container><rootfiles><rootfile full-path=\"OPS/book.opf\" "
       "media-type=\"application/oebps-package+xml\"/></rootfiles>"
       "</container>"},
      {"OPS/book.opf", "<package><manifest>" + manifest + "</manifest><spine>" +
                           spine + "</spine></package>"}};
  for (auto& chapter : chapters) items.push_back(std::move(chapter));
  return MakeZip(items);
}

TEST(DocumentsTest, EpubChaptersInSpineOrder) {
  std::string book = Epub(
      "<item id=\"a\" href=\"text/a%20one.xhtml\" "
      "media-type=\"application/xhtml+xml\"/>"
      "<item id=\"b\" href=\"./text/../text/b.xhtml\" "
      "media-type=\"application/xhtml+xml\"/>"
      "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>",
      "<itemref idref=\"b\"/><itemref idref=\"css\"/><itemref idref=\"a\"/>",
      {{"OPS/text/a one.xhtml", "<html><math id=\"a1\"/></html>"},
       {"OPS/text/b.xhtml",
        "<html><math id=\"b1\"/><math id=\"b2\"/></html>"}});
  Document document;
  std::string error;
  ASSERT_TRUE(ReadDocument("book", book, {}, &document, &error)) << error;
  ASSERT_EQ(document.formulas.size(), 3u);
  EXPECT_EQ(document.formulas[0].id, "b1");
  EXPECT_EQ(document.formulas[0].part, "OPS/text/b.xhtml");
  EXPECT_EQ(document.formulas[2].id, "a1");
  EXPECT_EQ(document.formulas[2].number, 3);

  EXPECT_EQ(ReadError(Epub("", "<itemref idref=\"x\"/>", {})),
            "EPUB: the spine names \"x\", which the package's manifest does "
            "not list");
  EXPECT_EQ(ReadError(Epub("<item id=\"x\" href=\"../../x.xhtml\" "
                           "media-type=\"application/xhtml+xml\"/>",
                           "<itemref idref=\"x\"/>", {})),
            "EPUB: the chapter \"../../x.xhtml\" lies outside the book");
  EXPECT_EQ(ReadError(Epub("<item id=\"x\" href=\"gone.xhtml\" "
                           "media-type=\"application/xhtml+xml\"/>",
                           "<itemref idref=\"x\"/>", {})),
            "zip: the archive has no entry \"OPS/gone.xhtml\"");
}

std::string Odt(const std::string& body,
                std::vector<dutch::testing::ZipItem> objects) {
  std::vector<dutch::testing::ZipItem> items = {
      {"mimetype", "application/vnd.oasis.opendocument.text", false},
      {"content.xml", "<office:document-content><office:body>" + body +
                          "</office:body></office:document-content>"}};
  for (auto& object : objects) items.push_back(std::move(object));
  return MakeZip(items);
}

// Objects in the order the text places them (not the archive's), charts
// and links without a target skipped, each named by its frame.
TEST(DocumentsTest, OdtFormulaObjectsInTextOrder) {
  std::string text =
      Odt("<draw:frame draw:name=\"Second\"><draw:object xlink:href=\"./Object "
          "2\"/></draw:frame>"
          "<draw:frame draw:name=\"Chart\"><draw:object xlink:href=\"./Object "
          "3\"/></draw:frame>"
          "<draw:frame draw:name=\"Inline\"><draw:object/></draw:frame>"
          "<draw:frame draw:name=\"First\"><draw:object xlink:href=\"Object "
          "1\"/></draw:frame>",
          {{"Object 1/content.xml", "<math><mi>a</mi></math>"},
           {"Object 2/content.xml", "<math><mi>b</mi></math>"},
           {"Object 3/content.xml", "<chart:chart/>"}});
  Document document;
  std::string error;
  ASSERT_TRUE(ReadDocument("odt", text, {}, &document, &error)) << error;
  EXPECT_EQ(document.format, "ODT");
  ASSERT_EQ(document.formulas.size(), 2u);
  EXPECT_EQ(document.formulas[0].id, "Second");
  EXPECT_EQ(document.formulas[0].markup, "<math><mi>b</mi></math>");
  EXPECT_EQ(document.formulas[1].id, "First");

  EXPECT_EQ(ReadError(Odt("<draw:object xlink:href=\"../x\"/>", {})),
            "ODT: an object lies outside the document");
  EXPECT_EQ(ReadError(Odt("<draw:object xlink:href=\"Object 9\"/>", {})),
            "zip: the archive has no entry \"Object 9/content.xml\"");
}

TEST(DocumentsTest, FileSizeBoundAtAndPastTheLimit) {
  DocumentLimits limits;
  limits.max_file_bytes = 100;
  fs::path file = dutch::testing::Scratch() / "limit.html";
  std::ofstream(file) << "<p>" + std::string(97, ' ');
  Document document;
  std::string error;
  EXPECT_TRUE(ReadDocumentFile(file, limits, &document, &error)) << error;
  std::ofstream(file, std::ios::app) << ' ';
  EXPECT_FALSE(ReadDocumentFile(file, limits, &document, &error));
  EXPECT_EQ(error, "the file has 101 bytes; a document may have at most 100");
}

}  // namespace
}  // namespace dutch::speak::documents
