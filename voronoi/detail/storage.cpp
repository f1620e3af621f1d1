// Allocation of the engine's arrays and its fatal-error path.
#include "voronoi/detail/storage.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/fatal_gate.hpp"
#include "voronoi/detail/engine_state.hpp"
#include "voronoi/detail/fatal.hpp"

namespace zt::vd {
namespace {

// Arrays from this size up to kMaxHugePageArrayBytes are backed by huge
// pages where the system offers them on request. The diagram's traversals
// jump between records spread over tens of megabytes; with small pages
// nearly every such jump also misses the address translation cache.
// Larger arrays are refused them: blocks that large come fresh from the
// system on every computation (the allocator maps them, and unmaps them
// when freed), and on a virtual machine that hands freed memory back to
// its host, a fresh huge page costs far more to fault in than its
// translations save (a million points ran about a fifth faster without).
// Smaller arrays are recycled by the allocator from one computation to the
// next and keep the gain. The exception is an array read at random places,
// which its owner moves to huge pages once it has its size (see
// MoveToHugePages): a million points' records ran a tenth faster so, fresh
// pages and copy included. Contents are unaffected.
constexpr std::int64_t kHugePageArrayBytes = std::int64_t{8} << 20;
constexpr std::int64_t kMaxHugePageArrayBytes = std::int64_t{32} << 20;
constexpr std::uintptr_t kSmallPageBytes = 4096;
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

void AdviseHugePages(void* block, std::int64_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
  if (bytes < kHugePageArrayBytes) return;
  // The advice covers whole small pages from the block's first to its last,
  // which for a block of this size is the allocator's own mapping: advising
  // only part of it would split the mapping, and a later growth could then
  // no longer remap it in place but would have to copy it. A block grown
  // past the cap takes back the advice it had, for the pages it maps next.
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = begin & ~(kSmallPageBytes - 1);
  const std::uintptr_t last = (begin + static_cast<std::uintptr_t>(bytes) + kSmallPageBytes - 1) & ~(kSmallPageBytes - 1);
  // Only advice: a refusal leaves the pages as they are, which work the same.
  (void)madvise(reinterpret_cast<void*>(first), last - first,
                bytes <= kMaxHugePageArrayBytes ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace

void VdFatal(const char* message) {
  claim_fatal_end();  // one report and one status when threads fail at once
  Vd().errorFlag = true;
  std::fprintf(stdout, "\nerror in %s\n", message);
  std::fflush(stdout);
  std::fprintf(stderr, "\nerror in %s\n", message);
  std::fflush(stderr);
  std::exit(kFatalExitStatus);
}

void* ReallocateArray(void* ptr, std::int64_t count, std::int64_t size) {
  const bool fresh = ptr == nullptr;
  void* block = nullptr;
  const std::int64_t bytes = count * size;
  if (count >= 0 && size > 0 && count <= INT32_MAX && bytes > 0) {
    block = fresh ? std::calloc(static_cast<std::size_t>(count), static_cast<std::size_t>(size))
                  : std::realloc(ptr, static_cast<std::size_t>(bytes));
  }
  if (block) AdviseHugePages(block, bytes);
  if (!block) {
    std::fprintf(stderr, "ReallocateArray() - Cannot get %d elements of %d bytes...\n",
                 static_cast<int>(count), static_cast<int>(size));
    VdFatal(fresh ? "ReallocateArray() - memory allocation failed!\n"
                  : "ReallocateArray() - memory reallocation failed!\n");
  }
  return block;
}

void* AllocateArrayUncleared(std::int64_t count, std::int64_t size) {
  const std::int64_t bytes = count * size;
  void* block = nullptr;
  // Cleared memory costs a pass over the whole block when the allocator
  // recycles it; a fresh array whose records are all written before they
  // are read does not need it.
  if (count >= 0 && size > 0 && count <= INT32_MAX && bytes > 0) block = std::malloc(static_cast<std::size_t>(bytes));
  if (!block) {
    std::fprintf(stderr, "AllocateArrayUncleared() - Cannot get %d elements of %d bytes...\n",
                 static_cast<int>(count), static_cast<int>(size));
    VdFatal("AllocateArrayUncleared() - memory allocation failed!\n");
  }
  AdviseHugePages(block, bytes);
  return block;
}

void* MoveToHugePages(void* ptr, std::int64_t count, std::int64_t capacity, std::int64_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const std::int64_t bytes = capacity * size;
  if (ptr == nullptr || bytes <= kMaxHugePageArrayBytes) return ptr;
  // Aligned to a huge page, and advised before its first byte is written,
  // so that every page of it can be a huge one.
  void* block = nullptr;
  if (posix_memalign(&block, kHugePageBytes, static_cast<std::size_t>(bytes)) != 0) return ptr;
  const std::size_t advised = (static_cast<std::size_t>(bytes) + kSmallPageBytes - 1) & ~std::size_t{kSmallPageBytes - 1};
  (void)madvise(block, advised, MADV_HUGEPAGE);  // only advice, as above
  std::memcpy(block, ptr, static_cast<std::size_t>(count * size));
  std::free(ptr);
  return block;
#else
  (void)count;
  (void)capacity;
  (void)size;
  return ptr;
#endif
}

void FreeArray(void*& ptr) {
  std::free(ptr);
  ptr = nullptr;
}

}  // namespace zt::vd
