// The point phase beyond the rows of data/point_sets.txt: the nearest-point
// search (grid and quadtree) against brute force, exactly, with ties and
// coincident queries; looking ahead (draws, searches, prefetch walks) leaves
// the diagram of one draw at a time: zonetool voronoi prints, byte for byte,
// the diagram whose digest was taken from that engine (retaken only when
// repairs came to mend every pair in one restart and large sets went over
// to a partly sorted order, which renumbers the records); the generator of
// the random order gives a plain generator's sequence however it is peeked
// at and given back.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <numeric>

#include "support/scratch_dir.hpp"
#include "support/subprocess.hpp"
#include "vd_test_util.hpp"
#include "voronoi/detail/nearest_search.hpp"

namespace zt::test {
namespace {

struct SearchRun {
  int lookups = 0;
  int ties = 0;        // lookups with more than one point at the least distance
  int coincident = 0;  // lookups that found an entered point at the query
};

// Enters the engine points 2.. in a shuffled order through the search and
// checks every answer; returns what was seen.
SearchRun SearchAll(const std::vector<Pt>& pts, std::uint32_t seed) {
  Store(pts);
  vd::Engine& g = vd::Vd();
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Pt& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  g.usedQuadtree = false;
  vd::BuildNearestSearch(g.points.count, x0, y0, x1, y1);
  std::vector<std::int32_t> order(pts.size());
  std::iota(order.begin(), order.end(), 2);
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  vd::InsertNearest(order[0]);
  std::vector<std::int32_t> entered{order[0]};
  SearchRun run;
  for (std::size_t k = 1; k < order.size(); ++k) {
    const std::int32_t p = order[k];
    const vd::PointRecord& q = g.points[p];
    double least = std::numeric_limits<double>::infinity();
    std::int32_t lowest = -1;
    int atLeast = 0;
    for (const std::int32_t e : entered) {
      const double dx = g.points[e].x - q.x, dy = g.points[e].y - q.y;
      const double d2 = dx * dx + dy * dy;
      if (d2 < least) least = d2, lowest = e, atLeast = 1;
      else if (d2 == least) lowest = std::min(lowest, e), ++atLeast;
    }
    const vd::Nearest found = vd::FindAndInsertNearest(p);
    ++run.lookups;
    EXPECT_EQ(found.dist2, least) << "lookup " << k;
    if (g.usedQuadtree) {
      EXPECT_EQ(found.point, lowest) << "lookup " << k << ", " << atLeast << " at the least distance";
    }
    if (found.dist2 != least) break;
    run.ties += atLeast > 1;
    if (least <= vd::kCoincidentDist2) ++run.coincident;
    else entered.push_back(p);
  }
  vd::ReleaseNearestSearch();
  return run;
}

// The quadtree's answers are exact and ties go to the lowest index; the
// grid's answers are exact (on duplicates and a lattice corner for ties).
// The counts say that the data exercise what the test is about.
TEST(NearestSearch, QuadtreeAndGridAnswersAreExact) {
  std::vector<Pt> grid = UniformPoints(6000, 5, 1000.0);
  for (int i = 0; i < 200; ++i) grid.push_back(grid[i * 7]);
  for (const Pt& p : ParseSites("lattice 30 1").pts) grid.push_back(p);
  for (const bool quadtree : {true, false}) {
    const SearchRun run = quadtree ? SearchAll(ParseSites("blocks 8000 3 60").pts, 11) : SearchAll(grid, 12);
    EXPECT_EQ(vd::Vd().usedQuadtree, quadtree);
    EXPECT_EQ(run.lookups, quadtree ? 7999 : 7099);
    EXPECT_GT(run.ties, quadtree ? 500 : 50);
    EXPECT_TRUE(quadtree ? run.coincident > 100 : run.coincident == 200) << run.coincident;
  }
}

// The output of zonetool voronoi on an input text (status 0 asserted).
std::string ZonetoolVoronoi(const std::string& input) {
  const ScratchDir dir;
  write_text(dir.file("in.txt"), input);
  const CommandRun r = run_command(zonetool_path() + " voronoi " + dir.file("in.txt") + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

// 3000 pseudo-random points in the unit square, then every 300th point again
// 3e-13 to its right: closer than the engine's coincidence tolerance, so
// each pair is merged by a restart.
TEST(PointLookahead, DiagramWithRestartsIsThatOfOneDrawAtATime) {
  std::uint64_t s = 12345;
  const auto next = [&s] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) * 0x1p-53;
  };
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < 3000; ++i) {
    const double x = next();
    pts.emplace_back(x, next());
  }
  for (int i = 0; i < 3000; i += 300) pts.emplace_back(pts[i].first + 3e-13, pts[i].second);
  std::string text;
  char line[80];
  for (const auto& [x, y] : pts) text.append(line, std::snprintf(line, sizeof line, "p %.17g %.17g\n", x, y));
  const std::string out = ZonetoolVoronoi(text);
  ASSERT_NE(out.find("restarts 1 recovery 0\n"), std::string::npos) << out.substr(out.size() - 60);
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (const unsigned char c : out) h = (h ^ c) * 0x100000001b3ull;
  EXPECT_EQ(h, 0xf2be7d938f806782ull);
}

// A random script of draws, peeks and give-backs against the plain
// sequence: pos values are consumed, `back` of them given back and not yet
// drawn again.
TEST(OrderRandom, PeeksAndGiveBacksKeepTheSequenceOfOneDrawAtATime) {
  std::mt19937 plain(0);
  std::vector<std::uint32_t> seq(20000);
  for (auto& v : seq) v = static_cast<std::uint32_t>(plain());
  vd::OrderRandom r;
  r.seed(0);
  std::mt19937 script(7);
  std::size_t pos = 0;
  int back = 0;
  while (pos + vd::OrderRandom::kMaxPeek < seq.size()) {
    const unsigned op = script() % 8;
    if (op < 5) {
      ASSERT_EQ(r(), seq[pos]) << "draw " << pos;
      ++pos;
      back = std::max(back - 1, 0);
    } else if (op < 7) {
      const int j = static_cast<int>(script() % vd::OrderRandom::kMaxPeek);
      ASSERT_EQ(r.Peek(j), seq[pos + j]) << "peek " << j << " at " << pos;
    } else {
      const int k = std::min<int>(static_cast<int>(script() % 8), vd::OrderRandom::kMaxGivenBack - back);
      for (int i = 0; i < k && pos > 0; ++i, ++back) r.GiveBack(seq[--pos]);
    }
  }
}

}  // namespace
}  // namespace zt::test
