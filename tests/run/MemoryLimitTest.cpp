/*
 * Tests how the default memory limit is found. availableMegabytesIn reads the MemAvailable field
 * of a meminfo text, and defaultMemoryLimitMegabytes must be positive, within physical memory and
 * unchanged while the process grows.
 */
#include "run/MemoryLimit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DefaultMemoryLimit, IsTheMemoryAvailableFromMeminfo) {
  struct Case {
    const char* meminfo;
    long long megabytes;
  };
  // kB are divided by 1024 and rounded down: 20480000 gives 20000, 1536 gives 1 and 1023 gives 0,
  // where 0 means not known.
  const Case cases[] = {
      {"MemTotal:       24684544 kB\nMemFree:        1024000 kB\nMemAvailable:   20480000 kB\n", 20000},
      {"MemAvailable:   1536 kB\n", 1},
      {"MemAvailable:   1023 kB\n", 0},                    // less than a megabyte: not known
      {"MemTotal:       24684544 kB\nMemFree:        1024000 kB\n", 0},  // an old kernel
      {"XMemAvailable:  20480000 kB\n", 0},               // another field's name ending alike
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(availableMegabytesIn(c.meminfo), c.megabytes) << c.meminfo;
}

TEST(DefaultMemoryLimit, NeverExceedsThePhysicalMemory) {
  const long long limit = defaultMemoryLimitMegabytes();
  EXPECT_GT(limit, 0);
  EXPECT_LE(limit, physicalMemoryMegabytes());
}

TEST(DefaultMemoryLimit, StaysWhatItWasAtTheStartWhileTheProcessGrows) {
  const long long atStart = defaultMemoryLimitMegabytes();
  std::vector<char> grown(256u << 20, 1);  // 256 MB the process now uses
  EXPECT_EQ(defaultMemoryLimitMegabytes(), atStart) << grown[grown.size() - 1];
}
