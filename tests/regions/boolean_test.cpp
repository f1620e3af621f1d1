// rg_boolean's behaviour. The small cases that pin the classification and
// the mended faults are the rows of data/boolean.txt (two overlapping squares
// worked through exactly, identical operands, touching, nesting and the ray
// test, open polylines, closing duplicates, refused operands and operations,
// the retry with exchanged roles); each row's result must come out the same
// when written over either operand. Here: refused coordinates, storage
// failure with engine reuse and threads, the median selection on many equal
// keys, and the work of one operation, which must grow like n log n whatever
// the shape of the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "region_test_support.hpp"
#include "regions/detail/engine.hpp"
#include "support/case_rows.hpp"

namespace zt::test {
namespace {

// Records "x,y[,tag]" (tag 0 when left out; S: a separator) separated by
// blanks or `sep`.
std::vector<TaggedPoint> records(std::string text, char sep = ' ') {
  std::replace(text.begin(), text.end(), sep, ' ');
  std::vector<TaggedPoint> out;
  for (const std::string& w : Split(text)) {
    const std::vector<double> v = Nums(w);
    out.push_back(w == "S" ? TaggedPoint::separator()
                           : TaggedPoint(v.size() > 2 ? static_cast<std::int32_t>(v[2]) : 0, v.at(0), v.at(1)));
  }
  return out;
}

// Contours separated by ';', each closed unless its last word is "open".
void operand(const std::string& field, TaggedPointList& l) {
  for (const std::string& c : Parts(field, ';')) {
    const bool open = Split(c).back() == "open";
    std::vector<TaggedPoint> points = records(open ? c.substr(0, c.rfind("open")) : c);
    if (!open) points.push_back(points.front());
    for (const TaggedPoint& p : points) l.AddDoubling(p);
    l.AddDoubling(TaggedPoint::separator());
  }
}

class BooleanRows : public CaseRows {};

TEST_P(BooleanRows, ResultAsListed) {
  const Keys keys(row().field(3));
  // "retried": the row's result must come as well from the retry on coarser
  // coordinates, forced by taking the first attempt for inconsistent.
  const auto run = [&](TaggedPointList& a, TaggedPointList& b, TaggedPointList* out) {
    detail::tl_firstAttemptInconsistent = keys.has("retried");
    const int rc = rg_boolean(a, b, row().field(2).c_str(), out);
    detail::tl_firstAttemptInconsistent = false;
    return rc;
  };
  TaggedPointList a, b, r;
  operand(row().field(0), a);
  operand(row().field(1), b);
  r.AddDoubling(TaggedPoint(7, 1, 1));
  ASSERT_EQ(run(a, b, &r), keys.num("rc"));
  for (int k = 0; k < 2 && keys.num("rc") == 0; ++k) {  // the same written over either operand
    TaggedPointList x, y;
    operand(row().field(0), x);
    operand(row().field(1), y);
    ASSERT_EQ(run(x, y, k ? &y : &x), 0);
    EXPECT_TRUE(same_list(k ? y : x, r)) << "written over operand " << k;
  }
  for (const auto& [key, value] : keys.kv) {
    if (key == "retried" || key == "rc") continue;
    SCOPED_TRACE(key);
    const auto tilde = value.find('~');
    const double want = Num(value.substr(0, tilde));
    const double tol = tilde == std::string::npos ? 0 : Num(value.substr(tilde + 1));
    if (key == "area" || key == "|area|" || key == "evenodd") {
      const double got = key == "area"     ? total_area(r)
                         : key == "|area|" ? std::fabs(total_area(r))
                                           : slab_area(contours_of(r), {}, 'u');
      if (tol > 0) {
        EXPECT_NEAR(got, want, tol);
      } else {
        EXPECT_DOUBLE_EQ(got, want);
      }
    } else if (key == "ccw") {
      for (const auto& c : contours_of(r)) EXPECT_GT(signed_area(c), 0.0);
    } else if (key == "contours") {
      EXPECT_EQ(contours_of(r).size(), static_cast<std::size_t>(want));
    } else if (key == "records") {
      EXPECT_EQ(r.count(), static_cast<int>(want));
    } else if (key == "tags" || key == "integral") {
      for (const TaggedPoint& p : r) {
        if (key == "tags") EXPECT_TRUE(p.tag == want || is_separator(p));
        else EXPECT_TRUE(p.x == std::floor(p.x) && p.y == std::floor(p.y));
      }
    } else {
      ASSERT_EQ(key, "starts");
      const std::vector<TaggedPoint> e = records(value, ';');
      ASSERT_GE(r.count(), static_cast<int>(e.size()));
      for (std::size_t k = 0; k < e.size(); ++k)
        EXPECT_TRUE(r[k].tag == e[k].tag && r[k].x == e[k].x && r[k].y == e[k].y) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BooleanRows, RowsOf("boolean.txt"), RowName);

// Every refusal before the classification leaves the result untouched.
// Coordinates that are not finite or beyond 1e15 in magnitude, at either
// coordinate of two points, in either operand.
TEST(BooleanBadInput, RefusedOperandsAndOperations) {
  TaggedPointList square, other, r;
  fill_list(square, {rect(0, 0, 1, 1)});
  fill_list(other, {rect(0.5, 0.5, 2, 2)});
  r.AddDoubling(TaggedPoint(42, 1, 2));
  auto refused = [&](const TaggedPointList& a, const TaggedPointList& b, const char* op) {
    EXPECT_EQ(rg_boolean(a, b, op, &r), -1);
    return r.count() == 1 && r[0].tag == 42;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1.5e15, -2e15}) {
    for (int which = 0; which < 4; ++which) {
      TaggedPointList a;
      fill_list(a, {rect(0, 0, 2, 2)});
      (which % 2 ? a[1 + which / 2].y : a[1 + which / 2].x) = v;
      EXPECT_TRUE(refused(a, square, "u")) << v;
      EXPECT_TRUE(refused(square, a, "i")) << v;
    }
  }
  // No operation, no result list (the rows hold the other refusals).
  EXPECT_TRUE(refused(square, other, nullptr));
  EXPECT_EQ(rg_boolean(square, other, "u", nullptr), -1);
}

// Each run is on a fresh thread, so its engine starts with empty pools and
// the n-th allocation is a different one each time. After the failure the
// thread's engine gives the main thread's results: for the large operation,
// and for a small one reckoned there before any large operation had grown
// the pools.
TEST(BooleanBadInput, StorageFailureAtAnyPointIsAnOrderlyFailure) {
  TaggedPointList a, b, small1, small2, reference, smallReference;
  fill_list(small1, {rect(0, 0, 2, 2, 1)});
  fill_list(small2, {rect(1, 1, 3, 3, 2)});
  ASSERT_EQ(rg_boolean(small1, small2, "u", &smallReference), 0);
  fill_list(a, {wavy_circle(0, 0, 1, 1500, 0.1, 17)});
  fill_list(b, {rect(0, -0.5, 2, 0.5)});
  ASSERT_EQ(rg_boolean(a, b, "u", &reference), 0);
  int failures = 0;
  for (int n = 1; n <= 40; ++n) {
    int first = 0, second = 0;
    bool same = false;
    std::thread t([&] {
      TaggedPointList r;
      detail::tl_failAllocationAfter = n;
      first = rg_boolean(a, b, "u", &r);
      detail::tl_failAllocationAfter = 0;
      second = rg_boolean(a, b, "u", &r);
      same = same_list(r, reference) && rg_boolean(small1, small2, "u", &r) == 0 && same_list(r, smallReference);
    });
    t.join();
    failures += first == -1;
    EXPECT_TRUE(first == 0 || first == -1);
    EXPECT_EQ(second, 0) << n;
    EXPECT_TRUE(same) << n;
  }
  EXPECT_GT(failures, 10);
}

// Sorted, constant and two-valued keys: the selection must stay linear.
TEST(BooleanMendedFaults, MedianSelectionIsLinearOnManyEqualKeys) {
  constexpr int n = 100000;
  for (int pattern = 0; pattern < 4; ++pattern) {
    std::vector<detail::TreeItem> boxes(n);
    for (int i = 0; i < n; ++i) {
      const int key = pattern == 0 ? 7 : pattern == 1 ? i / 2 : pattern == 2 ? i % 2 : (n - i) / 3;
      boxes[i] = detail::TreeItem{double(key), 0, double(key + 1), 1, nullptr};
    }
    const int m = (n - 1) / 2;
    const std::int64_t comparisons = detail::select_median(boxes.data(), 0, n - 1, m, true);
    EXPECT_LT(comparisons, 8LL * n) << pattern;
    for (int i = 0; i < n; ++i)
      EXPECT_TRUE(i < m ? boxes[i].xmin <= boxes[m].xmin : boxes[i].xmin >= boxes[m].xmin) << pattern << " " << i;
  }
}

// An axis-aligned staircase band (every other edge shares its x or y key)
// against a box over half of it: the union's and the intersection's areas
// add up to the operands'.
TEST(BooleanMendedFaults, StaircaseOf50000VerticesIsQuick) {
  constexpr int steps = 12500;
  constexpr double kAreaTolerance = 1e-6;
  Contour stairs;
  for (int k = 0; k < steps; ++k) stairs.insert(stairs.end(), {{double(k), double(k)}, {k + 1.0, double(k)}});
  for (int k = steps; k > 0; --k) stairs.insert(stairs.end(), {{double(k), k + 1.0}, {k - 1.0, k + 1.0}});
  TaggedPointList a, b, i, u;
  fill_list(a, {stairs});
  const double side = steps / 2.0 + 0.5;
  fill_list(b, {rect(-1, -1, side, side)});
  ASSERT_EQ(rg_boolean(a, b, "i", &i), 0);
  ASSERT_EQ(rg_boolean(a, b, "u", &u), 0);
  EXPECT_GT(total_area(i), 0.0);
  EXPECT_NEAR(total_area(u) + total_area(i), 2.0 * steps + (side + 1) * (side + 1), kAreaTolerance);
}

// Work, counted as box pairs compared at the box trees' leaf pairs and
// vertices walked by the vertex grid's lookups, of a wavy n-vertex circle
// against a copy of itself plus a unit square `distance` away towards -x:
// the square rules the joint box and puts the circles in one 1/1000 cell.
std::int64_t far_apart_work(int n, double distance) {
  const Contour wavy = wavy_circle(0, 0, 1, n);  // radius 1 + 0.01 sin(50 t)
  TaggedPointList a, b, r;
  fill_list(a, {wavy});
  fill_list(b, {wavy, rect(-distance - 1, 0, -distance, 1)});
  EXPECT_EQ(rg_boolean(a, b, "i", &r), 0);
  const detail::BooleanEngine* e = detail::last_thread_engine();
  return e->leafPairTests + detail::grid_visit_count(e->grid);
}

class BooleanScaling : public ::testing::TestWithParam<double> {};

TEST_P(BooleanScaling, FarApartWorkGrowsLikeNLogN) {
  constexpr int kSmall = 2000, kLarge = 32000;
  const double small = static_cast<double>(far_apart_work(kSmall, GetParam()));
  const double large = static_cast<double>(far_apart_work(kLarge, GetParam()));
  const double nLogN = (kLarge * std::log2(kLarge)) / (kSmall * std::log2(kSmall));
  // Slack for the trees' and the grid's constant factors; quadratic work
  // would be 256 times the small case, this bound is about 27.
  constexpr double kSlack = 1.25;
  EXPECT_LT(large / small, kSlack * nLogN) << small << " then " << large;
}

INSTANTIATE_TEST_SUITE_P(Distances, BooleanScaling, ::testing::Values(1e2, 1e5, 1e9));

}  // namespace
}  // namespace zt::test
