// readPoints, which hands out the point records lying whole in the reader's
// buffer as one run, against readPoint one record at a time: the same
// records, numbers, results at the end and at a damaged or short record,
// across the buffer's end, for every run length.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/record_readers.hpp"
#include "test_files.hpp"

namespace zt {
namespace {

using test::Bytes;

constexpr int kRecords = 9000;  // 20 bytes each on disk: several buffers

struct RunCase {
  const char* name;
  int damaged;     // index of the record whose trailing length is wrong, -1 none
  int short12;     // index of a 12-byte record in the midst, -1 none
  bool withFlag;
  std::int64_t run;  // records asked per call
};

const RunCase kCases[] = {
    {"WholeFileLongRuns", -1, -1, true, 256},
    {"WholeFileRunsOfSeven", -1, -1, true, 7},
    {"WholeFileXyzOnly", -1, -1, false, 256},
    {"DamagedAcrossBufferEnd", 3276, -1, true, 256},
    {"DamagedInMidBuffer", 1000, -1, true, 256},
    {"ShortRecordWithFlag", -1, 4000, true, 256},
    {"ShortRecordXyzOnly", -1, 4000, false, 256},
};

// Per record read x, y, z, flag and its number, then the final result and
// the count of the reader's messages.
std::vector<double> read_all(const std::string& path, const RunCase& c, bool runs) {
  CKvlBinaryResFileReader reader;
  std::vector<double> out;
  double messages = 0;
  reader.setMessageHandler([](void* count, const char*) { ++*static_cast<double*>(count); }, &messages);
  EXPECT_EQ(reader.openPoints(path.c_str()), 0);
  std::vector<PointValues> run(static_cast<std::size_t>(c.run));
  for (;;) {
    std::int64_t got = 0, first = 0;
    if (runs) {
      got = reader.readPoints(run.data(), c.run, c.withFlag);
      first = reader.lastPoint() - got + 1;
    } else {
      PointValues& p = run[0];
      first = reader.readPoint(p.x, p.y, p.z, nullptr, c.withFlag ? &p.flag : nullptr);
      got = first > 0 ? 1 : first;
    }
    if (got <= 0) {
      out.push_back(static_cast<double>(got));
      out.push_back(messages);
      return out;
    }
    for (std::int64_t i = 0; i < got; ++i) {
      const PointValues& p = run[static_cast<std::size_t>(i)];
      out.insert(out.end(), {p.x, p.y, p.z, static_cast<double>(p.flag), static_cast<double>(first + i)});
    }
  }
}

TEST(PointRuns, ReadLikeOneRecordAtATime) {
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    std::vector<Bytes> records;
    for (int i = 0; i < kRecords; ++i) {
      const auto f = static_cast<float>(i);
      records.push_back(test::point(f, 0.5f * f, -0.25f * f, i == c.short12 ? 12 : kPointRecordBytes));
    }
    Bytes file = test::record_file(records);
    // Record i's trailing length lies after "K", its leading length and data.
    if (c.damaged >= 0) file[static_cast<std::size_t>(20 + 20 * c.damaged)] ^= 1;
    const std::string path = dir.file("points.bin");
    test::write_bytes(path, file);
    const std::vector<double> one = read_all(path, c, false);
    EXPECT_EQ(read_all(path, c, true), one);
    // A wrong trailing length is reported and read on; a record shorter
    // than asked ends the reads.
    EXPECT_EQ(one.end()[-2], c.short12 >= 0 && c.withFlag ? -1.0 : 0.0);
    EXPECT_EQ(one.back(), c.damaged >= 0 ? 1.0 : 0.0);
  }
}

}  // namespace
}  // namespace zt
