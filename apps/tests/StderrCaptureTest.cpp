#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/StderrCapture.h"
#include "platform/core/RunLoop.h"

namespace {

class StderrCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::setTraceSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override { platform::setTraceSink(std::move(previous_)); }

  std::vector<std::string> lines;  // written by the reader thread; read after stop()

 private:
  platform::TraceSink previous_;
};

TEST_F(StderrCaptureTest, WhatLibrariesWriteToStderrBecomesTraceLines) {
  host::StderrCapture capture;
  // As a C library writes: through stdio and straight to the descriptor,
  // in pieces, with Windows line ends and without a last line break.
  std::fprintf(stderr, "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n");
  std::fflush(stderr);
  const std::string raw = "Gtk-WARNING: first\r\nsecond\n\nunfinished";
  ASSERT_EQ(::write(STDERR_FILENO, raw.data(), 10), 10);
  ASSERT_EQ(::write(STDERR_FILENO, raw.data() + 10, raw.size() - 10), static_cast<ssize_t>(raw.size() - 10));
  capture.stop();
  EXPECT_EQ(lines, (std::vector<std::string>{"ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default",
                                             "Gtk-WARNING: first", "second", "unfinished"}));
}

TEST_F(StderrCaptureTest, StopPutsStderrBackAndTheTerminalStaysUsable) {
  host::StderrCapture capture;
  ASSERT_NE(capture.terminal(), nullptr);
  capture.stop();
  capture.stop();  // a second stop does nothing
  // stderr is the terminal again: the file behind both is the same one.
  struct stat a {}, b {};
  ASSERT_EQ(::fstat(STDERR_FILENO, &a), 0);
  ASSERT_EQ(::fstat(::fileno(capture.terminal()), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_dev, b.st_dev);
  EXPECT_TRUE(lines.empty());
}

TEST_F(StderrCaptureTest, ALongOutputIsDeliveredWhole) {
  host::StderrCapture capture;
  // More than a pipe holds at once: the reader keeps up while it is written.
  const std::string line(999, 'x');
  for (int i = 0; i < 200; ++i) std::fprintf(stderr, "%d %s\n", i, line.c_str());
  std::fflush(stderr);
  capture.stop();
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines.front(), "0 " + line);
  EXPECT_EQ(lines.back(), "199 " + line);
}

}  // namespace
