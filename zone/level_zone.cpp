// compute_level_zone and build_level_zones.
#include "zone/level_zone.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "regions/boolean.hpp"
#include "zone/offset_engine.hpp"
#include "zone/simplify.hpp"
#include "zone/slope_domain.hpp"

namespace zt {

namespace {

void append_rest_material(TaggedPointList& list, const Point2f* points, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t tag = points[i].x > kInputSeparatorX ? kSeparatorTag : kRestPointTag;
    list.AddDoubling({tag, double{points[i].x}, double{points[i].y}});
  }
}

// Whether the list holds an edge: two consecutive points of one polyline
// that differ. Without one the zone region is empty.
bool has_edge(const TaggedPointList& list) {
  for (std::int32_t i = 1; i < list.count(); ++i) {
    const TaggedPoint& a = list[i - 1];
    const TaggedPoint& b = list[i];
    if (a.tag != kSeparatorTag && b.tag != kSeparatorTag && (a.x != b.x || a.y != b.y)) return true;
  }
  return false;
}

struct Box {
  double xmin, xmax, ymin, ymax;
  bool meets(const Box& o, double gap) const {
    return xmin - o.xmax <= gap && o.xmin - xmax <= gap && ymin - o.ymax <= gap && o.ymin - ymax <= gap;
  }
};

Box box_of(const TaggedPointList& list, const PolylineRun& run) {
  Box box{list[run.begin].x, list[run.begin].x, list[run.begin].y, list[run.begin].y};
  for (std::int32_t k = run.begin + 1; k < run.end; ++k) {
    const TaggedPoint& p = list[k];
    box.xmin = std::min(box.xmin, p.x);
    box.xmax = std::max(box.xmax, p.x);
    box.ymin = std::min(box.ymin, p.y);
    box.ymax = std::max(box.ymax, p.y);
  }
  return box;
}

// Scratch of a level's feeding and thinning, kept for the thread's next level.
struct LevelScratch {
  std::vector<PolylineRun> zoneRuns, runs, near;
  std::vector<Box> zoneBoxes, boxes;
  std::vector<Point2f> rest;
};
thread_local LevelScratch tl_scratch;

// The rest material whose polylines can grow into the finishing region:
// those whose box, widened by the offset distance and kFarContourGap, meets
// the box of some finishing polyline (`boxes`). The others grow into no
// point of the region, whatever they bound, as every point of the region
// lies in the box of a finishing contour. The points themselves when all
// can, or none (then nothing is left out either).
std::span<const Point2f> rest_reaching(const Point2f* points, std::int32_t count, double distance,
                                       const std::vector<Box>& boxes, std::vector<Point2f>& kept) {
  const std::span<const Point2f> all(points, static_cast<std::size_t>(count));
  kept.clear();
  bool dropped = false;
  for (std::int32_t i = 0; i < count;) {
    const std::int32_t separators = i;
    while (i < count && points[i].x > kInputSeparatorX) ++i;
    if (i == count) break;
    Box box{points[i].x, points[i].x, points[i].y, points[i].y};
    for (; i < count && points[i].x <= kInputSeparatorX; ++i) {
      box.xmin = std::min<double>(box.xmin, points[i].x);
      box.xmax = std::max<double>(box.xmax, points[i].x);
      box.ymin = std::min<double>(box.ymin, points[i].y);
      box.ymax = std::max<double>(box.ymax, points[i].y);
    }
    bool reaches = false;
    for (const Box& f : boxes) reaches = reaches || box.meets(f, distance + kFarContourGap);
    if (!reaches) {
      dropped = true;
      continue;
    }
    kept.insert(kept.end(), points + separators, points + i);
  }
  if (!dropped || kept.empty()) return all;
  return kept;
}

// Thins into `out` the finishing polylines (`runs`, with their `boxes`) that
// lie within kFarContourGap of the box of some polyline of `zones`: whatever
// the even-odd rule makes of the others, they flip nothing where a zone lies,
// so the intersection is the same region without them. When none is near,
// all are thinned (the Boolean engine reads an operand without area as
// "take the other operand").
void thin_near_contours(const TaggedPointList& contour, const TaggedPointList& zones, TaggedPointList& out) {
  LevelScratch& f = tl_scratch;
  find_polylines(zones, f.zoneRuns);
  f.zoneBoxes.clear();
  for (const PolylineRun& run : f.zoneRuns) f.zoneBoxes.push_back(box_of(zones, run));
  f.near.clear();
  for (std::size_t r = 0; r < f.runs.size(); ++r) {
    for (const Box& z : f.zoneBoxes) {
      if (f.boxes[r].meets(z, kFarContourGap)) {
        f.near.push_back(f.runs[r]);
        break;
      }
    }
  }
  simplify_runs(contour, f.near.empty() ? f.runs : f.near, out, kFinishingThinTolerance, Thinning::kSleeve);
}

// The last level zone computed on this thread and what it was computed
// from: a level whose finishing contours, rest material and offset distance
// are equal bit for bit to those gets the same zones without the engines
// (the levels of a part with vertical walls).
struct RememberedLevel {
  bool valid = false;
  std::uint64_t distanceBits = 0;
  std::vector<TaggedPoint> contour;
  std::vector<Point2f> rest;
  std::vector<Point2f> result;
};
thread_local RememberedLevel tl_level;

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool remembered_level_matches(const TaggedPointList& contour, const Point2f* points, std::int32_t count,
                              double distance) {
  const RememberedLevel& r = tl_level;
  if (!r.valid || r.distanceBits != std::bit_cast<std::uint64_t>(distance) ||
      r.contour.size() != static_cast<std::size_t>(contour.count()) ||
      r.rest.size() != static_cast<std::size_t>(count)) {
    return false;
  }
  for (std::int32_t i = 0; i < contour.count(); ++i) {
    const TaggedPoint &a = contour[i], &b = r.contour[static_cast<std::size_t>(i)];
    if (a.tag != b.tag || !same_bits(a.x, b.x) || !same_bits(a.y, b.y)) return false;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const Point2f &a = points[i], &b = r.rest[static_cast<std::size_t>(i)];
    if (!same_bits(a.x, b.x) || !same_bits(a.y, b.y)) return false;
  }
  return true;
}

// zone_from_contours without looking at the level before.
std::int32_t level_zone_from_contours(ZoneContext& work, TaggedPointList& contour,
                                      const Point2f* points, std::int32_t count,
                                      std::vector<Point2f>& result) {
  if (!engineReady) {
    engineReady = true;
    offset_engine().initialize();
  }
  work.zonePoints.SetCapacity(kLevelListCapacity);
  work.zonePoints.Clear();
  LevelScratch& scratch = tl_scratch;
  find_polylines(contour, scratch.runs);
  scratch.boxes.clear();
  for (const PolylineRun& run : scratch.runs) scratch.boxes.push_back(box_of(contour, run));
  const std::span<const Point2f> rest = rest_reaching(points, count, work.offsetDistance, scratch.boxes, scratch.rest);
  build_level_zones(work, rest.data(), static_cast<std::int32_t>(rest.size()));
  result.clear();
  if (!has_edge(work.zonePoints)) return 0;
  thin_near_contours(contour, work.zonePoints, work.finishingPoints);
  if (rg_boolean(work.finishingPoints, work.zonePoints, "i", &contour) != 0) return -1;
  result.reserve(static_cast<std::size_t>(contour.count()));
  for (const TaggedPoint& p : contour) {
    result.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  return 0;
}

}  // namespace

std::int32_t compute_level_zone(ZoneContext& context, double z, const Point2f* points,
                                std::int32_t count) {
  if (read_level_contours(context, z, context.contourPoints) != 0) return -1;
  return zone_from_contours(context, context.contourPoints, points, count, context.levelResult);
}

std::int32_t read_level_contours(ZoneContext& context, double z, TaggedPointList& contour) {
  contour.SetCapacity(kLevelListCapacity);
  contour.Clear();
  const std::int32_t level = find_contour_level(context.store, z);
  if (level >= 0 && read_contour_level(context.store, level, contour) != 0) return -1;
  return contour.count() == 0 ? -1 : 0;
}

std::int32_t zone_from_contours(ZoneContext& work, TaggedPointList& contour, const Point2f* points,
                                std::int32_t count, std::vector<Point2f>& result) {
  // Only the Voronoi engine computes purely from its input.
  const bool remember = &offset_engine() == &voronoi_offset_engine();
  if (remember && remembered_level_matches(contour, points, count, work.offsetDistance)) {
    result = tl_level.result;
    return 0;
  }
  tl_level.valid = false;
  if (remember) {
    tl_level.distanceBits = std::bit_cast<std::uint64_t>(work.offsetDistance);
    tl_level.contour.assign(contour.begin(), contour.end());
    tl_level.rest.assign(points, points + count);
  }
  const std::int32_t r = level_zone_from_contours(work, contour, points, count, result);
  if (remember && r == 0) {
    tl_level.result = result;
    tl_level.valid = true;
  }
  return r;
}

void build_level_zones(ZoneContext& context, const Point2f* points, std::int32_t count) {
  TaggedPointList& rest = context.restPoints;
  rest.SetCapacity(kLevelListCapacity);
  rest.Clear();
  append_rest_material(rest, points, count);

  SlopeDomain domain(context.offsetDistance);
  domain.setFeedThinning(Thinning::kSleeve);
  if (domain.compute(rest, kSideRight) == 0) {
    simplify_polylines(rest, context.zonePoints, kLevelSimplifyTolerance, Thinning::kSleeve);
  } else {
    append_rest_material(context.zonePoints, points, count);
  }
}

}  // namespace zt
