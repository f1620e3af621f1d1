// Polyline simplification: the two storage forms and the list-level driver.
#include "zone/simplify.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <new>

#include "zone/detail/simplify_passes.hpp"

namespace zt {

namespace {

// Sizes of the simplifier's own buffers: a little headroom over the run, and
// never less than a typical contour so most levels allocate once.
constexpr std::int64_t kBufferHeadroom = 10;
constexpr std::int64_t kMinBuffer = 5000;
constexpr std::int32_t kResultGrowBy = 1000;

// Every buffer gets at least kMinBuffer entries: buffer_size(100) is max(110, 5000) = 5000, while
// buffer_size(6000) is 6010.
std::int64_t buffer_size(std::int64_t n) { return std::max(n + kBufferHeadroom, kMinBuffer); }

// Returns nullptr for counts beyond the 32-bit range or when the nothrow new fails; simplify
// answers a null result by handing back the input unthinned.
std::int32_t* default_flag_allocator(std::int64_t n) {
  if (n > std::numeric_limits<std::int32_t>::max()) return nullptr;
  return new (std::nothrow) std::int32_t[static_cast<std::size_t>(n)];
}

}  // namespace

PolylineSimplifier::PolylineSimplifier(double factor)
    : factor_(factor), allocateFlags_(default_flag_allocator) {}

// flags_ is freed with delete[], so any allocator passed to setFlagAllocator must hand out arrays
// from new[].
PolylineSimplifier::~PolylineSimplifier() { delete[] flags_; }

// Created only once: later calls ignore `n` and return the same array. A failed nothrow new leaves
// result_ empty, so the next call tries again.
Array<Point2d>* PolylineSimplifier::resultList(std::int32_t n) {
  if (!result_) {
    const std::int64_t capacity = buffer_size(n);
    if (capacity > std::numeric_limits<std::int32_t>::max()) return nullptr;
    result_.reset(new (std::nothrow)
                      Array<Point2d>(static_cast<std::int32_t>(capacity), kResultGrowBy));
  }
  return result_.get();
}

std::int32_t PolylineSimplifier::simplify(const Point2d* points, std::int32_t n, double tolerance,
                                          Array<Point2d>& result, bool clear) {
  if (clear) result.Clear();
  // A null or empty input adds nothing, though with `clear` the result has already been emptied.
  if (!points || n < 1) return 0;
  if (n == 1) {
    result.Add(points[0]);
    return 0;
  }

  // The run is everything the radial pass appends after what result held.
  const std::int32_t base = result.count();
  // The radial pass takes rho of the tolerance and Douglas-Peucker takes the rest: tolerance 0.001
  // with factor 0.05 gives rho 0.00005 and tau 0.00095.
  const double rho = tolerance * factor_;
  detail::radial_pass(
      points, n, rho, [&](const Point2d& p) { result.Add(p); },
      [&]() { return result[result.count() - 1]; },
      [&](const Point2d& p) { result[result.count() - 1] = p; });

  const std::int32_t m = result.count() - base;
  // With fewer than three points left there is nothing between the ends to drop, so the run stays
  // as the radial pass left it.
  if (m < 3) return 0;

  // The flags only ever grow, with buffer_size's headroom; for example, m = 3 reserves 5000.
  if (flagCapacity_ < m) {
    delete[] flags_;
    // The capacity is zeroed before allocating, so a failed allocation leaves flags_ null and the
    // capacity 0, and the next call tries again.
    flagCapacity_ = 0;
    const std::int64_t wanted = buffer_size(m);
    flags_ = allocateFlags_(wanted);
    if (!flags_) {
      // Without flags the run cannot be thinned: hand the input back whole.
      result.SetCount(base);
      for (std::int32_t i = 0; i < n; ++i) result.Add(points[i]);
      return 0;
    }
    flagCapacity_ = static_cast<std::int32_t>(wanted);
  }

  const double tau = tolerance - rho;
  squaredTolerance_ = tau * tau;
  // Both passes work on the run in place inside result's storage. The compaction below can write
  // into the same array because kept never exceeds k.
  Point2d* run = result.data() + base;
  points_ = run;
  std::fill(flags_, flags_ + m, 0);
  if (thinning_ == Thinning::kSleeve) {
    detail::sleeve(points_, m, tau, [&](std::int32_t k) { flags_[k] = 1; });
  } else {
    detail::douglas_peucker(
        points_, m, squaredTolerance_, [&](std::int32_t k) { flags_[k] = 1; }, stack_, boxes_);
  }

  std::int32_t kept = 0;
  for (std::int32_t k = 0; k < m; ++k) {
    if (flags_[k]) run[kept++] = run[k];
  }
  result.SetCount(base + kept);
  return 0;
}

// The radial pass copies into run_, keep_ marks survivors, and the kept points are copied back to
// the front of `points`. When m is 1, both writes below mark index 0.
std::int32_t VectorSimplifier::simplify(Point2d* points, std::int32_t n, double eps, double tol, Thinning how) {
  if (!points || n <= 0) return 0;
  if (n == 1) return 1;

  run_.clear();
  detail::radial_pass(
      points, n, eps, [&](const Point2d& p) { run_.push_back(p); }, [&]() { return run_.back(); },
      [&](const Point2d& p) { run_.back() = p; });

  const auto m = static_cast<std::int32_t>(run_.size());
  keep_.assign(run_.size(), 0);
  if (m < 3) {
    keep_[0] = 1;
    keep_[m - 1] = 1;
  } else if (how == Thinning::kSleeve) {
    detail::sleeve(run_.data(), m, tol, [&](std::int32_t k) { keep_[k] = 1; });
  } else {
    // Douglas-Peucker compares squared distances, so the tolerance is squared once here.
    squaredTolerance_ = tol * tol;
    detail::douglas_peucker(
        run_.data(), m, squaredTolerance_, [&](std::int32_t k) { keep_[k] = 1; }, stack_, boxes_);
  }

  std::int32_t kept = 0;
  for (std::int32_t k = 0; k < m; ++k) {
    if (keep_[k]) points[kept++] = run_[k];
  }
  return kept;
}

// Elements with x at or above the threshold are skipped. A run ends at the first x strictly above
// it. For example, x values 99995, 1, 2, 99990, 99995, 3 give runs [1,4) and [5,6).
void find_polylines(const TaggedPointList& in, std::vector<PolylineRun>& runs) {
  runs.clear();
  const std::int32_t total = in.count();
  std::int32_t i = 0;
  for (;;) {
    while (i < total && in.At(i).x >= kPolylineSeparatorX) ++i;
    if (i == total) return;
    // A polyline runs on while x is at most the threshold: the one element
    // exactly at it counts as a point here, though it would not start one.
    const std::int32_t start = i++;
    while (i < total && in.At(i).x <= kPolylineSeparatorX) ++i;
    runs.push_back({start, i});
  }
}

void simplify_runs(const TaggedPointList& in, const std::vector<PolylineRun>& runs, TaggedPointList& out,
                   double tolerance, Thinning how) {
  assert(&in != &out && "out is emptied before in is read");
  out.Clear();
  // The simplifier and the work buffer are per thread, so concurrent calls keep separate scratch,
  // and each keeps its storage between calls.
  thread_local VectorSimplifier simplifier;
  thread_local std::vector<Point2d> work;
  for (const PolylineRun& run : runs) {
    if (run.end - run.begin < 2) continue;
    work.clear();
    for (std::int32_t k = run.begin; k < run.end; ++k) work.push_back({in[k].x, in[k].y});
    const std::int32_t kept = simplifier.simplify(work.data(), static_cast<std::int32_t>(work.size()),
                                                  kPolylineRadialEps, tolerance, how);
    // Room is made for the kept points plus one separator.
    make_room(out, kept + 1);
    out.Add(TaggedPoint::separator());
    for (std::int32_t k = 0; k < kept; ++k) out.Add({1, work[k].x, work[k].y});
  }
}

void simplify_polylines(const TaggedPointList& in, TaggedPointList& out, double tolerance, Thinning how) {
  // The run list is per thread and reused, like the scratch in simplify_runs.
  thread_local std::vector<PolylineRun> runs;
  find_polylines(in, runs);
  simplify_runs(in, runs, out, tolerance, how);
}

}  // namespace zt
