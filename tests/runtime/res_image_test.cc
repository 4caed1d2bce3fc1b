// Reading .res images, as the Linux build of the module carries its
// resources.
#include "runtime/res_image.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/runtime/res_builder.h"

namespace dutch {
namespace {

using runtime::ResourceEntry;
using runtime::ResourceId;
using runtime_testing::ResBuilder;

TEST(RuntimeResImageTest, ReadsRecordsWithTheirPadding) {
  // Odd name lengths and data sizes put padding after names and after data.
  ResBuilder builder;
  builder.Add(ResourceId::Number(4), ResourceId::Name(u"AB"), 0, "xyz")
      .Add(ResourceId::Name(u"TYPE1"), ResourceId::Number(7), 1049, "")
      .Add(ResourceId::Number(2), ResourceId::Name(u"ABC"), 1043, "hello");
  const std::vector<uint32_t>& image = builder.Image();
  std::vector<ResourceEntry> entries;
  std::string error;
  ASSERT_TRUE(runtime::ParseResImage(image.data(), builder.bytes().size(),
                                     &entries, &error))
      << error;
  ASSERT_EQ(entries.size(), 3u) << "the opening record is left out";
  const struct {
    const char* type;
    const char* name;
    uint16_t language;
    std::string data;
  } want[] = {{"4", "\"AB\"", 0, "xyz"},
              {"\"TYPE1\"", "7", 1049, ""},
              {"2", "\"ABC\"", 1043, "hello"}};
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_EQ(entries[i].type.ToString(), want[i].type);
    EXPECT_EQ(entries[i].name.ToString(), want[i].name);
    EXPECT_EQ(entries[i].language, want[i].language);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entries[i].data),
                          entries[i].size),
              want[i].data);
  }
}

TEST(RuntimeResImageTest, RejectsMalformedImages) {
  // Offsets into the second record (after the 32-byte opening record).
  constexpr size_t kRecord = 32;
  struct Case {
    const char* label;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"cut inside a header", [](auto& b) { b.resize(kRecord + 6); }},
      {"cut inside the data", [](auto& b) { b.resize(b.size() - 4); }},
      {"header size below 32", [](auto& b) { b[kRecord + 4] = 28; }},
      {"header size not a multiple of 4", [](auto& b) { b[kRecord + 4] += 2; }},
      {"header size past the end", [](auto& b) { b[kRecord + 5] = 0x10; }},
      {"data size past the end", [](auto& b) { b[kRecord + 1] = 0x10; }},
      {"name runs into the fixed fields",
       // The terminator of "AB" and the padding become characters.
       [](auto& b) { b[kRecord + 16] = b[kRecord + 18] = 'C'; }},
  };
  for (const Case& c : cases) {
    ResBuilder builder;
    builder.Add(ResourceId::Number(4), ResourceId::Name(u"AB"), 0, "12345678");
    c.damage(builder.bytes());
    const std::vector<uint32_t>& image = builder.Image();
    std::vector<ResourceEntry> entries;
    std::string error;
    EXPECT_FALSE(runtime::ParseResImage(image.data(), builder.bytes().size(),
                                        &entries, &error))
        << c.label;
    EXPECT_FALSE(error.empty()) << c.label;
    EXPECT_TRUE(entries.empty()) << c.label;
  }
}

TEST(RuntimeResImageTest, RejectsAnUnalignedImage) {
  ResBuilder builder;
  builder.Add(ResourceId::Number(4), ResourceId::Number(1), 0, "data");
  std::vector<uint32_t> shifted(builder.Image().size() + 1);
  auto* at = reinterpret_cast<uint8_t*>(shifted.data()) + 2;
  std::memcpy(at, builder.bytes().data(), builder.bytes().size());
  std::vector<ResourceEntry> entries;
  std::string error;
  EXPECT_FALSE(
      runtime::ParseResImage(at, builder.bytes().size(), &entries, &error));
}

}  // namespace
}  // namespace dutch
