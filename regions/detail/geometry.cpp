// Segment intersection and ray crossing, as the overlay uses them.
#include "regions/detail/geometry.hpp"

#include <cassert>
#include <cmath>
#include <utility>

namespace zt::detail {
namespace {

bool near(const Point2d& a, const Point2d& b, double eps) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < eps * eps;
}

bool same_strict_side(double d0, double d1) { return (d0 < 0 && d1 < 0) || (d0 > 0 && d1 > 0); }

// The point at s along P0-P1 (d = P1 - P0): P1 itself at s = 1, where
// P0 + d can miss it by a rounding. A point that near P1 is looked up among
// the vertices, and where another vertex lies within the tolerance of P1 the
// lookup may return that one, which then cuts the edge as if it lay inside
// it although it lies beyond its end: the piece folds back onto P1 and
// crosses its neighbour there unseen.
Point2d point_along(const Point2d& p0, const Point2d& p1, double dx, double dy, double s) {
  if (s == 1.0) return p1;
  return {p0.x + s * dx, p0.y + s * dy};
}

// An end X of the second segment lies on the first line: it is the meeting
// point when it is (near) an end of the first segment or between them.
int end_on_first_line(const Point2d& x, double tX, const Point2d& p0, const Point2d& p1, Point2d& r1,
                      double eps) {
  if (near(x, p0, eps)) {
    r1 = p0;
  } else if (near(x, p1, eps)) {
    r1 = p1;
  } else if (tX >= 0.0 && tX <= 1.0) {
    r1 = x;
  } else {
    return kRetryReversed;
  }
  return 1;
}

// Identical segments (the same two ends, in either direction) are taken as
// collinear without the four distances to the other line when every
// coordinate difference is at most kIdenticalSpan: those distances are then
// below 2^-50 (rounding only), so with eps at least kIdenticalMinEps the
// collinear branch is taken anyway, and the overlap is the whole segment.
inline constexpr double kIdenticalSpan = 1.0;
inline constexpr double kIdenticalMinEps = 0x1p-48;

bool same_point(const Point2d& a, const Point2d& b) { return a.x == b.x && a.y == b.y; }

// The collinear branch's result for identical segments, computed as it
// computes it (so the points are the same to the last bit); false when the
// shortcut does not apply.
bool identical_overlap(const Point2d& p0, const Point2d& p1, const Point2d& q0, const Point2d& q1, Point2d& r1,
                       Point2d& r2, SegmentDirection& dirA, SegmentDirection& dirB, double eps) {
  if (!(eps >= kIdenticalMinEps)) return false;
  if (!((same_point(p0, q0) && same_point(p1, q1)) || (same_point(p0, q1) && same_point(p1, q0)))) return false;
  const double dAx = p1.x - p0.x, dAy = p1.y - p0.y;
  if (!(std::fabs(dAx) <= kIdenticalSpan && std::fabs(dAy) <= kIdenticalSpan)) return false;
  const double lA = std::sqrt(dAx * dAx + dAy * dAy);
  dirA = {dAx, dAy, lA};
  dirB = {q1.x - q0.x, q1.y - q0.y, lA};  // the same squares, so the same length
  // The overlap's low end is P0 (t 0), its high end P1 (t 1, or 0 when
  // within eps of P0).
  const double b = near(p1, p0, eps) ? 0.0 : 1.0;
  r1 = point_along(p0, p1, dAx, dAy, 0.0);
  r2 = point_along(p0, p1, dAx, dAy, b);
  return true;
}

}  // namespace

int segment_intersection(const Point2d& p0, const Point2d& p1, const Point2d& q0, const Point2d& q1,
                         Point2d& r1, Point2d& r2, SegmentDirection& dirA, SegmentDirection& dirB,
                         double eps) {
  if (identical_overlap(p0, p1, q0, q1, r1, r2, dirA, dirB, eps)) {
#ifndef NDEBUG
    Point2d s1, s2;
    SegmentDirection a, b;
    assert(general_intersection(p0, p1, q0, q1, s1, s2, a, b, eps) == 2 && same_point(s1, r1) &&
           same_point(s2, r2) && a.dx == dirA.dx && a.dy == dirA.dy && a.length == dirA.length &&
           b.dx == dirB.dx && b.dy == dirB.dy && b.length == dirB.length);
#endif
    return 2;
  }
  return general_intersection(p0, p1, q0, q1, r1, r2, dirA, dirB, eps);
}

int general_intersection(const Point2d& p0, const Point2d& p1, const Point2d& q0, const Point2d& q1,
                         Point2d& r1, Point2d& r2, SegmentDirection& dirA, SegmentDirection& dirB,
                         double eps) {
  const double dAx = p1.x - p0.x, dAy = p1.y - p0.y;
  const double dBx = q1.x - q0.x, dBy = q1.y - q0.y;
  const double lA = std::sqrt(dAx * dAx + dAy * dAy);
  const double lB = std::sqrt(dBx * dBx + dBy * dBy);
  dirA = {dAx, dAy, lA};
  dirB = {dBx, dBy, lB};
  const double uAx = dAx / lA, uAy = dAy / lA;
  const double uBx = dBx / lB, uBy = dBy / lB;

  const double dP0 = uBx * (p0.y - q0.y) - uBy * (p0.x - q0.x);
  const double dP1 = uBx * (p1.y - q0.y) - uBy * (p1.x - q0.x);
  const double dQ0 = uAx * (q0.y - p0.y) - uAy * (q0.x - p0.x);
  const double dQ1 = uAx * (q1.y - p0.y) - uAy * (q1.x - p0.x);

  auto tOnA = [&](const Point2d& x) { return ((x.x - p0.x) * uAx + (x.y - p0.y) * uAy) / lA; };
  auto sOnB = [&](const Point2d& x) { return ((x.x - q0.x) * uBx + (x.y - q0.y) * uBy) / lB; };

  const bool q0On = std::fabs(dQ0) < eps;
  const bool q1On = std::fabs(dQ1) < eps;
  if (q0On && q1On && std::fabs(dP0) < eps && std::fabs(dP1) < eps) {
    // Collinear: the overlap of the second segment's span with [0, 1] on the first.
    double t0 = tOnA(q0), t1 = tOnA(q1);
    Point2d low = q0, high = q1;
    if (t0 > t1) {
      std::swap(t0, t1);
      std::swap(low, high);
    }
    if (near(low, p0, eps)) {
      t0 = 0.0;
    } else if (near(low, p1, eps)) {
      t0 = 1.0;
    }
    if (near(high, p0, eps)) {
      t1 = 0.0;
    } else if (near(high, p1, eps)) {
      t1 = 1.0;
    } else if (t1 < 0.0) {
      return 0;
    }
    if (t0 > 1.0) return 0;
    const double a = t0 > 0.0 ? t0 : 0.0;
    const double b = t1 < 1.0 ? t1 : 1.0;
    // An end of the overlap inside the first segment is an end of the second
    // itself (within eps of the first's line), as where the segments only
    // touch (end_on_first_line): its foot on the first's line can lie the
    // tolerance from it after rounding, and would become a vertex of its own
    // beside it that takes its place on the first edge.
    r1 = t0 > 0.0 && t0 < 1.0 ? low : point_along(p0, p1, dAx, dAy, a);
    r2 = t1 > 0.0 && t1 < 1.0 ? high : point_along(p0, p1, dAx, dAy, b);
    return 2;
  }
  if (q0On) return end_on_first_line(q0, tOnA(q0), p0, p1, r1, eps);
  if (!q1On) {
    if (same_strict_side(dQ0, dQ1)) return 0;
    if (std::fabs(dP0) < eps) {
      const double s = sOnB(p0);
      if (!(s >= 0.0 && s <= 1.0)) return 0;
      r1 = p0;
      return 1;
    }
    if (std::fabs(dP1) < eps) {
      const double s = sOnB(p1);
      if (!(s >= 0.0 && s <= 1.0)) return 0;
      r1 = p1;
      return 1;
    }
    if (same_strict_side(dP0, dP1)) return 0;
    // A proper crossing. For nearly parallel edges the quotient is
    // ill-conditioned; it is held to the first segment so the point found is
    // never off both edges.
    double s = ((q0.x - p0.x) * dBy - dBx * (q0.y - p0.y)) / (dAx * dBy - dBx * dAy);
    if (!(s >= 0.0)) s = 0.0;  // also catches NaN
    if (s > 1.0) s = 1.0;
    r1 = point_along(p0, p1, dAx, dAy, s);
    return 1;
  }
  return end_on_first_line(q1, tOnA(q1), p0, p1, r1, eps);
}

int ray_crossing(double px, double py, double ax, double ay, double bx, double by, double eps) {
  double lowX = ax, lowY = ay, highX = bx, highY = by;
  if (!(by > ay)) {
    lowX = bx, lowY = by, highX = ax, highY = ay;
  }
  // An end less than eps from the line lies just above it, where it is (at
  // eps or more a vertex is neither merged nor put on an edge, so the ray
  // takes it where it is too): the
  // segment then meets the line at that end. Lifting the end by eps instead
  // would move the meeting point along a shallow segment by eps over its
  // slope, past a vertex of the star the ray starts from (a sliver's end a
  // few eps beside it) and so misread the status there.
  if (std::fabs(lowY - py) < eps || !(py > lowY)) return 0;
  if (std::fabs(highY - py) < eps) return highX > px || (highX == px && lowX > px) ? 1 : 0;
  if (highY > py && (py - lowY) / (highY - lowY) * (highX - lowX) > px - lowX) return 1;
  return 0;
}

}  // namespace zt::detail
