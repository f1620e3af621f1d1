// Random inputs beyond the cases of data/*.cases: the invariants path
// expansion keeps on any text, and configuration files that never crash.
#include "runtime/path_expansion.hpp"

#include <cstring>
#include <random>
#include <string>

#include "runtime/environment.hpp"
#include "support/case_script.hpp"

namespace zt {
namespace {

class ExpansionTest : public test::CaseScript {};
class EnvironmentTest : public test::CaseScript {};

// Random texts over the expansion's alphabet: only the documented statuses,
// the buffer untouched on error, and a result that is a normalised path.
TEST_F(ExpansionTest, RandomTextsKeepTheInvariants) {
  set_env("A", "a/");
  set_env("B", "$A\\$A");
  set_env("CPATH", "?{B}");
  const std::string alphabet = "$?{}()/\\ABCxy_";
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) input.push_back(alphabet[random() % alphabet.size()]);
    const std::int32_t capacity = 1 + static_cast<std::int32_t>(random() % 24);
    if (input.size() + 1 > static_cast<std::size_t>(capacity)) continue;
    std::string buffer(static_cast<std::size_t>(capacity), '\0');
    std::memcpy(buffer.data(), input.c_str(), input.size() + 1);
    const std::int32_t status = expand_path(buffer.data(), capacity);
    const std::string text = buffer.c_str();
    switch (status) {
      case kExpandOk:
      case kExpandUndefined:
        EXPECT_LT(text.size(), static_cast<std::size_t>(capacity)) << input;
        EXPECT_EQ(text.find('\\'), std::string::npos) << input;
        EXPECT_EQ(text.find("//"), std::string::npos) << input;
        break;
      case kExpandSyntax:
      case kExpandTooSmall:
        EXPECT_EQ(text, input);
        break;
      default:
        ADD_FAILURE() << input << " gave " << status;
    }
  }
}

// Random lines of configuration syntax: the reader ends every file with a
// result, whatever the diagnostics (recorded here, so fatal ones return).
TEST_F(EnvironmentTest, RandomConfigurationFilesNeverCrash) {
  const char* const pieces[] = {"/if ", "/else", "/endif", "/ifx", "(", ")", "{", "}", "==", "!=",
                                "[var]", "[", "]", "=", "+", "++", "#", "##", " ", "\t", "\r",
                                "\n", "X", "Y", "1", "\x01", "\xff"};
  std::mt19937 random(777);
  for (int round = 0; round < 100; ++round) {
    std::string content;
    for (int i = 0; i < 60; ++i) content += pieces[random() % std::size(pieces)];
    write_file("test.cfg", content);
    ConfigTable table;
    load_messages(path("test.cfg"), table);
    table.value("var", "X");
    table.value("var", "Y");
  }
  SUCCEED();
}

}  // namespace
}  // namespace zt
