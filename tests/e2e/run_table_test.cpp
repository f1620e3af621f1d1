// The runs of data/runs.txt, each through the real program: every stop of
// the main sequence, the stock levels that reach the zone builder, a corpus
// of malformed inputs, faults while the result is written, and the same
// output on every thread count. Every run ends by itself (no hang, no
// sanitizer report, no partial result file left) in one of the ways the
// suite understands; where the way is known it is checked exactly. The
// file's header gives the format.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "driver/main_flow.hpp"
#include "e2e/e2e_support.hpp"
#include "support/case_rows.hpp"

namespace zt::e2e {
namespace {

using test::Parts;
using test::Unescape;

// The console of a run up to the start of its level loop.
const std::string kBannerAndScale =
    std::string("        \n ") + kBanner + "\n        \n\r 10-20-30-40-50-60-70-80-90-100%\n\n";

// The closed counter-clockwise square lo..hi on each of the given levels.
Bytes squares(const std::string& levels, double lo, double hi) {
  std::vector<Contour> c;
  for (const double z : test::Nums(levels))
    c.push_back({static_cast<float>(z), {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}}});
  return records(c);
}

// A pocket with a wavy wall on each of its 14 levels; per level (all alike
// as level 3, or each its own) some of: a band along the wall, a blob in
// the floor, a piece outside the pocket (its zones are cut away), nothing,
// or a contour of three records (too few to count).
void put_part(const ProgramRun& r, bool alike) {
  std::vector<Contour> finishing, stock;
  for (int level = 0; level < 14; ++level) {
    const float z = -static_cast<float>(level);
    const int k = alike ? 3 : level, kind = (k * 7) % 5;
    Contour wall{z, {}}, band{z, {}}, blob{z, {}};
    for (int i = 0; i <= 360; ++i) {
      const double a = 2 * std::numbers::pi * (i % 360) / 360, rw = 50 - 0.1 * k + 2 * std::sin(7 * a);
      wall.points.push_back({rw * std::cos(a), rw * std::sin(a)});
    }
    finishing.push_back(wall);
    if (kind <= 1) {  // a band on the wall's inner side, a quarter turn long
      for (int i = 0; i <= 181; ++i) {
        const Pt p = wall.points[static_cast<std::size_t>((i <= 90 ? i : 181 - i) + 45 * (k % 4))];
        band.points.push_back(i <= 90 ? p : Pt{p.x * 0.97, p.y * 0.97});
      }
      band.points.push_back(band.points.front());
      stock.push_back(band);
    }
    for (int i = 0; (kind == 1 || kind == 2) && i <= 40; ++i) {
      const double a = 2 * std::numbers::pi * (i % 40) / 40, rb = 3 + 0.2 * k;
      blob.points.push_back({-10 + 2 * k + rb * std::cos(a), 5 + rb * std::sin(a)});
    }
    if (!blob.points.empty()) stock.push_back(blob);
    if (kind == 3) stock.push_back({z, {{200, 200}, {210, 200}, {210, 210}, {200, 210}, {200, 200}}});
    if (kind == 4 && k % 2 == 0) stock.push_back({z, {{0, 0}, {1, 0}, {0, 0}}});
  }
  r.put("contour.bin", records(finishing));
  r.put("stock1.bin", records(stock));
  r.parameters();
}

// The bytes of FILE=RECIPE; `old` is the file as it stands.
Bytes recipe(const std::string& r, Bytes old) {
  const std::string kind = r.substr(0, r.find(':')), arg = r.substr(r.find(':') + 1);
  if (kind == "pocket") return squares(arg, 0, 100);
  if (kind == "rest") return squares(arg, 40, 60);
  if (kind == "none") return {};
  if (kind == "raw") {
    std::vector<Bytes> recs;
    for (const std::string& x : Parts(arg, ','))
      recs.push_back(x == "sep" ? test::separator() : Bytes(std::stoul(x), 0));
    return test::record_file(recs);
  }
  if (kind == "byte") {
    old.at(std::stoul(arg)) = static_cast<std::uint8_t>(std::stoi(arg.substr(arg.find(':') + 1)));
    return old;
  }
  if (kind == "cut") {
    const long n = std::stol(arg);
    old.resize(n < 0 ? old.size() - static_cast<std::size_t>(-n) : static_cast<std::size_t>(n));
    return old;
  }
  std::vector<Contour> contours;  // Z@X,Y;X,Y/...
  for (const std::string& c : Parts(r, '/')) {
    contours.push_back({std::strtof(c.c_str(), nullptr), {}});
    for (const std::string& p : Parts(c.substr(c.find('@') + 1), ';')) {
      const std::vector<double> xy = test::Nums(p);
      contours.back().points.push_back({xy.at(0), xy.at(1)});
    }
  }
  return records(contours);
}

// How the program is started: shell text before it, a command that starts
// it, and the $TMP of a "tmpdir:NAME" step (empty without one).
struct Start {
  std::string shell, wrapper, tmpdir;
};

Start set_up(ProgramRun& r, std::string setup) {
  if (setup.rfind("usual", 0) == 0) setup.replace(0, 5, "params contour.bin=pocket:10,5,0 stock1.bin=rest:10,5,0");
  Start s;
  for (const std::string& step : Parts(setup, ' ')) {
    const std::string arg = step.substr(step.find(':') + 1);
    if (step.rfind("tmpdir:", 0) == 0) s.tmpdir = r.path(arg), s.wrapper += " env KVLTMPDIR='" + s.tmpdir + "'";
    if (step.rfind("fsize:", 0) == 0) s.wrapper += " prlimit --fsize=" + arg + ":" + arg;
    if (step.rfind("trap:", 0) == 0) s.shell = "trap '' " + arg;
    if (step.rfind("part:", 0) == 0) put_part(r, arg == "alike");
    if (step == "example") copy_example(r);
    if (step == "params") r.parameters();
    const auto eq = step.find('=');
    if (eq == std::string::npos) continue;
    const std::string file = r.path(step.substr(0, eq)), what = step.substr(eq + 1);
    if (what == "dir" || what == "fifo" || what.rfind("link:", 0) == 0) std::filesystem::remove(file);
    if (what == "dir") std::filesystem::create_directory(file);
    else if (what == "fifo" && ::mkfifo(file.c_str(), 0600) != 0) ADD_FAILURE() << "no FIFO " << file;
    else if (what.rfind("link:", 0) == 0) std::filesystem::create_symlink(what.substr(5), file);
    else if (what.rfind("text:", 0) == 0) test::write_text(file, Unescape(what.substr(5)));
    else if (what != "fifo") test::write_bytes(file, recipe(what, test::read_bytes(file)));
  }
  return s;
}

// What every thread count must write alike: the scratch files, the result
// and the console (the progress bar, level by level).
std::vector<Bytes> outputs(const ProgramRun& r) {
  return {r.bytes("temp1"), r.bytes("temp2"), r.bytes("stock2.bin"), Bytes(r.out.begin(), r.out.end())};
}

void check(const ProgramRun& r, const std::vector<Contour>& zones, const std::string& c) {
  SCOPED_TRACE(c);
  const std::string arg = c.substr(c.find(' ') + 1);
  if (c.rfind("out=", 0) == 0) EXPECT_EQ(r.out, Unescape(c.substr(4)));
  else if (c.rfind("out~", 0) == 0) EXPECT_NE(r.out.find(Unescape(c.substr(4))), std::string::npos) << r.out;
  else if (c.rfind("err~", 0) == 0) EXPECT_NE(r.err.find(c.substr(4)), std::string::npos) << r.err;
  else if (c == "banner") EXPECT_EQ(r.out.rfind(kBannerAndScale, 0), 0u) << r.out;
  else if (c == "no stars") EXPECT_EQ(r.out.find('*'), std::string::npos) << r.out;
  else if (c == "result empty") EXPECT_EQ(r.bytes("stock2.bin"), (Bytes{kRecordFileMarker, kRecordEndMarker}));
  else if (c.rfind("has ", 0) == 0) EXPECT_TRUE(r.has(arg));
  else if (c.rfind("no ", 0) == 0) EXPECT_FALSE(r.has(arg));
  else if (c.ends_with(" empty")) EXPECT_EQ(r.bytes(c.substr(0, c.find(' '))).size(), 0u);
  else if (c.ends_with(" filled")) EXPECT_GT(r.bytes(c.substr(0, c.find(' '))).size(), 0u);
  else if (c.find(" below ") != std::string::npos)
    EXPECT_LT(r.bytes(c.substr(0, c.find(' '))).size(), std::stoul(c.substr(c.rfind(' '))));
  else if (c.rfind("zones ", 0) == 0) {
    std::vector<double> z;
    for (const Contour& k : zones) z.push_back(k.z);
    EXPECT_EQ(z, test::Nums(arg));
  } else if (c.rfind("levels ", 0) == 0) {  // N,TOP,BOTTOM
    std::set<float> levels;
    for (const Contour& k : zones) levels.insert(k.z);
    const std::vector<double> want = test::Nums(arg);
    EXPECT_EQ(levels.size(), want.at(0));
    EXPECT_TRUE(want.size() < 3 || (zones.front().z == want[1] && zones.back().z == want[2]));
  } else if (c.rfind("inside ", 0) == 0) {
    const std::vector<double> b = test::Nums(arg);
    for (const Contour& k : zones)
      for (const Pt& p : k.points) EXPECT_TRUE(p.x >= b[0] && p.y >= b[1] && p.x <= b[2] && p.y <= b[3]);
  } else {
    ADD_FAILURE() << "unknown check";
  }
}

std::map<std::string, Bytes> files_in(const ProgramRun& r) {
  std::map<std::string, Bytes> files;
  for (const auto& e : std::filesystem::directory_iterator(r.tmp()))
    files[e.path().filename().string()] = e.is_regular_file() ? r.bytes(e.path().filename().string()) : Bytes{};
  return files;
}

// NAME | SETUP | END | CHECKS
class RunTable : public test::CaseRows {};

TEST_P(RunTable, EndsAsListed) {
  ProgramRun r;
  const Start start = set_up(r, row().field(0));
  const std::map<std::string, Bytes> before = files_in(r);
  const int status = r.run(start.shell, start.wrapper);
  const std::string end = row().field(1), how = end.substr(0, end.find(' ')), detail = end.substr(end.find(' ') + 1);
  ASSERT_NE(status, kTimedOut) << "hang";
  if (how == "signal") EXPECT_EQ(status, 128 + std::stoi(detail));
  else ASSERT_LT(status, 128) << "killed by signal " << status - 128;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  EXPECT_FALSE(r.left("stock2.bin.tmp.")) << "a partial result";
  if (how == "nomarker") {  // one line on standard error, and nothing done
    EXPECT_EQ(status, kNoMarkerExitStatus) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    for (const std::string& said : {std::string("status marker cannot be created in $TMP"), start.tmpdir, detail})
      EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(files_in(r), before);
    return;
  }

  const bool normal = !r.left("erreur.tmp");
  EXPECT_TRUE(how == "either" || normal == (how == "normal")) << r.out << r.messages();
  std::vector<Contour> zones;
  if (normal) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(r.messages(), "");
    EXPECT_TRUE(read_result(r.bytes("stock2.bin"), zones)) << "incomplete result";
    for (std::size_t k = 0; k < zones.size(); ++k) {  // closed contours, from the top down
      const std::vector<Pt>& p = zones[k].points;
      ASSERT_GE(p.size(), 4u);
      EXPECT_TRUE(p.front().x == p.back().x && p.front().y == p.back().y) << "contour " << k;
      EXPECT_TRUE(k == 0 || zones[k].z <= zones[k - 1].z) << "contour " << k;
    }
  } else {
    EXPECT_FALSE(r.has("stock2.bin"));
    EXPECT_TRUE(how == "signal" || !r.messages().empty() || !r.err.empty()) << "stopped without a message";
  }
  if (how == "fault") {
    EXPECT_EQ(status, std::stoi(detail)) << r.err;
    EXPECT_NE(r.err.find(detail.substr(detail.find(' ') + 1)), std::string::npos) << r.err;
  } else if (how == "stop") {
    EXPECT_EQ(status, 0) << r.err;
    EXPECT_EQ(r.messages(), detail);
    EXPECT_NE(r.out.find(detail + "\n"), std::string::npos) << r.out;
  } else if (how == "either") {
    EXPECT_TRUE(status == 0 || status == 1 || status == 2 || status == 255) << status;
  } else {
    EXPECT_TRUE(how == "normal" || how == "signal") << "unknown end " << how;
  }
  for (const std::string& one : Parts(row().field(2), ';')) {
    if (one != "threads" && !one.empty()) check(r, zones, one);
    if (one != "threads") continue;
    // The same outputs with RESTZONES_THREADS 1, 2 and 8, each in a fresh
    // directory; the run made again in its own directory (it finds the
    // first one's scratch files and result) writes the same result.
    const std::vector<Bytes> first = outputs(r);
    for (const int threads : {1, 2, 8}) {
      ProgramRun other;
      const Start s = set_up(other, row().field(0));
      EXPECT_EQ(other.run(s.shell, s.wrapper + " env RESTZONES_THREADS=" + std::to_string(threads)), status);
      EXPECT_TRUE(outputs(other) == first) << threads << " threads";
    }
    EXPECT_EQ(r.run(start.shell, start.wrapper), status);
    EXPECT_TRUE(r.bytes("stock2.bin") == first[2]) << "run again in the same directory";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunTable, test::RowsOf("runs.txt"), test::RowName);

}  // namespace
}  // namespace zt::e2e
