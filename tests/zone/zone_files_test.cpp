// The files of the zone builder: scratch-file positions past 4 GB and a full
// disk; the offset distance of zstock.ok and the merge radius of grid.tmp
// (the rows of data/parameter_files.txt). The contour store's and the other
// scratch-file cases are scenarios (data/*.cases, entry_points_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "support/case_rows.hpp"
#include "zone/parameter_files.hpp"
#include "zone/scratch_file.hpp"
#include "zone_test_support.hpp"

namespace zt::testing {
namespace {

class ScratchFiles : public ZoneTmpTest {};

// Regression: positions were formed in 32 bits, so a point beyond 4 GB was
// read from the wrong place.
TEST_F(ScratchFiles, PositionsBeyondFourGigabytes) {
  ScratchFile f;
  ASSERT_EQ(f.create(path("big").c_str()), 0);
  const std::int64_t start = (std::int64_t{1} << 32) / kScratchPointBytes + 3;
  ASSERT_EQ(::ftruncate(::fileno(f.stream()), start * kScratchPointBytes), 0);
  std::int32_t written = static_cast<std::int32_t>(start);
  const Point2f p{7.0f, 8.0f};
  ASSERT_EQ(write_points(f, &p, 1, written), 0);
  Point2f back{};
  ASSERT_EQ(read_points(f, &back, 1, start), 0);
  EXPECT_EQ(back.y, 8.0f);
  EXPECT_EQ(std::filesystem::file_size(path("big")), static_cast<std::uintmax_t>(start + 1) * 8);
}

// Regression: a write the disk refused went unnoticed.
TEST_F(ScratchFiles, AFullDiskIsAFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchFile f;
  ASSERT_EQ(f.create("/dev/full"), 0);
  const Point2f p[3] = {};
  std::int32_t written = 0;
  EXPECT_EQ(write_points(f, p, 3, written), -1);
  ASSERT_EQ(f.create("/dev/full"), 0);
  std::fwrite("x", 1, 1, f.stream());
  EXPECT_EQ(f.close(), -1);
  EXPECT_FALSE(f.isOpen());
}

class ParameterFiles : public ZoneTmpTest, public ::testing::WithParamInterface<test::Row> {};

// CONTENT <none>: no such file, which changes nothing.
TEST_P(ParameterFiles, ValueAsListed) {
  ASSERT_EQ(GetParam().error, "");
  const std::string file = GetParam().field(0), content = GetParam().field(1), value = GetParam().field(2);
  if (content != "<none>") write_file(file, test::Unescape(content));
  if (file == "zstock.ok") {
    double d = 1.0;
    read_offset_distance(path(file).c_str(), d);
    EXPECT_EQ(d, std::strtod(value.c_str(), nullptr));
  } else {
    float r = 10.0f;
    EXPECT_EQ(read_merge_radius(path(file).c_str(), r), content == "<none>" ? -1 : 0);
    EXPECT_EQ(r, std::strtof(value.c_str(), nullptr));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ParameterFiles, test::RowsOf("parameter_files.txt"), test::RowName);

}  // namespace
}  // namespace zt::testing
