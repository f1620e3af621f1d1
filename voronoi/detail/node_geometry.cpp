// Plain geometry of the node constructions (see node_geometry.hpp).
#include "voronoi/detail/node_geometry.hpp"

#include <cmath>

namespace zt::vd::geo {

SegSite SegSite::make(std::int32_t index, std::int32_t i1, Point2d p1, std::int32_t i2, Point2d p2) {
  SegSite s;
  s.index = index;
  s.i1 = i1;
  s.i2 = i2;
  s.p1 = p1;
  s.p2 = p2;
  s.len = distance(p1, p2);
  // Unit normal to the left, so D is a signed distance: p1=(0,0), p2=(2,0) gives len 2, (a, b) =
  // (0, 1), c = 0, and D((0, 1)) = 1.
  s.a = -(p2.y - p1.y) / s.len;
  s.b = (p2.x - p1.x) / s.len;
  s.c = -(s.a * p1.x + s.b * p1.y);
  return s;
}

double SegSite::beyond(Point2d q) const {
  // Zero while q's foot lies within [0, len] along the segment, else the overshoot past the nearer
  // end: with len 2, a lambda of 3 gives 1.
  const double l = lambda(q);
  if (l < 0.0) return -l;
  if (l > len) return l - len;
  return 0.0;
}

}  // namespace zt::vd::geo
