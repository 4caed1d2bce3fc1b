// The module's resources as the host's runtime layer finds them while the
// shared module is loaded: in the Windows build from the DLL's resource
// section, in the Linux build from the .res image the module carries.
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/module.h"
#include "runtime/runtime.h"
#include "tests/resources/resource_expectations.h"
#include "tests/runtime/registration.h"

namespace dutch {
namespace {

using resources_testing::kStrips;
using runtime::ResourceId;

const runtime::Extension* SharedRegistration() {
  std::vector<const runtime::Extension*> found =
      runtime_testing::RegistrationsOf(host::SharedModule());
  return found.size() == 1 ? found.front() : nullptr;
}

TEST(ResourceRuntimeTest, ModuleHoldsExactlyTheFour) {
  const runtime::Extension* registration = SharedRegistration();
  ASSERT_NE(registration, nullptr) << "the shared module registered once";
  EXPECT_EQ(runtime_testing::Keys(runtime::ListResources(*registration)),
            resources_testing::kResourceKeys);
}

TEST(ResourceRuntimeTest, MenuAndBitmapsMeetTheirRules) {
  host::SharedModule();
  std::optional<runtime::Resource> menu = runtime::LookUpResource(
      ResourceId::Number(runtime::kMenuType), ResourceId::Name(u"MAINMENU"), 0);
  ASSERT_TRUE(menu.has_value());
  resources_testing::ExpectMainMenu(menu->data, menu->size);
  for (const resources_testing::Strip& strip : kStrips) {
    std::optional<runtime::Resource> bitmap =
        runtime::LookUpResource(ResourceId::Number(runtime::kBitmapType),
                                ResourceId::Number(strip.number), 1049);
    ASSERT_TRUE(bitmap.has_value()) << strip.number;
    resources_testing::ExpectPaletteStrip(bitmap->data, bitmap->size, strip);
  }
}

struct LookupCase {
  const char* label;
  uint16_t type;
  ResourceId name;
  uint16_t language;
  int found_language;  // -1: nothing found
};

TEST(ResourceRuntimeTest, LookupsByNameNumberAndLanguage) {
  const runtime::Extension* registration = SharedRegistration();
  ASSERT_NE(registration, nullptr);
  constexpr uint16_t kMenu = runtime::kMenuType;
  constexpr uint16_t kBitmap = runtime::kBitmapType;
  const LookupCase cases[] = {
      {"menu, neutral", kMenu, ResourceId::Name(u"MAINMENU"), 0, 0},
      {"menu, Dutch", kMenu, ResourceId::Name(u"MAINMENU"), 1043, 0},
      {"menu, Russian", kMenu, ResourceId::Name(u"MAINMENU"), 1049, 0},
      {"menu, US English", kMenu, ResourceId::Name(u"MAINMENU"), 1033, 0},
      {"menu, name in lower case", kMenu, ResourceId::Name(u"mainmenu"), 1043,
       0},
      {"bitmap 177", kBitmap, ResourceId::Number(177), 1049, 1049},
      {"bitmap 178", kBitmap, ResourceId::Number(178), 1049, 1049},
      {"bitmap 179", kBitmap, ResourceId::Number(179), 1049, 1049},
      {"bitmap 177 asked in Dutch", kBitmap, ResourceId::Number(177), 1043,
       1049},
      {"bitmap 180", kBitmap, ResourceId::Number(180), 1049, -1},
      {"menu under a bitmap's number", kMenu, ResourceId::Number(177), 1049,
       -1},
      {"bitmap under the menu's name", kBitmap, ResourceId::Name(u"MAINMENU"),
       0, -1},
      {"menu of another name", kMenu, ResourceId::Name(u"MAINMENU2"), 0, -1},
  };
  for (const LookupCase& c : cases) {
    std::optional<runtime::Resource> found =
        runtime::LookUpResource(ResourceId::Number(c.type), c.name, c.language);
    if (c.found_language < 0) {
      EXPECT_FALSE(found.has_value()) << c.label;
      continue;
    }
    ASSERT_TRUE(found.has_value()) << c.label;
    EXPECT_EQ(found->language, c.found_language) << c.label;
    EXPECT_EQ(found->extension, registration) << c.label;
  }
}

}  // namespace
}  // namespace dutch
