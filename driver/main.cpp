// restzones: builds the rest-machining zones of the run's temporary
// directory. No arguments, no standard input; how the run ended is told by
// the status marker and the message file (see driver/main_flow.hpp).
#include "driver/main_flow.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The run allocates and frees a level's lists (hundreds of kilobytes) again
// and again. By default the C library maps each such block afresh and
// returns it on free, so every level touched new pages: on the dense mold
// 8,000 page faults on one thread and 15,000 on two (whose threads also wait
// for each other on the process's mappings), a fifth of the run. Blocks
// below kMapThreshold come from the heap and freed memory is kept for the
// next level instead (at most kKeptFree above what is in use).
constexpr int kMapThreshold = 32 << 20;  // the largest the C library takes
constexpr int kKeptFree = 128 << 20;

void keep_freed_memory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
}

}  // namespace

int main() {
  keep_freed_memory();
  return zt::restzones_main() == zt::RunEnd::kNoMarker ? zt::kNoMarkerExitStatus : 0;
}
