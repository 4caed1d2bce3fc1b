#include "host/utf8.h"

#include <string>

#include "gtest/gtest.h"

namespace dutch::host {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;  // as FromUtf8 gives it
  bool valid;
};

TEST(Utf8Test, DecodesStrictly) {
  const DecodeCase cases[] = {
      {"ASCII", "x+1", u"x+1", true},
      {"two, three and four bytes", "\xC3\xA9\xE2\x88\x92\xF0\x9D\x91\xA5",
       u"é−\U0001D465", true},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", false},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
      {"encoded surrogate (CESU-8)", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD",
       false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"cut off before the end", "a\xE2\x88", u"a\uFFFD", false},
      {"cut off before a letter", "\xE2\x88x", u"\uFFFDx", false},
      {"stray continuation byte", "\x80y", u"\uFFFDy", false},
      {"FF", "\xFF", u"\uFFFD", false},
      {"highest scalar", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(FromUtf8(c.bytes), c.text) << c.name;
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
  }
  std::size_t offset = 0;
  EXPECT_FALSE(IsValidUtf8("ab\xC0\xAF", &offset));
  EXPECT_EQ(offset, 2u);
}

TEST(Utf8Test, EncodesOnlyValidUtf8) {
  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"x\u00E9\u2212", "x\xC3\xA9\xE2\x88\x92"},
      {u"\U0001D465", "\xF0\x9D\x91\xA5"},
      {std::u16string(1, 0xD835), "\xEF\xBF\xBD"},  // lone high
      {std::u16string(1, 0xDC65) + u"a",
       "\xEF\xBF\xBD"
       "a"},                                                         // lone low
      {std::u16string{0xDC65, 0xD835}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(c.text), c.bytes);
    EXPECT_TRUE(IsValidUtf8(ToUtf8(c.text)));
  }
}

}  // namespace
}  // namespace dutch::host
