// Reading order of the host's other containers: axes, graphs and comment
// lists, which number their own level only.
#include <climits>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "host/module.h"
#include "tests/order/scene.h"

namespace dutch {
namespace {

using order_testing::Node;
using order_testing::Scene;
using ::testing::IsEmpty;
namespace m = dutch::model;

constexpr m::Field<int32_t> kOrder = m::common::kOrder;

// A part that would show being entered: a line (own text written) holding
// a probe (asked its kind, order written).
Node Part(Scene& s, const std::string& name) {
  return s.LineOf({s.NewProbe(name)});
}

TEST(OrderAxisTest, PartsAreNumberedNotEntered) {
  for (int parts : {0, 1, 3}) {
    Scene s;
    std::vector<Node> nodes;
    for (int i = 0; i < parts; ++i) {
      nodes.push_back(Part(s, "part " + std::to_string(i)));
      s.ExpectAll(nodes.back(), {{kOrder, i + 1}});
    }
    Node axis = s.f.Axis(nodes);
    s.ExpectAll(axis, {{m::axis::kOwnText, 0}});
    s.Run([&] { host::SharedModule().OrderAxis(axis); });
    EXPECT_THAT(s.Faults(), IsEmpty()) << parts << " parts";
    EXPECT_THAT(s.asked(), IsEmpty()) << parts << " parts";
  }
}

TEST(OrderGraph2DTest, OnlyTheFirstPartIsNumbered) {
  Scene s;
  Node first = Part(s, "first");
  Node graph = s.f.Graph({first, Part(s, "second"), Part(s, "third")});
  s.ExpectAll(graph, {{m::graph::kOwnText, 0}});
  s.ExpectAll(first, {{kOrder, 1}});
  s.Run([&] { host::SharedModule().OrderGraph2D(graph); });
  EXPECT_THAT(s.Faults(), IsEmpty());
  EXPECT_THAT(s.asked(), IsEmpty());
}

class OrderCommentsArrayTest : public ::testing::Test {
 protected:
  void Number(std::vector<void*>& entries, int32_t count) {
    s_.Run([&] {
      host::SharedModule().OrderCommentsArray(entries.data(), count);
    });
  }
  Scene s_;
};

// Entries [whole, parts a and b, whole]: 0, then 1 and 2, then 3. The first
// whole entry now carries 0, which marks an entry whose parts are read one
// by one: the next call numbers its parts, and the host relies on that.
TEST_F(OrderCommentsArrayTest, RunningCountFromZeroAndTheSecondCall) {
  Node p = Part(s_, "p"), q = Part(s_, "q");
  Node a = Part(s_, "a"), b = Part(s_, "b"), r = Part(s_, "r");
  Node whole = s_.f.CommentEntry(5, {p, q});
  Node by_parts = s_.f.CommentEntry(0, {a, b});
  Node last = s_.f.CommentEntry(-3, {r});
  std::vector<void*> entries = {whole, by_parts, last};

  s_.ExpectAll(whole, {{kOrder, 0}});
  s_.ExpectAll(a, {{kOrder, 1}});
  s_.ExpectAll(b, {{kOrder, 2}});
  s_.ExpectAll(last, {{kOrder, 3}});
  Number(entries, 3);
  EXPECT_THAT(s_.Faults(), IsEmpty()) << "first call";

  s_.Clear();
  s_.ExpectAll(p, {{kOrder, 0}});
  s_.ExpectAll(q, {{kOrder, 1}});
  s_.ExpectAll(a, {{kOrder, 2}});
  s_.ExpectAll(b, {{kOrder, 3}});
  s_.ExpectAll(last, {{kOrder, 4}});
  Number(entries, 3);
  EXPECT_THAT(s_.Faults(), IsEmpty()) << "second call";
  EXPECT_THAT(s_.asked(), IsEmpty());
}

// An entry read by its parts that has none adds nothing to the count.
TEST_F(OrderCommentsArrayTest, EntryWithoutPartsTakesNoNumber) {
  Node x = Part(s_, "x");
  Node whole = s_.f.CommentEntry(4, {Part(s_, "unread")});
  std::vector<void*> entries = {s_.f.CommentEntry(0, {}), whole,
                                s_.f.CommentEntry(0, {x})};
  s_.ExpectAll(whole, {{kOrder, 0}});
  s_.ExpectAll(x, {{kOrder, 1}});
  Number(entries, 3);
  EXPECT_THAT(s_.Faults(), IsEmpty());
}

TEST_F(OrderCommentsArrayTest, CountOfZeroOrBelowNumbersNothing) {
  std::vector<void*> entries = {s_.f.CommentEntry(7, {}),
                                s_.f.CommentEntry(0, {Part(s_, "a")})};
  for (int32_t count : {0, -1, INT_MIN}) {
    Number(entries, count);
    EXPECT_THAT(s_.Faults(), IsEmpty()) << "count " << count;
  }
  std::vector<void*> none;
  Number(none, 0);  // the host may pass no array at all with no entries
  EXPECT_THAT(s_.Faults(), IsEmpty()) << "no array";
}

}  // namespace
}  // namespace dutch
