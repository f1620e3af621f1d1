// Diagrams of points and segments through the facade, one runner for the
// rows of data/point_sets.txt, data/segment_diagrams.txt and
// data/dirty_input.txt: the invariant checker after insertions and in full
// (brute force: every node against every site, corner points included;
// every input point with a region; every segment's region over the
// segment), then each row's expectations. Dirty input runs in a child
// process, so that a fatal end (status 2) or a crash is counted as such; a
// refusal is no wrong diagram, but only rows marked "refused" may end so.
// The randomised campaign runs ZT_DIRTY_CASES inputs per family (default
// 20; the full campaign is 1000, see README), from seed ZT_DIRTY_FIRST
// (default 1) on, so that a long campaign can be split over processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "vd_test_util.hpp"
#include "voronoi/detail/nearest_search.hpp"
#include "voronoi/detail/nearest_walk.hpp"
#include "voronoi/detail/segment_checks.hpp"

namespace zt::test {
namespace {

// ---- dirty input

using Rng = std::mt19937;
double U(Rng& r, double a, double b) { return std::uniform_real_distribution<double>(a, b)(r); }
int I(Rng& r, int a, int b) { return std::uniform_int_distribution<int>(a, b)(r); }

// Free segments from one point; odd seeds give each its own copy of it.
Sites Fan(std::uint32_t seed) {
  Rng r(seed);
  Sites s;
  const int k = I(r, 2, 12);
  const Pt c{U(r, 0.4, 0.6), U(r, 0.4, 0.6)};
  int centre = s.Add(c.x, c.y);
  for (int i = 0; i < k; ++i) {
    const double a = U(r, 0, 2 * M_PI), d = U(r, 0.05, 0.45);
    if (seed % 2 && i > 0) centre = s.Add(c.x, c.y);
    s.segs.push_back({centre, s.Add(c.x + d * std::cos(a), c.y + d * std::sin(a)), 0});
  }
  return s;
}

// Closed contours (triangles and quadrilaterals, mostly counter-clockwise)
// in disjoint wedges about one shared vertex.
Sites Shared(std::uint32_t seed) {
  Rng r(seed);
  Sites s;
  const int m = I(r, 2, 6);
  const Pt c{U(r, 0.4, 0.6), U(r, 0.4, 0.6)};
  const double a0 = U(r, 0, 2 * M_PI), w = 2 * M_PI / m;
  for (int i = 0; i < m; ++i) {
    const int corners = I(r, 2, 3);
    std::vector<double> ang;
    for (int j = 0; j < corners; ++j) ang.push_back(a0 + w * (i + U(r, 0.05, 0.95)));
    std::sort(ang.begin(), ang.end());
    std::vector<Pt> poly{c};
    for (double a : ang) {
      const double d = U(r, 0.1, 0.45);
      poly.push_back({c.x + d * std::cos(a), c.y + d * std::sin(a)});
    }
    if (I(r, 0, 3) == 0) std::reverse(poly.begin() + 1, poly.end());
    s.AddContour(poly, seed % 2 == 0);
  }
  return s;
}

// Points and partners 1e-12 to 1e-6 away; odd seeds join the first points
// into a star-shaped polygon.
Sites NearDuplicates(std::uint32_t seed) {
  Rng r(seed);
  Sites s;
  const int n = I(r, 10, 500);
  std::vector<Pt> base;
  for (int i = 0; i < n; ++i) base.push_back({U(r, 0, 1), U(r, 0, 1)});
  if (seed % 2) {
    const int k = std::min(n, 40);
    std::vector<Pt> poly(base.begin(), base.begin() + k);
    std::sort(poly.begin(), poly.end(), [](Pt p, Pt q) {
      return std::atan2(p.y - 0.5, p.x - 0.5) < std::atan2(q.y - 0.5, q.x - 0.5);
    });
    s.AddContour(poly, true);
    base.erase(base.begin(), base.begin() + k);
    for (const Pt& p : poly) base.push_back(p);
  }
  for (const Pt& p : base) {
    if (!s.pts.empty() && I(r, 0, 1) == 0) continue;
    if (I(r, 0, 3) != 0) s.Add(p.x, p.y);
    const double d = std::pow(10.0, U(r, -12, -6)), a = U(r, 0, 2 * M_PI);
    s.Add(p.x + d * std::cos(a), p.y + d * std::sin(a));
  }
  return s;
}

// 10 to 1000 random segments, their lengths about the mean spacing.
Sites Crossing(std::uint32_t seed) {
  Rng r(seed);
  Sites s;
  const int n = static_cast<int>(std::lround(10 * std::pow(100.0, U(r, 0, 1))));
  const double scale = 1.0 / std::sqrt(n);
  for (int i = 0; i < n; ++i) {
    const Pt p{U(r, 0, 1), U(r, 0, 1)};
    const double a = U(r, 0, 2 * M_PI), d = U(r, 0.3, 1.5) * scale;
    s.segs.push_back({s.Add(p.x, p.y), s.Add(p.x + d * std::cos(a), p.y + d * std::sin(a)), 0});
  }
  return s;
}

// A square and triangles whose vertex pokes 1e-13 to 5e-12 past one of its
// edges: the crossings lie within 1e-11 of the vertex.
Sites TinyCrossings(std::uint32_t seed) {
  Rng r(seed);
  Sites s;
  s.AddContour({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}, seed % 2 == 0);
  const int k = I(r, 1, 4);
  for (int i = 0; i < k; ++i) {
    const double along = U(r, 0.25, 0.75), poke = std::pow(10.0, U(r, -13, std::log10(5e-12)));
    const double out1 = U(r, 0.02, 0.15), out2 = U(r, 0.02, 0.15), w1 = U(r, 0.01, 0.2), w2 = U(r, 0.01, 0.2);
    // In the frame of the bottom edge (y = 0.2, inside above), then turned.
    std::vector<Pt> tri{{along, 0.2 + poke}, {along - w1, 0.2 - out1}, {along + w2, 0.2 - out2}};
    const int turns = I(r, 0, 3);
    for (Pt& p : tri)
      for (int t = 0; t < turns; ++t) p = {1.0 - p.y, p.x};
    if (I(r, 0, 1)) std::swap(tri[1], tri[2]);
    s.AddContour(tri, seed % 2 == 0);
  }
  return s;
}

// Rectangles and triangles with vertices on an integer grid, every
// coordinate moved by up to 1e-13 to 1e-10 of the extent (the checker judges to 1e-9:
// a grid jittered by that much is degenerate at the scale it judges).
Sites JitteredGrid(std::uint32_t seed) {
  Rng r(seed);
  Sites s;
  const int n = I(r, 4, 24), m = I(r, 2, 16);
  const double jitter = std::pow(10.0, U(r, -13, -10));
  const auto at = [&](int gx, int gy) {
    return Pt{(gx + U(r, -jitter, jitter) * n) / n, (gy + U(r, -jitter, jitter) * n) / n};
  };
  for (int i = 0; i < m; ++i) {
    const int x0 = I(r, 0, n - 1), y0 = I(r, 0, n - 1), x1 = I(r, x0 + 1, n), y1 = I(r, y0 + 1, n);
    // (The draws of the corners come in list order.)
    s.AddContour(I(r, 0, 1) ? Contour{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)}
                            : Contour{at(x0, y0), at(x1, y0), at(x0, y1)}, true);
  }
  return s;
}

struct NamedFamily {
  const char* name;
  Sites (*make)(std::uint32_t);
};
const NamedFamily kFamilies[] = {{"Fan", Fan}, {"SharedVertex", Shared}, {"NearDuplicates", NearDuplicates},
                                 {"Crossing", Crossing}, {"TinyCrossings", TinyCrossings}, {"JitteredGrid", JitteredGrid}};

// Outcomes of one computation, as the child's exit status.
enum Outcome { kValid = 0, kRefused = 1, kFatal = 2, kInvalid = 3, kTooManyRestarts = 4, kCrash = 5 };
const char* const kOutcomeNames[] = {"valid", "refused", "exit 2", "invalid", "restarts", "crash"};

// Runs the sites through the facade in a child process.
Outcome RunIsolated(const Sites& s, int maxRestarts, std::string* detail = nullptr) {
  int fd[2];
  if (pipe(fd) != 0) return kCrash;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    Store(s);
    // Silence the engine's fatal message: the status tells.
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) _exit(kCrash);
    std::string error;
    int outcome = kValid;
    if (!ComputeSegments()) {
      outcome = kRefused;
    } else if (!(error = FinalCheck(true)).empty()) {
      outcome = kInvalid;
      if (VD_InRecoveryMode()) error += " (recovery mode)";
    } else if (VD_GetRestartCount() > maxRestarts) {
      outcome = kTooManyRestarts;
      error = std::to_string(VD_GetRestartCount()) + " restarts";
    }
    if (write(fd[1], error.data(), error.size()) < 0) _exit(kCrash);
    _exit(outcome);
  }
  close(fd[1]);
  char buf[512];
  std::string text;
  for (ssize_t k; (k = read(fd[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(k));
  close(fd[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kCrash;
  if (detail) *detail = text;
  const int code = WEXITSTATUS(status);
  return code <= kCrash ? static_cast<Outcome>(code) : kCrash;
}

// The walk from random sites to queries at random, at midpoints of two
// points and on points ends at the least squared distance over the sites.
void ExpectWalksEndAtTheNearestSite() {
  vd::Engine& g = vd::Vd();
  std::vector<std::int32_t> sites;
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (std::int32_t i = 0; i < g.points.count; ++i) {
    const vd::PointRecord& p = g.points[i];
    if (p.vd < 0 || p.deleted) continue;
    sites.push_back(i);
    if (i >= 2 && i < g.points.count - 2)
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  std::mt19937 rng(17);
  std::uniform_int_distribution<std::size_t> pick(0, sites.size() - 1);
  std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
  int coincident = 0;
  for (int k = 0; k < 600; ++k) {
    const vd::PointRecord& a = g.points[sites[pick(rng)]];
    const vd::PointRecord& b = g.points[sites[pick(rng)]];
    vd::PointRecord q{};
    q.vd = q.node = q.arc = q.tag = vd::kNone;
    if (k % 3 == 0) q.x = ux(rng), q.y = uy(rng);
    else if (k % 3 == 1) q.x = 0.5 * (a.x + b.x), q.y = 0.5 * (a.y + b.y);
    else q.x = a.x, q.y = a.y;
    // The query is a record past every site, outside the diagram.
    const std::int32_t p = g.points.Append(q, vd::kSiteGrowth);
    const vd::Nearest walked = vd::WalkToNearest(sites[pick(rng)], p);
    const vd::Nearest scanned = vd::ScanNearest(p);
    --g.points.count;
    ASSERT_GE(walked.point, 0) << k;
    EXPECT_EQ(walked.dist2, scanned.dist2) << "query " << k << " at " << q.x << ", " << q.y;
    coincident += walked.dist2 <= vd::kCoincidentDist2;
  }
  EXPECT_GE(coincident, 200);
}

// Rows of points (data/point_sets.txt), of segments (data/segment_diagrams.txt)
// and of dirty input (data/dirty_input.txt: isolated, with at most `restarts`).
class Diagrams : public CaseRows {};

TEST_P(Diagrams, KeepTheInvariantsAndTheExpectations) {
  const Keys k(row().field(1));
  const std::vector<std::string> w = Split(row().field(0));
  Sites s = ParseSites(!w.empty() && w[0] == "family" ? "" : row().field(0));
  for (const NamedFamily& f : kFamilies)
    if (!w.empty() && w[0] == "family" && w.at(1) == f.name) s = f.make(static_cast<std::uint32_t>(std::stoul(w.at(2))));
  if (k.has("isolated")) {
    std::string detail;
    const Outcome o = RunIsolated(s, static_cast<int>(k.num("restarts", 500)), &detail);
    // "refused": a known case whose fallback still ends without a diagram,
    // which must never become a wrong one, a fatal end or a crash.
    EXPECT_TRUE(o == kValid || (k.has("refused") && o == kRefused)) << kOutcomeNames[o] << ": " << detail;
    return;
  }
  const auto compute = [&] { return s.segs.empty() ? ComputePoints() : ComputeSegments(); };
  Store(s);
  vd::Vd().presortPointOrder = k.num("random", 0) == 0;
  std::string error = CheckedCompute(s.segs.empty(), int(k.num("every", 1)), k.num("brute", 1) != 0, int(k.num("allUpTo", 0)),
                                     k.has("clean"));
  vd::Vd().presortPointOrder = true;
  if (k.num("computed", 1) == 0) {
    EXPECT_EQ(error, "not computed");
    EXPECT_FALSE(VD_IsUpToDate());
    EXPECT_EQ(VD_GetNodeCount(), 0);
    return;
  }
  ASSERT_EQ(error.empty() && !s.segs.empty() ? vd::CheckSegmentEdges() : error, "");
  EXPECT_FALSE(VD_InRecoveryMode());
  const vd::Engine& g = vd::Vd();
  const std::string restarts = k.has("restarts") ? k.str("restarts") : "0";
  EXPECT_TRUE(restarts == "any" || (restarts == "1+" ? g.restartCount > 0 : g.restartCount == Num(restarts))) << g.restartCount;
  const std::pair<const char*, double> values[] = {
      {"nodes", VD_GetNodeCount()}, {"edges", VD_GetEdgeCount()}, {"dups", VD_GetDuplicateCount()},
      {"count", g.points.count},    {"quadtree", g.usedQuadtree}, {"scaled", g.scaled},
      {"scale", g.scale},           {"shiftX", g.shiftX},         {"shiftY", g.shiftY},
      {"segments", g.segments.count}};
  for (const auto& [key, value] : values) {
    if (k.has(key)) { EXPECT_EQ(value, k.num(key)) << key; }
  }
  EXPECT_TRUE(!k.has("deleted") || g.points[static_cast<int>(k.num("deleted"))].deleted == 1);
  const std::vector<double> xy = Nums(k.str("point"));
  bool found = xy.empty();
  for (std::int32_t i = 2; !found && i < g.points.count - 2; ++i) found = g.points[i].x == xy[0] && g.points[i].y == xy[1];
  EXPECT_TRUE(found) << "point";
  if (k.has("walks")) ExpectWalksEndAtTheNearestSite();
  if (k.has("other") || k.has("same")) {
    // The other insertion order (fully random or partly sorted) gives a
    // sound diagram, and with "same" the same one. Circumcentres are computed from their sites in index
    // order, so a node comes out the same whatever the order; nodes of
    // cocircular groups coincide up to rounding.
    const DiagramSet first = Capture();
    Store(s);
    vd::Vd().presortPointOrder = k.num("random", 0) != 0;
    const bool computed = compute();
    vd::Vd().presortPointOrder = true;
    ASSERT_TRUE(computed);
    ASSERT_EQ(FinalCheck(k.num("brute", 1) != 0), "");
    if (!k.has("same")) return;
    const DiagramSet other = Capture();
    ASSERT_EQ(other.nodes.size(), first.nodes.size());
    ASSERT_EQ(other.edges, first.edges);
    double extent = 1.0;
    for (const auto& n : first.nodes) extent = std::max({extent, std::fabs(n[0]), std::fabs(n[1])});
    for (std::size_t i = 0; i < first.nodes.size(); ++i)
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(other.nodes[i][c], first.nodes[i][c], kSameNode * extent) << "node " << i;
  }
  if (k.has("again")) {
    // The same diagram again after a reset, with the orientation memory of
    // the point-segment-segment construction left set (every segment
    // insertion resets it), and once more without a reset.
    const std::vector<double> first = Snapshot();
    Store(s);
    vd::Vd().pssOrientByKeptNode = !s.segs.empty();
    ASSERT_TRUE(compute());
    EXPECT_FALSE(vd::Vd().pssOrientByKeptNode);
    EXPECT_EQ(Snapshot(), first);
    ASSERT_TRUE(compute());
    EXPECT_EQ(Snapshot(), first);
  }
}

INSTANTIATE_TEST_SUITE_P(PointSets, Diagrams, RowsOf("point_sets.txt"), RowName);
INSTANTIATE_TEST_SUITE_P(SegmentDiagrams, Diagrams, RowsOf("segment_diagrams.txt"), RowName);
INSTANTIATE_TEST_SUITE_P(DirtyInput, Diagrams, RowsOf("dirty_input.txt"), RowName);

void PrintTo(const NamedFamily& f, std::ostream* os) { *os << f.name; }

class DirtyCampaign : public ::testing::TestWithParam<NamedFamily> {};

TEST_P(DirtyCampaign, NoWrongDiagramNoFatalEnd) {
  const char* env = std::getenv("ZT_DIRTY_CASES");
  const int cases = env ? std::atoi(env) : 20;
  const char* firstEnv = std::getenv("ZT_DIRTY_FIRST");
  const int first = firstEnv ? std::atoi(firstEnv) : 1;
  const int maxRestarts = 10;  // "a handful"
  int counts[kCrash + 1] = {};
  std::string firstBad, refusedSeeds;
  for (int k = first; k < first + cases; ++k) {
    std::string detail;
    const Outcome o = RunIsolated(GetParam().make(static_cast<std::uint32_t>(k)), maxRestarts, &detail);
    ++counts[o];
    if (o == kRefused) refusedSeeds.append(" ").append(std::to_string(k));
    if (o != kValid && firstBad.empty())
      firstBad = "seed " + std::to_string(k) + ": " + kOutcomeNames[o] + " " + detail;
  }
  std::printf("[ campaign ] %-15s %d cases:", GetParam().name, cases);
  for (int o = 0; o <= kCrash; ++o) std::printf(" %s %d,", kOutcomeNames[o], counts[o]);
  std::printf("\n");
  if (!refusedSeeds.empty()) std::printf("[ campaign ] %s refused seeds:%s\n", GetParam().name, refusedSeeds.c_str());
  EXPECT_EQ(counts[kValid], cases) << firstBad;
}

INSTANTIATE_TEST_SUITE_P(Families, DirtyCampaign, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<NamedFamily>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace zt::test
