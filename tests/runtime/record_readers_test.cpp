// Binary record readers over files of many buffers, beyond the cases of
// data/readers.cases: jumps against sequential reading, and the sequential
// reader's segmented records, cut, skipped and damaged.
#include "runtime/record_readers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/record_bytes.hpp"
#include "support/scratch_dir.hpp"

namespace {

using zt::CKvlBinaryResFileReader;
using zt::CZi4UnformattedSequentialFileReader;

std::string bytes(const std::vector<float>& v) {  // a little-endian host, like the files
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
}
// An 18-byte point record.
std::string point(float x, float y, float z, std::int32_t code, std::int16_t flag) {
  return bytes({x, y, z}) + std::string(reinterpret_cast<const char*>(&code), 4) +
         std::string(reinterpret_cast<const char*>(&flag), 2);
}

class RecordReaders : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::vector<std::string>& records) {
    zt::test::write_text(dir.file(name), zt::test::segmented_record_file(records));
    return dir.file(name);
  }
  zt::test::ScratchDir dir;
};

// Point records (18 bytes: 20 on disk, which does not divide the buffer, so
// records straddle its end at many offsets): every point read by jumping to
// it, in a scrambled order, is the one read in sequence, at the same
// position, with its own code and flag.
TEST_F(RecordReaders, JumpsAgreeWithSequentialReadingAcrossBuffers) {
  constexpr int kPoints = 12000;
  std::vector<std::string> records;
  for (int i = 0; i < kPoints; ++i)
    records.push_back(point(static_cast<float>(i), 0.5f * i, -0.25f * i, i, static_cast<std::int16_t>(i % 7)));
  CKvlBinaryResFileReader r;
  ASSERT_EQ(r.openPoints(write("many", records).c_str()), 0);
  ASSERT_EQ(r.recordCount(), kPoints);
  std::vector<std::int64_t> at;
  float x, y, z;
  std::int32_t code = 0;
  std::int16_t flag = 0;
  for (std::int64_t n; at.push_back(r.tell()), (n = r.readPoint(x, y, z, &code, &flag)) > 0;) {
    ASSERT_EQ(n, ssize(at));
    ASSERT_EQ(point(x, y, z, code, flag), records[at.size() - 1]);
  }
  ASSERT_EQ(at.size(), static_cast<std::size_t>(kPoints) + 1);
  for (std::int64_t k = 0, n = 1; k < kPoints; ++k, n = (n * 7919) % kPoints + 1) {
    ASSERT_EQ(r.seekToPoint(n), 0);
    ASSERT_EQ(r.tell(), at[static_cast<std::size_t>(n - 1)]) << n;  // past the pending length byte
    ASSERT_EQ(r.readPoint(x, y, z, &code, &flag), n);
    EXPECT_EQ(point(x, y, z, code, flag), records[static_cast<std::size_t>(n - 1)]) << n;
  }
}

// Records of 1 to 300 bytes, up to three segments, across buffer ends, each
// length skipped (the length only), cut at 200 bytes (the rest dropped, the
// length whole) and read whole; the buffer is never written past the record.
TEST_F(RecordReaders, SequentialReaderSkipsCutsAndReadsSegmentedRecords) {
  std::vector<std::string> records(900);
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].resize(1 + i * 37 % 300);
    for (std::size_t k = 0; k < records[i].size(); ++k) records[i][k] = static_cast<char>(1 + (i + k * 7) % 250);
  }
  CZi4UnformattedSequentialFileReader q;
  ASSERT_EQ(q.openSequential(write("long", records).c_str()), 0);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& want = records[i];
    std::vector<char> buf(301, '?');
    const std::size_t mode = (i + i / 300) % 3, cap = mode == 0 ? 0 : mode == 1 ? 200 : 300;
    ASSERT_EQ(q.nextRecord(cap ? buf.data() : nullptr, static_cast<std::int64_t>(cap)), ssize(want)) << i;
    const std::size_t n = std::min(cap, want.size());
    EXPECT_EQ(std::string(buf.data(), n), want.substr(0, n)) << i;
    EXPECT_EQ(std::string(buf.data() + n, 301 - n), std::string(301 - n, '?')) << i;
  }
  EXPECT_EQ(q.nextRecord(nullptr, 0), 0);
  EXPECT_EQ(q.recordsRead(), static_cast<std::int64_t>(records.size()));
  // Damage without a message handler: the text is dropped; readNextRecord
  // itself counts nothing.
  CZi4UnformattedSequentialFileReader quiet;
  const std::string cut = zt::test::segmented_record_file<std::string>({bytes({1, 2, 3}), bytes({4, 5, 6})});
  zt::test::write_text(dir.file("q"), cut.substr(0, 20));
  ASSERT_EQ(quiet.openSequential(dir.file("q").c_str()), 0);

  EXPECT_EQ(quiet.readNextRecord(nullptr, 0), 12);
  EXPECT_EQ(quiet.readNextRecord(nullptr, 0), -1);
  EXPECT_EQ(quiet.recordsRead(), 0);
}

}  // namespace
