// A reference of the program's whole computation built with Clipper, for the
// end-to-end oracle and the benchmark: per level the rest material grown by
// the offset distance (round joins at the same arc tolerance) and cut to the
// finishing region; then from the deepest level up each level's zones grown
// by the merge radius + 0.04, united with those carried from below, and the
// union shrunk by the merge radius. Levels follow the driver's rules: a
// level reaches the zone builder only with more than 4 records. Also the
// generated pockets that the zone builder's and the program's oracles share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <vector>

#include "tests/support/clipper_paths.hpp"

namespace zt::e2e {

namespace cl = ClipperLib;
using test::clip;

inline constexpr double kArcTolerance = 0.005;
inline constexpr double kMergeMargin = 0.04;

using RefPt = test::XY;
using RefPoly = std::vector<RefPt>;  // closed: first point repeated

struct RefLevel {
  float z;
  std::vector<RefPoly> finishing;  // outer counter-clockwise, islands clockwise
  std::vector<RefPoly> rest;       // outer counter-clockwise
};

inline cl::Paths to_paths(const std::vector<RefPoly>& polys) {
  cl::Paths out;
  for (const RefPoly& p : polys) out.push_back(test::to_path(p));
  return out;
}

// Records of a level's range in stock1.bin: its points and the separators
// between its contours.
inline std::size_t level_records(const RefLevel& l) {
  std::size_t n = l.rest.empty() ? 0 : l.rest.size() - 1;
  for (const RefPoly& p : l.rest) n += p.size();
  return n;
}

// A level's own zones: its rest material grown and cut to its finishing region.
inline cl::Paths level_zones(const RefLevel& l, double offsetDistance) {
  const cl::Paths grown = test::round_offset(to_paths(l.rest), offsetDistance, kArcTolerance);
  return clip(to_paths(l.finishing), grown, cl::ctIntersection);
}

// The bottom-up assembly of the zones with a pipeline's own steps:
// level_zones_of(level) gives a level's own zones, offset(paths, delta) grows
// (delta > 0) or shrinks them. Final zones per level z (levels below the
// deepest one with zones absent); a level counts from `minRecords` records on.
template <typename LevelZones, typename Offset>
std::map<float, cl::Paths> assemble_zones(const std::vector<RefLevel>& levels, double mergeRadius,
                                          std::size_t minRecords, LevelZones level_zones_of, Offset offset) {
  std::map<float, cl::Paths> finals;
  cl::Paths carried, last;
  bool any = false;
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    const cl::Paths zones = level_records(*it) >= minRecords ? level_zones_of(*it) : cl::Paths{};
    if (!zones.empty()) {
      carried = clip(carried, offset(zones, mergeRadius + kMergeMargin), cl::ctUnion);
      last = offset(carried, -mergeRadius);
      any = true;
    }
    if (any) finals[it->z] = last;
  }
  return finals;
}

// The reference pipeline's zones; minRecords is the driver's 5 (the zone
// builder, called directly, takes any).
inline std::map<float, cl::Paths> reference_zones(const std::vector<RefLevel>& levels, double offsetDistance,
                                                  double mergeRadius, std::size_t minRecords = 5) {
  return assemble_zones(
      levels, mergeRadius, minRecords, [&](const RefLevel& l) { return level_zones(l, offsetDistance); },
      [](const cl::Paths& in, double delta) { return test::round_offset(in, delta, kArcTolerance); });
}

inline RefPoly rectangle_poly(double x0, double y0, double x1, double y1, bool cw = false) {
  RefPoly p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  if (cw) std::reverse(p.begin(), p.end());
  return p;
}

// The shape of a generated pocket: its smallest side, where its rectangular
// island sits (fractions of the sides), how many levels beyond two it may
// have, and whether it has a round island and material along its top wall.
struct PocketShape {
  float minSide, islandX, islandY;
  int extraLevels;
  bool roundIsland, wallBand;
};

// A pocket [0, w] x [0, h] with its islands, the same on levels 10, 5, 0...,
// and on each level rest material in some of its corners and around the
// island's lower left corner (float coordinates, as the record files hold).
inline std::vector<RefLevel> pocket_case(std::mt19937& rng, const PocketShape& s) {
  std::uniform_real_distribution<float> side(s.minSide, 110), fillet(2, 7), coin(0, 1);
  const float w = std::round(side(rng)), h = std::round(side(rng));
  const float ix = std::round(w * s.islandX), iy = std::round(h * s.islandY);
  std::vector<RefPoly> finishing{rectangle_poly(0, 0, w, h), rectangle_poly(ix, iy, ix + 15, iy + 12, true)};
  if (s.roundIsland) {
    RefPoly boss;  // clockwise, 48 sides
    for (int i = 48; i >= 0; --i) {
      const double a = 2 * std::numbers::pi * (i % 48) / 48;
      boss.push_back({static_cast<float>(w * 0.25f + 8 * std::cos(a)), static_cast<float>(h * 0.3f + 8 * std::sin(a))});
    }
    finishing.push_back(boss);
  }
  std::vector<RefLevel> levels;
  const int count = 2 + static_cast<int>(coin(rng) * static_cast<float>(s.extraLevels + 1));
  for (int k = 0; k < count; ++k) {
    RefLevel level{10.0f - 5.0f * static_cast<float>(k), finishing, {}};
    for (const auto& [cx, cy, sx, sy] : {std::array{0.0f, 0.0f, 1.0f, 1.0f}, std::array{w, 0.0f, -1.0f, 1.0f},
                                         std::array{w, h, -1.0f, -1.0f}, std::array{0.0f, h, 1.0f, -1.0f}}) {
      if (coin(rng) < 0.4f) continue;
      const float r = fillet(rng);
      RefPoly t = {{cx, cy}, {cx + sx * r, cy}, {cx, cy + sy * r}, {cx, cy}};
      if (sx * sy < 0) std::reverse(t.begin(), t.end());
      level.rest.push_back(t);
    }
    if (coin(rng) < 0.5f) {
      const float r = fillet(rng);
      level.rest.push_back({{ix - r, iy - r}, {ix + 4, iy - r}, {ix + 4, iy}, {ix, iy},
                            {ix, iy + 4}, {ix - r, iy + 4}, {ix - r, iy - r}});
    }
    if (s.wallBand && coin(rng) < 0.4f) level.rest.push_back(rectangle_poly(20, h - 0.3f, w - 20, h));
    levels.push_back(level);
  }
  return levels;
}

}  // namespace zt::e2e
