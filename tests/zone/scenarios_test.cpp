// The zone builder's scenarios (data/*.cases): the entry points, the final
// assembly, the level placement and write_zones' runs, the contour store,
// the scratch and parameter files, a fault read ahead on worker threads.
// They run on the real engines, or a stand-in engine that fails; the small
// case whole against its known answer (the zone oracle runs many more
// against a peer).
#include "zone/entry_points.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <tuple>

#include "support/case_rows.hpp"
#include "support/tagged_records.hpp"
#include "zone/assembly.hpp"
#include "zone/contour_store.hpp"
#include "zone/parameter_files.hpp"
#include "zone/scratch_file.hpp"
#include "zone/level_zone.hpp"
#include "zone/worker_pool.hpp"
#include "zone_test_support.hpp"

namespace zt::testing {
namespace {

constexpr float kSeparatorX = 99990.0f;  // a point with x from here on: a separator pair

struct Written { float z; std::int32_t unit; std::vector<Point2f> points; };  // handed to the writer
std::vector<Written> g_written;
bool g_refuse = false;

void record_contour(const std::int32_t& n, const Point2f* p, const float& z,
                    const std::int32_t& unit, std::int32_t& ierr) {
  g_written.push_back({z, unit, std::vector<Point2f>(p, p + n)});
  ierr = g_refuse ? -1 : 0;
}

// Points of a command: "x,y" words, S for a separator pair, rect:X0,Y0,X1,Y1
// for a separator and a closed rectangle, "rest" for rect:40,40,60,60.
std::vector<Point2f> stock(const std::vector<std::string>& words) {
  std::vector<Point2f> out;
  for (std::string w : words) {
    if (w == "rest") w = "rect:40,40,60,60";
    if (w.rfind("rect:", 0) == 0) {  // counter-clockwise
      const std::vector<double> b = test::Nums(w.substr(5));
      const float x0 = b.at(0), y0 = b.at(1), x1 = b.at(2), y1 = b.at(3);
      out.insert(out.end(), {{99999, 99999}, {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
      continue;
    }
    const TaggedPoint p = test::tagged_records(w).at(0);
    out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  return out;
}

// The box of the non-separator points of `pts` against X0 Y0 X1 Y1
// [TOLERANCE] (exact without one).
void expect_box(const std::vector<Point2f>& pts, const std::vector<std::string>& a, std::size_t from) {
  float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
  for (const Point2f& p : pts) {
    if (p.x < kSeparatorX) box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y), box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
  }
  const double tolerance = a.size() > from + 4 ? test::Num(a[from + 4]) : 0.0;
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(box[i], test::Num(a.at(from + i)), tolerance) << i;
}

// A level's FIRST LAST [Z] against a[1..3], "_" matching anything.
template <class Range>
void expect_range(const Range& r, const std::vector<std::string>& a) {
  const auto given = [&](std::size_t i) { return a.size() > i && a[i] != "_"; };
  if (given(1)) { EXPECT_EQ(r.first, std::stoll(a[1])); }
  if (given(2)) { EXPECT_EQ(r.last, std::stoll(a[2])); }
  if (given(3)) { EXPECT_EQ(r.z, static_cast<float>(test::Num(a[3]))); }
}

// Contour records: S for a separator, "x,y,z[,flag]", steps:N for N records
// 0,0,-0.01i.
std::vector<Rec> records(const std::vector<std::string>& words) {
  std::vector<Rec> out;
  for (const std::string& w : words) {
    const std::vector<double> v = test::Nums(w.rfind("steps:", 0) == 0 ? "" : w);
    if (w == "S") out.push_back(kSep);
    else if (w.rfind("steps:", 0) == 0) {
      for (int i = 0; i < std::stoi(w.substr(6)); ++i) out.push_back({0, 0, -0.01f * i});
    } else {
      out.push_back({static_cast<float>(v.at(0)), static_cast<float>(v.at(1)), static_cast<float>(v.at(2)),
                     static_cast<std::int16_t>(v.size() > 3 ? v[3] : 1)});
    }
  }
  return out;
}

// Stock levels from a script: a level gives the rest material "rest" unless
// its read faults; what the zone builder called back is recorded.
struct ScriptedLevels final : LevelSource {
  std::vector<std::string> levels;  // z, ending in ! when its read faults
  std::vector<std::int32_t> done_levels, faulted_levels;
  std::int32_t count() const override { return static_cast<std::int32_t>(levels.size()); }
  LevelRead read(std::int32_t i, float& z, std::vector<Point2f>& points) override {
    z = static_cast<float>(test::Num(levels.at(static_cast<std::size_t>(i - 1))));
    if (levels[static_cast<std::size_t>(i - 1)].back() == '!') return LevelRead::kFault;
    points = stock({"rest"});
    return LevelRead::kPoints;
  }
  void done(std::int32_t i) override { done_levels.push_back(i); }
  void fault(std::int32_t i) override { faulted_levels.push_back(i); }
};

// Points as pairs, which gtest compares exactly and prints.
std::vector<std::pair<float, float>> pairs(const std::vector<Point2f>& points) {
  std::vector<std::pair<float, float>> out;
  for (const Point2f& p : points) out.emplace_back(p.x, p.y);
  return out;
}

// Each test starts in a fresh $TMP with contour.bin (the square [0, 100]^2
// at 10, 5 and 0), grid.tmp (merge radius 2) and the real engines.
class ZoneScenario : public ZoneTmpTest, public ::testing::WithParamInterface<test::ScriptCase> {
 protected:
  FakeEngine engine;  // stands in only for an engine that fails
  std::vector<Point2f> buffer;
  std::string progress;
  ContourStore store;
  ScratchFile scratch;
  std::int32_t swritten = 0;     // points in `scratch`
  std::int32_t cursor = 0;       // of place
  std::vector<float> initLevels;  // of the last init

  void SetUp() override {
    ZoneTmpTest::SetUp();
    run({"contours", "10", "5", "0"});
    write_file("grid.tmp", "0 0 0 0 0.1 0 2 0\n");  // merge radius 2
    g_written.clear();
    g_refuse = false;
  }
  void TearDown() override {
    ::unsetenv(kThreadsVariable);
    ZoneTmpTest::TearDown();
  }
  // The points of result entry `e` in temp2.
  std::vector<Point2f> result(std::int32_t e) {
    const LevelRange r = zone_builder().resultRanges.at(e);
    const std::string b = read_file("temp2");
    std::vector<Point2f> p(static_cast<size_t>(r.last - r.first + 1));
    std::memcpy(p.data(), b.data() + 8 * (r.first - 1), p.size() * 8);
    return p;
  }
  void run(const test::Words& w);
};

// A command: its name, its arguments, then "-> STATUS" for the status it
// must return. See data/entry_points.cases.
void ZoneScenario::run(const test::Words& w) {
  const std::string& c = w.at(0);
  const auto arrow = std::find(w.begin(), w.end(), "->");
  const std::vector<std::string> a(w.begin() + 1, arrow);
  const auto n = [&](std::size_t i) { return static_cast<std::int32_t>(test::Num(a.at(i))); };
  const auto status = [&](std::int32_t got) {
    ASSERT_NE(arrow, w.end()) << c << " without -> STATUS";
    EXPECT_EQ(got, std::stoi(*(arrow + 1))) << c;
  };
  ZoneBuilderState& s = zone_builder();
  std::int32_t ierr = 99;
  if (c == "contours") {
    std::vector<LevelContours> levels;
    const std::vector<Point2f> square = stock({"rect:0,0,100,100"});  // behind a separator
    for (const std::string& z : a) levels.push_back({static_cast<float>(test::Num(z)), {{square.begin() + 1, square.end()}}});
    write_file("contour.bin", record_file(levels));
  } else if (c == "file") {
    write_file(a.at(0), a.size() > 1 ? a[1] : "");
  } else if (c == "remove" || c == "full") {  // full: a disk that takes no byte
    std::filesystem::remove(path(a.at(0)));
    if (c == "full") std::filesystem::create_symlink("/dev/full", path(a.at(0)));
  } else if (c == "engine") {  // nodiagram or nooffsets: a stand-in that fails so
    engine.diagramOk = a.at(0) != "nodiagram";
    engine.offsetsOk = a.at(0) != "nooffsets";
    set_offset_engine(&engine);
  } else if (c == "init") {  // "none": no level table at all
    initLevels.clear();
    for (const std::string& v : a) initLevels.push_back(static_cast<float>(test::Num(v)));
    const bool none = a == std::vector<std::string>{"none"};
    wf_init_czone(none ? nullptr : initLevels.data(), none ? -1 : static_cast<std::int32_t>(a.size()), ierr);
    status(ierr);
  } else if (c == "addlevels") {  // Z... -> S done I... faulted I...: Z! faults
    const auto levels = [&](const char* key) {  // the numbers after `key`
      std::vector<std::int32_t> v;
      for (auto k = std::find(arrow, w.end(), key); k != w.end() && ++k != w.end() && std::isdigit((*k)[0]);) v.push_back(std::stoi(*k));
      return v;
    };
    for (const char* threads : {"1", "2", "8"}) {  // each from the last init
      SCOPED_TRACE(std::string(threads) + " threads");
      ::setenv(kThreadsVariable, threads, 1);
      reset_zone_builder();
      wf_init_czone(initLevels.data(), static_cast<std::int32_t>(initLevels.size()), ierr);
      ScriptedLevels source;
      source.levels = a;
      wf_add_levels(source, ierr);
      status(ierr);
      EXPECT_EQ(source.done_levels, levels("done"));
      EXPECT_EQ(source.faulted_levels, levels("faulted"));
    }
  } else if (c == "add") {
    const std::vector<Point2f> pts = stock({a.begin() + 1, a.end()});
    wf_add_level(static_cast<float>(test::Num(a.at(0))), pts.data(), static_cast<std::int32_t>(pts.size()), ierr);
    status(ierr);
  } else if (c == "place") {  // Z -> LEVEL CURSOR: place_level in the range table
    status(place_level(s.levelRanges.data(), s.levelCount, cursor, static_cast<float>(test::Num(a.at(0)))));
    EXPECT_EQ(cursor, std::stoi(w.at(arrow - w.begin() + 2)));
  } else if (c == "cursor") {
    cursor = n(0);
  } else if (c == "runs") {  // POINTS = BEGIN,END...: split_runs
    const auto eq = std::find(a.begin(), a.end(), "=");
    const std::vector<Point2f> pts = stock({a.begin(), eq});
    std::vector<std::pair<std::int32_t, std::int32_t>> want;
    for (auto r = eq + 1; r < a.end(); ++r) want.emplace_back(std::stoi(*r), std::stoi(r->substr(r->find(',') + 1)));
    EXPECT_EQ(split_runs(pts.data(), static_cast<std::int32_t>(pts.size())), want);
  } else if (c == "reset") {
    reset_zone_builder();
  } else if (c == "box") {  // of the last level's zones
    expect_box(s.context->levelResult, a, 0);
  } else if (c == "empty") {
    EXPECT_TRUE(s.context->levelResult.empty());
  } else if (c == "context") {
    EXPECT_NE(s.context, nullptr);
  } else if (c == "zonetags") {  // the first tags of the zone region: sep or rest
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_EQ(s.context->zonePoints[static_cast<std::int32_t>(i)].tag, a[i] == "sep" ? kSeparatorTag : kRestPointTag) << i;
  } else if (c == "written") {
    EXPECT_EQ(s.pointsWritten, n(0));
  } else if (c == "ranges") {
    EXPECT_EQ(s.levelRanges.size(), static_cast<std::size_t>(n(0)));
  } else if (c == "range") {  // K FIRST LAST [Z] of the level range table
    expect_range(s.levelRanges.at(n(0)), a);
  } else if (c == "size") {
    EXPECT_EQ(std::filesystem::file_size(path(a.at(0))), static_cast<std::uintmax_t>(test::Num(a.at(1)))) << a[0];
  } else if (c == "bytes") {  // FILE OFFSET "BYTES"
    EXPECT_EQ(read_file(a.at(0)).substr(n(1), a.at(2).size()), a[2]);
  } else if (c == "zones") {  // K POINTS: zones of level K put into temp1
    const std::vector<Point2f> pts = stock({a.begin() + 1, a.end()});
    const std::int32_t first = s.pointsWritten + 1;
    ASSERT_EQ(write_points(s.levelFile, pts.data(), static_cast<std::int32_t>(pts.size()), s.pointsWritten), 0);
    s.levelRanges.at(n(0)) = {first, s.pointsWritten, s.levelRanges[n(0)].z};
  } else if (c == "setrange") {  // K FIRST LAST Z
    s.levelRanges.at(n(0)) = {n(1), n(2), static_cast<float>(test::Num(a.at(3)))};
  } else if (c == "assemble") {
    ::testing::internal::CaptureStdout();
    const std::int32_t r = assemble_zones(buffer);
    progress = ::testing::internal::GetCapturedStdout();
    status(r);
  } else if (c == "progress") {
    EXPECT_EQ(progress, a.at(0));
  } else if (c == "levelfile") {
    EXPECT_EQ(s.levelFile.isOpen(), a.at(0) == "open");
  } else if (c == "buffer") {  // at least N points lent
    EXPECT_GE(buffer.size(), static_cast<std::size_t>(n(0)));
  } else if (c == "results") {
    EXPECT_EQ(s.resultCount, n(0));
  } else if (c == "rrange") {  // E FIRST LAST [Z] of the result range table
    expect_range(s.resultRanges.at(n(0)), a);
  } else if (c == "rsame") {  // E1 E2: the same points
    EXPECT_EQ(pairs(result(n(0))), pairs(result(n(1))));
  } else if (c == "rbox") {
    expect_box(result(n(0)), a, 1);
  } else if (c == "rcontours") {  // E N: runs of non-separator points
    const std::vector<Point2f> p = result(n(0));
    std::int32_t runs = 0;
    for (std::size_t i = 0; i < p.size(); ++i) runs += p[i].x < kSeparatorX && (i == 0 || p[i - 1].x >= kSeparatorX);
    EXPECT_EQ(runs, n(1));
  } else if (c == "finish") {  // wf_fin_czone on unit 5, lending N points
    buffer.resize(static_cast<std::size_t>(n(0)));
    ::testing::internal::CaptureStdout();
    wf_fin_czone(buffer, 5, ierr, record_contour);
    ::testing::internal::GetCapturedStdout();
    status(ierr);
  } else if (c == "out" && a.size() == 1) {  // N contours written, every one closed
    ASSERT_EQ(g_written.size(), static_cast<std::size_t>(n(0)));
    for (const Written& o : g_written) EXPECT_TRUE(o.points.front().x == o.points.back().x && o.points.front().y == o.points.back().y);
  } else if (c == "out") {  // K Z UNIT of the K-th written contour
    EXPECT_EQ(g_written.at(n(0)).z, test::Num(a.at(1)));
    EXPECT_EQ(g_written[n(0)].unit, n(2));
  } else if (c == "outpoints") {  // K POINTS
    EXPECT_EQ(pairs(g_written.at(n(0)).points), pairs(stock({a.begin() + 1, a.end()})));
  } else if (c == "write") {  // [FILE FIRST LAST Z...] -> S: write_zones on unit 7, of temp2's result table by default
    std::vector<LevelRange> ranges(s.resultRanges.begin(), s.resultRanges.begin() + s.resultCount);
    if (!a.empty()) ranges.clear();
    for (std::size_t i = 1; i + 2 < a.size(); i += 3) ranges.push_back({n(i), n(i + 1), static_cast<float>(test::Num(a[i + 2]))});
    status(write_zones(7, path(a.empty() ? "temp2" : a[0]).c_str(), static_cast<std::int32_t>(ranges.size()), ranges.data(), record_contour));
  } else if (c == "refuse") {  // the contour writer refuses from now on
    g_refuse = true;
  } else if (c == "create" || c == "reopen") {  // NAME -> S: the scratch file (/NAME: as it is)
    const std::string name = a.at(0)[0] == '/' ? a[0] : path(a[0]);
    status(c == "create" ? scratch.create(name.c_str()) : scratch.reopen(name.c_str()));
  } else if (c == "swrite") {  // POINTS -> S, after point `swritten`
    const std::vector<Point2f> pts = stock(a);
    status(write_points(scratch, pts.data(), static_cast<std::int32_t>(pts.size()), swritten));
  } else if (c == "swritten") {
    EXPECT_EQ(swritten, n(0));
  } else if (c == "sread") {  // COUNT FROM [POINTS] -> S
    std::vector<Point2f> got(static_cast<std::size_t>(std::max(n(0), 1)));
    status(read_points(scratch, got.data(), n(0), n(1)));
    if (a.size() > 2) { EXPECT_EQ(pairs(got), pairs(stock({a.begin() + 2, a.end()}))); }
  } else if (c == "sextend") {  // N: the file grown to N points, appends after them
    ASSERT_EQ(::ftruncate(::fileno(scratch.stream()), n(0) * std::int64_t{kScratchPointBytes}), 0);
    swritten = n(0);
  } else if (c == "sbyte") {  // one byte through the stream's buffer
    std::fwrite("x", 1, 1, scratch.stream());
  } else if (c == "sclose") {
    status(scratch.close());
    EXPECT_FALSE(scratch.isOpen());
  } else if (c == "distance") {  // FILE VALUE: read from 1
    double d = 1.0;
    read_offset_distance(path(a.at(0)).c_str(), d);
    EXPECT_EQ(d, test::Num(a.at(1)));
  } else if (c == "radius") {  // FILE VALUE -> S: read from 10
    float r = 10.0f;
    status(read_merge_radius(path(a.at(0)).c_str(), r));
    EXPECT_EQ(r, static_cast<float>(test::Num(a.at(1))));
  } else if (c == "outbox") {
    expect_box(g_written.at(n(0)).points, a, 1);
  } else if (c == "store") {  // WIDTH [header] RECORDS -> S: contour.bin scanned as wf_add_level does
    const bool header = a.size() > 1 && a[1] == "header";
    write_file("contour.bin", record_bytes(records({a.begin() + 1 + header, a.end()}), n(0), header));
    store = ContourStore{};
    store.reader = std::make_unique<CKvlBinaryResFileReader>(false);
    ASSERT_EQ(store.reader->openPoints(path("contour.bin").c_str()), 0);
    status(load_contours(store, read_contour_record));
  } else if (c == "nostore") {  // scanned without a reader
    ContourStore none;
    status(load_contours(none, read_contour_record));
  } else if (c == "levels") {
    EXPECT_EQ(store.levelCount, n(0));
  } else if (c == "level") {  // K FIRST LAST [Z]
    ASSERT_LT(n(0), store.levelCount);
    expect_range(store.levels[n(0)], a);
  } else if (c == "setlevel") {  // K FIRST LAST Z
    store.levels[n(0)] = {n(1), n(2), static_cast<float>(test::Num(a.at(3)))};
  } else if (c == "recordindex") {
    EXPECT_EQ(store.recordIndex, n(0));
  } else if (c == "find") {  // Z LEVEL CURSOR
    EXPECT_EQ(find_contour_level(store, test::Num(a.at(0))), n(1)) << a[0];
    if (a.at(2) != "_") { EXPECT_EQ(store.levelCursor, n(2)) << a[0]; }
  } else if (c == "read") {  // K RECORDS -> S: level K read with its tags ("x,y,tag", S)
    TaggedPointList list;
    status(read_contour_level(store, n(0), list));
    if (*(arrow + 1) != "0") return;
    std::string text;
    for (std::size_t i = 1; i < a.size(); ++i) text += a[i] + " ";
    const auto triples = [](const auto& points) {
      std::vector<std::tuple<std::int32_t, double, double>> v;
      for (const TaggedPoint& p : points) v.emplace_back(p.tag, p.x, p.y);
      return v;
    };
    EXPECT_EQ(triples(list), triples(test::tagged_records(text)));
  } else {
    ADD_FAILURE() << "unknown command " << c;
  }
}

// A line holds commands separated by ";".
TEST_P(ZoneScenario, Run) {
  for (const auto& [line, words] : GetParam().lines) {
    const bool full = std::count(words.begin(), words.end(), "full") || std::count(words.begin(), words.end(), "/dev/full");
    if (full && !std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  }
  test::run_script(GetParam(), [this](const test::Words& w) {
    for (auto b = w.begin(), e = b; b != w.end(); b = e == w.end() ? e : e + 1) run({b, e = std::find(b, w.end(), ";")});
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneScenario, ::testing::ValuesIn(test::load_script_cases({"entry_points", "assembly", "contour_store", "scratch_files", "parameter_files"})),
                         test::case_name);

}  // namespace
}  // namespace zt::testing
