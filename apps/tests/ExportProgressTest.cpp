#include <gtest/gtest.h>

#include "apps/ExportProgress.h"

TEST(ExportProgressTest, DrawsTheBarWithinZeroToAHundred) {
  EXPECT_EQ(host::ExportProgress::bar(0), "export [........................................]   0%");
  EXPECT_EQ(host::ExportProgress::bar(50), "export [####################....................]  50%");
  EXPECT_EQ(host::ExportProgress::bar(100), "export [########################################] 100%");
  EXPECT_EQ(host::ExportProgress::bar(130), host::ExportProgress::bar(100));
  EXPECT_EQ(host::ExportProgress::bar(-5), host::ExportProgress::bar(0));
}
