// Choice between the two roots of a node construction.
//
// Two candidate nodes are compared by a chain of criteria, each a
// non-negative number where smaller is better; a criterion is consulted only
// when the previous ones tie exactly (criteria that are satisfied are exactly
// 0, so exact ties are the common case, not an accident of rounding):
//   C1  extent on the edge: 0 inside (or within kRootExtentBand of it), else
//       the distance to the nearer end;
//   C2  for a segment: how far the candidate's foot lies beyond it;
//   C3  radius band: how far the candidate's clearance lies outside the
//       radii of the edge's end nodes (down to the clearance of the edge's
//       apex where the edge passes it), 0 within kRootExtentBand;
//   C4  0 for the candidate nearer to the deleted end node along the edge
//       (edge_position), then in the plane; 1 for the other.
#pragma once

#include <algorithm>
#include <cmath>

#include "voronoi/detail/node_geometry.hpp"

namespace zt::vd::geo {

// Distances up to this count as 0 in C1 and C3: the rounding of a root that
// coincides with an end node, or with the apex of the edge.
inline constexpr double kRootExtentBand = 1e-11;

// Signed position of end node x along the edge relative to candidate c, as a
// length: cross product along the bisector of two points, across the line of a
// segment for an edge between the segment and one of its own end points, and
// the difference of foot positions along the (lower-indexed) segment otherwise.
double edge_position(const EdgeFrame& e, const EdgeEnd& x, Point2d c);

// edge_position of both end nodes, with what does not depend on the candidate
// worked out once: a construction measures every candidate against both
// ends (C1, C4 and the final check).
class EdgeMeasure {
 public:
  explicit EdgeMeasure(const EdgeFrame& e) : EdgeMeasure(e.left, e.right, e.n1, e.n2) {}
  // The measure of an edge between sites l and r with end nodes n1 and n2.
  EdgeMeasure(const SiteRef& l, const SiteRef& r, const EdgeEnd& n1, const EdgeEnd& n2);
  // edge_position(e, e.n1, c) and edge_position(e, e.n2, c).
  double at_n1(Point2d c) const { return at(x1_, l1_, c); }
  double at_n2(Point2d c) const { return at(x2_, l2_, c); }
  // C1 (extent_on_edge): inline, as every construction measures its
  // candidates with it.
  double extent(Point2d c) const {
    switch (kind_) {
      case kAlong: {
        const double lc = foot(c);
        return span(l1_ - lc, l2_ - lc);
      }
      case kPoints:
        return span(cross(dir_, sub(x1_, c)) / len_, cross(dir_, sub(x2_, c)) / len_);
      case kOwnEnd:
        return span(cross(dir_, sub(x1_, c)), cross(dir_, sub(x2_, c)));
      default:
        return 0.0;  // arcs, outer edges, coincident sites: inside
    }
  }

 private:
  enum Kind : unsigned char { kUnmeasured, kPoints, kOwnEnd, kAlong };
  double foot(Point2d c) const { return (c.x - origin_.x) * dir_.x - (c.y - origin_.y) * dir_.y; }
  double at(Point2d x, double lx, Point2d c) const {
    switch (kind_) {
      case kPoints:
        return cross(dir_, sub(x, c)) / len_;
      case kOwnEnd:
        return cross(dir_, sub(x, c));
      case kAlong:
        return lx - foot(c);
      default:
        return 0.0;
    }
  }
  // How far outside the two end nodes' positions p1 and p2 (relative to the
  // candidate) the candidate lies: 0 between them.
  static double span(double p1, double p2) {
    if (p1 == 0.0 || p2 == 0.0 || (p1 < 0.0) != (p2 < 0.0)) return 0.0;
    return std::min(std::fabs(p1), std::fabs(p2));
  }
  Kind kind_ = kUnmeasured;
  // kPoints: q − p and |q − p|; kOwnEnd: the segment's direction; kAlong:
  // the measuring segment's start point and (b, a), so that the foot
  // position reads as SegSite::lambda does.
  Point2d dir_, origin_;
  double len_ = 0.0;
  Point2d x1_, x2_;         // kPoints, kOwnEnd: where the end nodes are measured
  double l1_ = 0.0, l2_ = 0.0;  // kAlong: foot positions of the end nodes
};

// C1.
double extent_on_edge(const EdgeFrame& e, Point2d c);
// Distance of c to the edge's left site as C3 measures it: Euclidean for a
// point, |D| for a segment.
double left_clearance(const EdgeFrame& e, Point2d c);
// C3.
double radius_band(const EdgeFrame& e, Point2d c);

// The segments whose C2 a chain consults, in order.
struct RootChain {
  const SegSite* c2[3] = {nullptr, nullptr, nullptr};
  int count = 0;
  RootChain& then(const SegSite& s) {
    c2[count++] = &s;
    return *this;
  }
};

// C2 to C4, for two candidates that tie on C1.
bool first_root_wins_tied(const EdgeFrame& e, const EdgeMeasure& m, Point2d n1, Point2d n2, const RootChain& chain);

// True when the first candidate wins; m is e's measure. `extent` receives
// the winner's C1 before the rounding band (m.extent of it), which the check
// of the node reads again. C1 decides nearly always: it is inline, the rest
// is not.
inline bool first_root_wins(const EdgeFrame& e, const EdgeMeasure& m, Point2d n1, Point2d n2, const RootChain& chain,
                            double& extent) {
  const double x1 = m.extent(n1);
  const double x2 = m.extent(n2);
  // A root at an end node lies on the edge, whichever side of that node the
  // rounding puts it: C1 decides only beyond the rounding band.
  const double b1 = x1 <= kRootExtentBand ? 0.0 : x1;
  const double b2 = x2 <= kRootExtentBand ? 0.0 : x2;
  const bool first = b1 < b2 || (!(b2 < b1) && first_root_wins_tied(e, m, n1, n2, chain));
  extent = first ? x1 : x2;
  return first;
}

}  // namespace zt::vd::geo
