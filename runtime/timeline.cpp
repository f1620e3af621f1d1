// The span store of the run timeline (empty unless built with ZT_TIMELINE).
#include "runtime/timeline.hpp"

#if defined(ZT_TIMELINE)
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace zt {

namespace {

// One finished span as it is written out; `phase` points at the caller's string and is not copied.
struct Span {
  std::int32_t thread;
  const char* phase;
  std::int32_t level;
  std::int64_t start, end, cpu;
};

// The clock's reading in nanoseconds, e.g. 2 s and 5 ns give 2000000005.
std::int64_t clock_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// Written out when the process ends.
struct Store {
  std::mutex mutex;
  std::vector<Span> spans;
  // Runs when static objects are destroyed at exit: one line per span in the order stored, nothing
  // when ZT_TIMELINE_FILE is unset or cannot be opened.
  ~Store() {
    const char* name = std::getenv("ZT_TIMELINE_FILE");
    if (!name) return;
    if (std::FILE* out = std::fopen(name, "w")) {
      for (const Span& s : spans) {
        std::fprintf(out, "%d %s %d %lld %lld %lld\n", s.thread, s.phase, s.level,
                     static_cast<long long>(s.start), static_cast<long long>(s.end),
                     static_cast<long long>(s.cpu));
      }
      std::fclose(out);
    }
  }
};

Store& store() {
  static Store s;
  return s;
}

std::int32_t thread_number() {
  static std::atomic<std::int32_t> next{0};
  // Numbered on each thread's first call, which comes as its first span ends.
  thread_local const std::int32_t number = next++;
  return number;
}

}  // namespace

TimelineSpan::TimelineSpan(const char* phase, std::int32_t level)
    : phase_(phase), level_(level), start_(clock_ns(CLOCK_MONOTONIC)),
      cpuStart_(clock_ns(CLOCK_THREAD_CPUTIME_ID)) {
  // Builds the Store now, so it is destroyed after any static object built later, and a span
  // ending at exit still finds it.
  store();
}

TimelineSpan::~TimelineSpan() {
  const Span s{thread_number(), phase_, level_, start_, clock_ns(CLOCK_MONOTONIC),
               clock_ns(CLOCK_THREAD_CPUTIME_ID) - cpuStart_};
  Store& st = store();
  // Spans may end on several threads at once.
  std::lock_guard<std::mutex> lock(st.mutex);
  st.spans.push_back(s);
}

}  // namespace zt
#endif
