// Classification at the shared vertices. The half-edges leaving a shared
// vertex are swept counter-clockwise while the inside/outside status of each
// operand (even-odd) is toggled at its own pieces: half-edges running along
// one piece form a group that toggles only when it holds an odd number of
// them, so doubled segments and spikes bound nothing. Each operand's status
// is anchored on a piece of the other operand decided at its far end, or on
// a ray parity, never on the direction of one half-edge. A group is kept
// (one half-edge of it) where the result changes across it; the verdict, the
// other operand's status and the side the result lies on are carried along
// the chain to the next shared vertex, which is swept next, and the kept
// half-edges are paired as output partners.
#include <cassert>
#include <cmath>
#include <new>
#include <utility>

#include "regions/detail/engine.hpp"

namespace zt::detail {

// Below this many entries a sort range is finished by selection.
inline constexpr std::int32_t kStarSortCutoff = 20;
// A star entry takes the angle of one of this many entries before it that
// has the same far end instead of computing it.
inline constexpr std::int32_t kAngleReuseWindow = 3;
// A plain star's far ends lie farther than this many tolerances above or
// below the line of its vertex's ray (twice the tolerance the ray reads
// ends within).
inline constexpr double kRayLineClearance = 2.0;
// Pseudo-angle of -x: entries beyond it point below the +x axis.
inline constexpr double kHalfTurn = 4.0;

double pseudo_angle(double c, double s) {
  if (c > 0) {
    if (s > c) return 2.0 - c / s;
    if (s > 0) return s / c;
    if (-c > s) return 6.0 - c / s;
    return s / c + 8.0;
  }
  if (s > -c) return 2.0 - c / s;
  if (c > s) return 6.0 - c / s;
  return s / c + 4.0;
}

namespace {

// Result of the operation at a point inside (1) or outside (0) each operand.
std::int32_t result_of(const StarRule& r, std::int32_t a, std::int32_t b) {
  if (r.keepAInsideB == 0 && r.keepBInsideA == 0) return a | b;
  if (r.keepAInsideB == 1 && r.keepBInsideA == 1) return a & b;
  return a & (1 - b);
}

// The other operand's status is the same all along a chain, as every
// meeting of the operands is a shared vertex. The side the result lies on
// is not: where a contour crosses itself between two shared vertices, the
// chain passes from one side of its own operand's region to the other, so
// the first verdict on it stands.
bool agrees(const HalfEdge* h, std::int32_t keep, std::int32_t other) {
  if (h->keep != keep) return false;
  return other < 0 || h->otherState < 0 || h->otherState == other;
}

void mark(HalfEdge* h, std::int32_t keep, std::int32_t other, std::int32_t left) {
  h->keep = static_cast<std::int8_t>(keep);
  if (other >= 0) h->otherState = static_cast<std::int8_t>(other);
  if (keep == 1 && left >= 0 && h->resultLeft < 0) h->resultLeft = static_cast<std::int8_t>(left);
}

// Verdict for h and its twin, carried along the contour up to the next
// shared vertex (returned in far), with the other operand's status along
// the chain and the side the result lies on. A different earlier verdict is
// an inconsistency.
int propagate(HalfEdge* h0, std::int32_t keep, std::int32_t other, std::int32_t left, Vertex*& far) {
  far = nullptr;
  const std::int32_t twinLeft = left < 0 ? -1 : 1 - left;
  HalfEdge* h = h0;
  for (;;) {
    if (h->keep != kUndecided) return agrees(h, keep, other) ? 0 : -1;
    mark(h, keep, other, left);
    HalfEdge* t = twin_of(h);
    if (t->keep != kUndecided && !agrees(t, keep, other)) return -1;
    mark(t, keep, other, twinLeft);
    if (t->origin->owner == kSharedOwner) {
      far = t->origin;
      return 0;
    }
    h = t->link;
    if (!h || h == h0) return 0;
  }
}

Vertex* destination(const StarEntry& s) { return s.to; }
std::int32_t operand_of(const StarEntry& s) { return s.operand; }

bool before(const StarEntry& a, const StarEntry& b) {
  return a.angle < b.angle || (a.angle == b.angle && destination(a)->serial < destination(b)->serial);
}

void sort_entries(StarPool& pool, std::int32_t lo, std::int32_t hi) {
  while (hi - lo + 1 >= kStarSortCutoff) {
    const StarEntry pivot = pool[lo];
    std::int32_t i = lo - 1, j = hi + 1;
    for (;;) {
      do ++i; while (before(pool[i], pivot));
      do --j; while (before(pivot, pool[j]));
      if (i >= j) break;
      std::swap(pool[i], pool[j]);
    }
    // Recurse into the smaller side so the depth stays logarithmic.
    if (j - lo < hi - j) {
      sort_entries(pool, lo, j);
      lo = j + 1;
    } else {
      sort_entries(pool, j + 1, hi);
      hi = j;
    }
  }
  for (std::int32_t p = lo; p < hi; ++p) {
    std::int32_t best = p;
    for (std::int32_t q = p + 1; q <= hi; ++q)
      if (before(pool[q], pool[best])) best = q;
    if (best != p) std::swap(pool[p], pool[best]);
  }
}

// End (exclusive) of the group of entries from i that run along the same
// piece: same destination, so the same angle.
std::int32_t group_end(const StarPool& pool, std::int32_t i, std::int32_t n) {
  std::int32_t j = i + 1;
  while (j < n && destination(pool[j]) == destination(pool[i])) ++j;
  return j;
}

// A star of two groups of closed contours' pieces whose far ends all lie
// clear of the line of its ray: its ray, which takes an end within the
// tolerance of that line as above it, reads the sectors as they are ordered
// (a piece the tolerance long straight down would otherwise be read as
// pointing up). A piece of an open polyline is not cut where it crosses its
// own operand's boundary (intersections.cpp), so that operand's status may
// differ at its two ends: a star with one takes no statuses from far ends
// and leaves none.
bool plain_star(const BooleanEngine& e, const Vertex* v, std::int32_t n) {
  const StarPool& pool = e.stars;
  const std::int32_t firstGroupEnd = group_end(pool, 0, n);
  if (firstGroupEnd == n || group_end(pool, firstGroupEnd, n) != n) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    if (pool[k].open) return false;
    if (!(std::fabs(destination(pool[k])->y - v->y) > kRayLineClearance * e.eps)) return false;
  }
  return true;
}

// Inside status of operand x in the sector just clockwise of the first
// entry of a plain star, from a piece whose far end, also a plain star, left
// the statuses on its right there (sweep_vertex); -1 when no piece has
// them. Where the operands' boundaries coincide, nearly every vertex is a
// plain star, and this spares two rays at each. Two groups have one cyclic
// order only, so their sectors cannot be misread at either end, as those of
// nearly collinear pieces beside each other can (statuses carried between
// stars of more groups gave wrong results at the tolerance).
std::int32_t far_end_state(StarPool& pool, std::int32_t x, std::int32_t n) {
  std::int32_t toggles = 0;
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t j = group_end(pool, i, n);
    std::int32_t count = 0;
    for (std::int32_t k = i; k < j; ++k) {
      const std::int32_t states = pool[k].half->rightStates;
      if (states >= 0) return ((states >> (x - 1)) & 1) ^ toggles;
      count += operand_of(pool[k]) == x && !pool[k].open;
    }
    toggles ^= count & 1;
    i = j;
  }
  return -1;
}

// Whether the ray from v towards +x, which takes a point less than eps from
// its line as lying just above it (ray_crossing), passes clockwise of entry s
// where the order of the star has it counter-clockwise: s points below +x
// and ends that near the line, right of v (so above the ray), or
// straight below v, where the ray takes the piece on from that end as
// starting at v and counts it when it runs off right of v. Then the parity
// the ray reads holds s's toggle. The piece on is the far end's only other
// piece of s's operand; with several, the contours there cannot be told
// apart and s counts as below.
bool above_ray(const BooleanEngine& e, const Vertex* v, const StarEntry& s) {
  const Vertex* to = destination(s);
  if (!(s.angle > kHalfTurn && std::fabs(to->y - v->y) < e.eps)) return false;
  if (to->x != v->x) return to->x > v->x;
  const HalfEdge* back = twin_of(s.half);
  const Vertex* on = nullptr;
  for (const HalfEdge* h = to->firstOut; h; h = h->nextOut) {
    if (h == back || (h->side < 0 ? -h->side : h->side) != s.operand || h->edge->open) continue;
    if (on) return false;
    on = twin_of(h)->origin;
  }
  return on && on->x > v->x;
}

// Inside status of operand x (1 or 2) in the sector just clockwise of the
// first entry. A group toggles it when it holds an odd number of x's
// entries: a piece run along twice (a doubled segment, a spike, a
// there-and-back contour) bounds nothing. Taken from a piece of the other
// operand already decided from its far end when there is one, else at a
// plain star from the statuses a far end left (far_end_state), else from
// the crossings of a ray towards +x with x's edges that do not meet the
// vertex: the ray runs just below the +x axis. sure: not taken from a piece
// of the other operand (whose status may come from a star of more groups).
// Debug builds cast the ray anyway and check that the far end agrees.
std::int32_t anchor_state(BooleanEngine& e, Vertex* v, std::int32_t x, std::int32_t n, bool plain, bool& sure) {
  StarPool& pool = e.stars;
  std::int32_t toggles = 0;
  sure = false;
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t j = group_end(pool, i, n);
    std::int32_t count = 0;
    for (std::int32_t k = i; k < j; ++k) count += operand_of(pool[k]) == x && !pool[k].open;
    if (count == 0) {
      for (std::int32_t k = i; k < j; ++k)
        if (operand_of(pool[k]) != x && pool[k].half->otherState >= 0) return pool[k].half->otherState ^ toggles;
    }
    toggles ^= count & 1;
    i = j;
  }
  sure = true;
  const std::int32_t fromFarEnd = plain ? far_end_state(pool, x, n) : -1;
#ifdef NDEBUG
  if (fromFarEnd >= 0) return fromFarEnd;
#endif
  // The ray reads the status of operand x on its own side of every entry
  // (toggles counted from the first entry to it) by the rule of its
  // crossings (ray_crossing; above_ray), never by where the star orders an
  // entry that ends near the ray's line.
  std::int32_t togglesAtRay = 0;
  for (std::int32_t k = 0; k < n; ++k)
    if (operand_of(pool[k]) == x && !pool[k].open && !above_ray(e, v, pool[k])) togglesAtRay ^= 1;
  PolygonSet& set = x == 1 ? e.a : e.b;
  const std::int32_t byRay = (count_ray_crossings(e, set, v->x, v->y, v) & 1) ^ togglesAtRay;
  assert(fromFarEnd < 0 || fromFarEnd == byRay);
  return byRay;
}

bool push_pending(BooleanEngine& e, std::int32_t& top, Vertex* v) {
  if (top == e.pendingCapacity) {
    if (!allocationAllowed()) return false;
    const std::int32_t grown = e.pendingCapacity < 64 ? 64 : 2 * e.pendingCapacity;
    Vertex** bigger = new (std::nothrow) Vertex*[static_cast<std::size_t>(grown)];
    if (!bigger) return false;
    for (std::int32_t i = 0; i < top; ++i) bigger[i] = e.pending[i];
    delete[] e.pending;
    e.pending = bigger;
    e.pendingCapacity = grown;
  }
  v->sweepMark = 1;
  e.pending[top++] = v;
  return true;
}

// Whether the set's edges all lie in the normalised square. A point read
// but left out of the bounding box (y above the separator threshold, x
// below it) lies up to 1e13 units beyond it, and the t of a crossing on an
// edge to it is rounded to steps of about 1e-3 units near that far end, far
// coarser than the tolerance: crossings there are merged or misplaced along
// the edge, and a piece of the other edge may pass it uncut. Plain stars
// there may then see only part of what meets them, so such operations cast
// every ray.
bool inside_square(const PolygonSet& set) {
  const BoxTreeNode* r = set.root;
  return !r || (r->xmin >= 0.0 && r->ymin >= 0.0 && r->xmax <= 1.0 && r->ymax <= 1.0);
}

int sweep_vertex(BooleanEngine& e, Vertex* vertex, const StarRule& rule, bool farEnds, std::int32_t& pending) {
  StarPool& pool = e.stars;
  pool.reset();
  for (HalfEdge* h = vertex->firstOut; h; h = h->nextOut) {
    h->link = nullptr;
    StarEntry* s = pool.take();
    if (!s) return -1;
    Vertex* to = twin_of(h)->origin;
    // Pieces along one another (both operands' copies, a contour's way
    // there and back) reach the same far end; the list holds them a few
    // entries apart, and their angle, from the same vector, is the same.
    const std::int32_t at = pool.count() - 1;
    double angle = 0.0;
    std::int32_t k = at - 1;
    while (k >= 0 && k >= at - kAngleReuseWindow && pool[k].to != to) --k;
    if (k >= 0 && k >= at - kAngleReuseWindow) {
      angle = pool[k].angle;
    } else {
      const double dx = to->x - vertex->x, dy = to->y - vertex->y;
      const double len = std::sqrt(dx * dx + dy * dy);
      angle = pseudo_angle(dx / len, dy / len);
    }
    *s = StarEntry{0, 0, static_cast<std::int8_t>(h->side < 0 ? -h->side : h->side),
                   static_cast<std::int8_t>(h->edge->open), angle, h, to};
  }
  const std::int32_t n = pool.count();
  if (n == 0) return 0;
  sort_entries(pool, 0, n - 1);

  const bool plain = farEnds && plain_star(e, vertex, n);
  bool sureA = false, sureB = false;
  std::int32_t stateA = anchor_state(e, vertex, 1, n, plain, sureA);
  std::int32_t stateB = anchor_state(e, vertex, 2, n, plain, sureB);
  // The statuses beside each piece, for the star at its far end, from a
  // plain star anchored by a ray or by such statuses only.
  const bool leaveStates = plain && sureA && sureB;
  // Kept entries pair with the next kept one on the side where the result
  // is outside (union) or inside (intersection, difference).
  const std::int32_t pairSide = rule.keepAInsideB == 0 && rule.keepBInsideA == 0 ? 0 : 1;
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t j = group_end(pool, i, n);
    std::int32_t countA = 0, countB = 0, open = 0;
    for (std::int32_t k = i; k < j; ++k) {
      if (pool[k].open) {
        ++open;
      } else {
        (operand_of(pool[k]) == 1 ? countA : countB) += 1;
      }
    }
    const std::int32_t afterA = stateA ^ (countA & 1), afterB = stateB ^ (countB & 1);
    const std::int32_t resultBefore = result_of(rule, stateA, stateB), resultAfter = result_of(rule, afterA, afterB);
    // One entry of the group carries a change of the result: A's copy when
    // both operands' boundaries run along the piece; of several, the one
    // already kept from its far end, else one not yet decided.
    std::int32_t kept = -1;
    if (resultBefore != resultAfter) {
      const std::int32_t from = countA & 1 ? 1 : 2;
      std::int32_t best = -1;
      for (std::int32_t k = i; k < j; ++k) {
        const HalfEdge* h = pool[k].half;
        if (operand_of(pool[k]) != from || pool[k].open) continue;
        const std::int32_t score = h->keep == 1 ? 2 : h->keep == kUndecided ? 1 : 0;
        if (score > best) best = score, kept = k;
      }
    }
    for (std::int32_t k = i; k < j; ++k) {
      StarEntry& s = pool[k];
      const bool ofA = operand_of(s) == 1;
      const std::int32_t other = ofA ? (countB == 0 ? stateB : -1) : (countA == 0 ? stateA : -1);
      if (s.open && kept < 0 && countA + countB == 0 && open == 1) {
        // A lone piece of an open polyline is kept where the other
        // operand's status is the one its operand keeps.
        const std::int32_t flag = ofA ? rule.keepAInsideB : rule.keepBInsideA;
        if ((ofA ? stateB : stateA) == flag) kept = k;
      }
      s.keep = static_cast<std::int8_t>(k == kept ? 1 : 0);
      s.direction = static_cast<std::int16_t>(k == kept ? (resultAfter == pairSide ? 1 : -1) : 0);
      Vertex* far = nullptr;
      const std::int32_t left = k == kept && !s.open ? resultAfter : -1;
      if (leaveStates) twin_of(s.half)->rightStates = static_cast<std::int8_t>(afterA | afterB << 1);
      if (propagate(s.half, s.keep, other, left, far) != 0) return -1;
      if (far && far->sweepMark == 0 && !push_pending(e, pending, far)) return -1;
    }
    stateA = afterA;
    stateB = afterB;
    i = j;
  }

  // Kept pieces of open polylines continue into each other when two meet
  // here, and end here otherwise.
  StarEntry* openEnds[2] = {nullptr, nullptr};
  std::int32_t openKept = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    StarEntry& s = pool[i];
    if (s.keep != 1 || !s.open) continue;
    if (openKept < 2) openEnds[openKept] = &s;
    ++openKept;
    s.direction = static_cast<std::int16_t>(kDoneMark);
  }
  if (openKept == 2) {
    openEnds[0]->half->link = openEnds[1]->half;
    openEnds[1]->half->link = openEnds[0]->half;
  }
  // Pair every other kept entry with the next kept one in its direction.
  for (std::int32_t i = 0; i < n; ++i) {
    StarEntry& s = pool[i];
    if (s.keep != 1 || s.direction == kDoneMark) continue;
    if (n < 2) return -1;
    StarEntry* partner = nullptr;
    std::int32_t j = i;
    for (std::int32_t step = 1; step < n; ++step) {
      j += s.direction;
      if (j == n) j = 0;
      if (j < 0) j = n - 1;
      if (pool[j].keep == 1 && !pool[j].open) {
        partner = &pool[j];
        break;
      }
    }
    if (!partner || partner->direction == kDoneMark) return -1;
    s.half->link = partner->half;
    partner->half->link = s.half;
    s.direction = partner->direction = static_cast<std::int16_t>(kDoneMark);
  }
  return 0;
}

}  // namespace

int classify_stars(BooleanEngine& e, std::int32_t keepAInsideB, std::int32_t keepBInsideA) {
  const StarRule rule{keepAInsideB, keepBInsideA};
  const bool farEnds = tl_farEndStatesOn && inside_square(e.a) && inside_square(e.b);
  // Vertices are swept in the order their chains reach them, so that most
  // take their anchor from a piece decided at its other end.
  for (Vertex* v = e.grid.sharedHead; v; v = v->nextShared) {
    if (v->sweepMark != 0) continue;
    std::int32_t top = 0;
    if (!push_pending(e, top, v)) return -1;
    while (top > 0) {
      if (sweep_vertex(e, e.pending[--top], rule, farEnds, top) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace zt::detail
