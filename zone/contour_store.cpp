// Contour store: the level scan, the z lookup with its forward cursor and
// the level read.
#include "zone/contour_store.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace zt {

namespace {

// z of the level before any point record is seen; no real level has it.
constexpr float kNoLevelZ = 99999.0f;
// Tag of a point whose record carries no flag: the flag every record this
// suite writes holds.
constexpr std::int32_t kDefaultPointTag = 1;
// Records of at least this size carry the 16-bit flag after x, y, z, code.
constexpr std::int64_t kRecordWithFlag = 18;
// Point records taken from the reader at once (as many as lie whole in its
// buffer): one call per run instead of one per record.
constexpr std::int64_t kRunRecords = 256;

// The scan's records one at a time: through the store's record reader, or,
// when that is read_contour_record, in runs with the same results.
class ScanFeed {
 public:
  ScanFeed(ContourStore& store, ContourRecordReader readRecord)
      : store_(store), readRecord_(readRecord), runs_(readRecord == read_contour_record) {}

  // As readRecord: 1 with x, y, z and store.recordIndex set; 0 at the end or
  // on damage, store.recordIndex then the reader's result.
  std::int32_t next(float& x, float& y, float& z) {
    if (!runs_) return readRecord_(*store_.reader, x, y, z, store_.recordIndex);
    if (next_ == count_) {
      const std::int64_t got = store_.reader->readPoints(run_, kRunRecords, false);
      if (got <= 0) {
        store_.recordIndex = got;
        next_ = count_ = 0;
        return 0;
      }
      count_ = got;
      next_ = 0;
      first_ = store_.reader->lastPoint() - got + 1;
    }
    const PointValues& p = run_[next_];
    x = p.x, y = p.y, z = p.z;
    store_.recordIndex = first_ + next_++;
    return 1;
  }

  // Records of the current run not handed out yet (none through a replaced
  // reader); take(n) hands them out at once, the first numbered
  // firstNumber() (read before take).
  std::int64_t buffered() const { return count_ - next_; }
  std::int64_t firstNumber() const { return first_ + next_; }
  const PointValues* take(std::int64_t n) {
    const PointValues* p = run_ + next_;
    next_ += n;
    return p;
  }

 private:
  ContourStore& store_;
  ContourRecordReader readRecord_;
  bool runs_;
  PointValues run_[kRunRecords];
  std::int64_t count_ = 0, next_ = 0, first_ = 0;
};

// The nearest single-precision value, without undefined conversions of
// doubles beyond the float range.
float to_float(double z) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (z > kMax) return std::numeric_limits<float>::infinity();
  if (z < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(z);
}

}  // namespace

std::int32_t read_contour_record(CKvlBinaryResFileReader& reader, float& x, float& y, float& z,
                                 std::int64_t& recordIndex) {
  recordIndex = reader.readPoint(x, y, z);
  return recordIndex > 0 ? 1 : 0;
}

void rewind_contours(ContourStore& store) {
  store.recordIndex = 0;
  if (store.reader) store.reader->seekToPoint(1);
}

std::int32_t load_contours(ContourStore& store, ContourRecordReader readRecord) {
  store.readRecord = readRecord;
  if (!store.reader || !readRecord) return -1;
  rewind_contours(store);
  if (!store.levels) {
    store.levels.reset(new (std::nothrow) ContourLevel[kMaxContourLevels]);
    if (!store.levels) return -1;
  }
  store.levelCount = 0;
  store.levelCursor = 0;
  ContourLevel* levels = store.levels.get();

  ScanFeed feed(store, readRecord);
  float x = 0.0f, y = 0.0f, levelZ = kNoLevelZ;
  std::int32_t got = feed.next(x, y, levelZ);
  while (got && x >= kScanSeparatorX) got = feed.next(x, y, levelZ);

  std::int32_t i = store.levelCount++;
  levels[i] = {store.recordIndex, store.recordIndex, levelZ};
  // The rest of the feed's run first, then whole runs from the reader, as
  // feed.next would hand them out.
  for (;;) {
    const std::int64_t n = feed.buffered();
    std::int64_t record = feed.firstNumber();
    const PointValues* run = feed.take(n);
    std::int64_t last = levels[i].last;
    for (std::int64_t k = 0; k < n; ++k, ++record) {
      const PointValues& p = run[k];
      if (p.x < kScanSeparatorX && levelZ - p.z > kContourLevelDrop) {
        if (store.levelCount == kMaxContourLevels) return -1;
        levels[i].last = last;
        levelZ = p.z;
        i = store.levelCount++;
        levels[i] = {record, record, levelZ};
      }
      last = record;
    }
    levels[i].last = last;
    if (n > 0) store.recordIndex = record - 1;
    float z = 0.0f;
    if (!feed.next(x, y, z)) break;
    // One record handed out alone (the first of a run, or through a
    // replaced reader): as before.
    const float drop = levelZ - z;
    if (x < kScanSeparatorX && drop > kContourLevelDrop) {
      if (store.levelCount == kMaxContourLevels) return -1;
      levelZ = z;
      i = store.levelCount++;
      levels[i] = {store.recordIndex, store.recordIndex, levelZ};
    }
    levels[i].last = store.recordIndex;
  }
  rewind_contours(store);
  return 0;
}

std::int32_t find_contour_level(ContourStore& store, double z) {
  const float zf = to_float(z);
  if (std::isnan(zf)) return -1;
  for (std::int32_t c = store.levelCursor; c < store.levelCount;) {
    const float levelZ = store.levels[c].z;
    const float difference = levelZ - zf;
    if (std::fabs(difference) < kContourLevelMatch) return c;
    if (zf > levelZ) return -1;
    store.levelCursor = ++c;
  }
  return -1;
}

std::int32_t read_contour_level(ContourStore& store, std::int32_t index, TaggedPointList& list) {
  if (!store.levels || index < 0 || index >= store.levelCount) return -1;
  if (!store.reader) return 0;
  const ContourLevel& level = store.levels[index];
  // A level without point records (a file of separators only) reads empty.
  if (level.first < 1 || level.last < level.first) return 0;
  CKvlBinaryResFileReader& reader = *store.reader;
  if (reader.seekToPoint(level.first) != 0) return -1;
  // Records of 12 or 16 bytes carry no flag: their points get the tag every
  // record of this suite carries, never bytes left from another record.
  const bool withFlag = reader.recordSize() >= kRecordWithFlag;
  const std::int64_t records = level.last - level.first + 1;
  if (records < std::numeric_limits<std::int32_t>::max()) make_room(list, static_cast<std::int32_t>(records));
  PointValues run[kRunRecords];
  for (std::int64_t r = level.first; r <= level.last;) {
    const std::int64_t got = reader.readPoints(run, std::min(kRunRecords, level.last - r + 1), withFlag);
    if (got <= 0) return -1;
    // Room for the run at once, then filled in place.
    const auto n = static_cast<std::int32_t>(got);
    make_room(list, n);
    const std::int32_t base = list.count();
    list.SetCount(base + n);
    TaggedPoint* out = list.data() + base;
    for (std::int32_t i = 0; i < n; ++i) {
      const PointValues& p = run[i];
      const std::int32_t tag =
          p.x < kReadSeparatorX ? (withFlag ? std::int32_t{p.flag} : kDefaultPointTag) : kSeparatorTag;
      out[i] = {tag, p.x, p.y};
    }
    r += got;
  }
  return 0;
}

}  // namespace zt
