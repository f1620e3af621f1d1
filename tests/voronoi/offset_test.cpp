// Offsets and the offset store: the request cases of data/offsets.txt;
// refusals; random polygons against brute force; broken
// diagrams that must end the request instead of looping; the store written
// to a file.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "support/case_rows.hpp"
#include "offset_check.hpp"
#include "support/scratch_dir.hpp"
#include "voronoi/detail/engine_state.hpp"

namespace zt::test {
namespace {

constexpr double kTol = 1e-9;

// Whether the kinds of c are `pattern` repeated, from some rotation on.
bool KindsFollow(const Curve& c, const std::string& pattern) {
  for (std::size_t r = 0; r < pattern.size(); ++r) {
    bool all = true;
    for (std::size_t k = 0; k < c.elements.size(); ++k) all &= c.elements[k].kind == pattern[(k + r) % pattern.size()] - '0';
    if (all) return true;
  }
  return false;
}

class OffsetCases : public CaseRows {};

TEST_P(OffsetCases, TraceAtTheirDistanceOnTheirSide) {
  const Keys want(row().field(2));
  const Sites in = ParseSites(row().field(0));
  Store(in);
  ASSERT_TRUE(in.segs.empty() ? ComputePoints() : ComputeSegments());
  // Earlier requests of the row, each succeeding, then the one checked.
  std::vector<std::string> request;
  for (const std::string& r : Parts(row().field(1), ';')) {
    if (!request.empty()) { ASSERT_TRUE(VD_ComputeOffsets(std::stoi(request[0]), Num(request[1]), Num(request[2]))); }
    request = Split(r);
  }
  const int side = std::stoi(request.at(0));
  const double maxUser = vd::Vd().maxOffset / vd::Vd().scale, step = Num(request.at(2));
  const double t = Num(request.at(1)) * (request[1].ends_with("max") ? maxUser : 1.0);
  ASSERT_EQ(VD_ComputeOffsets(side, t, step), want.num("ok", 1) != 0);
  if (want.has("api")) {
    EXPECT_EQ(API_ComputeOff(false, nullptr, false, false, t, step, false, false, false), want.num("ok", 1) != 0);
  }
  std::vector<Curve> curves = ReadStore();
  std::erase_if(curves, [&](const Curve& c) { return want.has("below") && c.offset >= want.num("below"); });
  if (want.has("curves")) {
    const std::string n = want.str("curves");
    EXPECT_TRUE(n.ends_with("+") ? curves.size() >= Num(n) : curves.size() == Num(n)) << curves.size();
  }
  const double tol = want.has("reltol") ? want.num("reltol") * Extent(in.pts) : want.num("tol", kTol);
  for (const Curve& c : curves) {
    // A multiple of the step within 1e-9 of a step (and of 1e-9 for steps above 1).
    EXPECT_NEAR(step > 0 ? std::remainder(c.offset - t, step) : 0.0, 0.0, 1e-9 * std::min(step, 1.0)) << c.offset;
    EXPECT_EQ(CheckAtDistance(in, {c}, step > 0 || t == 0 ? c.offset : t, tol), "");
    EXPECT_TRUE(!want.has("elements") || c.elements.size() == want.num("elements")) << c.elements.size();
    EXPECT_TRUE(!want.has("kinds") || KindsFollow(c, want.str("kinds")));
    for (std::size_t k = 0; k < c.elements.size(); ++k) {
      const Element& e = c.elements[k];
      EXPECT_TRUE(e.kind != 2 || !want.has("sweep") || std::fabs(Sweep(c, k) - want.num("sweep")) <= 1e-9) << k;
      EXPECT_TRUE(e.kind != 0 || !want.has("segtag") || VD_GetSegmentTag(e.site) == want.num("segtag")) << k;
    }
  }
  for (const double d : Nums(want.str("at"))) {
    EXPECT_TRUE(std::any_of(curves.begin(), curves.end(), [&](const Curve& c) { return std::fabs(c.offset - d) < 1e-9; }))
        << d;
  }
  EXPECT_TRUE(in.contours.empty() || side == 3 || CheckSide(in.contours, curves, side == 1).empty());
}

INSTANTIATE_TEST_SUITE_P(Data, OffsetCases, RowsOf("offsets.txt"), RowName);

TEST(OffsetRequest, StaleDiagramIsRefusedByTheFacadeAndFatalBelowIt) {
  Store({{0, 0}, {1, 0}});
  for (int side = 0; side <= 3; ++side) EXPECT_FALSE(VD_ComputeOffsets(side, 0.1, 0.0));
  EXPECT_EXIT(API_ComputeOff(false, nullptr, false, false, 0.1, 0.0, false, false, false),
              ::testing::ExitedWithCode(2), "error in API_ComputeOff: VD not known or not up-to-date!");
}

TEST(OffsetReadOut, ResetEmptiesTheStoreAndIndicesOutsideItAreRefused) {
  Store({{0, 0}, {1, 0}, {0, 1}});
  ASSERT_TRUE(ComputePoints());
  ASSERT_TRUE(VD_ComputeOffsets(3, 0.1, 0.0));
  ASSERT_EQ(GetNumOffsetCurves(), 3);
  VD_Reset();
  EXPECT_EQ(GetNumOffsetCurves(), 0);
  double offset = 7, x = 7, y = 7;
  std::int32_t first = 7, last = 7, kind = 7, site = 7, tag = 7;
  EXPECT_FALSE(GetOffsetCurve(0, offset, first, last));
  EXPECT_FALSE(GetOffsetCurve(-1, offset, first, last));
  EXPECT_FALSE(GetOffsetElement(0, kind, site, x, y, tag));
  EXPECT_EQ(first, 7);
  EXPECT_TRUE(PointsCoincide({0, 0}, {1e-6, 0}));
  EXPECT_FALSE(PointsCoincide({0, 0}, {1e-6, 1e-7}));
}

// The edges that a request at distance 1.5 crosses on a diagram of 40
// random points, after one good request.
std::vector<std::int32_t> CrossedEdgesOfAGoodRequest() {
  Store(UniformPoints(40, 5, 10.0));
  EXPECT_TRUE(ComputePoints());
  EXPECT_TRUE(VD_ComputeOffsets(3, 1.5, 0.0));
  EXPECT_GT(GetNumOffsetCurves(), 0);
  const vd::Engine& g = vd::Vd();
  std::vector<std::int32_t> crossed;
  for (std::int32_t e = 4; e < g.edges.count; ++e) {
    const auto& r = g.edges[e];
    const double r1 = g.nodes[r.n1].r, r2 = g.nodes[r.n2].r, t = 1.5 * g.scale;
    if (!r.deleted && std::fmin(r1, r2) <= t && t < std::fmax(r1, r2)) crossed.push_back(e);
  }
  return crossed;
}

// Diagrams whose neighbour fields lead the walk astray end the request
// with failure instead of tracing forever: an edge crossed at this distance
// becomes everybody's neighbour; or every crossed edge but the first (where
// the sweep starts) turns back onto itself, so that the walk comes back to
// an edge it has already crossed.
TEST(TracedOffsets, BrokenDiagramEndsTheRequestWithFailure) {
  std::vector<std::int32_t> crossed = CrossedEdgesOfAGoodRequest();
  ASSERT_FALSE(crossed.empty());
  vd::Engine& g = vd::Vd();
  for (std::int32_t e = 4; e < g.edges.count; ++e) g.edges[e].s_ccw = g.edges[e].e_ccw = crossed[0];
  EXPECT_FALSE(VD_ComputeOffsets(3, 1.5, 0.0));
  crossed = CrossedEdgesOfAGoodRequest();
  const std::int32_t before = GetNumOffsetCurves();
  for (std::size_t i = 1; i < crossed.size(); ++i) vd::Vd().edges[crossed[i]].s_ccw = vd::Vd().edges[crossed[i]].e_ccw = crossed[i];
  EXPECT_FALSE(VD_ComputeOffsets(3, 1.5, 0.0));
  // The failed curve leaves nothing behind; the circles of the request stay.
  std::int32_t kind, site, tag, f, l;
  double x, y, offset;
  for (std::int32_t i = before; i < GetNumOffsetCurves(); ++i) {
    ASSERT_TRUE(GetOffsetCurve(i, offset, f, l));
    EXPECT_TRUE(GetOffsetElement(l, kind, site, x, y, tag));
  }
  EXPECT_FALSE(GetOffsetElement(vd::Vd().offsetElements.count, kind, site, x, y, tag));
}

// Random polygons against brute force, each request checked at its distance
// and, inside or outside of contours alone, on its side: outer contours with
// star-shaped holes, inside, outside and both; loose points inside a pocket
// (their circles on both sides and the curves where circles meet the walls'
// offsets); necks at random places and depths, with distances below, near
// and above half the neck's width.
TEST(PolygonOffsets, RandomPolygonsWithHolesAgainstBruteForce) {
  std::mt19937 rng(11), necks(17);
  std::uniform_real_distribution<double> td(0.5, 12.0), u(-40, 40), ux(-5, 10), uy(0.3, 3.6), ut(0.2, 2.2), uw(0.3, 3);
  for (int trial = 0; trial < 290; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    Sites in;
    const bool loose = trial >= 200 && trial < 230, neck = trial >= 230;
    int side = 1 + trial % 3;
    double t = 0;
    if (neck) {
      const double x = ux(necks), y = uy(necks), w = uw(necks);
      t = ut(necks), side = 1;
      in.AddContour({{-10, 0}, {14, 0}, {14, 4}, {x + w, 4}, {x, y}, {x - w, 4}, {-10, 4}});
    } else {
      for (const Contour& c : PocketWithIslands(rng, loose ? 12 + trial % 30 : 8 + trial % 40, loose ? 0 : trial % 4, 5 + trial % 9))
        in.AddContour(c);
      for (int k = 0; loose && k < 1 + trial % 6; ++k) {
        const double x = u(rng);
        in.Add(x, u(rng));
      }
      t = loose ? 2.0 + trial % 7 * 1.5 : td(rng);
    }
    Store(in);
    ASSERT_TRUE(in.segs.empty() ? ComputePoints() : ComputeSegments());
    ASSERT_TRUE(VD_ComputeOffsets(side, t, 0.0));
    const auto curves = ReadStore();
    ASSERT_TRUE(neck ? t >= 2.0 || !curves.empty() : loose || side == 3 || !curves.empty());
    ASSERT_EQ(CheckAtDistance(in, curves, t, 1e-9 * Extent(in.pts)), "");
    ASSERT_TRUE(side == 3 || in.pts.size() != in.segs.size() || CheckSide(in.contours, curves, side == 1).empty());
  }
}

// A request that asks for a file writes the whole store there.
TEST(PolygonOffsets, RequestedFileHoldsTheStore) {
  Store(ParseSites("poly 0 0 1 0 1 1 0 1"));
  ASSERT_TRUE(ComputeSegments());
  const test::ScratchDir dir;
  ASSERT_TRUE(API_ComputeOff(false, dir.file("o.txt").c_str(), true, false, 0.1, 0.0, false, true, false));
  std::istringstream in(test::read_text(dir.file("o.txt")));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "curve 0.10000000000000001");
  int elements = 0;
  while (std::getline(in, line)) ++elements;
  EXPECT_EQ(elements, 4);
  ASSERT_TRUE(API_ComputeOff(false, dir.file("o.dxf").c_str(), true, true, 0.1, 0.0, false, false, true));
  const std::string all = test::read_text(dir.file("o.dxf"));
  EXPECT_NE(all.find("ARC"), std::string::npos);
  EXPECT_NE(all.find("EOF"), std::string::npos);
  // A file that cannot be written fails the request.
  EXPECT_FALSE(API_ComputeOff(false, "/nonexistent/dir/x.txt", true, false, 0.1, 0.0, false, true, false));
}

}  // namespace
}  // namespace zt::test
