// The union carried up the final assembly, and how a level's grown zones join
// it with no more Boolean work than the result needs.
//
// unite_carried(A, C, united) makes A the union of A and C thinned within
// kUnionTolerance, as one Boolean union of both would, with two shortcuts:
//  - The rings of C are grouped by their boxes (boxes within the group gap
//    of each other, directly or through other rings, so that a hole always
//    goes with the rings around it). A group equal bit for bit to a group
//    united at an earlier level is left out: the carried union only grows
//    from level to level, so it holds that group already, up to its own
//    thinning (kUnionTolerance). The levels of a part repeat most of their
//    zones (the same blob every few levels, vertical walls), and those
//    groups then cost nothing.
//  - Rings of A whose boxes lie farther than the group gap from every ring
//    left in C (again directly or through other rings) can meet none of them:
//    they are carried over as they are, first and in their order, and only
//    the others go through the Boolean engine and the thinning.
// When C has nothing left, A stays as it is. The result depends only on A,
// C and the groups remembered, which the caller keeps in level order, so it
// is the same whichever thread runs it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/points.hpp"

namespace zt {

// Thinning tolerance of the carried union.
inline constexpr double kUnionTolerance = 0.001;
// Rings whose boxes lie farther apart than this (plus kUnionGroupRelativeGap
// times the largest extent of all boxes, for the Boolean engine's own
// relative snapping) are independent for the union.
inline constexpr double kUnionGroupGap = 0.01;
inline constexpr double kUnionGroupRelativeGap = 0x1p-16;
// Grown groups remembered as united, and their points at most (a group of
// more than a quarter of these is not remembered); the oldest goes first.
inline constexpr std::size_t kUnitedGroupsRemembered = 64;
inline constexpr std::size_t kUnitedGroupPoints = std::size_t{1} << 18;

// The grown groups already in the carried union, in the order united.
class UnitedGroups {
 public:
  struct Group {
    std::uint64_t hash = 0;
    std::vector<std::int32_t> lengths;
    std::vector<Point2d> points;
  };
  bool contains(const Group& g) const;
  void add(Group&& g);
  void clear() {
    groups_.clear();
    points_ = 0;
  }
  std::size_t size() const { return groups_.size(); }

 private:
  std::vector<Group> groups_;
  std::size_t points_ = 0;
};

// A := thinned A u C as described above; C is used up (left empty or with
// scratch contents). united: the groups remembered (nullptr: none are left
// out and none remembered). 0, or -1 when the Boolean engine fails.
std::int32_t unite_carried(TaggedPointList& A, TaggedPointList& C, UnitedGroups* united);

}  // namespace zt
