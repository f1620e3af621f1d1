// The worked repair examples of data/segment_repair.txt on a bare engine,
// the cross-reference of segment ends among them (whole computations of
// defective input, the cleaning among them, are rows of
// data/segment_diagrams.txt).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "vd_test_util.hpp"
#include "voronoi/detail/preprocess.hpp"
#include "voronoi/detail/segment_repair.hpp"

namespace zt::test {
namespace {

using namespace vd;

// The cases of data/segment_repair.txt.
class SegmentRepair : public CaseRows {};

// Each row holds four fields: the point coordinates as x,y pairs, the segments as "a-b" index
// pairs, the repair calls separated by ';', and the expected keys of the resulting input.
TEST_P(SegmentRepair, LeavesTheExpectedInput) {
  VD_Initialize();
  VD_Reset();
  const std::vector<double> xy = Nums(row().field(0));
  // Point k gets tag 10 + k; a trailing odd coordinate is ignored because the loop needs both
  // halves of a pair.
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) API_AddPoint(xy[i], xy[i + 1], 10 + static_cast<int>(i / 2));
  // std::stoi reads a up to the '-', and the text after it gives b; every segment is tagged 77.
  for (const std::string& s : Split(row().field(1))) API_AddSegment(std::stoi(s), std::stoi(s.substr(s.find('-') + 1)), 77);
  ComputeSegmentLineData();
  Engine& g = Vd();
  // Cleared after the line data are computed, so the "restart" key sees only what the listed calls
  // set.
  g.restartPending = false;
  for (const std::string& call : Parts(row().field(2), ';')) {
    const std::vector<std::string> w = Split(call);
    // A third word of "=" or "all" gives b = 0; for example, "input 3 all 1" repairs segment 3
    // with the all flag set.
    const int a = std::stoi(w.at(1)), b = w.at(2) == "=" || w.at(2) == "all" ? 0 : std::stoi(w[2]);
    bool answer = false;
    if (w[0] == "suspect") {
      g.suspect = SuspectPair{true, a, PNT, b, SEG};
      continue;
    }
    if (w[0] == "redirect") {
      // The cross-reference of segment ends is built lazily, once, before the first redirect.
      if (!g.xrefBuilt) BuildCrossReference();
      RedirectSegmentEnds(a, b);
      continue;
    }
    if (w[0] == "sp") answer = RepairSegmentPoint(a, b);
    if (w[0] == "ss") answer = RepairSegmentSegment(a, b);
    if (w[0] == "input") answer = RepairInput(a, SEG, w[2] == "all");
    if (w[0] == "point") answer = RepairInput(a, PNT, false);
    // The last word of a call, "1" or otherwise, is the expected return value.
    EXPECT_EQ(answer, w.back() == "1") << call;
  }
  const Keys want(row().field(3));
  if (want.has("segs")) {
    const std::vector<std::string> ends = List(want.str("segs"));
    ASSERT_EQ(g.segments.count, static_cast<std::int32_t>(ends.size()));
    for (std::int32_t s = 0; s < g.segments.count; ++s) {
      // A "*" end matches any index, so "4-*" checks only i1.
      const std::string e = ends[s], i1 = e.substr(0, e.find('-')), i2 = e.substr(e.find('-') + 1);
      EXPECT_TRUE(i1 == "*" || g.segments[s].i1 == std::stoi(i1)) << "segment " << s;
      EXPECT_TRUE(i2 == "*" || g.segments[s].i2 == std::stoi(i2)) << "segment " << s;
      EXPECT_TRUE(!want.has("tags") || g.segments[s].tag == want.num("tags")) << "segment " << s;
    }
  }
  EXPECT_TRUE(!want.has("restart") || g.restartPending == (want.num("restart") != 0));
  EXPECT_TRUE(!want.has("count") || g.points.count == want.num("count"));
  EXPECT_TRUE(!want.has("inexact") || g.lineDataInexact);
  EXPECT_TRUE(!want.has("suspect") || !g.suspect.set);
  for (const auto& [key, value] : want.kv) {
    // The prefix "point" is five letters and "ptag" four, so "ptag3" and "point3" both name point
    // 3; coordinates must agree within "tol", which defaults to four ulps of the expected value.
    if (key.rfind("point", 0) == 0 || key.rfind("ptag", 0) == 0) {
      const PointRecord& p = g.points[std::stoi(key.substr(key[1] == 'o' ? 5 : 4))];
      const std::vector<double> v = Nums(value);
      const auto near = [&](double a, double b) { return std::fabs(a - b) <= want.num("tol", 4 * DBL_EPSILON * std::fabs(b)); };
      EXPECT_TRUE(key[1] == 't' ? p.tag == v.at(0) : near(p.x, v.at(0)) && near(p.y, v.at(1))) << key;
    }
  }
  // "same i j" requires points i and j to coincide exactly.
  if (want.has("same")) {
    const std::vector<double> v = Nums(want.str("same"));
    EXPECT_EQ(g.points[int(v.at(0))].x, g.points[int(v.at(1))].x);
    EXPECT_EQ(g.points[int(v.at(0))].y, g.points[int(v.at(1))].y);
  }
}

INSTANTIATE_TEST_SUITE_P(Data, SegmentRepair, RowsOf("segment_repair.txt"), RowName);

}  // namespace
}  // namespace zt::test
