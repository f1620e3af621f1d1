// Oracle: our diagrams of integer point sets and of integer, non-crossing
// polygons against Boost.Polygon's Voronoi diagrams. Every Boost vertex
// inside the corner box whose circle holds no corner point (so that it is a
// vertex of our diagram too) must match one of our nodes within 1e-9 of the
// extent; every proper node of ours must match a Boost vertex: for points,
// a node between three caller points (nodes of cocircular groups may
// coincide); for polygons, a node with three incident edges and no corner
// site.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vd_test_util.hpp"

namespace zt::test {
namespace {

// ---- Matching our nodes against their vertices: the corner points of our
// diagram (a vertex whose circle holds one is no vertex of ours), our nodes,
// and the search both ways within a tolerance.

void SortByX(std::vector<Pt>& v) {
  std::sort(v.begin(), v.end(), [](Pt a, Pt b) { return a.x < b.x; });
}

// Whether some point of `b` (sorted by x) lies within tol of p.
bool Near(const std::vector<Pt>& b, Pt p, double tol) {
  auto it = std::lower_bound(b.begin(), b.end(), p.x - tol, [](const Pt& q, double v) { return q.x < v; });
  for (; it != b.end() && it->x <= p.x + tol; ++it)
    if (std::fabs(it->y - p.y) <= tol) return true;
  return false;
}

// Our live nodes past the four corner nodes: all of them (sorted by x), and
// the proper ones, which touch no edge that `cornerEdge` names and, when
// asked, are no degree-2 nodes.
struct OurNodes {
  std::vector<Pt> all, proper;
};

template <class CornerEdge>
OurNodes CollectNodes(CornerEdge cornerEdge, bool skipDegree2) {
  std::vector<char> real(VD_GetNodeCount(), 1);
  for (std::int32_t e = 0; e < VD_GetEdgeCount(); ++e) {
    const VD_EdgeInfo info = VD_GetEdge(e);
    if (info.live && cornerEdge(info)) real[info.n1] = real[info.n2] = 0;
  }
  OurNodes out;
  for (std::int32_t n = 4; n < VD_GetNodeCount(); ++n) {
    const VD_NodeInfo info = VD_GetNode(n);
    if (!info.live) continue;
    out.all.push_back({info.x, info.y});
    if (real[n] && !(skipDegree2 && info.degree2)) out.proper.push_back({info.x, info.y});
  }
  SortByX(out.all);
  return out;
}

// What a match looked at (vertices of theirs checked and skipped, nodes of
// ours checked), and "" or the first point that failed.
struct Match {
  int theirsChecked = 0, oursChecked = 0, skipped = 0;
  std::string error;
};

// Every vertex of `diagram` inside the corner box whose circle (of the radius
// `clearance(vertex, p)`) holds no corner point must be one of our nodes
// within tol; then every proper node of ours must be one of the vertices.
template <class Diagram, class Clearance>
Match MatchBothWays(const Diagram& diagram, Clearance clearance, const OurNodes& nodes, double tol) {
  // The four corner points of the computed diagram, in user coordinates,
  // and their box.
  const vd::Engine& g = vd::Vd();
  std::vector<Pt> corners;
  for (std::int32_t i : {0, 1, g.points.count - 2, g.points.count - 1})
    corners.push_back({vd::ToUserX(g.points[i].x), vd::ToUserY(g.points[i].y)});
  const auto [xs, xl] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
  const auto [ys, yl] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
  const auto text = [](Pt p) { return std::to_string(p.x) + ", " + std::to_string(p.y); };
  Match m;
  std::vector<Pt> theirs;
  for (const auto& v : diagram.vertices()) {
    const Pt p{v.x(), v.y()};
    theirs.push_back(p);
    if (p.x < xs || p.x > xl || p.y < ys || p.y > yl) continue;
    const double r = clearance(v, p);
    if (std::any_of(corners.begin(), corners.end(), [&](Pt c) { return std::hypot(p.x - c.x, p.y - c.y) < r; })) {
      ++m.skipped;
      continue;
    }
    ++m.theirsChecked;
    if (!Near(nodes.all, p, tol)) return m.error = "boost vertex " + text(p) + " has no node", m;
  }
  SortByX(theirs);
  for (const Pt& p : nodes.proper) {
    ++m.oursChecked;
    if (!Near(theirs, p, tol)) return m.error = "node " + text(p) + " is no boost vertex", m;
  }
  return m;
}

// ---- The oracle cases.

using BPoint = boost::polygon::point_data<int>;
using LPoint = boost::polygon::point_data<long long>;
using BSegment = boost::polygon::segment_data<long long>;

// The integer points of a text of ParseSites.
Match CompareSites(const std::string& text) {
  const std::vector<Pt> pts = ParseSites(text).pts;
  std::vector<BPoint> input;
  for (const Pt& p : pts) input.emplace_back(int(p.x), int(p.y));
  Store(pts);
  if (!ComputePoints()) return {0, 0, 0, "not computed"};
  if (std::string e = FinalCheck(pts.size() < 3000); !e.empty()) return {0, 0, 0, "checker: " + e};
  // Our nodes whose sites are all caller points.
  const OurNodes nodes = CollectNodes(
      [](const VD_EdgeInfo& info) {
        return info.ltype != 2 || info.rtype != 2 || VD_GetPointTag(info.lft) < 0 || VD_GetPointTag(info.rgt) < 0;
      },
      false);
  boost::polygon::voronoi_diagram<double> bd;
  boost::polygon::construct_voronoi(input.begin(), input.end(), &bd);
  // The circle of a vertex: through the site of one of its cells.
  const auto clearance = [&](const auto& v, Pt p) {
    const BPoint& s = input[v.incident_edge()->cell()->source_index()];
    return std::hypot(p.x - s.x(), p.y - s.y());
  };
  return MatchBothWays(bd, clearance, nodes, 1e-9 * std::max(Extent(pts), 1.0));
}

// Random integer points in small ranges (duplicates and cocircular points)
// and large ones.
TEST(BoostOracle, RandomIntegerPoints) {
  int checked = 0, skipped = 0;
  for (int round = 0; round < 60; ++round) {
    const int range = round % 3 == 0 ? 60 : 200000;
    const Match o = CompareSites("dice " + std::to_string(3 + round * 25) + " " + std::to_string(42 + round) + " " + std::to_string(range));
    ASSERT_EQ(o.error, "") << "round " << round;
    checked += o.theirsChecked;
    skipped += o.skipped;
  }
  EXPECT_GT(checked, 10000);
  // Vertices hidden by a corner point are rare: only far out, beyond the hull.
  EXPECT_LT(skipped, checked / 100);
}

TEST(BoostOracle, IntegerLatticeIsCocircularEverywhereAndCollinearPoints) {
  const Match o = CompareSites("lattice 35 7");
  EXPECT_EQ(o.error, "");
  EXPECT_GT(o.theirsChecked, 1000);
  // One point off the line gives vertices between real points.
  EXPECT_EQ(CompareSites("collinear 500 3; points 0 1").error, "");
}

// Nearest points by walks through the diagram (the partly sorted order), and
// by the quadtree (a random order).
TEST(BoostOracle, ClusteredIntegerPoints) {
  for (const bool presorted : {true, false}) {
    vd::Vd().presortPointOrder = presorted;
    const Match o = CompareSites("blocks 9000 5 80");
    vd::Vd().presortPointOrder = true;
    EXPECT_EQ(o.error, "") << presorted;
    EXPECT_EQ(vd::Vd().usedQuadtree, !presorted);
    EXPECT_GT(o.oursChecked, 5000);
  }
}

// The contours, their coordinates rounded to integers after scaling, as our
// sites and as Boost segments.
Match ComparePolygons(std::vector<Contour> contours, double scale) {
  std::vector<Pt> pts;
  std::vector<BSegment> segs;
  for (Contour& c : contours) {
    for (Pt& p : c) p = {std::round(p.x * scale), std::round(p.y * scale)};
    for (std::size_t i = 0; i < c.size(); ++i) {
      const Pt& q = c[(i + 1) % c.size()];
      segs.emplace_back(LPoint(std::llround(c[i].x), std::llround(c[i].y)), LPoint(std::llround(q.x), std::llround(q.y)));
    }
    pts.insert(pts.end(), c.begin(), c.end());
  }
  Sites sites;
  for (const Contour& c : contours) sites.AddContour(c);
  Store(sites);
  if (!ComputeSegments()) return {0, 0, 0, "not computed"};
  if (VD_GetRestartCount() != 0 || VD_InRecoveryMode()) return {0, 0, 0, "restart or recovery on clean input"};
  // Proper nodes of ours: degree 3 and no corner site around.
  const auto corner = [](std::int32_t site, std::int32_t kind) {
    return kind == 8 || (kind == 2 && VD_GetPointTag(site) < 0);
  };
  const OurNodes nodes = CollectNodes(
      [&](const VD_EdgeInfo& info) { return corner(info.lft, info.ltype) || corner(info.rgt, info.rtype); }, true);
  boost::polygon::voronoi_diagram<double> bd;
  boost::polygon::construct_voronoi(segs.begin(), segs.end(), &bd);
  // Clearance: distance to the site of one incident cell.
  const auto clearance = [&](const auto& v, Pt p) {
    const auto* cell = v.incident_edge()->cell();
    const BSegment& s = segs[cell->source_index()];
    if (cell->contains_point()) {
      const LPoint q = cell->source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT ? s.low() : s.high();
      return std::hypot(p.x - double(q.x()), p.y - double(q.y()));
    }
    const double ax = double(s.low().x()), ay = double(s.low().y()), bx = double(s.high().x()), by = double(s.high().y());
    return std::fabs((bx - ax) * (p.y - ay) - (by - ay) * (p.x - ax)) / std::hypot(bx - ax, by - ay);
  };
  return MatchBothWays(bd, clearance, nodes, 1e-9 * std::max(Extent(pts), 1.0));
}

// Star polygons of 4 to 511 corners at two scales, and pockets with islands
// (simple by construction, with wide gaps, so rounding keeps them simple).
TEST(BoostSegmentOracle, IntegerStarPolygonsAndPocketsWithIslands) {
  std::mt19937 rng(7);
  int checked = 0;
  for (int round = 0; round < 48; ++round) {
    const double scale = round % 2 ? 1e6 : 1e4;
    const Match o = round < 40 ? ComparePolygons({Star(rng, 0, 0, 0.4, 1, 4 + round * 13)}, scale)
                               : ComparePolygons(PocketWithIslands(rng, 60, round % 4, 7), scale / 100);
    ASSERT_EQ(o.error, "") << "round " << round;
    checked += o.theirsChecked;
  }
  EXPECT_GT(checked, 6000);
}

TEST(BoostSegmentOracle, AxisAlignedStaircase) {
  const Match o = ComparePolygons(ParseSites("staircase 30 30000").contours, 1);
  EXPECT_EQ(o.error, "");
  EXPECT_GT(o.theirsChecked, 100);
}

}  // namespace
}  // namespace zt::test
