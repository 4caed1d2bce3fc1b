// The FragmentList: append, join with ",", clear.
#include "speech/fragment_list.h"

#include <string>

#include "gtest/gtest.h"

namespace dutch::speech {
namespace {

TEST(FragmentListTest, JoinsEntriesWithCommas) {
  FragmentList list;
  EXPECT_EQ(list.Joined(), u"") << "an empty list joins to the empty text";
  list.Append(u"Znaki\\st");
  EXPECT_EQ(list.Joined(), u"Znaki\\st");
  list.Append(u"M_MN_C\\002_p");
  EXPECT_EQ(list.Joined(), u"Znaki\\st,M_MN_C\\002_p");
  EXPECT_EQ(list.size(), 2u);
  // An empty entry is an entry: it shows as an empty place between commas.
  list.Append(u"");
  list.Append(u"x");
  EXPECT_EQ(list.Joined(), u"Znaki\\st,M_MN_C\\002_p,,x");
}

TEST(FragmentListTest, TakeJoinedLeavesTheListEmpty) {
  FragmentList list;
  list.Append(u"a");
  list.Append(u"b");
  EXPECT_EQ(list.TakeJoined(), u"a,b");
  EXPECT_TRUE(list.empty());
  list.Append(u"c");
  EXPECT_EQ(list.Joined(), u"c") << "no comma left over from before";
}

TEST(FragmentListTest, ClearAndTrimGivesBackLargeStorage) {
  FragmentList list;
  list.Append(std::u16string(1 << 20, u'7'));
  list.ClearAndTrim();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.Joined().capacity(), std::u16string().capacity());
  list.Append(u"kept");
  list.ClearAndTrim();
  list.Append(u"x");
  EXPECT_EQ(list.Joined(), u"x");
}

}  // namespace
}  // namespace dutch::speech
