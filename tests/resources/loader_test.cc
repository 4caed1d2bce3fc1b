// The DLL's resource section through the Windows loader itself: what the
// host's own resource calls find in the module.
#if defined(_WIN32)

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/module.h"
#include "runtime/menu_template.h"
#include "runtime/res_image.h"
#include "tests/resources/resource_expectations.h"

namespace dutch {
namespace {

using resources_testing::Ascii;
using resources_testing::kMainMenu;
using resources_testing::kStrips;

HMODULE SharedHandle() {
  return static_cast<HMODULE>(host::SharedModule().handle());
}

runtime::ResourceId IdOf(LPCWSTR id) {
  if (IS_INTRESOURCE(id)) {
    return runtime::ResourceId::Number(
        static_cast<uint16_t>(reinterpret_cast<uintptr_t>(id)));
  }
  return runtime::ResourceId::Name(reinterpret_cast<const char16_t*>(id));
}

BOOL CALLBACK OnLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language,
                         LONG_PTR keys) {
  reinterpret_cast<std::vector<std::string>*>(keys)->push_back(
      resources_testing::ResourceKey(IdOf(type), IdOf(name), language));
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR keys) {
  EnumResourceLanguagesW(module, type, name, OnLanguage, keys);
  return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR keys) {
  EnumResourceNamesW(module, type, OnName, keys);
  return TRUE;
}

TEST(ResourceLoaderTest, SectionHoldsExactlyTheFour) {
  std::vector<std::string> keys;
  ASSERT_TRUE(EnumResourceTypesW(SharedHandle(), OnType,
                                 reinterpret_cast<LONG_PTR>(&keys)));
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, resources_testing::kResourceKeys);
}

// The bytes of one resource, found under exactly this language.
std::pair<const uint8_t*, size_t> Load(LPCWSTR type, LPCWSTR name,
                                       WORD language) {
  HMODULE module = SharedHandle();
  HRSRC found = FindResourceExW(module, type, name, language);
  if (found == nullptr) return {nullptr, 0};
  HGLOBAL loaded = LoadResource(module, found);
  return {static_cast<const uint8_t*>(LockResource(loaded)),
          SizeofResource(module, found)};
}

TEST(ResourceLoaderTest, MenuTemplateIsTheMainMenu) {
  auto [data, size] = Load(MAKEINTRESOURCEW(4), L"MAINMENU", 0);
  ASSERT_NE(data, nullptr) << "FindResourceEx, neutral";
  resources_testing::ExpectMainMenu(data, size);
  // The plain lookup, with no language, finds the same neutral menu.
  HRSRC plain = FindResourceW(SharedHandle(), L"MAINMENU", MAKEINTRESOURCEW(4));
  ASSERT_NE(plain, nullptr) << "FindResource";
  EXPECT_EQ(LockResource(LoadResource(SharedHandle(), plain)), data);
}

struct LoadedItem {
  int depth;
  bool popup, separator, checked;
  UINT id;
  std::u16string caption;
};

void Walk(HMENU menu, int depth, std::vector<LoadedItem>* out) {
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = std::size(text);
    ASSERT_TRUE(GetMenuItemInfoW(menu, i, TRUE, &info));
    out->push_back({depth, info.hSubMenu != nullptr,
                    (info.fType & MFT_SEPARATOR) != 0,
                    (info.fState & MFS_CHECKED) != 0, info.wID,
                    reinterpret_cast<const char16_t*>(text)});
    if (info.hSubMenu != nullptr) Walk(info.hSubMenu, depth + 1, out);
  }
}

TEST(ResourceLoaderTest, LoadMenuBuildsTheMainMenu) {
  HMENU menu = LoadMenuW(SharedHandle(), L"MAINMENU");
  ASSERT_NE(menu, nullptr) << "LoadMenu, error " << GetLastError();
  EXPECT_EQ(GetMenuItemCount(menu), 8) << "top-level items";
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    EXPECT_NE(GetSubMenu(menu, i), nullptr) << "top-level item " << i;
  }
  std::vector<LoadedItem> items;
  Walk(menu, 0, &items);
  DestroyMenu(menu);
  ASSERT_EQ(items.size(), std::size(kMainMenu));
  for (size_t i = 0; i < items.size(); ++i) {
    const resources_testing::MenuRow& want = kMainMenu[i];
    const LoadedItem& got = items[i];
    std::string name = "item " + std::to_string(i) + " (\"" +
                       Ascii(want.caption) + "\", " + std::to_string(want.id) +
                       ")";
    bool popup = want.flags & runtime::kMenuPopup;
    bool separator = !popup && want.id == 0;
    EXPECT_EQ(got.depth, want.depth) << name;
    EXPECT_EQ(got.popup, popup) << name;
    EXPECT_EQ(got.separator, separator) << name;
    EXPECT_EQ(got.checked, (want.flags & runtime::kMenuChecked) != 0) << name;
    if (!popup) {
      EXPECT_EQ(got.id, want.id) << name;
    }
    EXPECT_EQ(got.caption, want.caption) << name;
  }
}

TEST(ResourceLoaderTest, BitmapsLoadAndMeetTheirRules) {
  for (const resources_testing::Strip& strip : kStrips) {
    SCOPED_TRACE("bitmap " + std::to_string(strip.number));
    auto [data, size] =
        Load(MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(strip.number), 1049);
    ASSERT_NE(data, nullptr) << "FindResourceEx, language 1049";
    resources_testing::ExpectPaletteStrip(data, size, strip);

    HBITMAP bitmap =
        LoadBitmapW(SharedHandle(), MAKEINTRESOURCEW(strip.number));
    ASSERT_NE(bitmap, nullptr) << "LoadBitmap, error " << GetLastError();
    BITMAP info = {};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(info), &info), int(sizeof(info)));
    EXPECT_EQ(info.bmWidth, strip.width);
    EXPECT_EQ(info.bmHeight, strip.height);
    DeleteObject(bitmap);
  }
}

}  // namespace
}  // namespace dutch

#endif  // defined(_WIN32)
