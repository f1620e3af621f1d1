// The driver's cases kept as data: every case of data/*.cases runs as one
// named test, its commands in order (the shared ones in
// support/case_script.hpp, the driver's own at the top of data/names.cases).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "driver/detail/message_tables.hpp"
#include "driver/fatal_stop.hpp"
#include "driver/level_tables.hpp"
#include "driver/logical_units.hpp"
#include "driver/message_text.hpp"
#include "driver/record_files.hpp"
#include "driver/record_stream.hpp"
#include "support/case_script.hpp"
#include "support/subprocess.hpp"

namespace zt {
namespace {

using test::Words;

class DriverCases : public test::ScriptCases {
 protected:
  // $TMP (KVLTMPDIR) is @/tmp, ?TXT (TXTPATH) @/txt; KVLLANG fr; no message
  // texts read yet.
  void SetUp() override {
    ScriptCases::SetUp();
    for (const char* d : {"tmp", "txt"}) std::filesystem::create_directories(path(d));
    set_env("KVLTMPDIR", path("tmp"));
    set_env("TXTPATH", path("txt"));
    set_env("KVLLANG", "fr");
    detail::reset_message_tables();
  }
  void TearDown() override {
    for (std::int32_t unit = 3; unit < 10; ++unit) close_unit(unit);
    ScriptCases::TearDown();
  }
  // A float as the shortest text that reads back as the same float.
  static std::string f(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
  }
  // A text as the driver shows it: its first 70 characters, trailing blanks dropped.
  static std::string shown(std::string text) {
    text.resize(std::min<std::size_t>(text.size(), 70));
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  bool own(const Words& w) override;

  LevelTable table_;
};

std::int32_t num(const std::string& s) { return static_cast<std::int32_t>(std::stol(s)); }
const char* const kFaults[] = {"none",    "unreadable",   "unwritable", "disk-full", "not-record-file",
                               "damaged", "short-record", "non-finite"};

bool DriverCases::own(const Words& w) {
  const std::string& op = w[0];
  std::string name = w.size() > 1 ? w[1] : "";  // blank-padded, as the driver passes names
  name.resize(80, ' ');
  const auto length = static_cast<std::int32_t>(name.size());
  std::int32_t ierr = -99;
  bool yes = false;
  if (op == "write-records") {  // PATH then each record's length (bytes 1, 8, 15, ...), "LxN" N of them
    const bool faulty = w.size() > 3 && w[w.size() - 2] == "fault";  // ... fault KIND: how the writer fails
    RecordWriter writer;
    bool ok = writer.create(w.at(1));
    for (std::size_t i = 2; ok && i + (faulty ? 2 : 0) < w.size(); ++i) {
      test::Bytes r(std::stoul(w[i]));
      for (std::size_t k = 0; k < r.size(); ++k) r[k] = static_cast<std::uint8_t>(k * 7 + 1);
      const std::size_t x = w[i].find('x');
      for (std::size_t n = x == std::string::npos ? 1 : std::stoul(w[i].substr(x + 1)); ok && n > 0; --n)
        ok = writer.write(r);
    }
    ok = ok && writer.close();
    EXPECT_EQ(ok ? "ok" : std::string("fault ") + kFaults[static_cast<int>(writer.fault().fault)],
              faulty ? "fault " + w.back() : "ok");
  } else if (op == "read-records") {  // PATH then "end N" (records), or [open-]fault KIND RECORD
    RecordReader reader;
    const bool opened = reader.open(w.at(1));
    test::Bytes head(12);
    std::size_t length = 0, records = 0;
    ReadStatus s = ReadStatus::kFault;
    while (opened && (s = reader.read(head, length)) == ReadStatus::kRecord) ++records;
    const RecordFaultInfo& f = reader.fault();
    EXPECT_EQ(s == ReadStatus::kEnd ? "end " + std::to_string(records)
                                    : (opened ? "fault " : "open-fault ") + std::string(kFaults[static_cast<int>(f.fault)]) +
                                          " " + std::to_string(f.record) + " " + f.path,
              w.at(2) + " " + w.at(3) + (w.size() > 4 ? " " + w[4] + " " + w[1] : ""));
  } else if (op == "file-exists") {
    file_exists(name.data(), length, yes);
    EXPECT_EQ(yes ? "yes" : "no", w.at(2));
  } else if (op == "open" || op == "opensq") {  // NAME UNIT MODE IERR
    (op == "open" ? open_unformatted : opensq)(num(w.at(2)), name.data(), length, num(w.at(3)), ierr);
    EXPECT_EQ(ierr, num(w.at(4)));
  } else if (op == "attach-in") attach_record_input(num(w.at(1)), w.at(2));
  else if (op == "attach-out") attach_record_output(num(w.at(1)), w.at(2));
  else if (op == "write-point") write_point_record(num(w.at(1)), 0, 0, 0, kPointCode, kPointFlag);
  else if (op == "free-unit") EXPECT_EQ(free_unit(), num(w.at(1)));
  else if (op == "get-free-unit") {
    std::int32_t unit = 0;
    get_free_unit(unit);
    EXPECT_EQ(unit, num(w.at(1)));
  } else if (op == "attached") EXPECT_EQ(unit_attached(num(w.at(1))) ? "yes" : "no", w.at(2));
  else if (op == "close") close_unit(num(w.at(1)));
  else if (op == "xyz") {  // UNIT then x y z, or "end"
    std::array<float, 3> p;
    if (!read_record_xyz(num(w.at(1)), p[0], p[1], p[2])) { EXPECT_EQ(w.at(2), "end"); }
    else { EXPECT_EQ(p, (std::array<float, 3>{std::stof(w.at(2)), std::stof(w.at(3)), std::stof(w.at(4))})); }
  } else if (op == "read-all") {  // the record file on unit 3, to its end
    attach_record_input(3, w.at(1));
    for (float x, y, z; read_record_xyz(3, x, y, z);) {
    }
  } else if (op == "lines") {
    std::vector<std::string> lines;
    for (std::string line; read_text_line(num(w.at(1)), line);) lines.push_back(line);
    EXPECT_EQ(lines, Words(w.begin() + 2, w.end()));
  } else if (op == "writeline") EXPECT_TRUE(write_text_line(num(w.at(1)), w.at(2)));
  else if (op == "contour") {  // UNIT Z IERR then x y of each point
    std::vector<Point2f> pts;
    for (std::size_t i = 4; i + 1 < w.size(); i += 2) pts.push_back({std::stof(w[i]), std::stof(w[i + 1])});
    write_contour(static_cast<std::int32_t>(pts.size()), pts.data(), std::stof(w.at(2)), num(w.at(1)), ierr);
    EXPECT_EQ(ierr, num(w.at(3)));
  } else if (op == "chtext" || op == "message" || op == "message-e") {  // NAME|N [N] [TEXT]
    std::string text(80, ' ');
    std::int32_t n = 0;
    if (op == "chtext") text = chtext(w.at(1), num(w.at(2)));
    else (op == "message" ? message_text : message_text_e)(num(w.at(1)), text.data(), 80, n), text.resize(n);
    if (w.size() > (op == "chtext" ? 3u : 2u)) { EXPECT_EQ(text, shown(w.back())); }
  } else if (op == "chtext-into") {  // NAME N CAP LENGTH BUFFER: the whole buffer
    std::string buffer(std::stoul(w.at(3)), '?');
    std::int32_t n = -1;
    chtext(name.data(), length, num(w.at(2)), buffer.data(), num(w[3]), n);
    EXPECT_EQ(n, num(w.at(4)));
    EXPECT_EQ(buffer, w.at(5));
  } else if (op == "stop-text" || op == "fatal-stop") {  // TEXT|ROUTINE VALUES PIECE... ("+": inserted)
    std::vector<std::int32_t> values;
    for (const std::string& v : test::Parts(w.at(2), ',')) if (v != "-") values.push_back(num(v));
    std::vector<StopPiece> p;
    for (std::size_t i = 3; i < w.size(); ++i)
      p.push_back(w[i][0] == '+' ? stop_inserted(std::string_view(w[i]).substr(1)) : stop_template(w[i]));
    p.resize(3, stop_template(""));
    if (op == "stop-text") EXPECT_EQ(fatal_stop_text({p[0], p[1], p[2]}, values), w[1]);
    else fatal_stop(w[1], {p[0], p[1], p[2]}, values);
  } else if (op == "fatal-stop-buffer") {  // ROUTINE VALUE MESSAGE
    const std::int32_t value = num(w.at(2)), rl = length, ml = static_cast<std::int32_t>(w.at(3).size()), count = 1;
    fatal_stop(name.data(), rl, w[3].c_str(), ml, &value, count);
  } else if (op == "scan") {  // PATH then Z:FIRST-LAST of each level, on unit 3
    close_unit(3);
    attach_record_input(3, w.at(1));
    scan_levels(3, table_);
    rewind_unit(3);
    Words levels, expected;
    for (std::int32_t i = 0; i < table_.count(); ++i)
      levels.push_back(f(table_.z[i]) + ":" + std::to_string(table_.range[i].first) + "-" +
                       std::to_string(table_.range[i].last));
    for (std::size_t i = 2; i < w.size(); ++i) expected.push_back(f(std::stof(w[i])) + w[i].substr(w[i].find(':')));
    EXPECT_EQ(levels, expected);
  } else if (op == "find") {  // Z then the first record, or "none" (and nothing changed)
    std::int32_t first = -7, last = -7;
    const bool found = find_level(std::stof(w.at(1)), table_, first, last);
    EXPECT_EQ(found ? std::to_string(first) : first == -7 ? "none" : "changed", w.at(2));
  } else if (op == "level-points") {  // FIRST LAST then the x of each point read
    std::vector<Point2f> points;
    read_level_points(3, num(w.at(1)), num(w.at(2)), points);
    Words xs, expected;
    for (const Point2f& p : points) xs.push_back(f(p.x));
    for (std::size_t i = 3; i < w.size(); ++i) expected.push_back(f(std::stof(w[i])));
    EXPECT_EQ(xs, expected);
  } else if (op == "position") EXPECT_EQ(record_position(3), num(w.at(1)));
  else if (op == "reset-messages") detail::reset_message_tables();
  else if (op == "zonetool") {  // STATUS STDIN ARGS...: the built zonetool, its output in tmp/out and tmp/err
    write_file("tmp/in", w.at(2));
    std::string cmd = test::zonetool_path();
    for (std::size_t i = 3; i < w.size(); ++i) cmd += " " + w[i];
    cmd += " <" + path("tmp/in") + " >" + path("tmp/out") + " 2>" + path("tmp/err");
    EXPECT_EQ(test::run_command(cmd).status, num(w.at(1)));
  } else return false;
  return true;
}

TEST_P(DriverCases, Run) { run_case(); }

INSTANTIATE_TEST_SUITE_P(Data, DriverCases,
                         ::testing::ValuesIn(test::load_script_cases({"names", "messages", "zonetool", "levels", "records"})),
                         test::case_name);

}  // namespace
}  // namespace zt
