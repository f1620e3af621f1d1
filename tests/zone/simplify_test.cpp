// Polyline simplification: a brute-force bound on random polylines and the
// exact boundary cases (the rows of data/simplify.txt).
#include "zone/simplify.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/case_rows.hpp"
#include "support/segment_distance.hpp"
#include "support/tagged_records.hpp"

namespace zt {
namespace {

// Slack for the triangle-inequality bound: sqrt and the projection round.
constexpr double kBoundSlack = 1e-12;

// Points as pairs, which gtest compares exactly and prints.
template <class Points>
std::vector<std::pair<double, double>> xy(const Points& points) {
  // Templated so the same conversion serves the std::vector and Array results; a mismatch shows
  // the differing coordinate pair.
  std::vector<std::pair<double, double>> out;
  for (const Point2d& p : points) out.emplace_back(p.x, p.y);
  return out;
}

// Every dropped point lies within `bound` of the kept chain between the kept
// points around it; kept points are an ordered subsequence ending in the last.
void check_bound(const std::vector<Point2d>& in, const std::vector<Point2d>& kept, double bound) {
  // An empty result fails here at once; index.back() below would otherwise be read on an empty
  // vector.
  ASSERT_FALSE(kept.empty());
  std::vector<int> index;
  // cursor only moves forward, so each kept point must match an input point after the previous
  // match, and repeated input points match the earliest unused one: input (0,0),(1,0),(0,0) with
  // kept (0,0),(0,0) gives indices 0 and 2.
  size_t cursor = 0;
  for (const Point2d& k : kept) {
    while (cursor < in.size() && (in[cursor].x != k.x || in[cursor].y != k.y)) ++cursor;
    ASSERT_LT(cursor, in.size()) << "kept point is not an ordered input point";
    index.push_back(static_cast<int>(cursor++));
  }
  ASSERT_EQ(index.back(), static_cast<int>(in.size()) - 1) << "last point not kept";
  // next moves in step with i, so after the loop below index[next] is the first kept index at or
  // after i, and a dropped point is measured against the segment kept[next-1] to kept[next].
  size_t next = 0;
  for (int i = 0; i < static_cast<int>(in.size()); ++i) {
    while (next < index.size() && index[next] < i) ++next;
    if (next < index.size() && index[next] == i) continue;
    // next == 0 only when the point comes before the first kept point; it is then measured to that
    // point alone.
    const double d = next == 0 ? std::hypot(in[i].x - kept[0].x, in[i].y - kept[0].y)
                               : test::segment_distance(in[i], kept[next - 1], kept[next]);
    // Relative and absolute slack together: a bound of 0.1 allows 0.1 + 1e-13 + 1e-12.
    ASSERT_LE(d, bound * (1 + kBoundSlack) + kBoundSlack) << "dropped point " << i;
  }
}

std::vector<Point2d> random_polyline(std::mt19937_64& rng, double scale) {
  // Lengths run from 1, so single-point polylines are covered.
  std::uniform_int_distribution<int> len(1, 60);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int> kind(0, 3);
  std::vector<Point2d> p;
  Point2d at{u(rng), u(rng)};
  const int n = len(rng);
  for (int i = 0; i < n; ++i) {
    p.push_back(at);
    // Every step is scaled by the tolerance, so each kind lands on the same side of it whichever
    // tolerance the round uses.
    switch (kind(rng)) {
      case 0: at = {at.x + scale * 0.3 * u(rng), at.y + scale * 0.3 * u(rng)}; break;  // within rho
      case 1: at = {at.x + scale * u(rng), at.y + scale * u(rng)}; break;              // near tol
      case 2: at = {at.x + scale * 10 * u(rng), at.y}; break;                          // collinear
      default: at = {at.x + scale * 20 * u(rng), at.y + scale * 20 * u(rng)};
    }
  }
  return p;
}

TEST(SimplifyRandom, BothFormsStayWithinTolerance) {
  std::mt19937_64 rng(12345);
  PolylineSimplifier ps;
  VectorSimplifier vs;
  Array<Point2d> result;
  for (int round = 0; round < 3000; ++round) {
    // Odd rounds use 0.005, even rounds 0.1, and the polyline is generated at that same scale.
    const double tol = round % 2 ? 0.005 : 0.1;
    const std::vector<Point2d> in = random_polyline(rng, tol);
    const int n = static_cast<int>(in.size());

    ps.simplify(in.data(), n, tol, result, true);
    check_bound(in, std::vector<Point2d>(result.begin(), result.end()), tol);

    // Two rounds in three use a radial eps of a fifth of the tolerance; the third uses
    // kPolylineRadialEps.
    const double eps = round % 3 ? tol * 0.2 : kPolylineRadialEps;
    for (const Thinning how : {Thinning::kDouglasPeucker, Thinning::kSleeve}) {
      std::vector<Point2d> b = in;
      // simplify thins b in place and returns how many points it kept; the resize drops the rest.
      // With tol 0.1 and eps 0.02 the bound is max(0.12, 0.04) = 0.12.
      b.resize(vs.simplify(b.data(), n, eps, tol, how));
      check_bound(in, b, std::max(eps + tol, 2 * eps));
    }
  }
}

// "x,y x,y ..." as support/tagged_records.hpp reads them.
std::vector<Point2d> points(const std::string& field) {
  std::vector<Point2d> out;
  for (const TaggedPoint& p : test::tagged_records(field)) out.push_back({p.x, p.y});
  return out;
}

class SimplifyExact : public test::CaseRows {};

TEST_P(SimplifyExact, KeepsTheListedPoints) {
  // Each row holds the form, the input points and the points expected back.
  const std::string form = row().field(0), input = row().field(1), kept = row().field(2);
  if (form == "lists") {
    TaggedPointList in, out, want;
    for (const TaggedPoint& p : test::tagged_records(input)) in.Add(p);
    for (const TaggedPoint& p : test::tagged_records(kept)) want.Add(p);
    // out holds one record before the call, so a row's expected field states what the call leaves
    // in an output that is not empty.
    out.Add({5, 1, 1});
    simplify_polylines(in, out, 0.005);
    ASSERT_EQ(out.count(), want.count());
    for (int k = 0; k < out.count(); ++k)
      EXPECT_TRUE(out[k].tag == want[k].tag && out[k].x == want[k].x && out[k].y == want[k].y) << k;
    return;
  }
  // The numbers after the form's first space are its parameters: for vector forms eps then
  // tolerance, otherwise the tolerance; at() throws when a row gives too few.
  const std::vector<double> a = test::Nums(form.substr(form.find(' ')));
  std::vector<Point2d> got = points(input);
  const int n = static_cast<int>(got.size());
  // rfind with position 0 tests for a prefix.
  if (form.rfind("vector", 0) == 0) {
    got.resize(VectorSimplifier().simplify(got.data(), n, a.at(0), a.at(1)));
  } else {  // into an output that holds -7,-7 already
    PolylineSimplifier ps;
    // noflags forms give the simplifier an allocator that returns nullptr, so those rows cover a
    // failed flag allocation.
    if (form.rfind("noflags", 0) == 0) ps.setFlagAllocator([](std::int64_t) -> std::int32_t* { return nullptr; });
    Array<Point2d> out;
    out.Add({-7, -7});
    // The last argument is false only for forms beginning with "append".
    ps.simplify(got.data(), n, a.at(0), out, form.rfind("append", 0) != 0);
    got.assign(out.begin(), out.end());
  }
  EXPECT_EQ(xy(got), xy(points(kept)));
}

INSTANTIATE_TEST_SUITE_P(Rows, SimplifyExact, test::RowsOf("simplify.txt"), test::RowName);

// A null input gives a count of 0 even though n is 3.
TEST(VectorSimplifier, NoPointsGiveNone) { EXPECT_EQ(VectorSimplifier().simplify(nullptr, 3, 1, 1), 0); }

}  // namespace
}  // namespace zt
