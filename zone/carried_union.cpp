// unite_carried: the carried union's Boolean work limited to what changes.
#include "zone/carried_union.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "regions/boolean.hpp"
#include "zone/simplify.hpp"

namespace zt {

namespace {

struct Ring {
  std::int32_t begin = 0;  // into its list
  std::int32_t end = 0;
  bool grown = false;      // a ring of C
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
};

// The rings of `list` as simplify_polylines reads polylines: a run starts
// below kPolylineSeparatorX and goes on while x is at most it; runs of fewer
// than two points are no rings.
void find_rings(const TaggedPointList& list, bool grown, std::vector<Ring>& rings) {
  const std::int32_t total = list.count();
  std::int32_t i = 0;
  for (;;) {
    while (i < total && list[i].x >= kPolylineSeparatorX) ++i;
    if (i == total) return;
    Ring r;
    r.begin = i;
    r.grown = grown;
    r.xmin = r.xmax = list[i].x;
    r.ymin = r.ymax = list[i].y;
    for (++i; i < total && list[i].x <= kPolylineSeparatorX; ++i) {
      r.xmin = std::min(r.xmin, list[i].x);
      r.xmax = std::max(r.xmax, list[i].x);
      r.ymin = std::min(r.ymin, list[i].y);
      r.ymax = std::max(r.ymax, list[i].y);
    }
    r.end = i;
    if (r.end - r.begin >= 2) rings.push_back(r);
  }
}

std::int32_t root(std::vector<std::int32_t>& parent, std::int32_t a) {
  while (parent[static_cast<std::size_t>(a)] != a) {
    parent[static_cast<std::size_t>(a)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(a)])];
    a = parent[static_cast<std::size_t>(a)];
  }
  return a;
}

// The group (root ring index) of every ring: rings whose boxes lie within
// `gap` of each other in both directions are joined, directly or through
// others.
std::vector<std::int32_t> group_rings(const std::vector<Ring>& rings, double gap) {
  std::vector<std::int32_t> parent(rings.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<std::int32_t> order(rings.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return rings[static_cast<std::size_t>(a)].xmin < rings[static_cast<std::size_t>(b)].xmin;
  });
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Ring& a = rings[static_cast<std::size_t>(order[i])];
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      const Ring& b = rings[static_cast<std::size_t>(order[j])];
      if (b.xmin - a.xmax > gap) break;
      if (b.ymin - a.ymax > gap || a.ymin - b.ymax > gap) continue;
      const std::int32_t ra = root(parent, order[i]), rb = root(parent, order[j]);
      parent[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
    }
  }
  std::vector<std::int32_t> group(rings.size());
  for (std::size_t i = 0; i < rings.size(); ++i) group[i] = root(parent, static_cast<std::int32_t>(i));
  return group;
}

double group_gap(const std::vector<Ring>& rings) {
  double extent = 0.0;
  for (const Ring& r : rings) {
    extent = std::max({extent, std::fabs(r.xmin), std::fabs(r.xmax), std::fabs(r.ymin), std::fabs(r.ymax)});
  }
  return kUnionGroupGap + kUnionGroupRelativeGap * extent;
}

std::uint64_t mix(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Appends the ring as simplify_polylines writes one: a separator, then its points.
void append_ring(const TaggedPointList& from, const Ring& r, TaggedPointList& to) {
  make_room(to, r.end - r.begin + 1);
  to.Add(TaggedPoint::separator());
  for (std::int32_t k = r.begin; k < r.end; ++k) to.Add(from[k]);
}

void copy_list(const TaggedPointList& from, TaggedPointList& to) {
  to.Clear();
  make_room(to, from.count());
  for (const TaggedPoint& p : from) to.Add(p);
}

}  // namespace

bool UnitedGroups::contains(const Group& g) const {
  for (const Group& u : groups_) {
    if (u.hash == g.hash && u.lengths == g.lengths &&
        std::equal(u.points.begin(), u.points.end(), g.points.begin(), g.points.end(),
                   [](const Point2d& a, const Point2d& b) {
                     return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
                            std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
                   })) {
      return true;
    }
  }
  return false;
}

void UnitedGroups::add(Group&& g) {
  const std::size_t size = g.points.size();
  if (size > kUnitedGroupPoints / 4 || contains(g)) return;
  while (!groups_.empty() && (groups_.size() >= kUnitedGroupsRemembered || points_ + size > kUnitedGroupPoints)) {
    points_ -= groups_.front().points.size();
    groups_.erase(groups_.begin());
  }
  points_ += size;
  groups_.push_back(std::move(g));
}

std::int32_t unite_carried(TaggedPointList& A, TaggedPointList& C, UnitedGroups* united) {
  std::vector<Ring> grown;
  find_rings(C, true, grown);
  // The groups of C, each as its key; those united before are left out.
  std::vector<Ring> kept;
  std::vector<UnitedGroups::Group> fresh;
  if (!grown.empty()) {
    const std::vector<std::int32_t> group = group_rings(grown, group_gap(grown));
    for (std::size_t g = 0; g < grown.size(); ++g) {
      if (group[g] != static_cast<std::int32_t>(g)) continue;  // not a group's first ring
      UnitedGroups::Group key;
      std::uint64_t hash = 0;
      for (std::size_t r = g; r < grown.size(); ++r) {
        if (group[r] != static_cast<std::int32_t>(g)) continue;
        key.lengths.push_back(grown[r].end - grown[r].begin);
        hash = mix(hash ^ static_cast<std::uint64_t>(key.lengths.back()));
        for (std::int32_t k = grown[r].begin; k < grown[r].end; ++k) {
          key.points.push_back({C[k].x, C[k].y});
          hash = mix(hash ^ std::bit_cast<std::uint64_t>(C[k].x));
          hash = mix(hash ^ std::bit_cast<std::uint64_t>(C[k].y));
        }
      }
      key.hash = hash;
      if (united && united->contains(key)) continue;
      for (std::size_t r = g; r < grown.size(); ++r) {
        if (group[r] == static_cast<std::int32_t>(g)) kept.push_back(grown[r]);
      }
      fresh.push_back(std::move(key));
    }
  }
  auto remember = [&] {
    if (!united) return;
    for (UnitedGroups::Group& g : fresh) united->add(std::move(g));
  };
  if (kept.empty()) {
    // Zones that grew into nothing, or into what the union holds already.
    C.Clear();
    return 0;
  }
  TaggedPointList fed(0, C.count() + 1);
  for (const Ring& r : kept) append_ring(C, r, fed);
  if (A.count() == 0) {
    copy_list(fed, A);
    C.Clear();
    remember();
    return 0;
  }
  // The rings of A and the grown rings left, grouped together: A's rings in
  // a group without grown rings are carried over.
  std::vector<Ring> rings;
  find_rings(A, false, rings);
  const std::size_t carriedCount = rings.size();
  std::vector<Ring> fedRings;
  find_rings(fed, true, fedRings);
  rings.insert(rings.end(), fedRings.begin(), fedRings.end());
  const std::vector<std::int32_t> group = group_rings(rings, group_gap(rings));
  std::vector<bool> touched(rings.size(), false);
  for (std::size_t i = carriedCount; i < rings.size(); ++i) touched[static_cast<std::size_t>(group[i])] = true;
  bool anyFar = false, anyNear = false;
  for (std::size_t i = 0; i < carriedCount; ++i) {
    (touched[static_cast<std::size_t>(group[i])] ? anyNear : anyFar) = true;
  }
  TaggedPointList near(0, anyFar ? A.count() + 1 : 0);
  TaggedPointList result(0, A.count() + 1);
  if (anyFar) {
    for (std::size_t i = 0; i < carriedCount; ++i) {
      append_ring(A, rings[i], touched[static_cast<std::size_t>(group[i])] ? near : result);
    }
  }
  const TaggedPointList& operand = anyFar ? near : A;
  if (!anyNear) {
    // Nothing of A meets the grown rings: they join the union as they are.
    for (const Ring& r : fedRings) append_ring(fed, r, result);
  } else {
    if (rg_boolean(operand, fed, "u", &C) != 0) return -1;
    TaggedPointList thinned(0, C.count() + 1);
    simplify_polylines(C, thinned, kUnionTolerance);
    make_room(result, thinned.count());
    for (const TaggedPoint& p : thinned) result.Add(p);
  }
  copy_list(result, A);
  C.Clear();
  remember();
  return 0;
}

}  // namespace zt
