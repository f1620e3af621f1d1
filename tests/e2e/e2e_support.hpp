// Support of the end-to-end tests: a fresh temporary directory per run, the
// real restzones started in it as a subprocess, and what it left behind.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/test_files.hpp"
#include "support/segment_distance.hpp"

namespace zt::e2e {

using test::Bytes;

// Wall-clock limit of one run; a run that takes longer counts as a hang.
inline constexpr int kRunTimeoutSeconds = 120;
// Exit status of `timeout` when it had to stop the program.
inline constexpr int kTimedOut = 124;
inline constexpr const char* kBanner = "Calcul des zones de reprise";

using Pt = test::XY;
struct Contour {
  float z;
  std::vector<Pt> points;
};

// A record file of 18-byte point records: a separator before each contour.
inline Bytes records(const std::vector<Contour>& contours) {
  std::vector<Bytes> r;
  for (const Contour& c : contours) {
    r.push_back(test::separator());
    for (const Pt& p : c.points) r.push_back(test::point(static_cast<float>(p.x), static_cast<float>(p.y), c.z));
  }
  return test::record_file(r);
}

// The closed contours of a result file, as read back byte by byte; false
// when the file is not a complete record file of 18-byte point records.
inline bool read_result(const Bytes& file, std::vector<Contour>& out) {
  if (file.size() < 2 || file.front() != kRecordFileMarker || file.back() != kRecordEndMarker) return false;
  std::size_t at = 1;
  while (at + 1 < file.size()) {
    if (file[at] != kPointRecordBytes || at + kPointRecordBytes + 2 > file.size() ||
        file[at + kPointRecordBytes + 1] != kPointRecordBytes)
      return false;
    float x = 0, y = 0, z = 0;
    decode_xyz(&file[at + 1], x, y, z);
    if (x > 99998.0f) out.push_back({0, {}});  // a separator
    else if (out.empty()) return false;
    else out.back().z = z, out.back().points.push_back({x, y});
    at += kPointRecordBytes + 2;
  }
  return at + 1 == file.size();
}

// One run of the program in a fresh directory: $TMP is dir/tmp, the message
// file of the banner lies in it too.
class ProgramRun {
 public:
  ProgramRun() {
    std::filesystem::create_directories(tmp());
    std::string messages;  // the banner is text 139
    for (int n = 1; n < 139; ++n) messages += "texte " + std::to_string(n) + "\n";
    put("textg.fr", messages + kBanner + "\n");
  }

  std::string tmp() const { return dir_.file("tmp"); }
  // A file of the run's directory outside $TMP.
  std::string scratch(const std::string& name) const { return dir_.file(name); }
  std::string path(const std::string& name) const { return tmp() + "/" + name; }
  void put(const std::string& name, const Bytes& bytes) const { test::write_bytes(path(name), bytes); }
  void put(const std::string& name, const std::string& text) const { test::write_text(path(name), text); }
  bool has(const std::string& name) const { return std::filesystem::exists(path(name)); }
  Bytes bytes(const std::string& name) const { return test::read_bytes(path(name)); }

  // The usual parameter files of a run.
  void parameters() const {
    put("zstock.ok", std::string("1.0\n"));
    put("grid.tmp", std::string("0 0\n100 100\n0.5 0.5\n2 2\n"));
  }

  // Runs the program; `setup` is shell text run before it (e.g. a trap),
  // `wrapper` a command that starts it (e.g. prlimit with its options, or
  // env with other variables), `tracer` one that starts it under the time
  // limit (e.g. strace). Returns the exit status; kTimedOut for a hang,
  // 128 + n for signal n.
  int run(const std::string& setup = "", const std::string& wrapper = "", const std::string& tracer = "") {
    const std::string cmd = "cd '" + tmp() + "' && " + setup + (setup.empty() ? "" : " && ") + "KVLTMPDIR='" +
                            tmp() + "' TXTPATH='" + tmp() + "' KVLLANG=fr " + wrapper + " timeout " +
                            std::to_string(kRunTimeoutSeconds) + " " + tracer + " '" ZT_BINARY_DIR
                            "/driver/restzones' >'" + dir_.file("out.txt") + "' 2>'" + dir_.file("err.txt") +
                            "' </dev/null";
    const int status = std::system(cmd.c_str());
    out = test::read_text(dir_.file("out.txt"));
    err = test::read_text(dir_.file("err.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // A file whose name starts with `prefix` is in $TMP: the status marker
  // "erreur.tmp", a partial result "stock2.bin.tmp.".
  bool left(const std::string& prefix) const {
    for (const auto& e : std::filesystem::directory_iterator(tmp()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
  }
  bool marker_left() const { return left("erreur.tmp"); }
  std::string messages() const { return test::read_text(path("kvlerror.prg")); }

  std::string out, err;

 private:
  test::ScratchDir dir_;
};

// The bundled example's files, copied into the run's $TMP.
inline void copy_example(const ProgramRun& r) {
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZT_SOURCE_DIR) + "/examples/pocket"))
    std::filesystem::copy_file(e.path(), r.path(e.path().filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace zt::e2e
