// Node and edge bookkeeping of the diagram (see diagram.hpp).
#include "voronoi/detail/diagram.hpp"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace zt::vd {

namespace {

// Replaces the reference to edge `from` by `to` in edge f's neighbour
// fields at node n.
void Redirect(std::int32_t f, std::int32_t n, std::int32_t from, std::int32_t to) {
  EdgeRecord& r = Vd().edges[f];
  if (r.n1 == n) {
    if (r.s_ccw == from) r.s_ccw = to;
    if (r.s_cw == from) r.s_cw = to;
  }
  if (r.n2 == n) {
    if (r.e_ccw == from) r.e_ccw = to;
    if (r.e_cw == from) r.e_cw = to;
  }
}

}  // namespace

std::int32_t SplitEdge(std::int32_t e, std::int32_t n, bool temporary) {
  Engine& g = Vd();
  assert(ValidEdge(e) && ValidNode(n));
  const EdgeRecord old = g.edges[e];
  const std::int32_t f = NewEdge(n, old.n2, old.lft, old.rgt, old.ltype, old.rtype);
  EdgeRecord& nf = g.edges[f];
  nf.e_ccw = old.e_ccw;
  nf.e_cw = old.e_cw;
  nf.s_ccw = e;
  nf.s_cw = e;
  // Neighbours at the far node now meet f instead of e.
  if (old.e_ccw >= 0) Redirect(old.e_ccw, old.n2, e, f);
  if (old.e_cw >= 0 && old.e_cw != old.e_ccw) Redirect(old.e_cw, old.n2, e, f);
  if (g.nodes[old.n2].edge == e) g.nodes[old.n2].edge = f;
  EdgeRecord& ne = g.edges[e];
  ne.n2 = n;
  ne.e_ccw = f;
  ne.e_cw = f;
  NodeRecord& node = g.nodes[n];
  node.edge = e;
  node.degree2 = 1;
  if (temporary) {
    node.status = DUMMY;
    g.degree2.Append(Degree2Record{e, f, n}, kDegree2Growth);
  }
  return f;
}

void RemoveDegree2Nodes() {
  Engine& g = Vd();
  for (std::int32_t i = 0; i < g.degree2.count; ++i) {
    const Degree2Record t = g.degree2[i];
    EdgeRecord& k = g.edges[t.kept];
    const EdgeRecord m = g.edges[t.merged];
    const std::int32_t far = OtherNode(m, t.node);
    // The kept edge takes over the merged edge's far end and neighbours.
    const std::int32_t ccw = CcwAt(m, far);
    const std::int32_t cw = CwAt(m, far);
    if (k.n1 == t.node) {
      // The kept edge runs away from the node: swap so that it ends there.
      std::swap(k.n1, k.n2);
      std::swap(k.lft, k.rgt);
      std::swap(k.ltype, k.rtype);
      std::swap(k.s_ccw, k.e_ccw);
      std::swap(k.s_cw, k.e_cw);
    }
    k.n2 = far;
    k.e_ccw = ccw;
    k.e_cw = cw;
    if (ccw >= 0) Redirect(ccw, far, t.merged, t.kept);
    if (cw >= 0 && cw != ccw) Redirect(cw, far, t.merged, t.kept);
    if (g.nodes[far].edge == t.merged) g.nodes[far].edge = t.kept;
    SetVDPtr(k.ltype, k.lft, t.kept);
    SetVDPtr(k.rtype, k.rgt, t.kept);
    FreeNode(t.node);
    FreeEdge(t.merged);
  }
  g.degree2.count = 0;
}

namespace detail {
void ReportUnknownSiteKind(std::int32_t kind) { std::printf("alarm in SetVDPtr: unknown site type %d\n", kind); }
}  // namespace detail

}  // namespace zt::vd
