// Level scanning, lookup and reading.
#include "driver/level_tables.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "driver/logical_units.hpp"
#include "driver/record_fault.hpp"
#include "driver/record_stream.hpp"

namespace zt {

namespace {

// Records taken from the unit at once.
constexpr std::size_t kRecordRun = 256;

}  // namespace

// Numbers every record read from 1, counting separators; `record` starts one below the unit's
// position so the increment names the record just read. A level's z is its first point's z, and
// each later point is compared with it rather than with the point before. Example: 1 separator, 2
// z=5, 3 z=5.00005, 4 separator, 5 z=4 gives levels 5 over records 2..3 and 4 over 5..5.
void scan_levels(const std::int32_t& unit, LevelTable& table) {
  table.clear();
  float previous = kSeparatorValue;
  std::int32_t record = record_position(unit) - 1;
  PointXyz run[kRecordRun];
  while (const std::size_t got = read_records_xyz(unit, run, kRecordRun)) {
    for (std::size_t i = 0; i < got; ++i) {
      // Checked before the increment, so `++record` cannot overflow; the record that would need a
      // number past the 32-bit range stops the scan.
      if (record == std::numeric_limits<std::int32_t>::max()) {
        record_stop({RecordFault::kDamaged, unit_path(unit), static_cast<std::int64_t>(record) + 1,
                     "more records than a level table can number"});
      }
      ++record;
      const PointXyz& p = run[i];
      // A separator neither opens nor closes a level, and the level's last record stays at the
      // point record before it.
      if (p.x > kDriverSeparatorX) continue;
      // The first point record always opens a level, even at z = 99999: the
      // starting value of `previous` must not swallow it.
      if (table.z.empty() || std::fabs(p.z - previous) > kLevelTolerance) {
        table.z.push_back(p.z);
        table.range.push_back({record, record});
        previous = p.z;
      }
      table.range.back().last = record;
    }
  }
}

// Assumes levels run from the top down. A level lying more than the tolerance below z means no
// later level can match. Example: levels {10, 5}: z=7 gives false at level 5; z=5 gives level 5's
// range.
bool find_level(const float& z, const LevelTable& table, std::int32_t& first, std::int32_t& last) {
  for (std::size_t j = 0; j < table.z.size(); ++j) {
    if (z > table.z[j] + kLevelTolerance) return false;
    if (table.z[j] - kLevelTolerance <= z) {
      first = table.range[j].first;
      last = table.range[j].last;
      return true;
    }
  }
  return false;
}

// Reading starts from the unit's current position when it is not past `first`, and skips forward
// to it; otherwise the unit is rewound first. Example: position 1 and first 600 skip 599 records
// in runs of 256, 256 and 87.
bool read_level_points(const std::int32_t& unit, const std::int32_t& first, const std::int32_t& last,
                       std::vector<Point2f>& points, RecordFaultInfo& fault) {
  points.clear();
  fault = {};
  if (first < 1 || last < first) return true;
  if (record_position(unit) > first && !rewind_unit(unit, fault)) return false;
  PointXyz run[kRecordRun];
  // Runs never reach past `last`, so the unit stops where one record at a
  // time would have stopped.
  for (std::int64_t skip = first - static_cast<std::int64_t>(record_position(unit)); skip > 0;) {
    const std::size_t got = read_records_xyz(unit, run, static_cast<std::size_t>(std::min<std::int64_t>(skip, kRecordRun)), fault);
    // No record means either the end of the file (kNone, true with fewer points) or a fault
    // (false).
    if (got == 0) return fault.fault == RecordFault::kNone;
    skip -= static_cast<std::int64_t>(got);
  }
  // Computed in 64 bits, as the skip count is.
  for (std::int64_t n = static_cast<std::int64_t>(last) - first + 1; n > 0;) {
    const std::size_t got = read_records_xyz(unit, run, static_cast<std::size_t>(std::min<std::int64_t>(n, kRecordRun)), fault);
    if (got == 0) return fault.fault == RecordFault::kNone;
    for (std::size_t i = 0; i < got; ++i) points.push_back({run[i].x, run[i].y});
    n -= static_cast<std::int64_t>(got);
  }
  return true;
}

// Same read, but a fault ends the program through record_stop instead of being returned.
void read_level_points(const std::int32_t& unit, const std::int32_t& first, const std::int32_t& last,
                       std::vector<Point2f>& points) {
  RecordFaultInfo fault;
  if (!read_level_points(unit, first, last, points, fault)) record_stop(fault);
}

}  // namespace zt
