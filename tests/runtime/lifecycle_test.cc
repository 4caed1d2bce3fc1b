// Loading and unloading the module registers and removes it with the
// runtime layer of this program, through the real loader.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/module.h"
#include "runtime/runtime.h"
#include "tests/resources/resource_expectations.h"
#include "tests/runtime/registration.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dutch {
namespace {

using runtime::ResourceId;

struct Lookup {
  ResourceId type, name;
  uint16_t language;
};

std::vector<Lookup> TheFour() {
  return {
      {ResourceId::Number(runtime::kMenuType), ResourceId::Name(u"MAINMENU"),
       0},
      {ResourceId::Number(runtime::kBitmapType), ResourceId::Number(177), 1049},
      {ResourceId::Number(runtime::kBitmapType), ResourceId::Number(178), 1049},
      {ResourceId::Number(runtime::kBitmapType), ResourceId::Number(179), 1049},
  };
}

// A copy of the module under a name of its own: the loader loads it as a
// module apart from the shared one, with its own load and unload.
class ModuleCopy {
 public:
  ModuleCopy() {
#if defined(_WIN32)
    unsigned long id = GetCurrentProcessId();
#else
    unsigned long id = getpid();
#endif
    path_ =
        std::filesystem::temp_directory_path() /
        ("dutch_copy_" + std::to_string(id) + "_" + host::Module::FileName());
    std::filesystem::copy_file(
        host::Module::DefaultPath(), path_,
        std::filesystem::copy_options::overwrite_existing);
  }
  ~ModuleCopy() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(RuntimeLifecycleTest, LoadRegistersAndUnloadRemoves) {
  ModuleCopy copy;
  std::vector<const runtime::Extension*> before = runtime::Extensions();

  std::string error;
  std::unique_ptr<host::Module> module =
      host::Module::Load(copy.path(), &error);
  ASSERT_NE(module, nullptr) << error;
  std::vector<const runtime::Extension*> loaded = runtime::Extensions();
  ASSERT_EQ(loaded.size(), before.size() + 1) << "one new registration";
  const runtime::Extension* registration = loaded.front();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), loaded.begin() + 1));
  EXPECT_TRUE(runtime_testing::BelongsTo(registration, *module));
  EXPECT_EQ(runtime_testing::Keys(runtime::ListResources(*registration)),
            resources_testing::kResourceKeys);
  for (const Lookup& lookup : TheFour()) {
    std::optional<runtime::Resource> found =
        runtime::LookUpResource(lookup.type, lookup.name, lookup.language);
    ASSERT_TRUE(found.has_value()) << lookup.name.ToString();
    EXPECT_EQ(found->extension, registration)
        << lookup.name.ToString() << " comes from the newest module";
  }

  module.reset();
  EXPECT_EQ(runtime::Extensions(), before) << "registration removed";
  for (const Lookup& lookup : TheFour()) {
    std::optional<runtime::Resource> found =
        runtime::LookUpResource(lookup.type, lookup.name, lookup.language);
    if (before.empty()) {
      EXPECT_FALSE(found.has_value()) << lookup.name.ToString();
    } else if (found.has_value()) {
      EXPECT_NE(found->extension, registration) << lookup.name.ToString();
    }
  }
}

TEST(RuntimeLifecycleTest, SecondHandleToTheSharedModuleKeepsItsRegistration) {
  host::Module& shared = host::SharedModule();
  ASSERT_EQ(runtime_testing::RegistrationsOf(shared).size(), 1u);
  std::vector<const runtime::Extension*> before = runtime::Extensions();
  {
    // The loader hands out the loaded module again: no load, no unload.
    std::string error;
    std::unique_ptr<host::Module> again =
        host::Module::Load(host::Module::DefaultPath(), &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->handle(), shared.handle());
    EXPECT_EQ(runtime::Extensions(), before);
  }
  EXPECT_EQ(runtime::Extensions(), before);
  EXPECT_TRUE(runtime::LookUpResource(ResourceId::Number(runtime::kMenuType),
                                      ResourceId::Name(u"MAINMENU"), 1043));
}

}  // namespace
}  // namespace dutch
