// Never a partial stock2.bin: the result guard underneath, and the run's
// protocol with the suite under a signal while the bundled example's result
// is written. (A file-size limit while writing, stops, faults and plain
// ends are rows of data/runs.txt.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>

#include "driver/detail/result_guard.hpp"
#include "e2e/e2e_support.hpp"

namespace zt::e2e {
namespace {

// A result being written disappears with any end of the process (fatal
// reports exit with statuses 1, 2 and 255), and stays once released.
TEST(ResultGuardDeathTest, AnExitWhileWritingRemovesTheResultAReleasedOneStays) {
  for (int status : {1, 2, 255, 0}) {
    test::ScratchDir dir;
    const std::string result = dir.file("stock2.bin");
    test::write_text(result, "K half");
    EXPECT_EXIT(
        {
          detail::guard_result(result);
          if (status == 0) detail::release_result();
          std::exit(status);
        },
        ::testing::ExitedWithCode(status), "");
    EXPECT_EQ(std::filesystem::exists(result), status == 0) << status;
  }
}

// Where the syscalls of a traced run went: per syscall name, the 1-based
// numbers of its calls (as strace counts them for `when=`) whose first
// argument or text names `what`.
std::map<std::string, std::vector<int>> calls_naming(const std::string& trace, const std::string& what) {
  std::map<std::string, std::vector<int>> found;
  std::map<std::string, int> count;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const std::string::size_type open = line.find('(');
    if (open == std::string::npos || open == 0) continue;
    const std::string name = line.substr(0, open);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) continue;
    const int n = ++count[name];
    if (line.find(what) != std::string::npos) found[name].push_back(n);
  }
  return found;
}

// SIGKILL and SIGTERM at several points while stock2.bin is written: as the
// first, a middle and the last block of the result is written, at its flush
// to disk, at the rename and at the removal of the status marker after it.
// Whatever the point, stock2.bin is absent or the complete result, and the
// marker says the run failed; SIGTERM also takes the partial file with it.
// The points are found by tracing one run, then hit exactly by the tracer.
TEST(ProtocolFaults, SignalWhileWritingLeavesNoPartialResult) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
  // The leak checker of a sanitizer build cannot work under a tracer. One
  // thread: calls are counted per thread, and which thread writes a level's
  // diagnostics to the console follows the scheduling.
  const std::string no_leak_check =
      "env RESTZONES_THREADS=1 ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"";
  ProgramRun traced;
  copy_example(traced);
  const std::string trace = traced.scratch("trace.txt");
  ASSERT_EQ(traced.run("", no_leak_check, "strace -qq -y -o '" + trace +
                                              "' -e trace=write,fsync,rename,renameat,renameat2,unlink,unlinkat"),
            0)
      << traced.err;
  const Bytes complete = traced.bytes("stock2.bin");
  ASSERT_FALSE(complete.empty());
  const auto part = calls_naming(trace, "stock2.bin.tmp."), marker = calls_naming(trace, "erreur.tmp.");
  ASSERT_TRUE(part.count("write") && part.at("write").size() >= 3) << "the result is written in one block";
  ASSERT_TRUE(part.count("fsync"));
  const std::string rename = part.count("rename") ? "rename" : part.count("renameat") ? "renameat" : "renameat2";
  ASSERT_TRUE(part.count(rename));
  const std::string unlink = marker.count("unlink") ? "unlink" : "unlinkat";
  ASSERT_TRUE(marker.count(unlink));

  // Whether stock2.bin may be there once the call has been made: never
  // before the rename, always at the marker's removal (the run is then
  // complete; the marker may be gone too); the rename itself may or may not
  // be done when the signal strikes.
  enum Result { kAbsent, kEither, kComplete };
  const std::vector<int>& writes = part.at("write");
  const std::tuple<std::string, int, Result> points[] = {
      {"write", writes.front(), kAbsent},       {"write", writes[writes.size() / 2], kAbsent},
      {"write", writes.back(), kAbsent},        {"fsync", part.at("fsync").front(), kAbsent},
      {rename, part.at(rename).front(), kEither}, {unlink, marker.at(unlink).back(), kComplete}};
  for (const auto& [call, n, result] : points) {
    for (const int sig : {SIGKILL, SIGTERM}) {
      SCOPED_TRACE(call + " #" + std::to_string(n) + " signal " + std::to_string(sig));
      ProgramRun r;
      copy_example(r);
      r.put("stock2.bin", std::string("result of an earlier run"));
      EXPECT_EQ(r.run("", no_leak_check,
                      "strace -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                          ":signal=" + std::to_string(sig) + ":when=" + std::to_string(n)),
                128 + sig)
          << r.err;
      EXPECT_TRUE(result == kComplete || r.marker_left());
      EXPECT_TRUE(result != kAbsent || !r.has("stock2.bin"));
      EXPECT_TRUE((result != kComplete && !r.has("stock2.bin")) || r.bytes("stock2.bin") == complete);
      EXPECT_TRUE(sig != SIGTERM || !r.left("stock2.bin.tmp.")) << "a partial result";
    }
  }
}

}  // namespace
}  // namespace zt::e2e
