// Array<T>: growth rules, self-insertion, and the fatal report's exact bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "core/points.hpp"

using zt::Array;
using zt::TaggedPoint;

// Add grows by the array's own step (100 by default, storage only on first
// use), AddDoubling doubles; storage never shrinks and keeps the elements.
TEST(Array, GrowthRules) {
  Array<int> a(0, 0);
  EXPECT_EQ(a.data(), nullptr);
  a.Add(7);
  EXPECT_EQ(a.capacity(), 100);
  Array<int> d;
  for (const int capacity : {1, 2, 4, 4, 8, 8, 8, 8, 16}) {
    d.AddDoubling(d.count());
    EXPECT_EQ(d.capacity(), capacity) << d.count();
  }
  d.SetCapacity(3);
  EXPECT_EQ(d.capacity(), 16);
  d.SetCapacity(40);
  d.Clear();
  EXPECT_EQ(d.capacity(), 40);
  d.SetCount(9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(d.At(i), i);
}

// The value added may live in the storage being replaced; new storage holds
// default elements (tag -1).
TEST(Array, AddOwnElementWhenFull) {
  Array<TaggedPoint> a(2, 1), b;
  a.Add({1, 1.5, 2.5});
  a.Add({2, 3.5, 4.5});
  a.Add(a.At(1));
  EXPECT_TRUE(a.At(2).tag == 2 && a.At(2).x == 3.5 && a.At(2).y == 4.5);
  b.AddDoubling({5, 6, 7});
  b.AddDoubling(b.At(0));
  EXPECT_TRUE(b.At(1).tag == 5 && b.At(1).y == 7);
  EXPECT_EQ(Array<TaggedPoint>(3, 1).data()[2].tag, -1);
}

// Runs `body` in a child that must end with status 1 and returns what it
// wrote to standard output, where the fatal report goes.
static std::string stdout_of_exit_1(const std::function<void()>& body) {
  FILE* f = std::tmpfile();
  if (!f) return "no temporary file";
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(fileno(f), 1);
        body();
      },
      testing::ExitedWithCode(1), "");
  std::rewind(f);
  std::string got(4096, '\0');
  got.resize(std::fread(got.data(), 1, got.size(), f));
  std::fclose(f);
  return got;
}

static std::string report(const std::string& message, int line) {
  const std::string rule = "*************************************\n";
  return "\n\a" + rule + "*** ERROR : " + message + "\n*** FILE  : array_impl\n*** LINE  : " +
         std::to_string(line) + "\n" + rule + "\n";
}

TEST(ArrayDeathTest, FatalReportBytesOnStdout) {
  for (const int i : {0, 1, -1}) {
    EXPECT_EQ(stdout_of_exit_1([i] {
                Array<int> a;
                if (i != 0) a.Add(1);  // one element, or none for index 0
                (void)a.At(i);
              }),
              report("Invalid Array Index", 59))
        << i;
  }
  EXPECT_EQ(stdout_of_exit_1([] {
              Array<char> a(0, 0x7fffffff);
              a.Add('x');  // capacity 0x7fffffff: allocated lazily below only if it fits
              a.SetCount(a.capacity());
              a.Add('y');  // would need 2^32 - 2 elements
            }),
            report("Memory Allocation Failure", 105));
}
