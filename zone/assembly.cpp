// assemble_zones and merge_level_zones.
#include "zone/assembly.hpp"

#include <cassert>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>

#include "regions/boolean.hpp"
#include "runtime/path_expansion.hpp"
#include "runtime/progress.hpp"
#include "runtime/timeline.hpp"
#include "zone/offset_engine.hpp"
#include "zone/parameter_files.hpp"
#include "zone/simplify.hpp"
#include "zone/slope_domain.hpp"
#include "zone/worker_pool.hpp"

namespace zt {

namespace {

constexpr std::int32_t kNameCapacity = 512;
// The result range of a level not reached yet.
constexpr float kNoLevelZ = 99999.0f;
// Growth of the working lists and of the level output.
constexpr std::int32_t kListGrowth = 100;
constexpr std::size_t kLevelOutputCapacity = 10000;

bool expand_name(const char* name, char (&buffer)[kNameCapacity]) {
  std::strncpy(buffer, name, kNameCapacity - 1);
  buffer[kNameCapacity - 1] = '\0';
  return expand_path(buffer, kNameCapacity) == kExpandOk;
}

void append_all(const TaggedPointList& from, TaggedPointList& to) {
  make_room(to, from.count());
  for (const TaggedPoint& p : from) to.Add(p);
}

// Writes the level output and records its range; -1 when a write failed.
std::int32_t record_level(ZoneBuilderState& state, ScratchFile& zones,
                          const std::vector<Point2f>& output, std::int32_t& written, float z) {
  assert(state.resultCount < state.levelCount && "one result range per real level at most");
  const std::int32_t before = written;
  const std::int32_t r =
      write_points(zones, output.data(), static_cast<std::int32_t>(output.size()), written);
  state.resultRanges[state.resultCount++] = {before + 1, written, z};
  return r;
}

// Closes both scratch files and stops the calling thread's engine.
std::int32_t finish_assembly(ZoneBuilderState& state, ScratchFile& zones) {
  state.grownLevels.clear();
  const bool closed = zones.close() == 0;
  if (state.levelFile.close() != 0 || !closed) return -1;
  offset_engine().terminate();
  engineReady = false;
  return 0;
}

void ensure_engine() {
  if (!engineReady) {
    engineReady = true;
    offset_engine().initialize();
  }
}

// One level of the assembly done at once with others.
struct MergeJob {
  float z = 0.0f;
  bool hasPoints = false;
  bool needsGrow = false;                // not grown while the levels were computed
  std::unique_ptr<GrownLevel> grown;     // its grown zones, until united
  TaggedPointList carried{0, kListGrowth};  // the union up to this level, shrunk in place
  std::vector<Point2f> output;           // its final zones, until written
};

// Levels united and not yet written, per worker: each holds a copy of the
// union until its shrink, then its final zones.
constexpr std::int32_t kMergesAheadPerThread = 2;

// The levels of the assembly on their way through the workers. A free
// worker takes, first, the next union in level order (the unions are the
// only chain, so one runs whenever its input is there); else the oldest
// union waiting for its shrink; else the next grow still to do. The
// calling thread writes the results in level order.
struct MergeBoard {
  MergeBoard(std::int32_t total, std::int32_t ahead)
      : total(total), ahead(ahead), jobs(static_cast<std::size_t>(total)),
        grown(static_cast<std::size_t>(total), 0), shrunk(static_cast<std::size_t>(total), 0),
        source(static_cast<std::size_t>(total), -1) {}

  enum class Task { kNone, kGrow, kUnion, kShrink };
  // A task for a free worker (under `mutex`), and its job in `at`.
  Task pick(std::int32_t& at);
  // All tasks taken and none under way that could give another.
  bool drained() const {
    return nextUnion == total && !uniting && toShrink.empty() && nextGrow == total;
  }
  void fail() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      failed = true;
    }
    work.notify_all();
    ended.notify_all();
  }

  const std::int32_t total;
  const std::int32_t ahead;  // levels united and not written, at most
  // Set up before the workers start; a job's fields are handed from task
  // to task (and to the writing thread) through `mutex`.
  std::vector<std::unique_ptr<MergeJob>> jobs;  // jobs[j]: level L - j
  std::mutex reading;  // temp1, read for the grows still to do
  std::mutex mutex;
  std::condition_variable work;   // a task may be there, or the run failed
  std::condition_variable ended;  // a union or shrink ended, or the run failed
  std::vector<char> grown;        // the level's grown zones are there
  std::vector<char> shrunk;       // the level's final zones are there
  std::vector<std::int32_t> source;  // the job whose final zones level j repeats
  std::int32_t nextGrow = 0;      // the next job whose grow is to be taken
  std::int32_t nextUnion = 0;     // the next job to unite
  std::int32_t lastWithZones = -1;
  bool uniting = false;
  std::deque<std::int32_t> toShrink;  // united, in level order
  std::int32_t recorded = 0;      // levels written
  bool failed = false;
  TaggedPointList A{0, kListGrowth};  // the union carried up, used by the one uniting
  UnitedGroups united;  // the grown groups in A, used by the one uniting
};

MergeBoard::Task MergeBoard::pick(std::int32_t& at) {
  while (!uniting && nextUnion < total && nextUnion < recorded + ahead &&
         grown[static_cast<std::size_t>(nextUnion)]) {
    if (jobs[static_cast<std::size_t>(nextUnion)]->hasPoints) {
      uniting = true;
      at = nextUnion;
      return Task::kUnion;
    }
    // A level without zones of its own repeats the last result.
    source[static_cast<std::size_t>(nextUnion++)] = lastWithZones;
    ended.notify_all();
  }
  if (!toShrink.empty()) {
    at = toShrink.front();
    toShrink.pop_front();
    return Task::kShrink;
  }
  while (nextGrow < total && nextGrow < nextUnion + ahead) {
    at = nextGrow++;
    if (jobs[static_cast<std::size_t>(at)]->needsGrow) return Task::kGrow;
  }
  return Task::kNone;
}

// Reads job j's zones from temp1 and grows them; 0 or -1.
std::int32_t grow_job(MergeBoard& board, ScratchFile& levelFile, const LevelRange& range,
                      std::int32_t j) {
  MergeJob& job = *board.jobs[static_cast<std::size_t>(j)];
  const std::int32_t n = range.last - range.first + 1;
  std::vector<Point2f> points(static_cast<std::size_t>(n > 0 ? n : 0));
  {
    std::lock_guard<std::mutex> lock(board.reading);
    if (read_points(levelFile, points.data(), n, std::int64_t{range.first} - 1) != 0) return -1;
  }
  const TimelineSpan span("grow", j);
  ensure_engine();
  auto grown = std::make_unique<GrownLevel>();
  TaggedPointList B(0, kListGrowth);
  grown->status = grow_level_zones(points.data(), n, B, grown->points);
  grown->radius = mergeRadius;
  if (grown->status != 0) return -1;
  job.grown = std::move(grown);
  return 0;
}

std::int32_t union_job(MergeBoard& board, std::int32_t j) {
  const TimelineSpan span("union", j);
  MergeJob& job = *board.jobs[static_cast<std::size_t>(j)];
  if (!job.grown || job.grown->status != 0 || unite_level_zones(board.A, job.grown->points, &board.united) != 0) {
    return -1;
  }
  job.grown.reset();
  append_all(board.A, job.carried);
  return 0;
}

std::int32_t shrink_job(MergeBoard& board, std::int32_t j) {
  const TimelineSpan span("shrink", j);
  MergeJob& job = *board.jobs[static_cast<std::size_t>(j)];
  ensure_engine();
  TaggedPointList B(0, kListGrowth);
  const std::int32_t r = shrink_level_zones(B, job.carried, job.output);
  job.carried.Free();
  return r;
}

// A worker of assemble_at_once: runs tasks until none is left or the run
// failed.
void run_merges(MergeBoard& board, ZoneBuilderState& state, std::int32_t L) {
  std::unique_lock<std::mutex> lock(board.mutex);
  for (;;) {
    std::int32_t j = -1;
    MergeBoard::Task task = MergeBoard::Task::kNone;
    board.work.wait(lock, [&] {
      if (board.failed) return true;
      task = board.pick(j);
      return task != MergeBoard::Task::kNone || board.drained();
    });
    if (task == MergeBoard::Task::kNone) return;
    lock.unlock();
    std::int32_t r = -1;
    try {
      switch (task) {
        case MergeBoard::Task::kGrow: r = grow_job(board, state.levelFile, state.levelRanges[L - j], j); break;
        case MergeBoard::Task::kUnion: r = union_job(board, j); break;
        default: r = shrink_job(board, j); break;
      }
    } catch (const std::bad_alloc&) {
      r = -1;  // the run fails; the writing thread must not wait on it
    }
    if (r != 0) return board.fail();
    lock.lock();
    switch (task) {
      case MergeBoard::Task::kGrow: board.grown[static_cast<std::size_t>(j)] = 1; break;
      case MergeBoard::Task::kUnion:
        board.uniting = false;
        board.lastWithZones = j;
        board.source[static_cast<std::size_t>(j)] = j;
        ++board.nextUnion;
        board.toShrink.push_back(j);
        break;
      default: board.shrunk[static_cast<std::size_t>(j)] = 1; board.ended.notify_all(); break;
    }
    // Another worker may take what this task made possible.
    board.work.notify_all();
  }
}

// The levels L down to 0 of assemble_zones on `threads` workers (see
// MergeBoard); results are written and reported in level order, as the
// one-thread loop writes them (a level without zones of its own repeats the
// last result).
std::int32_t assemble_at_once(ZoneBuilderState& state, ScratchFile& zones, std::int32_t L,
                              std::int32_t threads, std::int32_t& written) {
  const std::int32_t total = L + 1;
  MergeBoard board(total, threads * kMergesAheadPerThread);  // outlives the pool
  for (std::int32_t j = 0; j < total; ++j) {
    const LevelRange& range = state.levelRanges[L - j];
    auto job = std::make_unique<MergeJob>();
    job->z = range.z;
    job->hasPoints = range.hasPoints();
    std::unique_ptr<GrownLevel>* pregrown = static_cast<std::size_t>(L - j) < state.grownLevels.size()
                                                ? &state.grownLevels[static_cast<std::size_t>(L - j)]
                                                : nullptr;
    if (job->hasPoints && pregrown && *pregrown && (*pregrown)->radius == mergeRadius) {
      job->grown = std::move(*pregrown);  // grown already, from the same zones and radius
    } else {
      job->needsGrow = job->hasPoints;
    }
    board.grown[static_cast<std::size_t>(j)] = job->needsGrow ? 0 : 1;
    board.jobs[static_cast<std::size_t>(j)] = std::move(job);
  }
  WorkerPool pool(threads);
  if (pool.size() < 1) return -1;
  for (std::int32_t w = 0; w < pool.size(); ++w) {
    pool.run([&board, &state, L] { run_merges(board, state, L); });
  }
  std::int32_t previous = -1;  // the job whose output the last written level had
  for (std::int32_t r = 0; r < total; ++r) {
    std::int32_t from = -1;
    {
      std::unique_lock<std::mutex> lock(board.mutex);
      // source[r] is set once level r is united or passed over.
      auto ready = [&] {
        from = board.source[static_cast<std::size_t>(r)];
        return board.failed || (from >= 0 && board.shrunk[static_cast<std::size_t>(from)] != 0);
      };
      if (!ready()) {
        const TimelineSpan wait("wait_shrink", r);
        board.ended.wait(lock, ready);
      }
      if (board.failed) return -1;
    }
    assert(from >= 0 && "the deepest level merged has zones");
    MergeJob& owner = *board.jobs[static_cast<std::size_t>(from)];
    if (record_level(state, zones, owner.output, written, board.jobs[static_cast<std::size_t>(r)]->z) != 0) {
      board.fail();
      return -1;
    }
    // No later level repeats an earlier result.
    if (previous >= 0 && previous != from) board.jobs[static_cast<std::size_t>(previous)]->output = {};
    previous = from;
    {
      std::lock_guard<std::mutex> lock(board.mutex);
      board.recorded = r + 1;
    }
    board.work.notify_all();
    progress(total, r + 1);
  }
  return 0;
}

}  // namespace

std::int32_t grow_level_zones(const Point2f* points, std::int32_t n, TaggedPointList& B,
                              TaggedPointList& C) {
  B.Clear();
  make_room(B, n);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t tag = points[i].x >= kMergeSeparatorX ? kSeparatorTag : 0;
    B.Add({tag, double{points[i].x}, double{points[i].y}});
  }
  {
    SlopeDomain grow(double{mergeRadius} + kMergeGrowthMargin);
    if (grow.compute(B, kSideRight) != 0) return -1;
  }
  simplify_polylines(B, C, kGrownTolerance);
  return 0;
}

std::int32_t unite_level_zones(TaggedPointList& A, TaggedPointList& C, UnitedGroups* united) {
  return unite_carried(A, C, united);
}

std::int32_t shrink_level_zones(TaggedPointList& B, TaggedPointList& C, std::vector<Point2f>& out) {
  out.clear();
  {
    SlopeDomain shrink(double{mergeRadius});
    if (shrink.compute(C, kSideLeft) != 0) return -1;
  }
  simplify_polylines(C, B, kShrunkTolerance);
  out.reserve(static_cast<std::size_t>(B.count()));
  for (const TaggedPoint& p : B) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  return 0;
}

std::int32_t merge_level_zones(TaggedPointList& A, TaggedPointList& B, TaggedPointList& C,
                               const Point2f* points, std::int32_t n, std::vector<Point2f>& out,
                               UnitedGroups* united) {
  out.clear();
  if (grow_level_zones(points, n, B, C) != 0 || unite_level_zones(A, C, united) != 0) return -1;
  C.Clear();
  append_all(A, C);
  return shrink_level_zones(B, C, out);
}

std::int32_t assemble_zones(std::vector<Point2f>& points) {
  ZoneBuilderState& state = zone_builder();
  char name[kNameCapacity];
  // A write the disk refused may only show when temp1 is flushed here.
  if (state.levelFile.close() != 0) return -1;
  if (!expand_name("$TMP/temp1", name) || state.levelFile.reopen(name) != 0) return -1;
  if (!expand_name("$TMP/grid.tmp", name) || read_merge_radius(name, mergeRadius) != 0) return -1;

  std::int32_t L = -1;
  for (std::int32_t k = 0; k < state.levelCount; ++k) {
    if (state.levelRanges[k].hasPoints()) L = k;
  }
  ScratchFile zones;
  if (!expand_name("$TMP/temp2", name) || zones.create(name) != 0) return -1;
  state.resultRanges.assign(static_cast<std::size_t>(state.levelCount) + 2,
                            LevelRange{-1, -1, kNoLevelZ});
  state.resultCount = 0;
  std::int32_t written = 0;

  const std::int32_t total = L + 1;
  progress(total, 0);
  if (!engineReady) {
    engineReady = true;
    offset_engine().initialize();
  }
  const std::int32_t threads = zone_thread_count(total);
  if (threads > 1) {
    if (assemble_at_once(state, zones, L, threads, written) != 0) return -1;
    return finish_assembly(state, zones);
  }
  TaggedPointList A(0, kListGrowth), B(0, kListGrowth), C(0, kListGrowth);
  UnitedGroups united;
  std::vector<Point2f> output;
  output.reserve(kLevelOutputCapacity);
  for (std::int32_t k = L, done = 1; k >= 0; --k, ++done) {
    const LevelRange range = state.levelRanges[k];
    if (range.hasPoints()) {
      const std::int32_t n = range.last - range.first + 1;
      if (n > 0 && points.size() < static_cast<std::size_t>(n)) points.resize(n);
      if (read_points(state.levelFile, points.data(), n, std::int64_t{range.first} - 1) != 0) {
        return -1;
      }
      const TimelineSpan span("merge", k);
      if (merge_level_zones(A, B, C, points.data(), n, output, &united) != 0) return -1;
    }
    if (record_level(state, zones, output, written, range.z) != 0) return -1;
    progress(total, done);
  }
  return finish_assembly(state, zones);
}

}  // namespace zt
