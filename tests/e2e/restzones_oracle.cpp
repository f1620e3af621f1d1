// Oracle: every level of the stock2.bin that the real program writes against
// the Clipper reference pipeline, on generated pockets with a rectangular
// and a round island, rest material in corners, around an island corner and
// along a wall, over two to five levels; and on parts whose rest material
// carries spikes, there-and-back contours, slivers and touching squares, one
// of whose levels has a finishing wall that crosses itself.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "e2e/clipper_reference.hpp"
#include "e2e/e2e_support.hpp"

namespace zt::e2e {
namespace {

constexpr double kBoundaryDistance = 0.02;
constexpr double kOffsetDistance = 1.0;
constexpr double kMergeRadius = 2.0;

// Runs the program on `levels` and compares every level of its result with
// the reference; the worst boundary distance and the number compared.
void expect_like_reference(const std::vector<RefLevel>& levels, double& worst, int& compared) {
  std::vector<Contour> finishing, rest;
  for (const RefLevel& l : levels) {
    for (const RefPoly& p : l.finishing) finishing.push_back({l.z, p});
    for (const RefPoly& p : l.rest) rest.push_back({l.z, p});
  }
  ProgramRun r;
  r.put("zstock.ok", std::string("1.0\n"));
  r.put("grid.tmp", std::string("0 0\n0 0\n0.1 0\n2 0\n"));
  r.put("contour.bin", records(finishing));
  r.put("stock1.bin", records(rest));
  ASSERT_EQ(r.run(), 0) << r.err;
  ASSERT_FALSE(r.marker_left()) << r.out << r.messages();
  std::vector<Contour> written;
  ASSERT_TRUE(read_result(r.bytes("stock2.bin"), written));
  std::map<float, std::vector<RefPoly>> ours;
  for (const Contour& z : written) ours[z.z].push_back(z.points);

  const auto want = reference_zones(levels, kOffsetDistance, kMergeRadius);
  for (const RefLevel& l : levels) {
    const auto w = want.find(l.z);
    const auto o = ours.find(l.z);
    const bool expected = w != want.end() && !w->second.empty();
    ASSERT_EQ(expected, o != ours.end()) << "level " << l.z;
    if (!expected) continue;
    EXPECT_EQ(o->second.size(), w->second.size()) << "level " << l.z;
    const double d = test::boundary_distance(o->second, w->second);
    EXPECT_LE(d, kBoundaryDistance) << "level " << l.z;
    worst = std::max(worst, d);
    ++compared;
  }
}

// `cases` parts from `generate` run to the end, each level agreeing with the
// reference, at least `minCompared` levels in all.
template <class Generate>
void expect_cases_like_reference(std::uint32_t seed, int cases, int minCompared, Generate generate) {
  std::mt19937 rng(seed);
  double worst = 0;
  int compared = 0;
  for (int k = 0; k < cases; ++k) {
    SCOPED_TRACE("case " + std::to_string(k));
    expect_like_reference(generate(rng), worst, compared);
  }
  EXPECT_GE(compared, minCompared);
  std::printf("%d levels compared; worst boundary distance %.6f\n", compared, worst);
}

TEST(RestzonesOracle, EveryLevelOfTheResultAgreesWithClipper) {
  expect_cases_like_reference(20261206, 20, 41, [](std::mt19937& rng) {
    return pocket_case(rng, {70, 0.55f, 0.5f, 3, true, true});
  });
}

// A pocket [0, w] x [0, h] with a clockwise island on levels 10 to -5. On
// every level some of: a corner triangle with a spike out of its long side;
// a there-and-back contour; two squares sharing an edge and two sharing a
// corner; a sliver 0.0008 wide, which the feed's thinning collapses into a
// there-and-back contour. On level 5 (when `crossing`) the pocket's wall
// overshoots its top left corner, so its contour crosses itself once and
// encloses a small clockwise loop (part of the finishing region, read
// even-odd).
std::vector<RefLevel> degenerate_part(std::mt19937& rng, bool crossing) {
  std::uniform_real_distribution<double> side(80, 110), unit(0, 1);
  const double w = std::round(side(rng)), h = std::round(side(rng));
  const double ix = std::round(w * 0.55), iy = std::round(h * 0.5);
  const RefPoly island = rectangle_poly(ix, iy, ix + 15, iy + 12, true);
  std::vector<RefLevel> levels;
  for (const float z : {10.0f, 5.0f, 0.0f, -5.0f}) {
    RefPoly wall = rectangle_poly(0, 0, w, h);
    if (crossing && z == 5.0f) wall = {{0, 0}, {w, 0}, {w, h}, {-1.5, h + 0.5}, {-0.5, h + 2}, {0, 0}};
    RefLevel l{z, {wall, island}, {}};
    const bool all = z == 5.0f;  // one level carries every kind
    if (all || unit(rng) < 0.6) {
      const double r = 3 + 4 * unit(rng), len = 3 + 2 * unit(rng);
      const double a = std::numbers::pi * (0.25 + 0.2 * (unit(rng) - 0.5));
      const RefPt s{r / 2, r / 2}, tip{s.x + len * std::cos(a), s.y + len * std::sin(a)};
      l.rest.push_back({{0, 0}, {r, 0}, s, tip, s, {0, r}, {0, 0}});
    }
    if (all || unit(rng) < 0.6) {
      const double r = 3 + 4 * unit(rng);
      l.rest.push_back({{0, h}, {0, h - r}, {r, h}, {0, h}});
    }
    if (all || unit(rng) < 0.6) {
      const RefPt a{w * 0.2 + 3 * unit(rng), h * 0.6 + 3 * unit(rng)};
      l.rest.push_back({a, {a.x + 4 + 4 * unit(rng), a.y + 4 * unit(rng) - 2}, a});
    }
    if (all || unit(rng) < 0.6) {
      const double x = std::round(w * 0.3), y = std::round(h * 0.2);
      for (const auto& [dx, dy] : {std::pair(0, 0), std::pair(4, 0), std::pair(20, 0), std::pair(24, 4)})
        l.rest.push_back(rectangle_poly(x + dx, y + dy, x + dx + 4, y + dy + 4));
    }
    if (all || unit(rng) < 0.6) {
      const double x = std::round(w * 0.5), y = std::round(h * 0.8);
      l.rest.push_back({{x, y}, {x + 10, y - 0.0004}, {x + 20, y}, {x + 10, y + 0.0004}, {x, y}});
    }
    levels.push_back(l);
  }
  return levels;
}

TEST(RestzonesOracle, DegenerateRestMaterialAgreesWithClipper) {
  expect_cases_like_reference(1414, 6, 18, [](std::mt19937& rng) { return degenerate_part(rng, false); });
}

// Waits for the Boolean engine: today the crossing wall's level stops the
// run; read even-odd, the intersection must also come out as contours of
// the usual orientation (the final assembly grows them on their right), not
// as one contour through the crossing with its main lobe clockwise.
TEST(RestzonesOracle, ACrossingFinishingWallAgreesWithClipper) {
  expect_cases_like_reference(1414, 6, 18, [](std::mt19937& rng) { return degenerate_part(rng, true); });
}

}  // namespace
}  // namespace zt::e2e
