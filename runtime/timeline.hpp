// A timeline of a run, for finding where threads wait: built only with the
// CMake option ZT_TIMELINE (which defines ZT_TIMELINE); otherwise a
// TimelineSpan is an empty object and costs nothing.
//
// A TimelineSpan marks the time from its construction to its destruction as
// one piece of work: its phase name (a string literal), a level number (-1
// for none), the thread (numbered 0, 1, ... in order of first span), its
// start and end wall times and the thread's processor time over it. The
// spans are written at process exit to the file named by ZT_TIMELINE_FILE
// (nothing without it), one per line:
//   thread phase level start_ns end_ns cpu_ns
// scripts/timeline summarises such a file.
#pragma once

#include <cstdint>

namespace zt {

#if defined(ZT_TIMELINE)
class TimelineSpan {
 public:
  TimelineSpan(const char* phase, std::int32_t level = -1);
  ~TimelineSpan();
  TimelineSpan(const TimelineSpan&) = delete;
  TimelineSpan& operator=(const TimelineSpan&) = delete;

 private:
  const char* phase_;
  std::int32_t level_;
  std::int64_t start_;
  std::int64_t cpuStart_;
};
#else
class TimelineSpan {
 public:
  explicit TimelineSpan(const char*, std::int32_t = -1) {}
};
#endif

}  // namespace zt
