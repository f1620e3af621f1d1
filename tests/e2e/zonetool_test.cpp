// zonetool run as a program: the rows of data/zonetool.txt (exact output
// bytes, what the output holds, messages and exit statuses), and its DXF
// drawing read back by an independent reader, GDAL's ogrinfo (Debian package
// gdal-bin, test only): per layer the contours of the inputs in order,
// closed where they were closed, with the coordinates `dump` prints. Without
// ogrinfo that test is skipped with a message saying so.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_rows.hpp"
#include "support/scratch_dir.hpp"
#include "support/subprocess.hpp"

namespace zt::test {
namespace {

const std::string kData = ZT_TEST_DATA_DIR;

// TEXT exactly, @FILE the bytes of a data file, ~TEXT held, ^TEXT at the
// start, #N TEXT held N times, * anything.
void expect_stream(const std::string& got, const std::string& want, const char* which) {
  const std::string text = want.empty() ? "" : Unescape(want.substr(1));
  if (want.starts_with('~')) {
    EXPECT_NE(got.find(text), std::string::npos) << which << got;
  } else if (want.starts_with('^')) {
    EXPECT_EQ(got.rfind(text, 0), 0u) << which << got;
  } else if (want.starts_with('#')) {
    const std::string what = text.substr(text.find(' ') + 1);
    int n = 0;
    for (auto at = got.find(what); at != std::string::npos; at = got.find(what, at + 1)) ++n;
    EXPECT_EQ(n, std::stoi(text)) << which << got;
  } else if (want != "*") {
    EXPECT_EQ(got, want.starts_with('@') ? read_text(kData + "/" + want.substr(1)) : Unescape(want)) << which;
  }
}

class ZonetoolRuns : public CaseRows {};

TEST_P(ZonetoolRuns, AsListed) {
  ScratchDir dir;
  write_text(dir.file("in"), Unescape(row().field(1)));
  std::string args = row().field(0);
  for (std::size_t at; (at = args.find("$D")) != std::string::npos;) args.replace(at, 2, kData);
  for (std::size_t at; (at = args.find("$T")) != std::string::npos;) args.replace(at, 2, dir.path().string());
  const CommandRun r =
      run_command(zonetool_path() + " " + args + " <'" + dir.file("in") + "' 2>'" + dir.file("err") + "'");
  EXPECT_EQ(r.status, std::stoi(row().field(2)));
  expect_stream(r.out, row().field(3), "standard output");
  expect_stream(read_text(dir.file("err")), row().field(4), "standard error");
}

INSTANTIATE_TEST_SUITE_P(Rows, ZonetoolRuns, RowsOf("zonetool.txt"), RowName);


using Contour = std::vector<std::vector<float>>;  // points x y z, as single-precision values
using Layers = std::map<std::string, std::vector<Contour>>;

// Text polylines: a closed triangle and an open polyline at z 5, a single
// point at z 5, a polyline without z.
const char* kText =
    "1 1 5\n2 1 5\n2 2 5\n1 1 5\n\n0 0 5\n3 0 5\n3 3 5\n\n7 7 5\n\n0 0\n100 50.25\n";

std::vector<float> numbers(const std::string& text) {
  std::vector<float> v;
  std::istringstream in(text);
  for (double d; in >> d;) v.push_back(static_cast<float>(d));
  return v;
}

// The layers the drawing should hold for lines "x y [z]" (`dump` output or
// text polylines), a blank line after each contour: STEM_zZ (the example's
// levels are whole numbers), or STEM for points without z (then at z 0).
void add_expected(Layers& want, const std::string& stem, const std::string& text) {
  std::istringstream in(text + "\n");
  Contour c;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) c.push_back(numbers(line));
    if (!line.empty() || c.empty()) continue;
    std::string layer = stem;
    if (c[0].size() == 3) {
      EXPECT_EQ(c[0][2], std::round(c[0][2])) << "the example's levels are whole numbers";
      layer += "_z" + std::to_string(static_cast<int>(c[0][2]));
    }
    for (std::vector<float>& p : c) p.resize(3);
    want[layer].push_back(c);
    c.clear();
  }
}

// ogrinfo's features: "Layer (String) = NAME" then the geometry's WKT.
Layers read_back(const std::string& ogr) {
  Layers got;
  std::istringstream in(ogr);
  std::string layer;
  for (std::string line; std::getline(in, line);) {
    if (const auto at = line.find("Layer (String) = "); at != std::string::npos) layer = line.substr(at + 17);
    const auto open = line.find(" Z (");
    if (open == std::string::npos) continue;
    std::istringstream points(line.substr(open + 4, line.find(')') - open - 4));
    Contour& c = got[layer].emplace_back();
    for (std::string p; std::getline(points, p, ',');) c.push_back(numbers(p));
  }
  return got;
}

// Closed polylines (flag 1) per layer, straight from the group codes.
std::map<std::string, int> closed_flags(const std::string& dxf) {
  std::map<std::string, int> closed;
  std::istringstream in(dxf);
  std::vector<std::string> g;
  for (std::string line; std::getline(in, line);) g.push_back(line.substr(line.find_first_not_of(' ')));
  for (std::size_t i = 0; i + 1 < g.size(); i += 2) {
    if (g[i] != "0" || g[i + 1] != "POLYLINE") continue;
    std::string layer;
    for (std::size_t k = i + 2; k + 1 < g.size() && g[k] != "0"; k += 2) {
      if (g[k] == "8") layer = g[k + 1];
      if (g[k] == "70" && g[k + 1] == "1") ++closed[layer];
    }
  }
  return closed;
}

TEST(ZonetoolDxf, AnIndependentReaderGetsEveryContourOnItsLayer) {
  if (run_command("command -v ogrinfo >/dev/null 2>&1").status != 0)
    GTEST_SKIP() << "ogrinfo (Debian package gdal-bin) not found: the DXF reader check is SKIPPED";
  ScratchDir dir;
  const std::string pocket = std::string(ZT_SOURCE_DIR) + "/examples/pocket/", out = dir.file("zones.dxf");
  write_text(dir.file("text.txt"), kText);
  Layers want;
  std::string inputs;
  for (const std::string stem : {"contour", "stock1"}) {
    const CommandRun dump = run_command(zonetool_path() + " dump '" + pocket + stem + ".bin'");
    ASSERT_EQ(dump.status, 0);
    add_expected(want, stem, dump.out);
    inputs += " '" + pocket + stem + ".bin'";
  }
  add_expected(want, "text", kText);
  inputs += " '" + dir.file("text.txt") + "'";
  ASSERT_EQ(run_command(zonetool_path() + " dxf" + inputs + " -o '" + out + "'").status, 0);
  const CommandRun ogr = run_command("ogrinfo -ro -al -q '" + out + "' 2>&1");
  ASSERT_EQ(ogr.status, 0) << ogr.out;
  EXPECT_EQ(read_back(ogr.out), want);
  std::map<std::string, int> closed;
  for (const auto& [layer, contours] : want)
    for (const Contour& c : contours)
      if (c.size() > 2 && c.front() == c.back()) ++closed[layer];
  EXPECT_EQ(closed_flags(read_text(out)), closed);
}

}  // namespace
}  // namespace zt::test
