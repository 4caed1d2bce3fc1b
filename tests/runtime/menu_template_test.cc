// Reading standard menu templates. The module's own menu is checked item by
// item in tests/resources; these are the reader's rules on small templates.
#include "runtime/menu_template.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace dutch {
namespace {

using runtime::kMenuChecked;
using runtime::kMenuEnd;
using runtime::kMenuPopup;

// Writes template words: numbers as they are, texts with their terminator.
class Words {
 public:
  Words& operator<<(uint16_t word) {
    bytes_.push_back(word & 0xFF);
    bytes_.push_back(word >> 8);
    return *this;
  }
  Words& operator<<(const char16_t* text) {
    for (; *text != 0; ++text) *this << uint16_t(*text);
    return *this << uint16_t{0};
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

TEST(RuntimeMenuTemplateTest, ReadsNestedLevels) {
  Words w;
  w << uint16_t{0} << uint16_t{0};                  // header
  w << kMenuPopup << u"File";                       // pop-up
  w << uint16_t{0} << uint16_t{11} << u"Open";      //   item
  w << uint16_t{0} << uint16_t{0} << u"";           //   separator
  w << uint16_t(kMenuPopup | kMenuEnd) << u"More";  //   last: pop-up
  w << uint16_t(kMenuChecked | kMenuEnd) << uint16_t{12} << u"Deep";
  w << uint16_t(kMenuPopup | kMenuEnd) << u"Help";  // last top level
  w << kMenuEnd << uint16_t{13} << u"About";
  size_t size = w.bytes().size();
  w << uint16_t{0xBEEF};  // not part of the template

  runtime::MenuTemplate menu;
  std::string error;
  ASSERT_TRUE(runtime::ParseMenuTemplate(w.bytes().data(), w.bytes().size(),
                                         &menu, &error))
      << error;
  EXPECT_EQ(menu.size, size);
  ASSERT_EQ(menu.items.size(), 2u);
  const runtime::MenuItem& file = menu.items[0];
  EXPECT_EQ(file.caption, u"File");
  ASSERT_EQ(file.items.size(), 3u);
  EXPECT_EQ(file.items[0].id, 11);
  EXPECT_EQ(file.items[0].caption, u"Open");
  EXPECT_EQ(file.items[1].flags, 0);
  EXPECT_EQ(file.items[1].id, 0);
  EXPECT_EQ(file.items[1].caption, u"");
  ASSERT_EQ(file.items[2].items.size(), 1u);
  EXPECT_EQ(file.items[2].items[0].flags, kMenuChecked | kMenuEnd);
  EXPECT_EQ(file.items[2].items[0].id, 12);
  EXPECT_EQ(menu.items[1].caption, u"Help");
  ASSERT_EQ(menu.items[1].items.size(), 1u);
  EXPECT_EQ(menu.items[1].items[0].caption, u"About");
}

TEST(RuntimeMenuTemplateTest, RejectsMalformedTemplates) {
  const uint16_t kPopupEnd = kMenuPopup | kMenuEnd;
  Words deep;
  deep << uint16_t{0} << uint16_t{0};
  for (int i = 0; i < 40; ++i) deep << kPopupEnd << u"P";
  deep << kMenuEnd << uint16_t{1} << u"x";
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"half a header", (Words() << uint16_t{0}).bytes()},
      {"extended form (version 1)",
       (Words() << uint16_t{1} << uint16_t{4} << uint16_t{0} << uint16_t{0})
           .bytes()},
      {"no items", (Words() << uint16_t{0} << uint16_t{0}).bytes()},
      {"no end flag", (Words() << uint16_t{0} << uint16_t{0} << uint16_t{0}
                               << uint16_t{1} << u"a")
                          .bytes()},
      {"pop-up without items",
       (Words() << uint16_t{0} << uint16_t{0} << kPopupEnd << u"a").bytes()},
      {"item without identifier",
       (Words() << uint16_t{0} << uint16_t{0} << kMenuEnd).bytes()},
      {"caption without terminator",
       (Words() << uint16_t{0} << uint16_t{0} << kMenuEnd << uint16_t{1}
                << uint16_t{'a'})
           .bytes()},
      {"pop-ups nested 40 deep", deep.bytes()},
  };
  for (const Case& c : cases) {
    runtime::MenuTemplate menu;
    std::string error;
    EXPECT_FALSE(runtime::ParseMenuTemplate(c.bytes.data(), c.bytes.size(),
                                            &menu, &error))
        << c.label;
    EXPECT_FALSE(error.empty()) << c.label;
  }
}

}  // namespace
}  // namespace dutch
