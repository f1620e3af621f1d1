// The fixed-size records of the overlay graph. They come from the engine's
// pools, are addressed by pointer, and never move while an operation runs.
#pragma once

#include <cstdint>

#include "core/points.hpp"

namespace zt::detail {

struct HalfEdge;
struct SplitPoint;

// Owner of a vertex met by both operands, or created at a crossing.
inline constexpr std::int32_t kSharedOwner = 3;
// Edge ends at a vertex are counted up to this: more than two is what matters.
inline constexpr std::int8_t kManyEnds = 3;
// Keep marks of half-edges and star entries.
inline constexpr std::int32_t kUndecided = -1;
// Emission mark of a written half-edge, and direction mark of a paired star entry.
inline constexpr std::int32_t kDoneMark = 400;

// 48 bytes: the marks are narrow, the vertex grid and the sweeps load
// these records at random.
struct Vertex {
  double x = 0.0;  // normalised coordinates
  double y = 0.0;
  std::int32_t serial = 0;  // creation order within the operation
  std::int8_t owner = 0;  // 1, 2, or kSharedOwner
  std::int8_t sweepMark = 0;  // star classification: 0 not met, 1 waiting or swept
  // Ends of closed contours' edges at the vertex, of A's and of B's
  // (counted up to kManyEnds): more than two where contours of one operand
  // touch, or one passes twice.
  std::int8_t ends[2] = {0, 0};
  Vertex* nextInBucket = nullptr;
  Vertex* nextShared = nullptr;
  HalfEdge* firstOut = nullptr;
};
static_assert(sizeof(Vertex) == 48);

// 32 bytes: the walks and the cutting load these records at random.
struct Edge {
  Vertex* start = nullptr;
  Vertex* end = nullptr;
  SplitPoint* splits = nullptr;  // ascending t
  std::uint32_t tag = 0;
  // An edge of an open polyline bounds nothing: it never changes its
  // operand's inside status and no ray counts it.
  std::uint8_t open = 0;
  // Meeting points found exactly at the edge's own start or end
  // (kStartMet, kEndMet), whose t is always the same: a second one would be
  // dropped by the settling, so it is not recorded. One found before any
  // other split of the edge is not recorded either (kStartUnrecorded,
  // kEndUnrecorded; split_lists.cpp): it cuts the edge nowhere.
  std::uint8_t endsSplit = 0;
};
static_assert(sizeof(Edge) == 32);

// Bits of Edge::endsSplit.
inline constexpr std::uint8_t kStartMet = 1;
inline constexpr std::uint8_t kEndMet = 2;
inline constexpr std::uint8_t kStartUnrecorded = 4;
inline constexpr std::uint8_t kEndUnrecorded = 8;

// Exact extent of an edge (normalised coordinates). Boxes are compared with
// a margin (boxes_near), so no rounding of theirs can lose a meeting. Box i
// is edge i's (edge_of_box): 32 bytes, two to a cache line, as the walks
// compare far more boxes than they test edges.
struct EdgeBox {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
};
static_assert(sizeof(EdgeBox) == 32);

struct BoxTreeNode {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  BoxTreeNode* low = nullptr;  // both null in a leaf
  BoxTreeNode* high = nullptr;
  std::int32_t first = 0;  // inclusive range of box indexes
  std::int32_t last = -1;
  // The run all its boxes' edges belong to, or -1 (they belong to several).
  std::int32_t run = -1;
};

// A leaf of a box tree with its extent, while the levels above are built.
struct TreeItem {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  BoxTreeNode* node = nullptr;
};

// A contour's middle while the contours are put in order.
struct ContourKey {
  double x = 0.0, y = 0.0;
  std::int32_t index = 0;
};

struct SplitPoint {
  double t = 0.0;
  Vertex* vertex = nullptr;
  SplitPoint* next = nullptr;
};

// 40 bytes (narrow marks, no twin pointer): the walks over the graph are
// bound by loading these records.
struct HalfEdge {
  std::int8_t side = 0;  // +owner along its contour, -owner against it
  std::int8_t keep = kUndecided;
  // Both operands' inside statuses on the half-edge's right (bit 0 A, bit 1
  // B), set by the sweep at its far end when that star is plain
  // (stars.cpp), else -1.
  std::int8_t rightStates = -1;
  // Set by the star classification along the whole chain: the other
  // operand's inside status along the piece (-1 unknown, or where both
  // operands' boundaries run along it), and whether the result lies on the
  // half-edge's left (-1 unknown).
  std::int8_t otherState = -1;
  std::int8_t resultLeft = -1;
  std::int16_t emitted = -1;  // kDoneMark once written
  Vertex* origin = nullptr;
  HalfEdge* nextOut = nullptr;
  HalfEdge* link = nullptr;  // contour continuation, or output partner at a shared vertex
  Edge* edge = nullptr;
};
static_assert(sizeof(HalfEdge) == 40);

// The other half-edge of h's piece: twins are taken from the pool together,
// the one along its contour (side > 0) first (half_edges.cpp), so they lie
// side by side in one chunk.
inline HalfEdge* twin_of(HalfEdge* h) { return h->side > 0 ? h + 1 : h - 1; }
inline const HalfEdge* twin_of(const HalfEdge* h) { return h->side > 0 ? h + 1 : h - 1; }

// 32 bytes: a star's entries are sorted and swept several times over.
struct StarEntry {
  std::int16_t direction = 0;  // +1 / -1 kept, 0 dropped, kDoneMark once paired
  std::int8_t keep = 0;
  std::int8_t operand = 0;  // 1 or 2
  std::int8_t open = 0;     // of an open polyline
  double angle = 0.0;
  HalfEdge* half = nullptr;
  Vertex* to = nullptr;  // the half-edge's far end
};
static_assert(sizeof(StarEntry) == 32);

struct InputContour {
  std::int32_t firstEdge = -1;
  std::int32_t endEdge = -1;  // exclusive
  std::int32_t hasSplits = -1;
  std::int32_t keepWhole = 0;
  std::int32_t reversed = 0;  // kept whole, written against its input direction
  std::int32_t closed = 1;
  // The contour's points as read, contiguous in the engine's point store.
  std::int32_t firstPoint = 0;
  std::int32_t pointCount = 0;
  // The middle of its points' extent (normalised).
  double midX = 0.0, midY = 0.0;
  HalfEdge* firstHalf = nullptr;
  HalfEdge* lastHalf = nullptr;
};

}  // namespace zt::detail
