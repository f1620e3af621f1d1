// Segmented record files and level tables beyond the cases of
// data/records.cases and data/levels.cases: a long random round trip across
// the reader's buffer ends, the fault messages and
// statuses, and tables and point buffers of no fixed size.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "driver/level_tables.hpp"
#include "driver/logical_units.hpp"
#include "driver/record_stream.hpp"
#include "test_files.hpp"

namespace zt {
namespace {

using test::Bytes;

// 12000 records: mostly of 18 bytes (20 on disk, which does not divide the
// reader's buffer, so records straddle its end at many offsets), mixed with
// records of every length up to 600. The writer's bytes agree with the
// layout built independently here; they read back alike whether taken in
// place (falling back to read()) or by read() alone (a 12-byte head keeps
// the start, the length counts the whole record), twice over a rewind.
TEST(RecordLayout, RoundTripRandomLengths) {
  test::ScratchDir dir;
  std::mt19937 rng(7);
  std::vector<Bytes> records(12000);
  for (Bytes& r : records) {
    r.resize(rng() % 4 ? 18 : rng() % 600);
    for (auto& b : r) b = static_cast<std::uint8_t>(rng());
  }
  RecordWriter writer;
  ASSERT_TRUE(writer.create(dir.file("r.bin")));
  for (const Bytes& r : records) EXPECT_TRUE(writer.write(r));
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(test::read_bytes(dir.file("r.bin")), test::record_file(records));
  RecordReader reader;
  ASSERT_TRUE(reader.open(dir.file("r.bin")));
  Bytes head(12);
  std::size_t length = 0;
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const Bytes& r = records[i];
      const std::uint8_t* data = (i + pass) % 2 ? reader.read_in_place(length) : nullptr;
      if (!data) {
        ASSERT_EQ(reader.read(head, length), ReadStatus::kRecord) << "record " << i + 1;
        data = head.data();
      }
      ASSERT_EQ(length, r.size()) << "record " << i + 1;
      ASSERT_TRUE(std::equal(r.begin(), r.begin() + std::min<std::ptrdiff_t>(12, ssize(r)), data)) << "record " << i + 1;
      ASSERT_EQ(reader.next_record(), static_cast<std::int64_t>(i) + 2);
    }
    EXPECT_EQ(reader.read_in_place(length), nullptr);
    EXPECT_EQ(reader.read(head, length), ReadStatus::kEnd);
    EXPECT_EQ(reader.read(head, length), ReadStatus::kEnd);
    ASSERT_TRUE(reader.rewind());
  }
}

TEST(RecordFaults, MessagesAndExitStatusesAreDistinct) {
  const RecordFault kinds[] = {RecordFault::kUnreadable,    RecordFault::kUnwritable,
                               RecordFault::kDiskFull,      RecordFault::kNotRecordFile,
                               RecordFault::kDamaged,       RecordFault::kShortRecord,
                               RecordFault::kNonFinite};
  std::set<std::int32_t> statuses;
  for (RecordFault k : kinds) {
    const std::int32_t s = record_fault_exit_status(k);
    EXPECT_GT(s, 2);  // 1 and 2 belong to the array and Voronoi fatal reports
    EXPECT_LT(s, 128);
    statuses.insert(s);
  }
  EXPECT_EQ(statuses.size(), std::size(kinds));
  EXPECT_EQ(record_fault_message({RecordFault::kShortRecord, "/t/a.bin", 7, "8 bytes"}),
            "record file error: \"/t/a.bin\", record 7: record shorter than three floats (8 bytes)");
}

// Regression: more than 5000 levels, and levels of many points.
TEST(LevelTables, RegressionMoreThanFiveThousandLevelsAndLargeLevels) {
  std::vector<test::Bytes> records;
  for (int i = 0; i < 6000; ++i) records.push_back(test::point(1, 2, 10000.0f - i));
  for (int i = 0; i < 70000; ++i) records.push_back(test::point(static_cast<float>(i), 0, -5));
  test::ScratchDir dir;
  test::write_bytes(dir.file("f.bin"), test::record_file(records));
  const std::int32_t unit = free_unit();
  attach_record_input(unit, dir.file("f.bin"));
  LevelTable table;
  scan_levels(unit, table);
  rewind_unit(unit);
  ASSERT_EQ(table.count(), 6001);
  EXPECT_EQ(table.z[5999], 4001.0f);
  const RecordRange big = table.range[6000];
  EXPECT_EQ(big.last - big.first + 1, 70000);
  std::vector<Point2f> points;
  read_level_points(unit, big.first, big.last, points);
  close_unit(unit);
  ASSERT_EQ(points.size(), 70000u);
  EXPECT_EQ(points.back().x, 69999.0f);
}

}  // namespace
}  // namespace zt
