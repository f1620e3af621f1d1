// Split lists: the crossings on one edge, in ascending t. Crossings are
// recorded as the box-tree walk finds them and settled once the walk is
// over: in the order found, a crossing is kept unless one kept before lies
// within eps in t and the two are one cut (the same vertex, or either of
// them an end of the edge), so of two such crossings the first found
// stays. Two different vertices inside the edge both stay however close in
// t: each is where another boundary meets the edge, and a list that kept
// only one would let the edge's pieces pass the other without being cut
// there (a vertex a tolerance off the edge, beside another boundary's
// corner on it, was lost so, and the region around it read wrongly). Settling sorts instead of inserting one by one,
// so an edge crossed k times costs O(k log k), not O(k^2). The tolerance is
// one in t, which is at most the distance along an edge of the normalised
// square; an edge longer than that (to a point read but left out of the
// bounding box) takes it scaled down to the same distance, or crossings
// far apart on it would be dropped and its pieces would pass through
// vertices without being cut there.
#include <algorithm>
#include <cmath>
#include <new>

#include "regions/detail/engine.hpp"

namespace zt::detail {

int record_split(SplitPool& pool, Edge& edge, double t, Vertex* v) {
  SplitPoint* sp = pool.take();
  if (!sp) return -1;
  *sp = SplitPoint{t, v, edge.splits};  // newest first until settled
  edge.splits = sp;
  return 0;
}

namespace {

bool by_t(const SplitCandidate& a, const SplitCandidate& b) {
  return a.t < b.t || (a.t == b.t && a.order < b.order);
}
bool by_order(const SplitCandidate& a, const SplitCandidate& b) { return a.order < b.order; }

// A kept crossing at `kept` stops one found later at t: within eps of it,
// unless already more than eps beyond t as a walk along the sorted list
// compares them (the two tests differ only in the last bit).
bool clashes(double kept, double t, double eps) { return std::fabs(kept - t) < eps && !(kept - eps > t); }

// Two splits that clash in t make one cut only at one vertex or at an end.
bool one_cut(const Edge& edge, const Vertex* a, const Vertex* b) {
  return a == b || a == edge.start || a == edge.end || b == edge.start || b == edge.end;
}

bool grow_scratch(BooleanEngine& e, std::int32_t n) {
  if (n <= e.splitScratchCapacity) return true;
  delete[] e.splitScratch;
  e.splitScratch = nullptr;
  e.splitScratchCapacity = 0;
  if (!allocationAllowed()) return false;
  e.splitScratch = new (std::nothrow) SplitCandidate[static_cast<std::size_t>(n)];
  if (!e.splitScratch) return false;
  e.splitScratchCapacity = n;
  return true;
}

// The longest edge between two points of the normalised square.
inline constexpr double kSquareDiagonal = 1.4142135623730951;

// The tolerance in t on the edge: eps, or on an edge longer than any in the
// square, eps scaled to the same distance along it. Asked only once two
// crossings lie within eps in t, so the common edge never loads its ends.
double t_tolerance(const Edge& edge, double eps) {
  const double dx = edge.end->x - edge.start->x, dy = edge.end->y - edge.start->y;
  const double length = std::sqrt(dx * dx + dy * dy);
  return length > kSquareDiagonal ? eps * (kSquareDiagonal / length) : eps;
}

// Two crossings (the common case: an edge cut at both ends where
// boundaries run along each other), settled as the general rule settles
// them without the sorts. Found first is the later one in the list.
void settle_two(Edge& edge, double eps) {
  SplitPoint* later = edge.splits;
  SplitPoint* first = later->next;
  const double gap = std::fabs(later->t - first->t);
  if (gap < eps) eps = t_tolerance(edge, eps);
  if (gap < eps && clashes(first->t, later->t, eps) && one_cut(edge, first->vertex, later->vertex)) {
    first->next = nullptr;
    edge.splits = first;
    return;
  }
  // Ascending t; on equal t, the one found first.
  if (first->t <= later->t) {
    edge.splits = first;
    first->next = later;
    later->next = nullptr;
  } else {
    edge.splits = later;
    later->next = first;
    first->next = nullptr;
  }
}

}  // namespace

double t_at_end(const Edge& edge, const Vertex* v) {
  const double dx = edge.end->x - edge.start->x, dy = edge.end->y - edge.start->y;
  if (v == edge.start) return dx < 0.0 && dy < 0.0 ? -0.0 : 0.0;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / len, uy = dy / len;
  return ((v->x - edge.start->x) * ux + (v->y - edge.start->y) * uy) / len;
}

namespace {

// The recorded splits an unrecorded end at t drops: it was found before
// every one of them and is kept, so each within the edge's tolerance in t
// of it goes.
void drop_clashing(Edge& edge, double t, double eps) {
  bool scaled = false;
  SplitPoint** link = &edge.splits;
  while (*link) {
    if (!scaled && std::fabs(t - (*link)->t) < eps) {
      eps = t_tolerance(edge, eps);
      scaled = true;
    }
    if (clashes(t, (*link)->t, eps)) {
      *link = (*link)->next;
    } else {
      link = &(*link)->next;
    }
  }
}

// Records an unrecorded end after all when some kept split lies beyond it
// (before the start, or past the end): in the middle of the list it cuts.
int place_unrecorded_ends(BooleanEngine& e, Edge& edge) {
  if ((edge.endsSplit & kStartUnrecorded) && edge.splits) {
    const double t = t_at_end(edge, edge.start);
    if (edge.splits->t < t) {
      SplitPoint** link = &edge.splits;
      while (*link && (*link)->t < t) link = &(*link)->next;
      SplitPoint* sp = e.splits.take();
      if (!sp) return -1;
      *sp = SplitPoint{t, edge.start, *link};
      *link = sp;
      edge.endsSplit &= static_cast<std::uint8_t>(~kStartUnrecorded);
    }
  }
  if ((edge.endsSplit & kEndUnrecorded) && edge.splits) {
    const double t = t_at_end(edge, edge.end);
    SplitPoint** link = &edge.splits;
    while (*link && (*link)->t < t) link = &(*link)->next;
    if (*link) {
      SplitPoint* sp = e.splits.take();
      if (!sp) return -1;
      *sp = SplitPoint{t, edge.end, *link};
      *link = sp;
      edge.endsSplit &= static_cast<std::uint8_t>(~kEndUnrecorded);
    }
  }
  return 0;
}

int settle_recorded(BooleanEngine& e, Edge& edge, double eps);

}  // namespace

int settle_splits(BooleanEngine& e, Edge& edge, double eps) {
  const std::uint8_t unrecorded = edge.endsSplit & (kStartUnrecorded | kEndUnrecorded);
  if (!unrecorded || !edge.splits) return settle_recorded(e, edge, eps);
  if (unrecorded & kStartUnrecorded) drop_clashing(edge, t_at_end(edge, edge.start), eps);
  if (unrecorded & kEndUnrecorded) drop_clashing(edge, t_at_end(edge, edge.end), eps);
  if (settle_recorded(e, edge, eps) != 0) return -1;
  return place_unrecorded_ends(e, edge);
}

namespace {

int settle_recorded(BooleanEngine& e, Edge& edge, double eps) {
  if (!edge.splits || !edge.splits->next) return 0;
  if (!edge.splits->next->next) {
    settle_two(edge, eps);
    return 0;
  }
  std::int32_t n = 0;
  for (const SplitPoint* sp = edge.splits; sp; sp = sp->next) ++n;
  if (!grow_scratch(e, n)) return -1;
  SplitCandidate* c = e.splitScratch;
  std::int32_t k = n;
  for (SplitPoint* sp = edge.splits; sp; sp = sp->next) {
    --k;
    c[k] = SplitCandidate{sp->t, k, 0, sp};
  }
  std::sort(c, c + n, by_t);
  for (std::int32_t i = 1; i < n; ++i) {
    if (std::fabs(c[i].t - c[i - 1].t) < eps) {
      eps = t_tolerance(edge, eps);
      break;
    }
  }
  // Runs of neighbours closer than eps: crossings of different runs are at
  // least eps apart, so each run is decided on its own, in the order found.
  for (std::int32_t lo = 0; lo < n;) {
    std::int32_t hi = lo + 1;
    while (hi < n && std::fabs(c[hi].t - c[hi - 1].t) < eps) ++hi;
    if (hi - lo == 1) {
      c[lo].accepted = 1;
    } else {
      std::sort(c + lo, c + hi, by_order);
      for (std::int32_t i = lo; i < hi; ++i) {
        bool clash = false;
        for (std::int32_t j = lo; j < i && !clash; ++j)
          clash = c[j].accepted && clashes(c[j].t, c[i].t, eps) && one_cut(edge, c[j].split->vertex, c[i].split->vertex);
        c[i].accepted = clash ? 0 : 1;
      }
      std::sort(c + lo, c + hi, by_t);
    }
    lo = hi;
  }
  SplitPoint* head = nullptr;
  for (std::int32_t i = n - 1; i >= 0; --i) {
    if (!c[i].accepted) continue;
    c[i].split->next = head;
    head = c[i].split;
  }
  edge.splits = head;
  return 0;
}

}  // namespace

}  // namespace zt::detail
