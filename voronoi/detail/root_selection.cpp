// Root selection chains C1-C4 (see root_selection.hpp).
#include "voronoi/detail/root_selection.hpp"

#include <algorithm>
#include <cmath>

namespace zt::vd::geo {
namespace {

bool is_own_end(const SiteRef& seg, const SiteRef& pnt) {
  return seg.kind == kKindSeg && pnt.kind == kKindPnt && seg.seg.has_end(pnt.pnt.index);
}

// The segment whose direction measures positions along an edge between
// sites l and r that are not both points: the lower-numbered of two
// segments, else the one segment; null when neither is a segment.
const SegSite* measuring_segment(const SiteRef& l, const SiteRef& r) {
  if (l.kind == kKindSeg && r.kind == kKindSeg) return l.seg.index <= r.seg.index ? &l.seg : &r.seg;
  if (l.kind == kKindSeg) return &l.seg;
  if (r.kind == kKindSeg) return &r.seg;
  return nullptr;
}

// Compares two criterion values; returns -1 when the first is better, 1 when
// the second is, 0 on an exact tie.
int compare(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

double edge_position(const EdgeFrame& e, const EdgeEnd& x, Point2d c) {
  return EdgeMeasure(e.left, e.right, x, x).at_n1(c);
}

EdgeMeasure::EdgeMeasure(const SiteRef& l, const SiteRef& r, const EdgeEnd& n1, const EdgeEnd& n2) {
  if (l.kind == kKindPnt && r.kind == kKindPnt) {
    const bool lower = l.pnt.index <= r.pnt.index;
    const Point2d p = lower ? l.pnt.p : r.pnt.p;
    const Point2d q = lower ? r.pnt.p : l.pnt.p;
    const double len = distance(p, q);
    if (len == 0.0) return;  // coincident sites: no direction to measure
    kind_ = kPoints;
    dir_ = sub(q, p);
    len_ = len;
    x1_ = n1.p;
    x2_ = n2.p;
  } else if (is_own_end(l, r) || is_own_end(r, l)) {
    const SiteRef& s = l.kind == kKindSeg ? l : r;
    const SiteRef& p = l.kind == kKindSeg ? r : l;
    kind_ = kOwnEnd;
    dir_ = {s.seg.b, -s.seg.a};
    // A node of clearance 0 sits on the end point itself.
    x1_ = n1.r == 0.0 ? p.pnt.p : n1.p;
    x2_ = n2.r == 0.0 ? p.pnt.p : n2.p;
  } else if (const SegSite* s = measuring_segment(l, r)) {
    kind_ = kAlong;
    origin_ = s->p1;
    dir_ = {s->b, s->a};
    l1_ = s->lambda(n1.p);
    l2_ = s->lambda(n2.p);
  }
}

double extent_on_edge(const EdgeFrame& e, Point2d c) { return EdgeMeasure(e).extent(c); }

double left_clearance(const EdgeFrame& e, Point2d c) {
  switch (e.left.kind) {
    case kKindPnt:
      return distance(c, e.left.pnt.p);
    case kKindSeg:
      return std::fabs(e.left.seg.D(c));
    default:
      return std::min(e.n1.r, e.n2.r);
  }
}

namespace {

// The point of least clearance on the bisector of two sites where that lies
// between the sites rather than at infinity: the midpoint of two points, the
// apex of the parabola of a point and a segment not ending at it. False for
// other pairs (the clearance is monotone along their edges).
bool clearance_apex(const EdgeFrame& e, Point2d& apex, double& clearance) {
  const SiteRef& l = e.left;
  const SiteRef& r = e.right;
  if (l.kind == kKindPnt && r.kind == kKindPnt) {
    apex = mul(add(l.pnt.p, r.pnt.p), 0.5);
    clearance = 0.5 * distance(l.pnt.p, r.pnt.p);
    return true;
  }
  if ((l.kind == kKindPnt) == (r.kind == kKindPnt) || is_own_end(l, r) || is_own_end(r, l)) return false;
  const SiteRef& s = l.kind == kKindSeg ? l : r;
  const SiteRef& p = l.kind == kKindSeg ? r : l;
  if (s.kind != kKindSeg) return false;
  const double d = s.seg.D(p.pnt.p);
  apex = sub(p.pnt.p, mul(Point2d{s.seg.a, s.seg.b}, 0.5 * d));
  clearance = 0.5 * std::fabs(d);
  return true;
}

}  // namespace

namespace {

// The low end of the radius band: the smaller end radius, or the apex's
// clearance where the edge passes its apex.
double band_low(const EdgeFrame& e, const EdgeMeasure& m) {
  double r1 = std::min(e.n1.r, e.n2.r);
  // Along an edge that passes its apex the clearance falls below both end
  // radii and rises again: the band reaches down to the apex's clearance.
  Point2d apex;
  double low;
  if (clearance_apex(e, apex, low) && low < r1 && m.extent(apex) == 0.0) r1 = low;
  return r1;
}

double band_distance(const EdgeFrame& e, double r1, Point2d c) {
  const double r2 = std::max(e.n1.r, e.n2.r);
  const double d = left_clearance(e, c);
  if (d < r1) return r1 - d;
  if (d <= r2) return 0.0;
  return d - r2;
}

}  // namespace

double radius_band(const EdgeFrame& e, Point2d c) { return band_distance(e, band_low(e, EdgeMeasure(e)), c); }

bool first_root_wins_tied(const EdgeFrame& e, const EdgeMeasure& m, Point2d n1, Point2d n2, const RootChain& chain) {
  for (int i = 0; i < chain.count; ++i) {
    if (int v = compare(chain.c2[i]->beyond(n1), chain.c2[i]->beyond(n2))) return v < 0;
  }
  // A root at the edge's apex lies within its radius band, whichever side
  // the rounding puts it: C3 too decides only beyond the rounding band.
  const double low = band_low(e, m);  // the same for both roots
  const auto band = [&](Point2d c) {
    const double x = band_distance(e, low, c);
    return x <= kRootExtentBand ? 0.0 : x;
  };
  if (int v = compare(band(n1), band(n2))) return v < 0;
  // C4 by the position along the edge: the conflict meets the edge in one
  // piece from its deleted end, so the root met first from there bounds it.
  // The distance in the plane says otherwise on a parabola that bends back
  // past its apex (a point close to a segment): a root on the far branch
  // may lie nearer the deleted node than the root before the apex, and
  // taking it hands the apex, beside the point, to the new site.
  const bool goneIsN1 = e.n1.deleted;  // as EdgeFrame::gone()
  const auto along = [&](Point2d c) { return std::fabs(goneIsN1 ? m.at_n1(c) : m.at_n2(c)); };
  if (int v = compare(along(n1), along(n2))) return v < 0;
  const Point2d g = e.gone().p;
  return !(norm2(sub(n2, g)) < norm2(sub(n1, g)));
}

}  // namespace zt::vd::geo
