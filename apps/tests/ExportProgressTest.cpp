#include <gtest/gtest.h>

#include "apps/ExportProgress.h"

TEST(ExportProgressTest, DrawsTheBarWithinZeroToAHundred) {
  EXPECT_EQ(host::ExportProgress::bar(0), "export [........................................]   0%");
  EXPECT_EQ(host::ExportProgress::bar(50), "export [####################....................]  50%");
  EXPECT_EQ(host::ExportProgress::bar(100), "export [########################################] 100%");
  EXPECT_EQ(host::ExportProgress::bar(130), host::ExportProgress::bar(100));
  EXPECT_EQ(host::ExportProgress::bar(-5), host::ExportProgress::bar(0));
}

TEST(ExportProgressTest, SummarisesAVideoFromTheFileItself) {
  // The packaged intro clip: a picture and a sound stream.
  const std::string line = host::ExportProgress::summary(std::string(ANIMORA_APP_DIR) + "/assets/movie/runin_v0.1.mp4");
  EXPECT_EQ(line.rfind("H.264 ", 0), 0u) << line;
  EXPECT_NE(line.find(" fps, AAC "), std::string::npos) << line;
  EXPECT_NE(line.find(" Hz 2 ch, "), std::string::npos) << line;
  EXPECT_EQ(line.back(), 's') << line;
  EXPECT_EQ(host::ExportProgress::summary(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/no-such-video.mp4"), "");
}
