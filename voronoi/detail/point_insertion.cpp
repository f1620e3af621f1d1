// Point insertion (see point_insertion.hpp).
#include "voronoi/detail/point_insertion.hpp"

#include <cassert>
#include <cmath>

#include "voronoi/detail/circumcentre.hpp"
#include "voronoi/detail/diagram.hpp"
#include "voronoi/detail/input_repair.hpp"
#include "voronoi/detail/nearest_search.hpp"
#include "voronoi/detail/nearest_walk.hpp"
#include "voronoi/detail/point_lookahead.hpp"
#include "voronoi/detail/preprocess.hpp"

namespace zt::vd {

namespace {

double Dist2(const NodeRecord& n, const PointRecord& p) {
  const double dx = n.x - p.x, dy = n.y - p.y;
  return dx * dx + dy * dy;
}

double Dist2(const NodeRecord& n, double x, double y) {
  const double dx = n.x - x, dy = n.y - y;
  return dx * dx + dy * dy;
}

// The record arrays as one insertion reads them before it creates records
// (nothing appends to them in between, so the pointers stay valid). Held in
// locals: the status and mark bytes written along the way are char-typed
// and may alias anything, which would otherwise make the compiler reload
// every array pointer after each write.
struct Arrays {
  NodeRecord* nodes;
  EdgeRecord* edges;
  PointRecord* points;
  explicit Arrays(Engine& g) : nodes(g.nodes.data), edges(g.edges.data), points(g.points.data) {}
};

void MarkSite(Engine& g, const Arrays& a, std::int32_t site) {
  if (site < 0 || a.points[site].marked) return;
  a.points[site].marked = 1;
  g.markedSites.Append(site, kScratchGrowth);
}

void ClearMarks() {
  Engine& g = Vd();
  const Arrays a(g);
  const std::int32_t* marked = g.markedSites.data;
  for (std::int32_t i = 0, n = g.markedSites.count; i < n; ++i) a.points[marked[i]].marked = 0;
  g.markedSites.count = 0;
  const std::int32_t* checked = g.checkedNodes.data;
  for (std::int32_t i = 0, n = g.checkedNodes.count; i < n; ++i) {
    NodeRecord& node = a.nodes[checked[i]];
    if (node.status == CHECKED) node.status = UNCHECKED;
  }
  g.checkedNodes.count = 0;
}

// The seed: among the nodes of q's region whose circle contains p, the one
// with the largest r^2/d^2 (compared by cross-multiplication); -1 if none.
std::int32_t FindSeed(std::int32_t q, std::int32_t p, PointLookahead& ahead) {
  Engine& g = Vd();
  const Arrays a(g);
  const double px = a.points[p].x, py = a.points[p].y;
  std::int32_t best = -1;
  double bestR2 = 0.0, bestD2 = 1.0;
  const std::int32_t start = a.points[q].vd;
  const std::int32_t edgeCount = g.edges.count;
  std::int32_t e = start;
  for (std::int32_t steps = 0; e >= 0 && steps <= edgeCount; ++steps) {
    // RegionExitNode and NextRegionEdge of q's region, on one load of e.
    const EdgeRecord& r = a.edges[e];
    std::int32_t n;
    if (r.lft == q && r.ltype == PNT) {
      n = r.n2;
      e = r.n2 == r.n1 ? r.s_cw : r.e_cw;
    } else if (r.rgt == q && r.rtype == PNT) {
      n = r.n1;
      e = r.s_cw;
    } else {
      break;
    }
    if (n < 0) break;
    ahead.Step(g);
    const NodeRecord& node = a.nodes[n];
    const double d2 = Dist2(node, px, py);
    if (node.r > d2 && (best < 0 || node.r * bestD2 > bestR2 * d2)) {
      best = n;
      bestR2 = node.r;
      bestD2 = d2;
    }
    if (e == start) break;
  }
  return best;
}

// The fallback seed when no node conflicts: the node of q's region with the
// largest r - d.
std::int32_t FallbackSeed(std::int32_t q, std::int32_t p) {
  Engine& g = Vd();
  const PointRecord& pt = g.points[p];
  std::int32_t best = -1;
  double bestMargin = -HUGE_VAL;
  const std::int32_t start = g.points[q].vd;
  std::int32_t e = start;
  for (std::int32_t steps = 0; e >= 0 && steps <= g.edges.count; ++steps) {
    const std::int32_t n = RegionExitNode(e, q, PNT);
    if (n < 0) break;
    const NodeRecord& node = g.nodes[n];
    const double margin = std::sqrt(node.r) - std::sqrt(Dist2(node, pt));
    if (margin > bestMargin) {
      bestMargin = margin;
      best = n;
    }
    e = NextRegionEdge(e, q, PNT);
    if (e == start) break;
  }
  return best;
}

// Whether node v, reached from a tree node through edge f, joins the tree;
// if it does, the edge after f counter-clockwise around v (-1 if not).
std::int32_t Joins(const Arrays& a, std::int32_t f, std::int32_t v, double px, double py) {
  const NodeRecord& node = a.nodes[v];
  // The conflict test first: it needs only v's own record, and most nodes
  // reached fail it.
  if (node.status != UNCHECKED || !(node.r > Dist2(node, px, py))) return kNone;
  const std::int32_t g1 = CcwAt(a.edges[f], v);
  const EdgeRecord& e1 = a.edges[g1];
  const std::int32_t across = LeftSiteFrom(e1, v);
  if (across < 0 || LeftKindFrom(e1, v) != PNT || a.points[across].marked) return kNone;
  if (a.nodes[OtherNode(e1, v)].status == DELETED) return kNone;
  const std::int32_t g2 = CcwAt(e1, v);
  return a.nodes[OtherNode(a.edges[g2], v)].status != DELETED ? g1 : kNone;
}

// Grows the tree from the seed depth first, in counter-clockwise order
// around every node, and lists the edges leaving it (with their tree end)
// in tour order. Tree edges go to the stack for freeing.
struct Leaving {
  std::int32_t edge;
  std::int32_t treeNode;
};

// A tree node whose rotation is under way, kept while the tree grows below
// it; the node being rotated around is held in locals.
struct Frame {
  std::int32_t node;
  std::int32_t next;  // next edge to look at
  std::int32_t stop;  // edge at which the rotation ends
};
thread_local ThreadScratch<Frame> gFrames;  // reused by every insertion

void GrowTree(std::int32_t seed, double px, double py, RecordArray<Leaving>& leaving,
              RecordArray<std::int32_t>& treeEdges, PointLookahead& ahead) {
  Engine& g = Vd();
  const Arrays a(g);
  RecordArray<Frame>& stack = gFrames;
  stack.count = 0;
  // The seed's rotation goes all the way round: its first edge is looked
  // at here, and the rotation stops when it comes back to it.
  std::int32_t u = seed;
  std::int32_t next = a.nodes[seed].edge;
  std::int32_t stop = next;
  bool atSeedStart = true;
  for (;;) {
    if (next == stop && !atSeedStart) {
      if (stack.count == 0) break;
      const Frame& parent = stack[--stack.count];
      u = parent.node;
      next = parent.next;
      stop = parent.stop;
      continue;
    }
    atSeedStart = false;
    ahead.Step(g);
    const std::int32_t f = next;
    const EdgeRecord& ef = a.edges[f];
    next = CcwAt(ef, u);
    const std::int32_t v = OtherNode(ef, u);
    const std::int32_t g1 = Joins(a, f, v, px, py);
    if (g1 >= 0) {
      MarkSite(g, a, LeftSiteFrom(a.edges[g1], v));
      a.nodes[v].status = DELETED;
      g.deletedNodes.Append(v, kScratchGrowth);
      treeEdges.Append(f, kScratchGrowth);
      // Down to v, whose rotation runs from the edge after f round to f.
      stack.Append(Frame{u, next, stop}, kScratchGrowth);
      u = v;
      next = g1;
      stop = f;
    } else {
      NodeRecord& node = a.nodes[v];
      assert(node.status != DELETED);
      if (node.status == UNCHECKED) {
        node.status = CHECKED;
        g.checkedNodes.Append(v, kScratchGrowth);
      }
      leaving.Append(Leaving{f, u}, kScratchGrowth);
    }
  }
}

thread_local ThreadScratch<Leaving> gLeaving;
thread_local ThreadScratch<std::int32_t> gTreeEdges;
struct Cut {
  double x, y, r2;
};
thread_local ThreadScratch<Cut> gCuts;

}  // namespace

void ReleaseInsertionScratch() {
  gLeaving.Free();
  gTreeEdges.Free();
  gCuts.Free();
  gFrames.Free();
}

void InsertPoint(std::int32_t p, const Nearest& nearest, PointLookahead& ahead) {
  Engine& g = Vd();
  PointRecord& pt = g.points[p];
  if (pt.deleted) return;
  const std::int32_t q = nearest.point;
  const double d2 = nearest.dist2;
  assert(q >= 0);
  if (d2 <= kCoincidentDist2) {
    PointRecord& other = g.points[q];
    if (pt.x == other.x && pt.y == other.y) {
      pt.deleted = 1;
      g.dataModified = true;
      ++g.duplicatePoints;
      if (g.segments.count > 0 || g.arcs.count > 0) {
        if (!g.xrefBuilt) BuildCrossReference();
        RedirectSegmentEnds(p, q);
      }
    } else {
      MergePointsToMidpoint(p, q);
    }
    return;
  }

  std::int32_t seed = FindSeed(q, p, ahead);
  if (seed < 0 && g.orderPresorted && g.nearestRescans < kMaxNearestRescans) {
    // The nearest point came from a walk through the diagram, which relies
    // on the diagram being exact: before treating this as an input defect,
    // check the walk's answer against every inserted point.
    ++g.nearestRescans;
    const Nearest scanned = ScanNearest(p);
    if (scanned.point >= 0 && scanned.dist2 < d2) {
      InsertPoint(p, scanned, ahead);
      return;
    }
  }
  if (seed < 0) {
    g.errorFlag = true;
    if (RepairInput(p, PNT, true)) return;
    seed = FallbackSeed(q, p);
    g.recoveryMode = true;
    if (seed < 0) return;  // q has no region: nothing sound to insert into
  }

  // Grow the tree of deleted nodes.
  g.deletedNodes.count = 0;
  gLeaving.count = 0;
  gTreeEdges.count = 0;
  g.nodes[seed].status = DELETED;
  g.deletedNodes.Append(seed, kScratchGrowth);
  {
    const Arrays a(g);
    const std::int32_t e0 = a.nodes[seed].edge;
    std::int32_t e = e0;
    do {
      const EdgeRecord& r = a.edges[e];
      MarkSite(g, a, LeftSiteFrom(r, seed));
      e = CcwAt(r, seed);
    } while (e != e0);
  }
  GrowTree(seed, pt.x, pt.y, gLeaving, gTreeEdges, ahead);
  const std::int32_t k = gLeaving.count;
  assert(k >= 3);

  // Positions of the new nodes first, so a failure leaves the diagram as it
  // was. The scratch lists get room for all k entries at once and are
  // filled by index.
  gCuts.Reserve(k);
  g.newNodes.Reserve(k);
  g.boundaryEdges.Reserve(k);
  const Leaving* const leaving = gLeaving.data;
  Cut* const cuts = gCuts.data;
  for (std::int32_t i = 0; i < k; ++i) {
    ahead.Step(g);
    const EdgeRecord& f = g.edges[leaving[i].edge];
    Cut& c = cuts[i];
    if (!Circumcentre(p, f.lft, f.rgt, c.x, c.y, c.r2)) {
      g.errorFlag = true;
      if (RepairInput(p, PNT, true)) {
        for (std::int32_t j = 0; j < g.deletedNodes.count; ++j) g.nodes[g.deletedNodes[j]].status = UNCHECKED;
        ClearMarks();
        return;
      }
      // No defect found: put the node on the kept end, where the edge's
      // conflict test changed its answer.
      const NodeRecord& kept = g.nodes[OtherNode(f, leaving[i].treeNode)];
      c = Cut{kept.x, kept.y, Dist2(kept, pt)};
      g.recoveryMode = true;
    }
  }
  gCuts.count = k;

  // New nodes, cut into the leaving edges.
  std::int32_t* const newNodes = g.newNodes.data;
  for (std::int32_t i = 0; i < k; ++i) newNodes[i] = NewNode(cuts[i].x, cuts[i].y, cuts[i].r2);
  g.newNodes.count = k;
  // New edges: E_i from m_i to m_{i+1}, p on the left, on the right the
  // site whose face the tour crossed between the two leaving edges.
  std::int32_t* const boundary = g.boundaryEdges.data;
  for (std::int32_t i = 0; i < k; ++i) {
    ahead.Step(g);
    const Leaving& l = leaving[i];
    const EdgeRecord& f = g.edges[l.edge];
    const std::int32_t site = LeftSiteFrom(f, l.treeNode);
    const std::int32_t kind = LeftKindFrom(f, l.treeNode);
    boundary[i] = NewEdge(newNodes[i], newNodes[i + 1 == k ? 0 : i + 1], p, site, PNT, kind);
  }
  g.boundaryEdges.count = k;
  {
    // Nothing appends to the record arrays from here on.
    const Arrays arr(g);
    for (std::int32_t i = 0; i < k; ++i) {
      const Leaving& l = leaving[i];
      const std::int32_t m = newNodes[i];
      const std::int32_t ei = boundary[i];
      const std::int32_t eprev = boundary[i == 0 ? k - 1 : i - 1];
      EdgeRecord& f = arr.edges[l.edge];
      ReattachEnd(f, f.n1 == l.treeNode, m, ei, eprev);
      EdgeRecord& a = arr.edges[ei];
      a.s_ccw = eprev;
      a.s_cw = l.edge;
      EdgeRecord& b = arr.edges[eprev];
      b.e_ccw = l.edge;
      b.e_cw = ei;
      arr.nodes[m].edge = ei;
      SetVDPtr(a.rtype, a.rgt, ei);
    }
  }
  pt.vd = boundary[0];

  for (std::int32_t i = 0; i < gTreeEdges.count; ++i) FreeEdge(gTreeEdges[i]);
  for (std::int32_t i = 0; i < g.deletedNodes.count; ++i) FreeNode(g.deletedNodes[i]);
  g.deletedNodes.count = 0;
  ClearMarks();
}

}  // namespace zt::vd
