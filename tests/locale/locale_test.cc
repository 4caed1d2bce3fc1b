// The language's answers, through the loaded module's exports.
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "host/module.h"

namespace dutch {
namespace {

TEST(LocaleTest, IdentityAndNumberFormat) {
  host::Module& module = host::SharedModule();
  EXPECT_EQ(module.GetLangID(), 1043);
  EXPECT_EQ(module.GetFloatDelimiter(), u',');
  EXPECT_EQ(module.HasDutchLogarithm(), 1);
}

struct FontCase {
  const char* name;
  SetLogFontFn host::Module::*fill;
  int32_t height, weight;
  uint8_t italic, char_set, pitch_and_family;
  std::u16string face;
};

TEST(LocaleTest, FontsAreFilledWhole) {
  const FontCase cases[] = {
      {"SetLogFont", &host::Module::SetLogFont, 25, 0, 1, 0, 32,
       u"Times New Roman"},
      {"SetFormulaLogFont", &host::Module::SetFormulaLogFont, -25, 400, 1, 0,
       32, u"Times New Roman"},
      {"SetCommLogFont", &host::Module::SetCommLogFont, -16, 400, 0, 204, 0,
       u"Arial"},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A record that held another font: every byte not named must become 0.
    LogFontW font;
    std::memset(&font, 0x5C, sizeof(font));
    (host::SharedModule().*c.fill)(&font);
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfEscapement, 0);
    EXPECT_EQ(font.lfOrientation, 0);
    EXPECT_EQ(font.lfWeight, c.weight);
    EXPECT_EQ(font.lfItalic, c.italic);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfStrikeOut, 0);
    EXPECT_EQ(font.lfCharSet, c.char_set);
    EXPECT_EQ(font.lfOutPrecision, 0);
    EXPECT_EQ(font.lfClipPrecision, 0);
    EXPECT_EQ(font.lfQuality, 0);
    EXPECT_EQ(font.lfPitchAndFamily, c.pitch_and_family);
    EXPECT_EQ(
        std::u16string(reinterpret_cast<const char16_t*>(font.lfFaceName)),
        c.face);
    for (std::size_t i = c.face.size(); i < 32; ++i) {
      EXPECT_EQ(font.lfFaceName[i], 0) << "face name unit " << i;
    }
  }
}

TEST(LocaleTest, FontFileQueryWritesOnlyWhenItFits) {
  const struct {
    int32_t capacity;
    bool written;
  } cases[] = {{-2147483647 - 1, false}, {-1, false}, {0, false}, {1, false},
               {11, false}, {12, true}, {13, true}, {64, true}};
  host::Module& module = host::SharedModule();
  for (GetFontFileFn query : {module.GetFontFile, module.GetFormulaFontFile,
                              module.GetCommentsFontFile}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("capacity " + std::to_string(c.capacity));
      std::u16string buffer(80, u'#');
      EXPECT_EQ(query(reinterpret_cast<uint16_t*>(buffer.data()), c.capacity),
                12);
      if (c.written) {
        EXPECT_EQ(buffer.substr(0, 12), std::u16string(u"timesbi.ttf\0", 12));
        EXPECT_EQ(buffer.substr(12), std::u16string(68, u'#'));
      } else {
        EXPECT_EQ(buffer, std::u16string(80, u'#'));
      }
    }
    // Below 12 the pointer is not even looked at.
    EXPECT_EQ(query(nullptr, 11), 12);
  }
}

TEST(LocaleTest, OneFunctionUnderThreeNames) {
  host::Module& module = host::SharedModule();
  EXPECT_EQ(reinterpret_cast<void*>(module.GetFontFile),
            reinterpret_cast<void*>(module.GetFormulaFontFile));
  EXPECT_EQ(reinterpret_cast<void*>(module.GetFontFile),
            reinterpret_cast<void*>(module.GetCommentsFontFile));
}

}  // namespace
}  // namespace dutch
