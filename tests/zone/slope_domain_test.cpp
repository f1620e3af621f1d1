// SlopeDomain against a scripted engine: what comes back on failure, the arc
// chords, and the read-out with its running totals and its trace texts. Then
// with the Voronoi engine: the curves at the distance asked for; polylines
// too far apart for their curves to meet are offset as separate groups and
// remembered: the same curves, byte for byte, whether a group is offset with
// others, alone, fresh or remembered, on any thread; inputs a last bit apart
// give the same curves; groups close enough to meet stay one diagram.
#include "zone/slope_domain.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "support/segment_distance.hpp"
#include "zone/offset_engine.hpp"
#include "zone/offset_readout.hpp"
#include "zone_test_support.hpp"

namespace zt::testing {
namespace {

void fill(TaggedPointList& l, const std::vector<std::vector<Point2d>>& polylines) {
  for (const auto& poly : polylines) {
    l.Add(TaggedPoint::separator());
    for (const Point2d& p : poly) l.Add({0, p.x, p.y});
  }
}

// Regression: a bound factor quotient beyond the 32-bit range, or NaN, was
// converted as it came; it gives 1.
TEST(OffsetRequest, BoundFactorOutOfRangeIsOne) {
  EXPECT_EQ(offset_request(1e300, {0, 1, 0, 1}).boundFactor, 1);
  EXPECT_EQ(offset_request(1.0, {0, 0, 0, 0}).boundFactor, 1);
}

// What comes out when nothing can be fed, when the engine fails and when
// it finds no curve: the list emptied, or left as it was on failure.
TEST(SlopeDomainCompute, FailuresAndEmptyResults) {
  FakeEngine engine;
  SlopeDomain domain(1.0, engine);
  TaggedPointList l;
  fill(l, {{{1, 1}}, {{2, 2}, {2.0001, 2.0}}});  // a single point, a polyline below the extent
  EXPECT_EQ(domain.compute(l, 2), 0);
  EXPECT_EQ(l.count(), 0);
  fill(l, {{{0, 0}, {6, 0}, {6, 8}, {0, 0}}});
  for (bool* fails : {&engine.diagramOk, &engine.offsetsOk}) {
    *fails = false;
    EXPECT_EQ(domain.compute(l, fails == &engine.diagramOk ? kSideRight : kSideLeft), -1);
    EXPECT_EQ(l.count(), 5);
    *fails = true;
  }  // no curve: no separator either
  EXPECT_EQ(domain.compute(l, 2), 0);
  EXPECT_EQ(l.count(), 0);
}

// On the Voronoi engine, every curve point lies at the distance asked for
// from the contour, or at a quarter of the contour's diagonal (0.49 / 2) when
// that is smaller, within the arc tolerance.
TEST(SlopeDomainCompute, CurvesLieAtTheDistanceOrAQuarterOfTheDiagonal) {
  voronoi_offset_engine().initialize();
  for (const double diagonal : {10.0, 1.0}) {
    const std::vector<Point2d> box = {{0, 0}, {0.6 * diagonal, 0}, {0.6 * diagonal, 0.8 * diagonal}, {0, 0.8 * diagonal}, {0, 0}};
    TaggedPointList l;
    fill(l, {box});
    ASSERT_EQ(SlopeDomain(1.0).compute(l, kSideRight), 0);
    ASSERT_GT(l.count(), 5);
    for (const TaggedPoint& p : l) {
      if (p.tag == kSeparatorTag) continue;
      double d = INFINITY;
      for (std::size_t i = 0; i + 1 < box.size(); ++i) d = std::min(d, test::segment_distance({p.x, p.y}, box[i], box[i + 1]));
      EXPECT_NEAR(d, std::min(1.0, 0.245 * diagonal), kArcTolerance) << diagonal;
    }
  }
  voronoi_offset_engine().terminate();
}

TEST(ArcApproximation, ChordCountsDirectionsAndDegenerateArcs) {
  FakeEngine engine;
  SlopeDomain domain(1.0, engine);
  TaggedPointList out;
  domain.setOutput(&out);
  domain.approximate_arc({1, 0}, {0, 1}, {0, 0}, true, false, true);
  EXPECT_EQ(out.count(), 7 + 1);
  for (const TaggedPoint& p : out) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);
  out.Clear();
  domain.approximate_arc({1, 0}, {-1, 0}, {0, 0}, true, true, true);
  ASSERT_EQ(out.count(), 1 + 15 + 1);
  EXPECT_GT(out[8].y, 0.9);  // counter-clockwise through the upper half
  out.Clear();
  domain.approximate_arc({1, 0}, {-1, 0}, {0, 0}, false, false, true);
  EXPECT_LT(out[7].y, -0.9);
  // floor(a / (2 acos(1 - 0.005 / r))) chords for r = 3, a = 2, sagitta within 0.005.
  out.Clear();
  domain.approximate_arc({3, 0}, {3 * std::cos(2.0), 3 * std::sin(2.0)}, {0, 0}, true, true, true);
  EXPECT_EQ(out.count(), static_cast<int>(std::floor(1.0 / std::acos(1 - 0.005 / 3))) + 2);
  for (int i = 0; i + 1 < out.count(); ++i) {
    EXPECT_LE(3.0 - std::hypot(0.5 * (out[i].x + out[i + 1].x), 0.5 * (out[i].y + out[i + 1].y)),
              0.005 + 1e-12);
  }
  out.Clear();  // tolerance beyond the radius: the end point only
  domain.approximate_arc({0.004, 0}, {0, 0.004}, {0, 0}, true, false, true);
  EXPECT_EQ(out.count(), 1);
  // Regression: a start point on the centre gave NaN chord points.
  out.Clear();
  domain.approximate_arc({0, 0}, {0, 1}, {0, 0}, true, true, true);
  ASSERT_EQ(out.count(), 2);
  EXPECT_TRUE(std::isfinite(out[0].x) && std::isfinite(out[1].y));
}

TEST(EmitOffsets, KindsCoincidenceCentresRunningTotalsAndTraceTexts) {
  FakeEngine engine;
  engine.scale = 2.0;
  engine.centres[5] = {1.0, 0.0};
  engine.centres[-1] = {3.0, 3.0};
  engine.script = {
      {{0, 7, {0, 0}}, {2, 5, {1, 1}}, {2, 5, {1, 1.0000001}}, {9, 1, {2, 0}}},
      {{6, 0, {3, 4}}, {7, 0, {4, 3}}},
  };
  engine.computeOffsets(2, 0.5, 0.0);
  // The second element's start lies within 1e-6 (internally) of its end:
  // a line; kind 9 writes nothing. The default slots trace each call, with
  // the tags of the engine in use.
  VD_OffsetHandler handler;
  set_offset_engine(&engine);
  ::testing::internal::CaptureStderr();
  emit_offsets(engine, handler);
  set_offset_engine(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            test::read_text(std::string(ZT_TEST_DATA_DIR) + "/emit_offsets.expected"));
  EXPECT_STREQ(site_kind_name(4), "UNKNOWN");
}

// A counter-clockwise wavy ring of n points around (cx, cy), closed.
std::vector<Point2d> ring(double cx, double cy, double r, int n) {
  std::vector<Point2d> p;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * (i % n) / n;
    p.push_back({cx + (r + 0.3 * std::sin(5 * a)) * std::cos(a), cy + (r + 0.3 * std::sin(5 * a)) * std::sin(a)});
  }
  return p;
}

using Bits = std::vector<std::uint64_t>;  // tag, x and y of each point

// The offset curves of `polylines`, computed on a fresh thread with nothing
// remembered, after `before` (other offsets computed first, and remembered).
Bits offset_on_fresh_thread(const std::vector<std::vector<Point2d>>& polylines, double distance, int side,
                            const std::vector<std::vector<std::vector<Point2d>>>& before = {}) {
  forget_offset_groups();
  Bits out;
  std::thread([&] {
    voronoi_offset_engine().initialize();
    for (const auto& b : before) {
      TaggedPointList l;
      fill(l, b);
      SlopeDomain(distance).compute(l, side);
    }
    TaggedPointList l;
    fill(l, polylines);
    EXPECT_EQ(SlopeDomain(distance).compute(l, side), 0);
    for (const TaggedPoint& p : l) {
      out.insert(out.end(), {static_cast<std::uint32_t>(p.tag), std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)});
    }
    voronoi_offset_engine().terminate();
  }).join();
  return out;
}

int curves(const Bits& b) {
  int n = 0;
  for (std::size_t i = 0; i < b.size(); i += 3) n += static_cast<int>(static_cast<std::int32_t>(b[i]) == kSeparatorTag);
  return n - 1;  // one separator leads, one follows each curve
}

// `apart`: the centre distance of the two rings (radius 3); `curves`: of the
// two together; `separate`: offset as two groups.
struct GroupCase {
  const char* name;
  double distance, apart;
  int side, curves;
  bool separate;
};

constexpr GroupCase kCases[] = {
    {"GrownFarApart", 1.0, 20.0, kSideRight, 2, true},
    {"ShrunkFarApart", 1.0, 20.0, kSideLeft, 2, true},
    {"GrownJustApart", 1.0, 8.8, kSideRight, 2, true},  // boxes 2.2 apart
    {"ShrunkInOneGroup", 2.0, 7.0, kSideLeft, 2, false},  // boxes 0.4 apart
    {"GrownMeeting", 1.0, 7.2, kSideRight, 1, false},
    {"GrownMeetingAcrossMoreThanTheDistance", 1.0, 8.0, kSideRight, 1, false},  // rings 1.75 apart
};

TEST(OffsetGroups, GroupsGiveTheSameCurvesTogetherAloneFreshOrRemembered) {
  for (const GroupCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto a = ring(0, 0, 3, 400), b = ring(c.apart, 1, 3, 300), far = ring(-40, 40, 5, 200);
    const Bits together = offset_on_fresh_thread({a, b}, c.distance, c.side);
    EXPECT_EQ(curves(together), c.curves);
    // The same after the thread offset the groups in other company.
    EXPECT_EQ(offset_on_fresh_thread({a, b}, c.distance, c.side, {{a, far}, {far, b}, {b}}), together);
    if (!c.separate) continue;
    // Apart, each ring's curves are its own, in the order of the groups.
    const Bits first = offset_on_fresh_thread({a}, c.distance, c.side);
    Bits second = offset_on_fresh_thread({b}, c.distance, c.side);
    Bits joined = first;
    joined.insert(joined.end(), second.begin() + 3, second.end());  // one separator between
    EXPECT_EQ(joined, together);
  }
}

TEST(OffsetGroups, InputsALastBitApartGiveTheSameCurves) {
  auto a = ring(0, 0, 3, 400);
  const Bits once = offset_on_fresh_thread({a}, 2.0, kSideRight);
  for (Point2d& p : a) p.x = std::nextafter(p.x, 1e9);
  EXPECT_EQ(offset_on_fresh_thread({a}, 2.0, kSideRight), once);
}

}  // namespace
}  // namespace zt::testing
