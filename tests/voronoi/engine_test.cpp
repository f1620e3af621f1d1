// The diagram of points and the engine around it (its rows are run in
// segment_diagram_test.cpp): small random sets, the restart limit; the facade's life cycle, indices and staleness (bad coordinates
// are rows); edge splits and the degree-2 clean-up; record arrays through
// growth; the allocation failure report.
#include <gtest/gtest.h>

#include "vd_test_util.hpp"
#include "voronoi/detail/diagram.hpp"
#include "voronoi/detail/records.hpp"
#include "voronoi/detail/storage.hpp"

namespace zt::test {
namespace {

TEST(PointDiagram, SmallRandomSets) {
  for (int n = 1; n <= 40; ++n) {
    Store(UniformPoints(n, 100 + n));
    EXPECT_EQ(CheckedCompute(), "") << n;
  }
}

TEST(PointDiagramDeathTest, TooManyRestartsIsFatal) {
  // The guard against a repair that never ends: one restart beyond the limit.
  EXPECT_EXIT(
      {
        Store({{0, 0}, {1, 1}, {0.5, 0.25}});
        ComputePoints();
        vd::Vd().restartPending = true;
        vd::Vd().restartCount = vd::kMaxRestarts;
        bool finished = false;
        vd::ComputeVD(vd::ComputeArgs{}, finished);
      },
      testing::ExitedWithCode(2), "\nerror in ComputeVD\\(\\) - aborting computation -- too many restarts!");
}

TEST(Facade, InitialiseTwiceAndResetBeforeInitialise) {
  VD_Terminate();
  VD_Reset();      // nothing while not initialised
  VD_Terminate();  // likewise
  EXPECT_TRUE(VD_Initialize());
  EXPECT_FALSE(VD_Initialize());
  VD_Terminate();
  EXPECT_TRUE(VD_Initialize());
}

TEST(Facade, IndicesFrom2AndSegmentsNamingNoCallerPointAreRefused) {
  VD_Initialize();
  VD_Reset();
  EXPECT_EQ(API_AddPoint(0, 0, 0), 2);
  EXPECT_EQ(API_AddPoint(1, 0, 0), 3);
  for (auto [a, b] : {std::pair{0, 2}, {1, 3}, {2, 4}, {-1, 2}, {3, 100}}) {
    EXPECT_EQ(API_AddSegment(a, b, 0), -1) << a << " " << b;
  }
  EXPECT_EQ(vd::Vd().segments.count, 0);
  EXPECT_EQ(API_AddSegment(2, 3, 0), 0);
}

TEST(Facade, AddingSitesAfterAComputationMakesItStaleAndTheNextOneSound) {
  const std::vector<Pt> pts = UniformPoints(100, 21, 50.0);
  Store(pts);
  ASSERT_TRUE(ComputePoints());
  ASSERT_TRUE(VD_IsUpToDate());
  EXPECT_EQ(API_AddPoint(25.0, 25.0, 100), 102);
  EXPECT_FALSE(VD_IsUpToDate());
  ASSERT_TRUE(ComputePoints());
  EXPECT_EQ(FinalCheck(), "");
  // The same diagram as storing all 101 points at once.
  const auto before = Capture().nodes;
  std::vector<Pt> all = pts;
  all.push_back({25.0, 25.0});
  Store(all);
  ASSERT_TRUE(ComputePoints());
  EXPECT_EQ(Capture().nodes, before);
}

TEST(DataModel, TemporaryDegree2NodesAreFoldedBackOut) {
  Store(UniformPoints(20, 5));
  ASSERT_TRUE(ComputePoints());
  vd::Engine& g = vd::Vd();
  const auto before = Capture().nodes;
  // Split a few inner edges in either direction of travel, chosen before
  // any split (a split's new edge may reuse a freed index among them).
  std::vector<std::int32_t> chosen;
  for (std::int32_t e = 12; e < g.edges.count && chosen.size() < 6; e += 3)
    if (!g.edges[e].deleted) chosen.push_back(e);
  for (const std::int32_t e : chosen) {
    const vd::NodeRecord& a = g.nodes[g.edges[e].n1];
    const vd::NodeRecord& b = g.nodes[g.edges[e].n2];
    vd::SplitEdge(e, vd::NewNode(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), 0.0), true);
  }
  EXPECT_EQ(vd::CheckDiagram(vd::CheckOptions{false, false, true}), "");
  vd::RemoveDegree2Nodes();
  EXPECT_EQ(Capture().nodes, before);
  // The checker: no live edge names a deleted node.
  EXPECT_EQ(FinalCheck(), "");
}

TEST(DataModelDeathTest, AllocationFailureReportsAndExitsWithStatus2) {
  EXPECT_EXIT(vd::ReallocateArray(nullptr, std::int64_t{1} << 40, 48), testing::ExitedWithCode(2),
              "ReallocateArray\\(\\) - Cannot get .* elements of 48 bytes...\n\nerror in "
              "ReallocateArray\\(\\) - memory allocation failed!");
}

TEST(Storage, LargeArraysKeepTheirRecordsThroughGrowth) {
  vd::RecordArray<vd::EdgeRecord> a;
  const std::int32_t n = 300000;  // 10.8 MB: advised for huge pages
  a.Reserve(n);
  for (std::int32_t i = 0; i < n; ++i) {
    vd::EdgeRecord r{};
    r.n1 = i;
    r.e_cw = ~i;
    a.Append(r, 65536);
  }
  // Past 32 MB the advice is taken back; then the array is moved to huge
  // pages, and grows once more from there.
  for (std::int32_t i = 0; i < 3 * n; ++i) a.Append(vd::EdgeRecord{}, 65536);
  a.MoveToHugePages();
  for (std::int32_t i = a.count, end = a.capacity + 1; i < end; ++i) a.Append(vd::EdgeRecord{}, 65536);
  for (std::int32_t i = 0; i < n; ++i) {
    ASSERT_EQ(a[i].n1, i);
    ASSERT_EQ(a[i].e_cw, ~i);
  }
  a.Free();
}

}  // namespace
}  // namespace zt::test
