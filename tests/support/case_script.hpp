// One case language for the suites that keep cases as scripts (.cases files,
// see case_rows.hpp): each case runs in a fresh directory with KVLHOME =
// @/home (an empty installation environ.cfg), the runtime's variables unset
// (restored afterwards), its state reset and its diagnostics recorded (a
// recorded fatal returns: the code under test must carry on safely). A suite
// adds its own commands in own(). Also a plain fixture for tests in code.
// Words are rewritten first: "@" before "/" or at a word's end is the case's
// directory (relative paths lie in it), "<pid>" this process's id, "{N*TEXT}"
// TEXT N times.
//   env NAME VALUE | unenv NAME | config TEXT (the installation's environ.cfg)
//   file PATH TEXT | numbered PATH N [TAIL] ("line 1".."line N", then TAIL)
//   records PATH REC...  a segmented record file; REC: values parted by ","
//       (floats, "iN" int32, "sN" int16), "-" an empty record, "zN" N zero
//       bytes, "sep" a separator point; after "pN" each record of three
//       floats is a point record cut to N bytes, with the code and flag of a
//       point (of a separator when x > 99998)
//   bytes PATH VALUE...  the values alone | poke PATH OFFSET HEX (grows the file)
//   cut PATH N           keeps the first N bytes (N < 0: drops the last -N)
//   mkdir PATH | mkfifo PATH | remove PATH | exists PATH yes|no|dir
//   size PATH N | read PATH TEXT|<none> | matches PATH REGEX (POSIX extended, found in the file)
//   hex PATH HEX | at PATH OFFSET HEX   the file's bytes: all, or from OFFSET on
//   same PATH PATH | dir PATH REGEX (matches its sorted "NAME:SIZE" words)
//   capture | stdout TEXT [ERR]   standard output (and error) since "capture"
//   exits STATUS|abort REGEX COMMAND...  the commands (parted by ";") end the
//       process with STATUS (or abort it), its output matching REGEX
//   quit STATUS | warning TEXT | fatal TEXT (the next recorded of the kind)
//   warning-start TEXT (the last warning) | warnings N | fatals N (N+: at
//   least N) | clear | trace first|last TEXT | traces PREFIX N (starting so)
//   default-handlers [fatal]   warnings and traces (or fatal ends) go where
//                              the runtime sends them
#pragma once

#include <gtest/gtest.h>
#include <regex.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/detail/runtime_state.hpp"
#include "runtime/diagnostics.hpp"
#include "runtime/path_expansion.hpp"
#include "support/case_rows.hpp"
#include "support/record_bytes.hpp"
#include "support/scratch_dir.hpp"

namespace zt::test {

class CaseScript : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path().string();
    for (const char* name : {"KVLHOME", "KVLHOME_LS", "KVLZONE", "KVLCONF", "KVLTMP", "KVLTMPDIR", "KVLNULL",
                             "KVL_KVLFILES_VERBOSE", "ENVPATH", "TXTPATH", "KVL_EXPAND_MIN_BUFFER_SIZE",
                             "KVL_EXPAND_LOGFILE_NAME", "KVL_EXPAND_WATCH", "KVL_BUFFER_TOO_SMALL_OPTION", "KVLLANG"})
      unset_env(name);
    write_file("home/config/environ.cfg", "");
    set_env("KVLHOME", path("home"));
    recorded().clear();
    set_fatal_handler([](const char* t) { recorded()["fatal"].emplace_back(t); });
    set_warning_handler([](const char* t) { recorded()["warning"].emplace_back(t); });
    set_trace_handler([](const char* t) { recorded()["trace"].emplace_back(t); });
    detail::reset_runtime_state();
  }
  void TearDown() override {
    detail::reset_runtime_state();
    set_fatal_handler(nullptr), set_warning_handler(nullptr), set_trace_handler(nullptr);
    for (const auto& [name, value] : saved_env_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

  void set_env(const std::string& name, const std::string& value) {
    unset_env(name);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  void unset_env(const std::string& name) {
    if (!saved_env_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_env_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::unsetenv(name.c_str());
  }
  // A path relative to the case's directory (an absolute or empty one stays as it is).
  std::string path(const std::string& p) const { return p.empty() ? p : (std::filesystem::path(dir_) / p).string(); }
  void write_file(const std::string& p, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(path(p)).parent_path());
    write_text(path(p), content);
  }
  std::optional<std::string> read_file(const std::string& p) const {
    if (!std::filesystem::exists(path(p))) return std::nullopt;
    return read_text(path(p));
  }

  // The diagnostics of each kind ("fatal", "warning", "trace") so far.
  static std::map<std::string, std::vector<std::string>>& recorded() {
    static std::map<std::string, std::vector<std::string>> kinds;
    return kinds;
  }

  // A suite's own commands: false when the command is not one of them.
  virtual bool own(const Words&) { return false; }
  // A suite's own rewriting of a word, after the shared one.
  virtual void rewrite(std::string&) const {}

  std::string at(const std::string& s) const {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
      out += s[i] == '@' && (i + 1 == s.size() || s[i + 1] == '/') ? dir_ : s.substr(i, 1);
    for (std::size_t i; (i = out.find("<pid>")) != std::string::npos;) out.replace(i, 5, std::to_string(::getpid()));
    for (std::size_t b = out.find('{'); b != std::string::npos; b = out.find('{', b + 1)) {
      const std::size_t star = out.find_first_not_of("0123456789", b + 1), e = out.find('}', b);
      if (star == b + 1 || star == std::string::npos || out[star] != '*' || e == std::string::npos) continue;
      std::string text;
      for (int n = std::stoi(out.substr(b + 1, star - b - 1)); n > 0; --n) text += out.substr(star + 1, e - star - 1);
      out.replace(b, e - b + 1, text);
    }
    rewrite(out);
    return out;
  }

  // "N": exactly N, "N+": at least N.
  static void count(std::size_t n, const std::string& expected) {
    if (expected.back() == '+') { EXPECT_GE(n, std::stoul(expected)); }
    else { EXPECT_EQ(n, std::stoul(expected)); }
  }
  static std::string shown(const std::optional<std::string>& text) { return text.value_or("<none>"); }

  template <class T>  // as the files hold it: the test host is little-endian
  static std::string bytes_of(T v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }
  // The values of a record ("-": none), point records cut to `point` bytes.
  static std::string values(const std::string& rec, std::size_t point) {
    if (rec == "-") return "";
    if (rec == "sep") return values("99999,99999,99999", point);
    if (rec[0] == 'z') return std::string(std::stoul(rec.substr(1)), '\0');
    std::string r;
    for (const std::string& v : Parts(rec, ','))
      r += v[0] == 'i' && v != "inf" ? bytes_of(static_cast<std::int32_t>(std::stol(v.substr(1))))
           : v[0] == 's' ? bytes_of(static_cast<std::int16_t>(std::stoi(v.substr(1)))) : bytes_of(std::stof(v));
    if (r.size() != 12 || point <= 12) return r;
    const float x = std::stof(rec);
    r += bytes_of(std::int32_t{x > 99998 ? -1001 : -1003}) + bytes_of(std::int16_t{1});
    return r.substr(0, point);
  }
  // A POSIX extended REGEX found in the text, as the death tests match theirs.
  static bool found(const std::string& text, const std::string& regex) {
    regex_t re;
    if (::regcomp(&re, regex.c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
    const bool hit = ::regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
    ::regfree(&re);
    return hit;
  }
  static std::string hex(const std::string& bytes) {
    std::string h;
    for (unsigned char b : bytes) h += {"0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]};
    return h;
  }

  // One command, its words rewritten.
  void run(const Words& raw) {
    Words w;
    for (const std::string& s : raw) w.push_back(at(s));
    if (!shared(w, raw) && !own(w)) ADD_FAILURE() << "unknown command " << w[0];
  }

  bool shared(const Words& w, const Words& raw) {
    const std::string& op = w[0];
    const auto file = [&] { return read_file(w.at(1)).value_or(""); };
    if (op == "env") set_env(w.at(1), w.at(2));
    else if (op == "unenv") unset_env(w.at(1));
    else if (op == "config") write_file("home/config/environ.cfg", w.at(1));
    else if (op == "file") write_file(w.at(1), w.at(2));
    else if (op == "numbered") {
      std::string s;
      for (int i = 1; i <= std::stoi(w.at(2)); ++i) s += "line " + std::to_string(i) + "\n";
      write_file(w[1], s + (w.size() > 3 ? w[3] : ""));
    } else if (op == "records" || op == "bytes") {
      std::vector<std::string> records;
      std::size_t point = 12;
      for (std::size_t i = 2; i < w.size(); ++i) {
        if (w[i][0] == 'p') point = std::stoul(w[i].substr(1));
        else records.push_back(values(w[i], point));
      }
      std::string all;
      for (const std::string& r : records) all += r;
      write_file(w.at(1), op == "bytes" ? all : segmented_record_file(records));
    } else if (op == "poke") {
      std::string b = file();
      for (std::size_t at = std::stoul(w.at(2)), i = 0; i + 1 < w.at(3).size(); i += 2, ++at) {
        b.resize(std::max(b.size(), at + 1));
        b[at] = static_cast<char>(std::stoul(w[3].substr(i, 2), nullptr, 16));
      }
      write_file(w[1], b);
    } else if (op == "cut") {
      const std::string b = file();
      const long n = std::stol(w.at(2));
      write_file(w[1], b.substr(0, n < 0 ? b.size() - static_cast<std::size_t>(-n) : static_cast<std::size_t>(n)));
    } else if (op == "mkdir") std::filesystem::create_directories(path(w.at(1)));
    else if (op == "mkfifo") { EXPECT_EQ(::mkfifo(path(w.at(1)).c_str(), 0600), 0); }
    else if (op == "remove") std::filesystem::remove(path(w.at(1)));
    else if (op == "exists") {
      const std::string p = path(w.at(1));
      EXPECT_EQ(std::filesystem::is_directory(p) ? "dir" : std::filesystem::exists(p) ? "yes" : "no", w.at(2));
    } else if (op == "size") EXPECT_EQ(file().size(), std::stoul(w.at(2)));
    else if (op == "read") EXPECT_EQ(shown(read_file(w.at(1))), w.at(2));
    else if (op == "matches") EXPECT_TRUE(found(file(), w.at(2))) << file();
    else if (op == "hex") EXPECT_EQ(hex(file()), w.at(2));
    else if (op == "at") EXPECT_EQ(hex(file()).substr(2 * std::stoul(w.at(2)), w.at(3).size()), w.at(3));
    else if (op == "same") EXPECT_EQ(file(), read_file(w.at(2)).value_or("<none>"));
    else if (op == "dir") {
      std::set<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(path(w.at(1))))
        names.insert(e.path().filename().string() + ":" + std::to_string(e.file_size()));
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : " ") + n;
      EXPECT_TRUE(found(list, w.at(2))) << list;
    } else if (op == "capture") ::testing::internal::CaptureStdout(), ::testing::internal::CaptureStderr();
    else if (op == "stdout") {
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), w.at(1));
      const std::string err = ::testing::internal::GetCapturedStderr();
      if (w.size() > 2) { EXPECT_EQ(err, w[2]); }
    } else if (op == "exits") {
      const auto rest = [&] {
        ::dup2(2, 1);  // standard output shown as errors
        Words command;
        for (auto it = raw.begin() + 3;; ++it) {
          if (it != raw.end() && *it != ";") { command.push_back(*it); continue; }
          run(command);
          command.clear();
          if (it == raw.end()) break;
        }
      };
      const std::function<bool(int)> ends = w.at(1) == "abort" ? std::function<bool(int)>(::testing::KilledBySignal(SIGABRT))
                                                               : ::testing::ExitedWithCode(std::stoi(w[1]));
      EXPECT_EXIT(rest(), ends, w.at(2));
    } else if (op == "quit") std::exit(std::stoi(w.at(1)));
    else if (op == "warning" || op == "fatal") {
      const std::vector<std::string>& list = recorded()[op];
      EXPECT_EQ(seen_[op] < list.size() ? list[seen_[op]++] : "<no more>", w.at(1));
    } else if (op == "warning-start") {
      const std::string last = recorded()["warning"].empty() ? "<none>" : recorded()["warning"].back();
      EXPECT_EQ(last.rfind(w.at(1), 0), 0u) << last;
    } else if (op == "warnings" || op == "fatals") count(recorded()[op.substr(0, op.size() - 1)].size(), w.at(1));
    else if (op == "clear") recorded()["warning"].clear(), recorded()["fatal"].clear(), seen_.clear();
    else if (op == "trace" || op == "traces") {
      const std::vector<std::string>& t = recorded()["trace"];
      const auto starts = [&](const std::string& s) { return s.rfind(w.at(1), 0) == 0; };
      if (op == "traces") count(std::count_if(t.begin(), t.end(), starts), w.at(2));
      else EXPECT_EQ(t.empty() ? "<none>" : w.at(1) == "first" ? t.front() : t.back(), w.at(2));
    } else if (op == "default-handlers") {
      if (w.size() > 1) set_fatal_handler(nullptr);
      else set_warning_handler(nullptr), set_trace_handler(nullptr);
    } else return false;
    return true;
  }

  std::string dir_;

 private:
  ScratchDir scratch_;
  std::map<std::string, std::optional<std::string>> saved_env_;
  std::map<std::string, std::size_t> seen_;  // diagnostics checked, by kind
};

// The fixture of a suite's cases: CaseScript run over ScriptCase rows.
class ScriptCases : public CaseScript, public ::testing::WithParamInterface<ScriptCase> {
 protected:
  void run_case() { run_script(GetParam(), [this](const Words& w) { run(w); }); }
};

}  // namespace zt::test
