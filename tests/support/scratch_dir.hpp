// A fresh directory per test, removed with everything in it at the end, and
// whole-file access by bytes or text.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zt::test {

using Bytes = std::vector<std::uint8_t>;

class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the template must end with those six
    // characters and be a writable buffer, which data() gives since C++17.
    std::string tmpl = (std::filesystem::temp_directory_path() / "zt_test_XXXXXX").string();
    // On failure it throws filesystem_error carrying the template path and no error code.
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::filesystem::filesystem_error("mkdtemp", tmpl, {});
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps remove_all from throwing in the destructor; a failed removal
    // is ignored.
    std::filesystem::remove_all(path_, ec);
  }
  // Copying is deleted so that only one object owns and removes the directory.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string read_text(const std::string& path) {
  // Binary mode reads bytes unchanged; a file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline Bytes read_bytes(const std::string& path) {
  const std::string text = read_text(path);
  return Bytes(text.begin(), text.end());
}

inline void write_text(const std::string& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement; a failure to open goes
  // unreported.
  std::ofstream(path, std::ios::binary) << text;
}
inline void write_bytes(const std::string& path, const Bytes& bytes) {
  write_text(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace zt::test
