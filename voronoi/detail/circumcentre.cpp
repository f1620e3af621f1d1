// Circumcentre of three point sites (see circumcentre.hpp).
#include "voronoi/detail/circumcentre.hpp"

#include <cmath>

#include "voronoi/detail/engine_state.hpp"

namespace zt::vd {

namespace {

void RecordSuspect(std::int32_t a, std::int32_t b) {
  SuspectPair& s = Vd().suspect;
  s = SuspectPair{true, a, PNT, b, PNT};
}

}  // namespace

bool Circumcentre(std::int32_t i, std::int32_t j, std::int32_t k, double& x, double& y, double& r2) {
  // Index order, by three compare-exchanges: the result must not depend on
  // the order of the arguments, and this runs for every new node of the
  // point phase. Selections, not branches: the order of the arguments is
  // as good as random.
  const auto exchange = [](std::int32_t& a, std::int32_t& b) {
    const std::int32_t lo = a < b ? a : b;
    b = a < b ? b : a;
    a = lo;
  };
  exchange(i, j);
  exchange(j, k);
  exchange(i, j);
  if (i == j || j == k) return false;
  const std::int32_t idx[3] = {i, j, k};
  const Engine& g = Vd();
  const PointRecord* p[3] = {&g.points[i], &g.points[j], &g.points[k]};
  if (p[0]->arc >= 0 && p[0]->arc == p[1]->arc && p[1]->arc == p[2]->arc) {
    const ArcRecord& a = g.arcs[p[0]->arc];
    x = a.cx;
    y = a.cy;
    r2 = a.radius * a.radius;
    return true;
  }
  constexpr double kSuspect2 = kSuspectDistance * kSuspectDistance;
  // Squared side lengths, side m opposite vertex m; computed once for the
  // closeness test and the choice of bisectors.
  double side2[3];
  for (int m = 0; m < 3; ++m) {
    const PointRecord& a = *p[(m + 1) % 3];
    const PointRecord& b = *p[(m + 2) % 3];
    side2[m] = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  }
  // Pairs (0,1), (1,2), (2,0) in turn: the first too close is the suspect.
  if (side2[0] <= kSuspect2 || side2[1] <= kSuspect2 || side2[2] <= kSuspect2) [[unlikely]] {
    for (int m = 0; m < 3; ++m) {
      if (side2[(m + 2) % 3] <= kSuspect2) {
        RecordSuspect(idx[m], idx[(m + 1) % 3]);
        return false;
      }
    }
  }
  // Intersect the two bisectors that are furthest from parallel: those of
  // the two sides meeting at the vertex whose angle has the largest sine.
  // Twice the triangle's area is the same cross product at every vertex, so
  // that vertex is the one whose two sides have the smallest product of
  // lengths: the vertex opposite the longest side.
  const bool firstLonger = side2[0] >= side2[1];
  const double longer = firstLonger ? side2[0] : side2[1];
  const int best = longer >= side2[2] ? (firstLonger ? 0 : 1) : 2;
  const PointRecord& a = *p[best];
  const PointRecord& b = *p[best == 2 ? 0 : best + 1];
  const PointRecord& c = *p[best == 0 ? 2 : best - 1];
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
  const double d = 2.0 * (ux * vy - uy * vx);
  if (d == 0.0) return false;  // collinear: no finite centre
  const double u2 = ux * ux + uy * uy, v2 = vx * vx + vy * vy;
  const double ox = (vy * u2 - uy * v2) / d;
  const double oy = (ux * v2 - vx * u2) / d;
  if (!std::isfinite(ox) || !std::isfinite(oy)) return false;
  x = a.x + ox;
  y = a.y + oy;
  r2 = ox * ox + oy * oy;
  return true;
}

}  // namespace zt::vd
