// Finishing a polygon set: its contours' points become grid vertices, its
// consecutive distinct vertices edges with their exact extents as boxes, and
// the boxes are indexed by a box tree. A leaf holds consecutive edges of one
// contour (at most kLeafSpan + 1), which lie close together wherever the
// contour's points do, so the leaves are made in one pass without moving a
// box; the levels above are split at the median of the leaves' middles
// along the longer side. Exact extents keep the tree as fine as the data
// however far apart its pieces lie: no rounding to a fixed fraction of the
// joint box can put a dense contour's boxes on top of each other.
#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <new>
#include <utility>

#include "regions/detail/engine.hpp"

namespace zt::detail {

namespace {

// How many points ahead of a lookup its bucket, then its first vertex, are fetched.
constexpr std::int32_t kBucketPrefetch = 8;
constexpr std::int32_t kVertexPrefetch = 4;
static_assert(kVertexPrefetch < kBucketPrefetch);
// Cache lines of the next contour's points fetched while one is read.
constexpr std::int32_t kContourPrefetchLines = 4;

// Box i is edge i's: treeBoxes has room for every edge the set can have.
int append_edge(BooleanEngine& e, Vertex* from, Vertex* to, std::int32_t tag) {
  const std::int32_t index = e.edges.count();
  Edge* edge = e.edges.take();
  if (!edge) return -1;
  *edge = Edge{from, to, nullptr, static_cast<std::uint32_t>(tag)};
  EdgeBox* box = &e.treeBoxes[index];
  box->xmin = std::min(from->x, to->x);
  box->xmax = std::max(from->x, to->x);
  box->ymin = std::min(from->y, to->y);
  box->ymax = std::max(from->y, to->y);
  return 0;
}

template <bool kByX>
double key_of(const TreeItem& b) {
  return kByX ? b.xmin + b.xmax : b.ymin + b.ymax;
}

template <bool kByX>
std::int64_t select_on_axis(TreeItem* items, std::int32_t lo, std::int32_t hi, std::int32_t m) {
  std::int64_t comparisons = 0;
  // Hoare partitions around the key at m; both scans stop on keys equal to
  // the pivot and swap them, so runs of equal keys split evenly instead of
  // degrading into one-element steps.
  while (hi - lo >= kLeafSpan) {
    const double pivot = key_of<kByX>(items[m]);
    std::int32_t i = lo, j = hi;
    while (i <= j) {
      while (++comparisons, key_of<kByX>(items[i]) < pivot) ++i;
      while (++comparisons, key_of<kByX>(items[j]) > pivot) --j;
      if (i <= j) {
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    }
    if (m <= j) {
      hi = j;
    } else if (m >= i) {
      lo = i;
    } else {
      return comparisons;  // m lies in a run equal to the pivot
    }
  }
  for (std::int32_t p = lo; p <= m; ++p) {
    std::int32_t best = p;
    for (std::int32_t q = p + 1; q <= hi; ++q) {
      ++comparisons;
      if (key_of<kByX>(items[q]) < key_of<kByX>(items[best])) best = q;
    }
    if (best != p) std::swap(items[p], items[best]);
  }
  return comparisons;
}

// The leaf over boxes [first, last], one contour's.
BoxTreeNode* build_leaf(BooleanEngine& e, std::int32_t first, std::int32_t last) {
  BoxTreeNode* node = e.nodes.take();
  if (!node) return nullptr;
  const EdgeBox* boxes = e.treeBoxes;
  const EdgeBox& b0 = boxes[first];
  double xmin = b0.xmin, ymin = b0.ymin, xmax = b0.xmax, ymax = b0.ymax;
  std::int32_t run = e.edgeRuns[first];
  for (std::int32_t i = first + 1; i <= last; ++i) {
    const EdgeBox& b = boxes[i];
    xmin = std::min(xmin, b.xmin);
    ymin = std::min(ymin, b.ymin);
    xmax = std::max(xmax, b.xmax);
    ymax = std::max(ymax, b.ymax);
    if (e.edgeRuns[i] != run) run = -1;
  }
  *node = BoxTreeNode{xmin, ymin, xmax, ymax, nullptr, nullptr, first, last, run};
  return node;
}

// The node over leaves items[lo..hi]; an inner node's box range is unused
// (its leaves' boxes need not be contiguous).
BoxTreeNode* build_upper(BooleanEngine& e, TreeItem* items, std::int32_t lo, std::int32_t hi) {
  if (lo == hi) return items[lo].node;
  BoxTreeNode* node = e.nodes.take();
  if (!node) return nullptr;
  double xmin = items[lo].xmin, ymin = items[lo].ymin, xmax = items[lo].xmax, ymax = items[lo].ymax;
  for (std::int32_t i = lo + 1; i <= hi; ++i) {
    const TreeItem& b = items[i];
    xmin = std::min(xmin, b.xmin);
    ymin = std::min(ymin, b.ymin);
    xmax = std::max(xmax, b.xmax);
    ymax = std::max(ymax, b.ymax);
  }
  *node = BoxTreeNode{xmin, ymin, xmax, ymax, nullptr, nullptr, 0, -1, -1};
  const std::int32_t m = lo + (hi - lo) / 2;
  select_median(items, lo, hi, m, xmax - xmin > ymax - ymin);
  node->low = build_upper(e, items, lo, m);
  if (!node->low) return nullptr;
  node->high = build_upper(e, items, m + 1, hi);
  if (!node->high) return nullptr;
  if (node->low->run == node->high->run) node->run = node->low->run;
  return node;
}

template <typename T>
bool reserve_kept(T*& data, std::int32_t& capacity, std::int32_t keep, std::int64_t need) {
  if (need <= capacity) return true;
  if (need > INT32_MAX / 2 || !allocationAllowed()) return false;
  const std::int64_t grown = std::max<std::int64_t>(need, 2 * std::int64_t{capacity});
  T* fresh = new (std::nothrow) T[static_cast<std::size_t>(grown)];
  if (!fresh) return false;
  std::copy(data, data + keep, fresh);
  delete[] data;
  data = fresh;
  capacity = static_cast<std::int32_t>(grown);
  return true;
}

// Runs of at least this many edges get leaves of their own, which the walk
// of their operand against itself skips; shorter runs share leaves.
constexpr std::int32_t kMinOwnLeafRun = 4;

// Calls leaf(first, end) for the leaves over contour c's edges [first, end):
// each of at most kLeafSpan + 1 consecutive edges, a long run's spread
// evenly over as few leaves as hold them.
template <typename F>
void partition_leaves(const BooleanEngine& e, const InputContour& c, F&& leaf) {
  constexpr std::int32_t span = kLeafSpan + 1;
  std::int32_t shared = -1;  // first edge of the leaf that short runs fill
  std::int32_t k = c.firstEdge;
  while (k < c.endEdge) {
    std::int32_t j = k + 1;
    while (j < c.endEdge && e.edgeRuns[j] == e.edgeRuns[k]) ++j;
    const std::int32_t n = j - k;
    if (n >= kMinOwnLeafRun) {
      if (shared >= 0) leaf(shared, k);
      shared = -1;
      const std::int32_t parts = (n + span - 1) / span;
      const auto at = [&](std::int32_t p) { return k + static_cast<std::int32_t>(std::int64_t{n} * p / parts); };
      for (std::int32_t p = 0; p < parts; ++p) leaf(at(p), at(p + 1));
    } else {
      if (shared >= 0 && j - shared > span) {
        leaf(shared, k);
        shared = -1;
      }
      if (shared < 0) shared = k;
    }
    k = j;
  }
  if (shared >= 0) leaf(shared, c.endEdge);
}

// A contour of at most this many leaves becomes one subtree over them in
// contour order (a small contour is compact), and the levels above are
// split over whole contours: far fewer items to select among.
constexpr std::int32_t kContourItemLeaves = 8;

// The node over items[lo..hi] split in the middle of their order.
BoxTreeNode* build_in_order(BooleanEngine& e, const TreeItem* items, std::int32_t lo, std::int32_t hi) {
  if (lo == hi) return items[lo].node;
  BoxTreeNode* node = e.nodes.take();
  if (!node) return nullptr;
  const std::int32_t m = lo + (hi - lo) / 2;
  BoxTreeNode* low = build_in_order(e, items, lo, m);
  if (!low) return nullptr;
  BoxTreeNode* high = build_in_order(e, items, m + 1, hi);
  if (!high) return nullptr;
  *node = BoxTreeNode{std::min(low->xmin, high->xmin), std::min(low->ymin, high->ymin),
                      std::max(low->xmax, high->xmax), std::max(low->ymax, high->ymax), low, high, 0, -1,
                      low->run == high->run ? low->run : -1};
  return node;
}

// Appends contour c's leaves to the tree items (a small contour's as one
// subtree over them); false when storage cannot be had.
bool add_leaves(BooleanEngine& e, const InputContour& c, std::int32_t& count) {
  const std::int32_t start = count;
  bool failed = false;
  partition_leaves(e, c, [&](std::int32_t first, std::int32_t end) {
    if (failed || !reserve_kept(e.treeItems, e.treeItemCapacity, count, std::int64_t{count} + 1)) {
      failed = true;
      return;
    }
    BoxTreeNode* leaf = build_leaf(e, first, end - 1);
    if (!leaf) {
      failed = true;
      return;
    }
    e.treeItems[count++] = TreeItem{leaf->xmin, leaf->ymin, leaf->xmax, leaf->ymax, leaf};
  });
  if (failed) return false;
  if (count - start < 2 || count - start > kContourItemLeaves) return true;
  BoxTreeNode* sub = build_in_order(e, e.treeItems, start, count - 1);
  if (!sub) return false;
  count = start;
  e.treeItems[count++] = TreeItem{sub->xmin, sub->ymin, sub->xmax, sub->ymax, sub};
  return true;
}

// Runs: stretches of consecutive edges of one contour that the walk of
// their operand against itself may skip. In a closed contour, edges that
// each advance by more than kPairRejectMargin in one direction of one axis
// cannot be near unless consecutive (the edge between keeps them apart),
// and consecutive ones are tested only where more than two of their
// operand's edge ends meet, which no run passes. An open contour is one run:
// no pair of its edges is tested.
bool advances(const Edge& edge, int direction) {
  const double m = kPairRejectMargin;
  switch (direction) {
    case 0: return edge.end->x > edge.start->x + m;
    case 1: return edge.start->x > edge.end->x + m;
    case 2: return edge.end->y > edge.start->y + m;
    default: return edge.start->y > edge.end->y + m;
  }
}

void mark_runs(BooleanEngine& e, const InputContour& c, std::int32_t owner) {
  if (!c.closed) {
    const std::int32_t run = e.runCount++;
    for (std::int32_t k = c.firstEdge; k < c.endEdge; ++k) e.edgeRuns[k] = run;
    return;
  }
  std::int32_t k = c.firstEdge;
  while (k < c.endEdge) {
    // Of the first edge's two directions, the one that runs on longer.
    const Edge& first = e.edges[k];
    std::int32_t end = k + 1;
    for (const int direction : {first.end->x > first.start->x ? 0 : 1, first.end->y > first.start->y ? 2 : 3}) {
      if (!advances(first, direction)) continue;
      std::int32_t j = k + 1;
      while (j < c.endEdge && advances(e.edges[j], direction) && e.edges[j].start->ends[owner - 1] <= 2) ++j;
      end = std::max(end, j);
    }
    const std::int32_t run = e.runCount++;
    for (; k < end; ++k) e.edgeRuns[k] = run;
  }
}

// Puts keys[lo..hi] in k-d order: split at the median of their middles along
// the longer side of the middles' extent, each half in k-d order.
void order_keys(ContourKey* keys, std::int32_t lo, std::int32_t hi) {
  while (hi - lo >= 2) {
    double xmin = keys[lo].x, xmax = xmin, ymin = keys[lo].y, ymax = ymin;
    for (std::int32_t i = lo + 1; i <= hi; ++i) {
      xmin = std::min(xmin, keys[i].x), xmax = std::max(xmax, keys[i].x);
      ymin = std::min(ymin, keys[i].y), ymax = std::max(ymax, keys[i].y);
    }
    const std::int32_t m = lo + (hi - lo) / 2;
    if (xmax - xmin >= ymax - ymin) {
      std::nth_element(keys + lo, keys + m, keys + hi + 1, [](const ContourKey& a, const ContourKey& b) { return a.x < b.x; });
    } else {
      std::nth_element(keys + lo, keys + m, keys + hi + 1, [](const ContourKey& a, const ContourKey& b) { return a.y < b.y; });
    }
    order_keys(keys, lo, m);
    lo = m + 1;
  }
}

// The set's order: its contours' edges are made in k-d order of their
// middles, so that what lies close in the plane lies close in memory for
// every later stage (the walks, the sweeps, the chaining), whatever order
// the contours came in.
bool order_contours(BooleanEngine& e, PolygonSet& set) {
  const std::int32_t n = set.contours.count();
  if (!reserve_kept(set.order, set.orderCapacity, 0, n)) return false;
  if (n < 3) {
    for (std::int32_t i = 0; i < n; ++i) set.order[i] = i;
    return true;
  }
  if (!reserve_kept(e.contourKeys, e.contourKeyCapacity, 0, n)) return false;
  for (std::int32_t i = 0; i < n; ++i) e.contourKeys[i] = ContourKey{set.contours[i].midX, set.contours[i].midY, i};
  order_keys(e.contourKeys, 0, n - 1);
  for (std::int32_t i = 0; i < n; ++i) set.order[i] = e.contourKeys[i].index;
  return true;
}

}  // namespace

std::int64_t select_median(TreeItem* items, std::int32_t lo, std::int32_t hi, std::int32_t m, bool byX) {
  return byX ? select_on_axis<true>(items, lo, hi, m) : select_on_axis<false>(items, lo, hi, m);
}

int finish_set(BooleanEngine& e, PolygonSet& set) {
  set.firstBox = e.edges.count();
  // A contour of n points has at most n edges.
  std::int64_t points = 0;
  for (std::int32_t ci = 0; ci < set.contours.count(); ++ci) points += set.contours[ci].pointCount;
  if (!reserve_kept(e.treeBoxes, e.treeBoxCapacity, set.firstBox, set.firstBox + points)) return -1;
  if (!reserve_kept(e.edgeRuns, e.edgeRunCapacity, set.firstBox, set.firstBox + points)) return -1;
  if (!order_contours(e, set)) return -1;
  // Each contour's runs and leaves are made while its edges are still in
  // the cache, with the ends counted so far: a run may only pass vertices
  // where at most two ends meet, so once a later contour brings a third end
  // to a vertex made before it (contours touching), the runs and leaves are
  // all made again when every end is counted.
  std::int32_t items = 0;
  bool touching = false;
  const std::int32_t n = set.contours.count();
  for (std::int32_t oi = 0; oi < n; ++oi) {
    InputContour& c = set.contours[set.order[oi]];
    if (oi + 1 < n) {
      // The next contour's first points, which lie elsewhere in the store.
      const InputContour& next = set.contours[set.order[oi + 1]];
      const char* from = reinterpret_cast<const char*>(contour_points(e, next));
      for (std::int32_t line = 0; line < kContourPrefetchLines; ++line) __builtin_prefetch(from + 64 * line);
    }
    const std::int32_t madeBefore = e.grid.vertices ? e.grid.vertices->count() : 0;
    c.firstEdge = e.edges.count();
    Vertex* firstVertex = nullptr;
    Vertex* prev = nullptr;
    std::int32_t prevTag = 0;
    bool failed = false;
    const TaggedPoint* pts = contour_points(e, c);
    std::int32_t at = 0;
    // Buckets of the points kBucketPrefetch ahead, slot = point index mod
    // kBucketPrefetch: each found once, fetched, and kVertexPrefetch points
    // before its lookup used again for its first vertex.
    std::int32_t aheadBuckets[kBucketPrefetch] = {};
    for (std::int32_t k = kVertexPrefetch; k < kBucketPrefetch && k < c.pointCount; ++k)
      aheadBuckets[k] = grid_bucket_at(e.grid, pts[k].x, pts[k].y);
    // Ends of a closed contour's edges, counted as its edges are made.
    const auto count_ends = [&](Vertex* from, Vertex* to) {
      if (!c.closed) return;
      for (Vertex* v : {from, to}) {
        std::int8_t& ends = v->ends[set.owner - 1];
        if (ends < kManyEnds && ++ends == kManyEnds && v->serial < madeBefore) touching = true;
      }
    };
    for_each_stored_point(e, c, [&](const TaggedPoint& p) {
      if (failed) return;
      // Lookups go to scattered buckets: the later points' buckets and
      // first vertices are fetched while this one is looked up.
      if (at + kBucketPrefetch < c.pointCount) {
        const std::int32_t bucket = grid_bucket_at(e.grid, pts[at + kBucketPrefetch].x, pts[at + kBucketPrefetch].y);
        aheadBuckets[at % kBucketPrefetch] = bucket;
        grid_prefetch_bucket(e.grid, bucket);
      }
      if (at + kVertexPrefetch < c.pointCount) grid_prefetch_head(e.grid, aheadBuckets[(at + kVertexPrefetch) % kBucketPrefetch]);
      ++at;
      Vertex* v = grid_lookup(e.grid, p.x, p.y, set.owner);
      if (!v) {
        failed = true;
        return;
      }
      if (!firstVertex) {
        firstVertex = v;
      } else if (v != prev) {
        if (append_edge(e, prev, v, prevTag) != 0) {
          failed = true;
          return;
        }
        count_ends(prev, v);
      }
      prev = v;
      prevTag = p.tag;
    });
    if (failed) return -1;
    if (c.closed && prev != firstVertex) {
      if (append_edge(e, prev, firstVertex, prevTag) != 0) return -1;
      count_ends(prev, firstVertex);
    }
    c.endEdge = e.edges.count();
    if (touching) continue;
    mark_runs(e, c, set.owner);
    if (!add_leaves(e, c, items)) return -1;
  }
  set.lastBox = e.edges.count() - 1;
  if (set.lastBox < set.firstBox) return -1;
  if (touching) {
    items = 0;
    for (std::int32_t oi = 0; oi < n; ++oi) {
      const InputContour& c = set.contours[set.order[oi]];
      mark_runs(e, c, set.owner);
      if (!add_leaves(e, c, items)) return -1;
    }
  }
  set.root = items > 0 ? build_upper(e, e.treeItems, 0, items - 1) : nullptr;
  return set.root ? 0 : -1;
}

}  // namespace zt::detail
