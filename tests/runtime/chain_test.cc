// The runtime layer's chain of registered modules and its lookups, with
// modules made of .res images. Names differ from the real module's, whose
// registration may be in the chain too.
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "runtime/runtime.h"
#include "tests/runtime/res_builder.h"

namespace dutch {
namespace {

using runtime::Extension;
using runtime::ResourceId;
using runtime_testing::ResBuilder;

const ResourceId kMenu = ResourceId::Number(runtime::kMenuType);
const ResourceId kBitmap = ResourceId::Number(runtime::kBitmapType);

// Two modules, older and newer, removed again after each test.
class RuntimeChainTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DutchRtRemoveExtension(&newer_);
    DutchRtRemoveExtension(&older_);
  }

  static void Attach(Extension* extension, ResBuilder* builder) {
    extension->image = builder->Image().data();
    extension->image_size = builder->bytes().size();
  }

  // The data of what a lookup finds, or "none".
  static std::string Find(const ResourceId& type, const ResourceId& name,
                          uint16_t language) {
    std::optional<runtime::Resource> found =
        runtime::LookUpResource(type, name, language);
    if (!found) return "none";
    return std::string(reinterpret_cast<const char*>(found->data), found->size);
  }

  ResBuilder older_res_, newer_res_;
  Extension older_{}, newer_{};
};

TEST_F(RuntimeChainTest, NewestModuleThatHasTheNameAnswers) {
  older_res_.Add(kMenu, ResourceId::Name(u"CHAINMENU"), 1043, "older")
      .Add(kBitmap, ResourceId::Number(901), 0, "older bitmap");
  newer_res_.Add(kMenu, ResourceId::Name(u"CHAINMENU"), 0, "newer");
  Attach(&older_, &older_res_);
  Attach(&newer_, &newer_res_);
  ASSERT_EQ(DutchRtAddExtension(&older_), 1);
  ASSERT_EQ(DutchRtAddExtension(&newer_), 1);

  std::vector<const Extension*> chain = runtime::Extensions();
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain[0], &newer_);
  EXPECT_EQ(chain[1], &older_);

  // The newer module has the name, so its neutral menu wins over the older
  // module's exact language; what only the older one has is still found.
  EXPECT_EQ(Find(kMenu, ResourceId::Name(u"CHAINMENU"), 1043), "newer");
  EXPECT_EQ(Find(kBitmap, ResourceId::Number(901), 1043), "older bitmap");

  DutchRtRemoveExtension(&newer_);
  EXPECT_EQ(newer_.next, nullptr);
  EXPECT_EQ(Find(kMenu, ResourceId::Name(u"CHAINMENU"), 1043), "older");
  DutchRtRemoveExtension(&older_);
  EXPECT_EQ(Find(kMenu, ResourceId::Name(u"CHAINMENU"), 1043), "none");
  EXPECT_EQ(Find(kBitmap, ResourceId::Number(901), 1043), "none");
}

TEST_F(RuntimeChainTest, LanguageExactThenNeutralThenFirst) {
  older_res_.Add(kMenu, ResourceId::Name(u"MIXED"), 1049, "ru")
      .Add(kMenu, ResourceId::Name(u"MIXED"), 0, "neutral")
      .Add(kMenu, ResourceId::Name(u"MIXED"), 1043, "nl")
      .Add(kBitmap, ResourceId::Number(902), 1049, "ru bitmap")
      .Add(kBitmap, ResourceId::Number(902), 1050, "hr bitmap")
      .Add(kBitmap, ResourceId::Name(u"Strip"), 1049, "named strip");
  Attach(&older_, &older_res_);
  ASSERT_EQ(DutchRtAddExtension(&older_), 1);
  const struct {
    ResourceId type, name;
    uint16_t language;
    const char* found;
  } cases[] = {
      {kMenu, ResourceId::Name(u"MIXED"), 1043, "nl"},
      {kMenu, ResourceId::Name(u"MIXED"), 1049, "ru"},
      {kMenu, ResourceId::Name(u"MIXED"), 1033, "neutral"},
      {kMenu, ResourceId::Name(u"MIXED"), 0, "neutral"},
      {kMenu, ResourceId::Name(u"mixed"), 1033, "neutral"},
      {kBitmap, ResourceId::Number(902), 1050, "hr bitmap"},
      {kBitmap, ResourceId::Number(902), 1033, "ru bitmap"},
      {kBitmap, ResourceId::Name(u"STRIP"), 0, "named strip"},
      {kBitmap, ResourceId::Name(u"MIXED"), 1043, "none"},
      {kMenu, ResourceId::Number(902), 1049, "none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.type, c.name, c.language), c.found)
        << c.type.ToString() << " " << c.name.ToString() << " in "
        << c.language;
  }
}

TEST_F(RuntimeChainTest, RegistersOnlyWellFormedUnlinkedRecords) {
  older_res_.Add(kMenu, ResourceId::Name(u"ONCE"), 0, "once");
  Attach(&older_, &older_res_);
  ASSERT_EQ(DutchRtAddExtension(&older_), 1);
  EXPECT_EQ(DutchRtAddExtension(&older_), 0) << "already linked";
  std::vector<const Extension*> chain = runtime::Extensions();
  EXPECT_EQ(std::count(chain.begin(), chain.end(), &older_), 1);

  newer_res_.Add(kMenu, ResourceId::Name(u"BROKEN"), 0, "broken");
  newer_res_.bytes().resize(newer_res_.bytes().size() - 4);
  Attach(&newer_, &newer_res_);
  EXPECT_EQ(DutchRtAddExtension(&newer_), 0) << "malformed image";
  EXPECT_EQ(DutchRtAddExtension(nullptr), 0);
  chain = runtime::Extensions();
  EXPECT_EQ(std::count(chain.begin(), chain.end(), &newer_), 0);

  // Removing what is not linked changes nothing.
  DutchRtRemoveExtension(&newer_);
  DutchRtRemoveExtension(nullptr);
  EXPECT_EQ(runtime::Extensions(), chain);
  EXPECT_EQ(Find(kMenu, ResourceId::Name(u"ONCE"), 0), "once");
}

}  // namespace
}  // namespace dutch
