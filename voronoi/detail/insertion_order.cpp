// The random insertion orders (see insertion_order.hpp).
#include "voronoi/detail/insertion_order.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "voronoi/detail/engine_state.hpp"

namespace zt::vd {

namespace {
// How many draws ahead the entries are requested.
constexpr int kDrawPrefetch = 12;
// The first round of a point order: left in random order.
constexpr std::int32_t kFirstRound = 128;
static_assert(kDrawPrefetch <= OrderRandom::kMaxPeek);
// Ahead of this many entries, the key of a shuffled entry is requested.
constexpr std::int32_t kKeyPrefetch = 16;
// Buckets of a round's sort: at most 2^20 (a 4 MB table of starts).
constexpr int kMaxBucketBits = 20;
// Buckets up to this size are sorted by insertion.
constexpr std::int32_t kInsertionSortMax = 16;

// Hilbert curve digits four levels at a time: indexed by the orientation
// state (2 bits) and a nibble of x and y, an entry holds the next state
// (bits 8-9) and the eight bits of curve position of those four levels.
// A level is the usual step: the quadrant's digit, and below a lower
// quadrant the remaining bits swapped (and complemented on the right); as
// both act on all lower bits at once, the state is just those two flags.
constexpr std::array<std::uint16_t, 1024> MakeHilbertTable() {
  std::array<std::uint16_t, 1024> t{};
  for (unsigned state = 0; state < 4; ++state)
    for (unsigned xn = 0; xn < 16; ++xn)
      for (unsigned yn = 0; yn < 16; ++yn) {
        unsigned complemented = state & 1, swapped = state >> 1, digits = 0;
        for (int b = 3; b >= 0; --b) {
          unsigned bx = (xn >> b) & 1, by = (yn >> b) & 1;
          if (complemented) bx ^= 1, by ^= 1;
          if (swapped) std::swap(bx, by);
          digits = digits << 2 | ((3 * bx) ^ by);
          if (by == 0) complemented ^= bx, swapped ^= 1;
        }
        t[state << 8 | xn << 4 | yn] = static_cast<std::uint16_t>((swapped << 1 | complemented) << 8 | digits);
      }
  return t;
}
constexpr std::array<std::uint16_t, 1024> kHilbertTable = MakeHilbertTable();

// Position of (x, y) on the Hilbert curve through a 2^32 x 2^32 grid. A
// table, not a loop over the 32 levels: that loop's branches on the bits
// of random points are mispredicted half the time.
std::uint64_t HilbertKey(std::uint32_t x, std::uint32_t y) {
  std::uint64_t d = 0;
  unsigned state = 0;
  for (int shift = 28; shift >= 0; shift -= 4) {
    const std::uint16_t t = kHilbertTable[state << 8 | ((x >> shift) & 15) << 4 | ((y >> shift) & 15)];
    d = d << 8 | (t & 0xff);
    state = t >> 8;
  }
  return d;
}

// Largest grid coordinate of a point on the curve.
constexpr double kGridTop = 4294967295.0;

// A point of a round and its curve position, ordered by the position, then
// the index.
struct Keyed {
  std::uint64_t key;
  std::int32_t index;
  bool operator<(const Keyed& o) const { return key < o.key || (key == o.key && index < o.index); }
};

// A round of m entries is sorted in 2^BucketBits(m) buckets.
int BucketBits(std::int32_t m) {
  int bits = 1;
  while (bits < kMaxBucketBits && (std::int32_t{1} << bits) < m) ++bits;
  return bits;
}

// Sorts a round's (key, index) pairs by key, then index, in about linear
// time: distributed into about one bucket per entry by the leading bits of
// the key, which keeps the order of the keys, then each bucket sorted on
// its own. Points in one small cluster share a
// bucket, which then sorts as the whole round would have. `scratch` holds m
// pairs, `bucketStart` 2^BucketBits(m) + 1 entries.
void SortRound(Keyed* round, std::int32_t m, Keyed* scratch, std::int32_t* bucketStart) {
  const int bits = BucketBits(m);
  const int shift = 64 - bits;
  const std::int32_t buckets = std::int32_t{1} << bits;
  std::fill_n(bucketStart, buckets + 1, 0);
  for (std::int32_t i = 0; i < m; ++i) ++bucketStart[(round[i].key >> shift) + 1];
  for (std::int32_t b = 0; b < buckets; ++b) bucketStart[b + 1] += bucketStart[b];
  for (std::int32_t i = 0; i < m; ++i) scratch[bucketStart[round[i].key >> shift]++] = round[i];
  // bucketStart[b] is now the end of bucket b.
  std::int32_t begin = 0;
  for (std::int32_t b = 0; b < buckets; ++b) {
    const std::int32_t end = bucketStart[b];
    if (end - begin > 1) {
      if (end - begin <= kInsertionSortMax) {
        for (std::int32_t i = begin + 1; i < end; ++i) {
          const Keyed v = scratch[i];
          std::int32_t j = i;
          for (; j > begin && v < scratch[j - 1]; --j) scratch[j] = scratch[j - 1];
          scratch[j] = v;
        }
      } else {
        std::sort(scratch + begin, scratch + end);
      }
    }
    begin = end;
  }
  std::copy(scratch, scratch + m, round);
}

}  // namespace

void BuildPointOrder(std::int32_t first, std::int32_t end) {
  Engine& g = Vd();
  // The phase reads point records at random places, every insertion a
  // handful: with small pages nearly each read also misses the address
  // translation cache.
  g.points.MoveToHugePages();
  BuildOrder(first, end);
  std::int32_t* order = g.insertionOrder.data;
  const std::int32_t n = g.insertionOrder.count;
  // A set as small as the first round is drawn at random, one draw at a time.
  if (!g.presortPointOrder || n < 2 * kFirstRound) return;
  for (std::int32_t i = n - 1; i > 0; --i) {
    const std::int32_t j = static_cast<std::int32_t>(g.random() % static_cast<std::uint32_t>(i + 1));
    std::swap(order[i], order[j]);
  }
  g.orderPresorted = true;
  // Box and keys in index order: the points are read front to back, not
  // at the shuffled order's random places.
  // The coordinates are finite (the input check refuses others), so plain
  // comparisons do what fmin and fmax (library calls) would.
  double minX = g.points[first].x, maxX = minX, minY = g.points[first].y, maxY = minY;
  for (std::int32_t i = first + 1; i < end; ++i) {
    const PointRecord& p = g.points[i];
    minX = p.x < minX ? p.x : minX, maxX = p.x > maxX ? p.x : maxX;
    minY = p.y < minY ? p.y : minY, maxY = p.y > maxY ? p.y : maxY;
  }
  const double span = std::fmax(maxX - minX, maxY - minY);
  const double toGrid = span > 0 ? kGridTop / span : 0.0;
  const auto toCell = [](double v) { return static_cast<std::uint32_t>(v < kGridTop ? v : kGridTop); };
  // Working memory: the pairs, then the keys in index order, whose room the
  // sort's scratch takes over once the pairs are filled, then the bucket
  // starts. It lies in the node array's room past its few initial nodes:
  // those pages are filled with nodes soon after, so the order maps in no
  // memory of its own (fresh pages are dear: see storage.cpp).
  const std::int64_t pairBytes = std::int64_t{n} * std::int64_t{sizeof(Keyed)};
  const std::int64_t scratchBytes =
      std::max<std::int64_t>(std::int64_t{n} * std::int64_t{sizeof(std::uint64_t)},
                             std::int64_t{n - n / 2} * std::int64_t{sizeof(Keyed)});
  const std::int64_t bucketBytes = ((std::int64_t{1} << BucketBits(n - n / 2)) + 1) * std::int64_t{sizeof(std::int32_t)};
  const std::int64_t needed = pairBytes + scratchBytes + bucketBytes + static_cast<std::int64_t>(alignof(Keyed));
  RecordArray<Keyed> own;  // when the node array has no such room
  void* room = g.nodes.Spare();
  std::int64_t roomBytes = g.nodes.SpareBytes();
  if (room == nullptr || roomBytes < needed) {
    own.ReserveEmpty((needed + std::int64_t{sizeof(Keyed)} - 1) / std::int64_t{sizeof(Keyed)});
    room = own.data;
    roomBytes = std::int64_t{own.capacity} * std::int64_t{sizeof(Keyed)};
  }
  std::size_t space = static_cast<std::size_t>(roomBytes);
  Keyed* const keyed = static_cast<Keyed*>(std::align(alignof(Keyed), static_cast<std::size_t>(needed), room, space));
  std::uint64_t* const key = reinterpret_cast<std::uint64_t*>(keyed + n);
  Keyed* const scratch = reinterpret_cast<Keyed*>(key);
  std::int32_t* const bucketStart = reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(key) + scratchBytes);
  for (std::int32_t i = 0; i < n; ++i) {
    const PointRecord& p = g.points[first + i];
    key[i] = HilbertKey(toCell((p.x - minX) * toGrid), toCell((p.y - minY) * toGrid));
  }
  for (std::int32_t i = 0; i < n; ++i) {
    if (i + kKeyPrefetch < n) __builtin_prefetch(key + (order[i + kKeyPrefetch] - first));
    keyed[i] = Keyed{key[order[i] - first], order[i]};
  }
  // Rounds [n/2, n), [n/4, n/2), ... down to the first, left random.
  for (std::int32_t hi = n; hi >= 2 * kFirstRound; hi /= 2) {
    SortRound(keyed + hi / 2, hi - hi / 2, scratch, bucketStart);
  }
  for (std::int32_t i = 0; i < n; ++i) order[i] = keyed[i].index;
  own.Free();
}

void BuildOrder(std::int32_t first, std::int32_t end) {
  Engine& g = Vd();
  g.orderPresorted = false;
  g.insertionOrder.count = 0;
  g.insertionOrder.ReserveEmpty(std::max<std::int64_t>(end - first, 1));
  for (std::int32_t i = first; i < end; ++i) g.insertionOrder.data[g.insertionOrder.count++] = i;
  g.orderRemaining = g.insertionOrder.count;
}

Draw DrawNext() {
  Engine& g = Vd();
  if (g.orderRemaining == 0) return Draw{kNone, 0};
  if (g.orderPresorted) return Draw{g.insertionOrder[g.insertionOrder.count - g.orderRemaining--], 0};
  const std::uint32_t r = g.random();
  const std::int32_t at = static_cast<std::int32_t>(r % static_cast<std::uint32_t>(g.orderRemaining));
  const std::int32_t v = g.insertionOrder[at];
  g.insertionOrder[at] = g.insertionOrder[--g.orderRemaining];
  // The entry a draw this far ahead takes lies in a large array at a
  // random place: request it now (a swap before then may change what it
  // holds, not where it is).
  if (g.orderRemaining > kDrawPrefetch) {
    const std::uint32_t later = g.random.Peek(kDrawPrefetch - 1);
    g.insertionOrder.Prefetch(
        static_cast<std::int32_t>(later % static_cast<std::uint32_t>(g.orderRemaining - (kDrawPrefetch - 1))));
  }
  return Draw{v, r};
}

}  // namespace zt::vd
