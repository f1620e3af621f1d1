// The process-wide table of logical units.
#include "driver/logical_units.hpp"


#include <atomic>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "driver/detail/unit_cleanup.hpp"
#include "driver/record_stream.hpp"
#include "runtime/text_file.hpp"

namespace zt {

namespace {

// One attached file: `kind` tells which of `in`, `out` and `text` is in use, the others stay
// default. `path` is kept for fault messages and unit_path.
struct Unit {
  enum class Kind { kRecordIn, kRecordOut, kText } kind = Kind::kRecordIn;
  std::string path;
  RecordReader in;
  RecordWriter out;
  std::FILE* text = nullptr;
};

// Ordered by number, which free_unit needs to find the lowest gap in one pass. Holding each Unit
// by unique_ptr keeps its address fixed while other units come and go, so cached pointers and
// returned references stay valid until that unit is erased.
std::map<std::int32_t, std::unique_ptr<Unit>>& units() {
  static std::map<std::int32_t, std::unique_ptr<Unit>> table;
  return table;
}

// Units opened or closed so far: a unit found before any later change is
// still the one of its number.
std::atomic<std::uint64_t> g_unitChanges{0};

// The unit the calling thread found last: the readers ask for the same unit
// record after record, and a lookup in the table cost more than reading the
// record.
struct LastFound {
  // Starts at all ones so a thread's first lookup never matches the counter, which starts at 0.
  std::uint64_t changes = ~std::uint64_t{0};
  std::int32_t number = 0;
  Unit* unit = nullptr;
};
thread_local LastFound tl_lastFound;

// A hit needs both the same number and no open or close since the cached lookup. A miss is cached
// too (nullptr), so repeated lookups of a free unit also skip the map.
Unit* find(std::int32_t unit) {
  LastFound& last = tl_lastFound;
  const std::uint64_t changes = g_unitChanges.load(std::memory_order_relaxed);
  if (last.changes == changes && last.number == unit) return last.unit;
  auto it = units().find(unit);
  Unit* found = it == units().end() ? nullptr : it->second.get();
  last = {changes, unit, found};
  return found;
}

// The counter is bumped before the erase so no thread's cache can keep returning the destroyed
// Unit.
void erase_unit(std::int32_t unit) {
  g_unitChanges.fetch_add(1, std::memory_order_relaxed);
  units().erase(unit);
}

// A unit used for something it was not opened for is a reading or writing
// fault of whatever it names.
[[noreturn]] void misuse(std::int32_t unit, RecordFault fault, const char* what) {
  // Names the file when the unit is attached, otherwise "unit N"; the record number is 0.
  Unit* u = find(unit);
  record_stop({fault, u != nullptr ? u->path : "unit " + std::to_string(unit), 0, what});
}

// A free unit, an output unit and a text unit all stop the program here as unreadable.
Unit& reader_unit(std::int32_t unit) {
  Unit* u = find(unit);
  if (u == nullptr || u->kind != Unit::Kind::kRecordIn)
    misuse(unit, RecordFault::kUnreadable, "unit not open for reading records");
  return *u;
}

// Whatever the number held is closed first, which can itself stop on a write fault of an old
// output. The reference is taken before the move, since `u` is empty afterwards; the counter bump
// also drops any cached miss for this number.
Unit& fresh_unit(std::int32_t unit, Unit::Kind kind, const std::string& path) {
  assert(unit >= kFirstUnit);
  close_unit(unit);
  auto u = std::make_unique<Unit>();
  u->kind = kind;
  u->path = path;
  Unit& ref = *u;
  g_unitChanges.fetch_add(1, std::memory_order_relaxed);
  units()[unit] = std::move(u);
  return ref;
}

}  // namespace

// Walks the numbers in ascending order and stops at the first gap from 3 up. Example: units {1, 3,
// 4, 6}: 1 is skipped, 3 and 4 match, 6 differs from 5, so 5 is returned. -1 means every number up
// to the 32-bit maximum is taken.
std::int32_t free_unit() {
  std::int32_t unit = kFirstUnit;
  for (const auto& [number, u] : units()) {
    if (number < unit) continue;
    if (number != unit) break;
    if (unit == std::numeric_limits<std::int32_t>::max()) return -1;
    ++unit;
  }
  return unit;
}

void get_free_unit(std::int32_t& unit) { unit = free_unit(); }

bool unit_attached(const std::int32_t& unit) { return find(unit) != nullptr; }

std::string unit_path(const std::int32_t& unit) {
  Unit* u = find(unit);
  return u != nullptr ? u->path : std::string();
}

void attach_record_input(const std::int32_t& unit, const std::string& path) {
  Unit& u = fresh_unit(unit, Unit::Kind::kRecordIn, path);
  // The fault is copied before erase_unit destroys the reader that holds it, and the unit is
  // removed so no half-open unit remains when the program stops.
  if (!u.in.open(path)) {
    const RecordFaultInfo info = u.in.fault();
    erase_unit(unit);
    record_stop(info);
  }
}

void attach_record_output(const std::int32_t& unit, const std::string& path) {
  Unit& u = fresh_unit(unit, Unit::Kind::kRecordOut, path);
  if (!u.out.create(path)) {
    const RecordFaultInfo info = u.out.fault();
    erase_unit(unit);
    record_stop(info);
  }
}

namespace {

// The next record's x, y, z; false at the end of the file or after handing
// a fault to `faulted` (which may not return).
template <typename Faulted>
bool read_xyz(std::int32_t unit, float& x, float& y, float& z, Faulted faulted) {
  // Uses the record in place in the reader's buffer when it can; otherwise it is read into `head`,
  // which holds the three floats.
  Unit& u = reader_unit(unit);
  std::uint8_t head[kPointXyzBytes];
  std::size_t length = 0;
  const std::uint8_t* data = u.in.read_in_place(length);
  if (!data) {
    switch (u.in.read(head, length)) {
      case ReadStatus::kEnd: return false;
      case ReadStatus::kFault: faulted(u.in.fault()); return false;
      case ReadStatus::kRecord: break;
    }
    data = head;
  }
  // The reader has already moved past this record, so minus one names it in fault messages.
  const std::int64_t record = u.in.next_record() - 1;
  if (length < kPointXyzBytes) {
    faulted({RecordFault::kShortRecord, u.path, record, std::to_string(length) + " bytes"});
    return false;
  }
  decode_xyz(data, x, y, z);
  // NaN or infinity in any coordinate is a fault; a separator's large x is finite and passes.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
    faulted({RecordFault::kNonFinite, u.path, record, {}});
    return false;
  }
  return true;
}

}  // namespace

bool read_record_xyz(const std::int32_t& unit, float& x, float& y, float& z, RecordFaultInfo& fault) {
  // Cleared first so that false with kNone means the end of the file.
  fault.fault = RecordFault::kNone;
  return read_xyz(unit, x, y, z, [&fault](const RecordFaultInfo& info) { fault = info; });
}

// The handler stops the program, so false here only ever means the end of the file.
bool read_record_xyz(const std::int32_t& unit, float& x, float& y, float& z) {
  return read_xyz(unit, x, y, z, [](const RecordFaultInfo& info) { record_stop(info); });
}

namespace {

template <typename Faulted>
std::size_t read_xyz_run(std::int32_t unit, PointXyz* out, std::size_t max, Faulted faulted) {
  // Returns 0 without touching the unit.
  if (max == 0) return 0;
  // Takes as many whole records as the reader can decode at once, up to `max`.
  const std::size_t taken = reader_unit(unit).in.read_xyz_in_place(out, max);
  if (taken > 0) return taken;
  // A record the run cannot take: the end, a fault, or one read by parts.
  PointXyz& p = out[0];
  // The fallback reads one record through read_xyz, so the end, a fault, a short record and a
  // non-finite value are reported exactly as single reads report them.
  return read_xyz(unit, p.x, p.y, p.z, faulted) ? 1 : 0;
}

}  // namespace

std::size_t read_records_xyz(const std::int32_t& unit, PointXyz* out, std::size_t max) {
  return read_xyz_run(unit, out, max, [](const RecordFaultInfo& info) { record_stop(info); });
}

std::size_t read_records_xyz(const std::int32_t& unit, PointXyz* out, std::size_t max, RecordFaultInfo& fault) {
  fault.fault = RecordFault::kNone;
  return read_xyz_run(unit, out, max, [&fault](const RecordFaultInfo& info) { fault = info; });
}

std::int32_t record_position(const std::int32_t& unit) {
  const std::int64_t next = reader_unit(unit).in.next_record();
  // Record numbers are 32-bit throughout the driver; a longer file is refused
  // where it is scanned, so this never truncates.
  assert(next <= std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(next);
}

bool rewind_unit(const std::int32_t& unit, RecordFaultInfo& fault) {
  Unit& u = reader_unit(unit);
  // Cleared first so true always comes with kNone.
  fault = {};
  if (u.in.rewind()) return true;
  fault = u.in.fault();
  return false;
}

void rewind_unit(const std::int32_t& unit) {
  RecordFaultInfo fault;
  if (!rewind_unit(unit, fault)) record_stop(fault);
}

void write_point_record(const std::int32_t& unit, float x, float y, float z, std::int32_t code,
                        std::int16_t flag) {
  Unit* u = find(unit);
  if (u == nullptr || u->kind != Unit::Kind::kRecordOut)
    misuse(unit, RecordFault::kUnwritable, "unit not open for writing records");
  const PointRecord r = encode_point_record(x, y, z, code, flag);
  // The record is encoded first; a failed write stops the program with the writer's fault.
  if (!u->out.write(r)) record_stop(u->out.fault());
}

void close_unit(const std::int32_t& unit) {
  auto it = units().find(unit);
  if (it == units().end()) return;
  // The unit leaves the table before its file is closed, so a stop during the close finds no entry
  // for it; the Unit itself is destroyed when `u` goes out of scope.
  std::unique_ptr<Unit> u = std::move(it->second);
  g_unitChanges.fetch_add(1, std::memory_order_relaxed);
  units().erase(it);
  switch (u->kind) {
    case Unit::Kind::kRecordIn: u->in.close(); break;
    case Unit::Kind::kRecordOut:
      if (!u->out.close()) record_stop(u->out.fault());
      break;
    case Unit::Kind::kText:
      if (u->text != nullptr) std::fclose(u->text);
      break;
  }
}

bool attach_text(const std::int32_t& unit, const std::string& path, TextOpen how) {
  // The file is opened before fresh_unit, so on failure whatever the unit held before stays
  // attached.
  std::FILE* f = how == TextOpen::kRead ? open_regular_for_reading(path.c_str())
                                        : std::fopen(path.c_str(), how == TextOpen::kCreate ? "w" : "a");
  if (f == nullptr) return false;
  Unit& u = fresh_unit(unit, Unit::Kind::kText, path);
  u.text = f;
  return true;
}

bool read_text_line(const std::int32_t& unit, std::string& line) {
  Unit* u = find(unit);
  if (u == nullptr || u->kind != Unit::Kind::kText) return false;
  line.clear();
  int c = 0;
  bool any = false;
  // `any` tells an empty line ("\n" gives true with "") from the end of the file; a last line
  // without a newline still gives true.
  while ((c = std::fgetc(u->text)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // A read error gives false even when characters were read.
  if (std::ferror(u->text)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool write_text_line(const std::int32_t& unit, const std::string& line) {
  Unit* u = find(unit);
  if (u == nullptr || u->kind != Unit::Kind::kText) return false;
  // Each line is flushed at once; a failure of any of the three steps gives false.
  return std::fputs(line.c_str(), u->text) != EOF && std::fputc('\n', u->text) != EOF &&
         std::fflush(u->text) == 0;
}

void detail::abandon_record_outputs() {
  for (auto& [number, u] : units()) {
    // Record outputs are abandoned but stay in the table; other units are not touched.
    if (u->kind == Unit::Kind::kRecordOut) u->out.abandon();
  }
}

}  // namespace zt
