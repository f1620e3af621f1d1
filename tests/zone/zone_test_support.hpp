// Test support of the zone builder: a stand-in offset engine, a fresh $TMP
// per test, record files written byte by byte.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/record_bytes.hpp"
#include "support/scratch_dir.hpp"
#include "zone/offset_engine.hpp"
#include "zone/zone_context.hpp"

namespace zt::testing {

struct FakeElement { std::int32_t kind, site; Point2d p; };  // p in user coordinates, handed out x scale
using FakeCurve = std::vector<FakeElement>;

// A stand-in engine: every diagram and offset request succeeds unless told
// to fail, and a successful offset request hands back the scripted curves.
class FakeEngine : public OffsetEngine {
 public:
  std::vector<FakeCurve> script;
  std::map<std::int32_t, Point2d> centres;  // of point sites (arcs: -1 - index)
  bool diagramOk = true, offsetsOk = true;
  double scale = 1.0;

  bool initialize() override { return true; }
  void terminate() override {}
  void reset() override { store_.clear(); }
  std::int32_t addPoint(double, double, std::int32_t) override { return ++sites_; }
  std::int32_t addSegment(std::int32_t, std::int32_t, std::int32_t) override { return ++sites_; }
  bool computeDiagram(bool, std::int32_t, bool, bool, std::int32_t, std::int32_t, double, double, bool) override {
    return diagramOk;
  }
  bool computeOffsets(std::int32_t, double, double) override {
    if (offsetsOk) store_ = script;
    return offsetsOk;
  }
  std::int32_t curveCount() override { return static_cast<std::int32_t>(store_.size()); }
  void curve(std::int32_t i, double& offset, std::int32_t& first, std::int32_t& last) override {
    first = 0;
    for (std::int32_t c = 0; c < i; ++c) first += static_cast<std::int32_t>(store_[c].size());
    last = first + static_cast<std::int32_t>(store_[i].size()) - 1;
    offset = 1.0;
  }
  void element(std::int32_t k, std::int32_t& kind, std::int32_t& site, Point2d& start) override {
    std::vector<FakeElement> all;
    for (const FakeCurve& c : store_) all.insert(all.end(), c.begin(), c.end());
    kind = all.at(k).kind, site = all[k].site, start = internal(all[k].p);
  }
  Point2d toUser(const Point2d& p) override { return {p.x / scale, p.y / scale}; }
  bool coincide(const Point2d& a, const Point2d& b) override { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-6; }
  std::int32_t siteTag(SiteRef site) override { return 1000 * site.kind + site.index; }
  Point2d pointCentre(std::int32_t point) override { return internal(centres[point]); }
  Point2d arcCentre(std::int32_t arc) override { return internal(centres[-1 - arc]); }

 private:
  Point2d internal(const Point2d& u) const { return {u.x * scale, u.y * scale}; }
  std::vector<FakeCurve> store_;
  std::int32_t sites_ = 0;
};

// A fresh directory as $TMP (KVLTMPDIR) and a fresh zone builder per test.
class ZoneTmpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KVLTMPDIR", dir_.c_str(), 1);
    reset_zone_builder();
  }
  void TearDown() override {
    reset_zone_builder();
    set_offset_engine(nullptr);
    ::unsetenv("KVLTMPDIR");
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write_file(const std::string& name, const std::string& content) const {
    test::write_text(path(name), content);
  }
  std::string read_file(const std::string& name) const { return test::read_text(path(name)); }
  test::ScratchDir scratch_;
  const std::string dir_ = scratch_.path().string();
};

// A record file of `width`-byte point records (12, 16 or 18: x, y, z, then
// the code, then the flag), optionally behind an 8-byte header record.
struct Rec {
  float x, y, z;
  std::int16_t flag = 1;
};
inline constexpr Rec kSep{99999.0f, 99999.0f, 99999.0f, 1};
inline std::string record_bytes(const std::vector<Rec>& recs, int width = 18, bool header = false) {
  auto bytes = [](const auto&... v) {
    std::string s;
    (s.append(reinterpret_cast<const char*>(&v), sizeof v), ...);
    return s;
  };
  std::vector<std::string> records;
  if (header) records.push_back(bytes(1.0f, std::int32_t{2}));
  for (const Rec& r : recs) {
    const std::int32_t code = r.x >= 90000 ? -1001 : -1003;
    records.push_back(bytes(r.x, r.y, r.z, code, r.flag).substr(0, static_cast<std::size_t>(width)));
  }
  return test::segmented_record_file(records);
}

// Per level its contours, each behind a separator record.
struct LevelContours {
  float z;
  std::vector<std::vector<Point2f>> contours;
};
inline std::string record_file(const std::vector<LevelContours>& levels) {
  std::vector<Rec> recs;
  for (const LevelContours& level : levels) {
    for (const auto& contour : level.contours) {
      recs.push_back(kSep);
      for (const Point2f& p : contour) recs.push_back({p.x, p.y, level.z});
    }
  }
  return record_bytes(recs);
}

// Driver-style point pairs: each contour behind a (99999, 99999) pair.
inline std::vector<Point2f> stock_points(const std::vector<std::vector<Point2f>>& contours) {
  std::vector<Point2f> out;
  for (const auto& c : contours) {
    out.push_back({99999.0f, 99999.0f});
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace zt::testing
