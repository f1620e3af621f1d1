// The two passes shared by both simplifier forms, independent of where the
// points and keep flags are stored.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/points.hpp"

namespace zt::detail {

inline double squared_distance(const Point2d& a, const Point2d& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Squared distances to the segment a-b, its terms formed once per range.
// The searches rank points by the squared distance times `scale` (the
// squared length, 1 for a zero-length segment, which then has only the
// first branch as s = 0): across the segment that is the squared cross
// product, with no division and no foot point.
struct Segment {
  Point2d a, b;
  double dx, dy, len2, scale;
  Segment(const Point2d& from, const Point2d& to)
      : a(from), b(to), dx(to.x - from.x), dy(to.y - from.y), len2(dx * dx + dy * dy),
        scale(len2 > 0.0 ? len2 : 1.0) {}

  double scaled_distance_to(const Point2d& p) const {
    const double px = p.x - a.x, py = p.y - a.y;
    const double s = px * dx + py * dy;
    if (s <= 0.0) return (px * px + py * py) * scale;
    if (s >= len2) return squared_distance(p, b) * scale;
    const double c = px * dy - py * dx;
    return c * c;
  }
};

// Radial pass over points[0..n), n >= 2. `append` adds a point to the run,
// `last` returns the run's last point and `replaceLast` overwrites it. A point
// is kept when it lies strictly farther than rho from the last kept one; the
// last input point always ends the run, replacing a close predecessor.
template <typename Append, typename Last, typename ReplaceLast>
void radial_pass(const Point2d* points, std::int32_t n, double rho, Append append, Last last,
                 ReplaceLast replaceLast) {
  const double rho2 = rho * rho;
  append(points[0]);
  for (std::int32_t i = 1; i + 1 < n; ++i) {
    if (squared_distance(points[i], last()) > rho2) append(points[i]);
  }
  const Point2d& end = points[n - 1];
  if (squared_distance(end, last()) > rho2) {
    append(end);
  } else {
    replaceLast(end);
  }
}

// The farthest of run[lo..hi] (inclusive) from `chord` beyond `best` by a
// plain scan: updates best and farthest as the first index of the largest
// distance strictly above the best on entry. `best` is in the chord's
// scaled units (Segment::scaled_distance_to).
inline void scan_farthest(const Point2d* run, std::int32_t lo, std::int32_t hi, const Segment& chord,
                          double& best, std::int32_t& farthest) {
  for (std::int32_t k = lo; k <= hi; ++k) {
    const double d2 = chord.scaled_distance_to(run[k]);
    if (d2 > best) {
      best = d2;
      farthest = k;
    }
  }
}

// Boxes of consecutive blocks of a run's points, two levels, so that the
// search for a chord's farthest point can pass over blocks that cannot hold
// it: a bound of the distance over a box, widened by a slack that covers
// the rounding of every distance computed on the run, bounds the computed
// distance of every point in the box.
struct BlockBoxes {
  // Points per block and blocks per group.
  static constexpr std::int32_t kBlock = 16;
  static constexpr std::int32_t kGroup = 16;
  // Ranges with fewer inner points than this are scanned plainly.
  static constexpr std::int32_t kMinPruned = 4 * kBlock;
  // Rounding slack of a computed distance, in units of the run's largest
  // coordinate magnitude (about a thousand units in the last place: the
  // distance formula rounds a handful of times).
  static constexpr double kSlackPerMagnitude = 2.5e-13;

  struct Box {
    double xmin, xmax, ymin, ymax;
  };
  std::vector<Box> blocks;
  std::vector<Box> groups;
  double slack = 0.0;

  void build(const Point2d* run, std::int32_t m) {
    const std::int32_t nb = (m + kBlock - 1) / kBlock;
    blocks.resize(static_cast<std::size_t>(nb));
    double magnitude = 0.0;
    for (std::int32_t b = 0; b < nb; ++b) {
      const std::int32_t end = std::min(m, (b + 1) * kBlock);
      Box box{run[b * kBlock].x, run[b * kBlock].x, run[b * kBlock].y, run[b * kBlock].y};
      for (std::int32_t k = b * kBlock + 1; k < end; ++k) {
        box.xmin = std::min(box.xmin, run[k].x);
        box.xmax = std::max(box.xmax, run[k].x);
        box.ymin = std::min(box.ymin, run[k].y);
        box.ymax = std::max(box.ymax, run[k].y);
      }
      blocks[static_cast<std::size_t>(b)] = box;
      magnitude = std::max({magnitude, std::fabs(box.xmin), std::fabs(box.xmax), std::fabs(box.ymin),
                            std::fabs(box.ymax)});
    }
    const std::int32_t ng = (nb + kGroup - 1) / kGroup;
    groups.resize(static_cast<std::size_t>(ng));
    for (std::int32_t g = 0; g < ng; ++g) {
      Box box = blocks[static_cast<std::size_t>(g * kGroup)];
      for (std::int32_t b = g * kGroup + 1; b < std::min(nb, (g + 1) * kGroup); ++b) {
        const Box& o = blocks[static_cast<std::size_t>(b)];
        box.xmin = std::min(box.xmin, o.xmin);
        box.xmax = std::max(box.xmax, o.xmax);
        box.ymin = std::min(box.ymin, o.ymin);
        box.ymax = std::max(box.ymax, o.ymax);
      }
      groups[static_cast<std::size_t>(g)] = box;
    }
    slack = kSlackPerMagnitude * (1.0 + magnitude);
  }

  // Whether no point in `box` can have a computed distance above `best`
  // (squared, in the chord's scaled units).
  // The squared distance to the chord is the squared distance across it
  // plus the squared overshoot along it past an end (over the chord's
  // squared length); over the box each term is largest where its linear
  // part is, which the box's centre and half sizes give at once.
  bool below(const Box& box, const Segment& chord, double best) const {
    const double cx = 0.5 * (box.xmin + box.xmax) - chord.a.x, cy = 0.5 * (box.ymin + box.ymax) - chord.a.y;
    const double hx = 0.5 * (box.xmax - box.xmin), hy = 0.5 * (box.ymax - box.ymin);
    double bound2;
    if (chord.len2 > 0.0) {
      const double adx = std::fabs(chord.dx), ady = std::fabs(chord.dy);
      const double across = std::fabs(cx * chord.dy - cy * chord.dx) + ady * hx + adx * hy;
      const double s = cx * chord.dx + cy * chord.dy, spread = adx * hx + ady * hy;
      const double over = std::max({0.0, spread - s, s + spread - chord.len2});
      bound2 = (across * across + over * over) / chord.len2;
    } else {
      const double ex = std::fabs(cx) + hx, ey = std::fabs(cy) + hy;
      bound2 = ex * ex + ey * ey;
    }
    const double bound = std::sqrt(bound2) + slack;
    return bound * bound * chord.scale < best;
  }
};

// What scan_farthest finds on run[lo..hi], passing over the blocks whose
// boxes prove they hold no point above the best so far. A probe in the
// middle of the range first raises the best (on a smooth curve the farthest
// point is near it); a later point of the same distance as the probe but a
// lower index takes its place, so the answer is the plain scan's.
inline void pruned_farthest(const Point2d* run, std::int32_t lo, std::int32_t hi, const Segment& chord,
                            const BlockBoxes& boxes, double& best, std::int32_t& farthest) {
  constexpr std::int32_t B = BlockBoxes::kBlock;
  constexpr std::int32_t G = BlockBoxes::kBlock * BlockBoxes::kGroup;
  const std::int32_t probe = lo + (hi - lo) / 2;
  const double dp = chord.scaled_distance_to(run[probe]);
  std::int32_t probed = -1;
  if (dp > best) {
    best = dp;
    probed = probe;
  }
  // Updates as the plain scan would, the probe counted at its own index.
  auto visit = [&](std::int32_t from, std::int32_t to) {
    for (std::int32_t k = from; k <= to; ++k) {
      const double d2 = chord.scaled_distance_to(run[k]);
      if (d2 > best || (d2 == best && probed >= 0 && k <= probed)) {
        best = d2;
        farthest = k;
        probed = -1;
      }
    }
  };
  // A box bounds every point of its block or group, so it also bounds the
  // part of one that the range cuts off at either end.
  for (std::int32_t g = lo / G; g <= hi / G; ++g) {
    if (boxes.below(boxes.groups[static_cast<std::size_t>(g)], chord, best)) continue;
    for (std::int32_t b = std::max(lo, g * G) / B; b <= std::min(hi, g * G + G - 1) / B; ++b) {
      if (!boxes.below(boxes.blocks[static_cast<std::size_t>(b)], chord, best)) {
        visit(std::max(lo, b * B), std::min(hi, b * B + B - 1));
      }
    }
  }
  // The probe itself stayed the farthest: no point before it reached its
  // distance, and points after it only replace it when farther.
  if (probed >= 0) farthest = probed;
}

// Iterative Douglas-Peucker over run[0..m), m >= 2. The caller has cleared
// every flag; `mark(k)` flags point k. A range keeps its farthest point when
// that lies strictly beyond tau (tau2 = tau squared); of equal maxima the
// first index wins. Long ranges search through `boxes` (built here), with
// the result of the plain scan.
template <typename Mark>
void douglas_peucker(const Point2d* run, std::int32_t m, double tau2, Mark mark,
                     std::vector<std::pair<std::int32_t, std::int32_t>>& stack, BlockBoxes& boxes) {
  mark(0);
  mark(m - 1);
  stack.clear();
  stack.emplace_back(0, m - 1);
  const bool pruning = m - 2 >= BlockBoxes::kMinPruned;
  if (pruning) boxes.build(run, m);
  while (!stack.empty()) {
    const auto [i, j] = stack.back();
    stack.pop_back();
    const Segment chord(run[i], run[j]);
    double largest = tau2 * chord.scale;
    std::int32_t farthest = -1;
    if (pruning && j - i - 1 >= BlockBoxes::kMinPruned) {
      pruned_farthest(run, i + 1, j - 1, chord, boxes, largest, farthest);
#ifndef NDEBUG
      double plain = tau2 * chord.scale;
      std::int32_t plainFarthest = -1;
      scan_farthest(run, i + 1, j - 1, chord, plain, plainFarthest);
      assert(plainFarthest == farthest && "the pruned search finds what the plain scan finds");
#endif
    } else {
      scan_farthest(run, i + 1, j - 1, chord, largest, farthest);
    }
    if (farthest >= 0) {
      mark(farthest);
      if (farthest - i > 1) stack.emplace_back(i, farthest);
      if (j - farthest > 1) stack.emplace_back(farthest, j);
    }
  }
}

// Greedy sleeve thinning of run[0..m), m >= 2: from each kept point (the
// anchor) the chord runs on to the last point such that every point between
// lies within tau of it; mark(k) flags the kept points, 0 and m - 1 always.
// A point between lies within tau of the chord when the chord's direction
// lies in its cone (the directions from the anchor that pass within tau of
// it) and the chord is at least as long as the point's distance from the
// anchor (so the point projects onto the chord, not past its end; the cone
// is less than a right angle wide on either side, so not before its start
// either). The cones are kept as their intersection, bounded by two
// directions; every point taken lies in it, so it is never empty and never
// wider than two right angles. One pass, a square root per point.
template <typename Mark>
void sleeve(const Point2d* run, std::int32_t m, double tau, Mark mark) {
  const double tau2 = tau * tau;
  mark(0);
  std::int32_t anchor = 0;
  bool bounded = false;
  double lx = 0, ly = 0, rx = 0, ry = 0;  // the cone's counter-clockwise and clockwise bounds
  double reach2 = 0.0;                    // the farthest point since the anchor, squared
  for (std::int32_t j = 1; j < m; ++j) {
    const double vx = run[j].x - run[anchor].x, vy = run[j].y - run[anchor].y, r2 = vx * vx + vy * vy;
    const bool fits = r2 >= reach2 && (!bounded || (rx * vy - ry * vx >= 0.0 && vx * ly - vy * lx >= 0.0));
    if (!fits) {
      // The point before ends the chord and anchors the next, which the
      // point then fits.
      anchor = j - 1;
      mark(anchor);
      bounded = false;
      reach2 = 0.0;
      --j;
      continue;
    }
    reach2 = r2;
    if (r2 <= tau2) continue;  // within tau of every chord from the anchor
    // Its cone's bounds: the direction turned by asin(tau / r) either way
    // (both scaled by r).
    const double c = std::sqrt(r2 - tau2);
    const double clx = vx * c - vy * tau, cly = vx * tau + vy * c;
    const double crx = vx * c + vy * tau, cry = vy * c - vx * tau;
    if (!bounded || lx * cly - ly * clx < 0.0) lx = clx, ly = cly;
    if (!bounded || rx * cry - ry * crx > 0.0) rx = crx, ry = cry;
    bounded = true;
  }
  mark(m - 1);
}

}  // namespace zt::detail
