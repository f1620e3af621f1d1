// wf_init_czone, wf_add_level, wf_fin_czone and the placement of stock
// levels on contour levels.
#include "zone/entry_points.hpp"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "runtime/path_expansion.hpp"
#include "runtime/timeline.hpp"
#include "zone/assembly.hpp"
#include "zone/level_zone.hpp"
#include "zone/parameter_files.hpp"
#include "zone/worker_pool.hpp"

namespace zt {

namespace {

// Capacity of the buffers names are expanded in.
constexpr std::int32_t kNameCapacity = 512;

// Expands a "$TMP/..." name into `buffer`; false on an expansion error.
bool expand_name(const char* name, char (&buffer)[kNameCapacity]) {
  std::strncpy(buffer, name, kNameCapacity - 1);
  buffer[kNameCapacity - 1] = '\0';
  return expand_path(buffer, kNameCapacity) == kExpandOk;
}

// The first call's set-up: parameters, the reader of contour.bin and the
// index of its levels.
std::int32_t set_up_context(ZoneContext& context) {
  char contourName[kNameCapacity];
  const bool contourNamed = expand_name("$TMP/contour.bin", contourName);
  char zstockName[kNameCapacity];
  if (expand_name("$TMP/zstock.ok", zstockName)) {
    read_offset_distance(zstockName, context.offsetDistance);
  }
  ContourStore& store = context.store;
  if (!store.reader) store.reader = std::make_unique<CKvlBinaryResFileReader>();
  if (!contourNamed || store.reader->openPoints(contourName) != 0) return -1;
  return load_contours(store, read_contour_record);
}

// The context of the calling thread's first level, set up on first use; null
// when the set-up failed.
ZoneContext* level_context(ZoneBuilderState& state) {
  if (!state.context) {
    state.context = std::make_unique<ZoneContext>();
    if (set_up_context(*state.context) != 0) return nullptr;
  }
  return state.context.get();
}

// Appends a level's zones to temp1 on the contour level of z (none stored
// when the result is too small), with their grown form when there is one;
// -1 when z lies below every remaining contour level or the write failed.
std::int32_t store_level_zone(ZoneBuilderState& state, float z, const std::vector<Point2f>& result,
                              std::unique_ptr<GrownLevel> grown = nullptr) {
  const std::int32_t n = static_cast<std::int32_t>(result.size());
  if (n < kMinStoredPoints) return 0;
  const std::int32_t at =
      place_level(state.levelRanges.data(), state.levelCount, state.rangeCursor, z);
  if (at < 0) return -1;
  const std::int32_t first = state.pointsWritten + 1;
  const std::int32_t wrote = write_points(state.levelFile, result.data(), n, state.pointsWritten);
  state.levelRanges[at] = {first, state.pointsWritten, z};
  // A later level stored on the same entry replaces this one's zones, and
  // so its grown zones too.
  if (static_cast<std::size_t>(at) < state.grownLevels.size()) {
    state.grownLevels[static_cast<std::size_t>(at)] = std::move(grown);
  }
  return wrote == 0 ? 0 : -1;
}

// One level computed on a worker: its input, read on the calling thread in
// level order, and its result, stored in level order.
struct LevelJob {
  std::int32_t index = 0;
  bool active = false;  // the source gave points to add
  bool faulted = false;  // the source could not read the level
  bool failed = false;  // the context or the finishing contours could not be read
  float z = 0.0f;
  double offsetDistance = kMinOffsetDistance;
  std::vector<Point2f> points;
  TaggedPointList contour{0, kContextListGrowth};
  std::vector<Point2f> result;
  std::int32_t status = -1;
  float growRadius = -1.0f;  // at least 0: the zones are grown here too, by this
  std::unique_ptr<GrownLevel> grown;
};

// A worker's lists, kept from level to level.
thread_local std::unique_ptr<ZoneContext> tl_work;

void compute_job(LevelJob& job) {
  if (!tl_work) tl_work = std::make_unique<ZoneContext>();
  tl_work->offsetDistance = job.offsetDistance;
  {
    const TimelineSpan span("level", job.index);
    job.status = zone_from_contours(*tl_work, job.contour, job.points.data(),
                                    static_cast<std::int32_t>(job.points.size()), job.result);
  }
  job.points = {};
  job.contour.Free();
  const auto n = static_cast<std::int32_t>(job.result.size());
  if (job.status == 0 && job.growRadius >= 0.0f && n >= kMinStoredPoints) {
    // The assembly's grow of these zones, done now on this worker: in the
    // assembly only the unions wait for the level below.
    const TimelineSpan growSpan("grow", job.index);
    job.grown = std::make_unique<GrownLevel>();
    job.grown->radius = job.growRadius;
    TaggedPointList scratch(0, kContextListGrowth);
    job.grown->status = grow_level_zones(job.result.data(), n, scratch, job.grown->points);
  }
}

// The levels of wf_add_levels on their way from the workers to the thread
// that stores them.
struct LevelBoard {
  LevelBoard(std::int32_t count, std::int32_t ahead)
      : count(count), ahead(ahead), jobs(static_cast<std::size_t>(count) + 1),
        finished(static_cast<std::size_t>(count) + 1, 0) {}
  // No more levels taken (a level failed or could not be read).
  void stop_taking() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopped = true;
    }
    room.notify_all();
  }

  const std::int32_t count;
  const std::int32_t ahead;  // levels taken and not yet stored, at most
  // Held by the worker reading a level: the source is read in order.
  std::mutex reading;
  std::int32_t next = 1;  // the next level to take (under `reading`)
  // The rest is under `mutex`, except jobs[i], which its worker fills
  // before it marks level i finished and the storing thread reads after.
  std::mutex mutex;
  std::condition_variable room;   // a level stored, or the workers stopped
  std::condition_variable ended;  // a level finished
  std::int32_t stored = 0;        // levels stored and reported done
  bool stopped = false;
  std::vector<std::unique_ptr<LevelJob>> jobs;  // by level
  std::vector<char> finished;                   // by level
};

// Levels taken and not yet stored, per thread: a level's input is freed once
// it is computed, so only its zones wait to be stored.
constexpr std::int32_t kLevelsAheadPerThread = 2;

// A worker of wf_add_levels: takes, reads and computes levels until none is
// left or the workers stop.
void take_levels(LevelBoard& board, LevelSource& source, ZoneBuilderState& state,
                 float growRadius) {
  for (;;) {
    std::unique_lock<std::mutex> reading(board.reading, std::defer_lock);
    {
      const TimelineSpan wait("wait_read");
      reading.lock();
    }
    const std::int32_t i = board.next;
    {
      std::unique_lock<std::mutex> lock(board.mutex);
      const TimelineSpan wait("wait_room", i);
      board.room.wait(lock, [&] { return board.stopped || i > board.count || i <= board.stored + board.ahead; });
      if (board.stopped || i > board.count) return;
    }
    board.next = i + 1;
    auto owned = std::make_unique<LevelJob>();
    LevelJob& job = *owned;
    job.index = i;
    const LevelRead got = source.read(i, job.z, job.points);
    job.active = got == LevelRead::kPoints;
    bool stop = false;
    if (got == LevelRead::kFault) {
      job.faulted = true;
      stop = true;  // the levels before it still end in order
    } else if (job.active) {
      const TimelineSpan span("read_contours", i);
      ZoneContext* context = level_context(state);
      if (!context || read_level_contours(*context, double{job.z}, job.contour) != 0) {
        job.failed = true;
        stop = true;
      } else {
        job.offsetDistance = context->offsetDistance;
        job.growRadius = growRadius;
      }
    }
    if (stop) {
      std::lock_guard<std::mutex> lock(board.mutex);
      board.stopped = true;
    }
    reading.unlock();
    if (stop) board.room.notify_all();
    if (job.active && !job.failed) {
      try {
        compute_job(job);
      } catch (const std::bad_alloc&) {
        job.status = -1;  // the level fails; the storing thread must not wait on it
      }
    }
    board.jobs[static_cast<std::size_t>(i)] = std::move(owned);
    {
      std::lock_guard<std::mutex> lock(board.mutex);
      board.finished[static_cast<std::size_t>(i)] = 1;
    }
    board.ended.notify_all();
  }
}

void add_levels_in_turn(LevelSource& source, std::int32_t& ierr) {
  std::vector<Point2f> points;
  for (std::int32_t i = 1; i <= source.count(); ++i) {
    float z = 0.0f;
    const LevelRead got = source.read(i, z, points);
    if (got == LevelRead::kFault) {
      source.fault(i);
      ierr = -1;
      return;
    }
    if (got == LevelRead::kPoints) {
      wf_add_level(z, points.data(), static_cast<std::int32_t>(points.size()), ierr);
      if (ierr != 0) return;
    }
    source.done(i);
  }
}

}  // namespace

std::int32_t place_level(const LevelRange* ranges, std::int32_t count, std::int32_t& cursor,
                         float z) {
  const float above = z + kLevelPlacementTolerance;
  while (cursor < count && ranges[cursor].z > above) ++cursor;
  return cursor < count ? cursor : -1;
}

void wf_init_czone(const float* levels, const std::int32_t& count, std::int32_t& ierr) {
  ierr = -1;
  ZoneBuilderState& state = zone_builder();
  state.pointsWritten = 0;
  state.rangeCursor = 0;
  if (count < 0 || (count > 0 && !levels)) return;
  char name[kNameCapacity];
  if (!expand_name("$TMP/temp1", name)) return;
  if (state.levelFile.create(name) != 0) return;
  state.levelCount = count;
  state.levelRanges.assign(static_cast<std::size_t>(count) + 2, LevelRange{});
  state.grownLevels.clear();
  for (std::int32_t i = 0; i < count; ++i) state.levelRanges[i].z = levels[i];
  ierr = 0;
}

void wf_prepare_czone() {
  const TimelineSpan span("prepare");
  ZoneBuilderState& state = zone_builder();
  if (state.context) return;
  auto context = std::make_unique<ZoneContext>();
  if (set_up_context(*context) == 0) state.context = std::move(context);
}

void wf_add_level(const float& z, const Point2f* points, const std::int32_t& count,
                  std::int32_t& ierr) {
  ierr = -1;
  ZoneBuilderState& state = zone_builder();
  ZoneContext* context = level_context(state);
  const TimelineSpan span("level");
  if (!context || compute_level_zone(*context, double{z}, points, count) != 0) return;
  ierr = store_level_zone(state, z, context->levelResult);
}

void wf_add_levels(LevelSource& source, std::int32_t& ierr) {
  ierr = 0;
  const std::int32_t count = source.count();
  const std::int32_t threads = zone_thread_count(count);
  if (threads <= 1) return add_levels_in_turn(source, ierr);

  ZoneBuilderState& state = zone_builder();
  // The merge radius now, so that the workers grow each level's zones for the
  // assembly as they go; without it the assembly grows them (and reports a
  // missing or bad grid.tmp).
  float growRadius = -1.0f;
  state.grownLevels.clear();
  {
    char name[kNameCapacity];
    float radius = 0.0f;
    if (expand_name("$TMP/grid.tmp", name) && read_merge_radius(name, radius) == 0) {
      mergeRadius = radius;
      growRadius = radius;
      state.grownLevels.resize(state.levelRanges.size());
    }
  }

  // Each worker takes the next level, reads it (one worker at a time, so the
  // source is read in level order) and computes it; this thread stores the
  // levels in order as they end. A worker never waits for another's level,
  // nor for this thread to read for it.
  LevelBoard board(count, threads * kLevelsAheadPerThread);  // outlives the pool
  WorkerPool pool(threads);
  if (pool.size() < 1) return add_levels_in_turn(source, ierr);
  for (std::int32_t w = 0; w < pool.size(); ++w) {
    pool.run([&board, &source, &state, growRadius] { take_levels(board, source, state, growRadius); });
  }
  for (std::int32_t i = 1; i <= count; ++i) {
    {
      std::unique_lock<std::mutex> lock(board.mutex);
      if (!board.finished[static_cast<std::size_t>(i)]) {
        const TimelineSpan wait("wait_level", i);
        board.ended.wait(lock, [&] { return board.finished[static_cast<std::size_t>(i)] != 0; });
      }
    }
    LevelJob& job = *board.jobs[static_cast<std::size_t>(i)];
    bool ok = true;
    if (job.faulted) {
      source.fault(i);
      ok = false;
    } else if (job.active) {
      ok = !job.failed && job.status == 0 &&
           store_level_zone(state, job.z, job.result, std::move(job.grown)) == 0;
    }
    board.jobs[static_cast<std::size_t>(i)].reset();
    if (!ok) {
      ierr = -1;
      board.stop_taking();
      return;  // the pool waits for the levels under way
    }
    source.done(i);
    {
      std::lock_guard<std::mutex> lock(board.mutex);
      board.stored = i;
    }
    board.room.notify_all();
  }
}

void wf_fin_czone(std::vector<Point2f>& points, const std::int32_t& unit, std::int32_t& ierr,
                  ContourWriter writeContour) {
  std::int32_t r = assemble_zones(points);
  if (r == 0) {
    const TimelineSpan span("write");
    char name[kNameCapacity];
    ZoneBuilderState& state = zone_builder();
    r = expand_name("$TMP/temp2", name)
            ? write_zones(unit, name, state.resultCount, state.resultRanges.data(), writeContour)
            : -1;
  }
  ierr = r;
}

}  // namespace zt
