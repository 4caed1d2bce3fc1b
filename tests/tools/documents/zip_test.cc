// The zip reader: entries read back whole, and every hostile archive
// refused with a message that names what is wrong.
#include "tools/speak/documents/zip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/documents/zip_writer.h"

namespace dutch::speak::documents {
namespace {

using testing::MakeZip;
using testing::ZipItem;

std::string OpenError(const std::string& bytes, const ZipLimits& limits = {}) {
  ZipArchive zip;
  std::string error;
  return zip.Open(bytes, limits, &error) ? "" : error;
}

TEST(ZipTest, ReadsStoredAndDeflatedEntriesInOrder) {
  std::string text(5000, 'x');
  ZipArchive zip;
  std::string error;
  ASSERT_TRUE(zip.Open(MakeZip({{"mimetype", "application/epub+zip", false},
                                {"OEBPS/a.xhtml", text},
                                {"empty", ""}}),
                       {}, &error))
      << error;
  ASSERT_EQ(zip.entries().size(), 3u);
  EXPECT_EQ(zip.entries()[1].name, "OEBPS/a.xhtml");
  std::string got;
  ASSERT_TRUE(zip.ReadNamed("mimetype", &got, &error)) << error;
  EXPECT_EQ(got, "application/epub+zip");
  ASSERT_TRUE(zip.ReadNamed("OEBPS/a.xhtml", &got, &error)) << error;
  EXPECT_EQ(got, text);
  ASSERT_TRUE(zip.ReadNamed("empty", &got, &error)) << error;
  EXPECT_EQ(got, "");
  EXPECT_FALSE(zip.ReadNamed("missing", &got, &error));
  EXPECT_EQ(error, "zip: the archive has no entry \"missing\"");
}

// Archives whose directory is refused, and the words that say why.
TEST(ZipTest, RefusesHostileArchivesNamingTheFault) {
  ZipItem link{"link", "/etc/passwd", false, 0, 0x0314, 0120777u << 16};
  ZipItem encrypted{"secret.xml", "<x/>", true, 1};
  ZipItem big{"big", "", false};
  big.deflate = true;
  big.data = std::string(100, 'a');
  big.declared_size = (int64_t{64} << 20) + 1;
  std::string good = MakeZip({{"a", "hello"}, {"b", "world"}});
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"parent", MakeZip({{"../x", "x"}}),
       "zip: entry \"../x\" names a place outside the archive"},
      {"inner parent", MakeZip({{"a/../../x", "x"}}), "outside the archive"},
      {"absolute", MakeZip({{"/etc/x", "x"}}), "outside the archive"},
      {"drive", MakeZip({{"C:x", "x"}}), "outside the archive"},
      {"backslash", MakeZip({{"a\\..\\x", "x"}}), "outside the archive"},
      {"link", MakeZip({link}), "zip: entry \"link\" is a symbolic link"},
      {"encrypted", MakeZip({encrypted}),
       "zip: entry \"secret.xml\" is encrypted"},
      {"too large", MakeZip({big}),
       "zip: entry \"big\" inflates to 67108865 bytes; an entry may hold at "
       "most 67108864"},
      {"directory cut", good.substr(0, good.size() - 30), "zip: no end record"},
      {"directory cut, end kept",
       good.substr(0, good.size() - 22 - 10) + good.substr(good.size() - 22),
       "the central directory is truncated"},
      {"not an archive", "PK\x03\x04 and nothing more", "no end record"},
      {"empty file", "", "too short for an archive"},
  };
  for (const Case& c : cases) {
    std::string error = OpenError(c.bytes);
    EXPECT_NE(error.find(c.message), std::string::npos)
        << c.what << ": " << error;
  }
}

TEST(ZipTest, EntryCountBoundAtAndPastTheLimit) {
  EXPECT_EQ(OpenError(testing::ManyEntries(10000)), "");
  EXPECT_EQ(OpenError(testing::ManyEntries(10001)),
            "zip: the archive has 10001 entries; at most 10000 are read");
  EXPECT_EQ(OpenError(testing::ManyEntries(100000)),
            "zip: the archive has 65535 entries or more (zip64); at most "
            "10000 are read");
}

TEST(ZipTest, SizeBoundsAtAndPastTheLimit) {
  ZipLimits limits;
  limits.max_entry_bytes = 1000;
  limits.max_total_bytes = 1500;
  EXPECT_EQ(OpenError(MakeZip({{"a", std::string(1000, 'a')}}), limits), "");
  EXPECT_EQ(OpenError(MakeZip({{"a", std::string(1001, 'a')}}), limits),
            "zip: entry \"a\" inflates to 1001 bytes; an entry may hold at "
            "most 1000");
  EXPECT_EQ(OpenError(MakeZip({{"a", std::string(1000, 'a')},
                               {"b", std::string(500, 'b')}}),
                      limits),
            "");
  EXPECT_EQ(OpenError(MakeZip({{"a", std::string(1000, 'a')},
                               {"b", std::string(501, 'b')}}),
                      limits),
            "zip: the entries inflate to more than 1500 bytes together, the "
            "most that is read");
}

// The ratio is judged from the directory, before anything is inflated; a
// bomb of zeros inflates a thousand times.
TEST(ZipTest, CompressionRatioBoundAtAndPastTheLimit) {
  auto ratio_error = [](int64_t size, int64_t compressed) {
    ZipItem item{"x", std::string(compressed, 'z'), false};
    item.deflate = true;
    item.data = std::string(100, 'q');
    item.declared_size = size;
    item.declared_compressed = compressed;
    return OpenError(MakeZip({item}));
  };
  constexpr int64_t kCompressed = 10000;
  EXPECT_EQ(ratio_error(200 * kCompressed, kCompressed).find("times"),
            std::string::npos);
  EXPECT_EQ(ratio_error(201 * kCompressed, kCompressed),
            "zip: entry \"x\" inflates 201 times its size; at most 200 times "
            "is read");
  // Small entries compress as they like: a megabyte cannot bomb.
  EXPECT_EQ(OpenError(MakeZip({{"zeros", std::string(1 << 20, '\0')}})), "");
  EXPECT_NE(OpenError(MakeZip({{"bomb", std::string(8 << 20, '\0')}}))
                .find("times its size"),
            std::string::npos);
}

TEST(ZipTest, EntriesThatLieAboutTheirContentFailWhenRead) {
  ZipItem longer{"longer", std::string(3000, 'a')};
  longer.declared_size = 2000;
  ZipArchive zip;
  std::string error, got;
  ASSERT_TRUE(zip.Open(MakeZip({longer}), {}, &error)) << error;
  EXPECT_FALSE(zip.Read(zip.entries()[0], &got, &error));
  EXPECT_EQ(error,
            "zip: entry \"longer\" inflates to more than the size it declares");
  EXPECT_TRUE(got.empty());

  std::string bytes = MakeZip({{"a", "hello world", false}});
  bytes[30 + 1 + 4] ^= 1;  // one byte of the data
  ASSERT_TRUE(zip.Open(bytes, {}, &error)) << error;
  EXPECT_FALSE(zip.Read(zip.entries()[0], &got, &error));
  EXPECT_EQ(error, "zip: entry \"a\" fails its checksum (damaged)");
}

}  // namespace
}  // namespace dutch::speak::documents
