/*
 * Checks where PathUtils puts its work files, that its getters create the work folders, and that
 * the packaged media have the expected streams and length. locate() takes the platform as an
 * argument and is tried for both, while the getters follow the current device, an iPhone in this
 * fixture. Stream details come from ffprobe run through the shell, so that tool must be installed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppStage.h"
#include "app/shell/PathUtils.h"
#include "platform/runtime/Sound.h"

namespace {

namespace fs = std::filesystem;
using kestrova::app::PathUtils;

class PathUtilsTest : public apptest::AppStage {};

TEST_F(PathUtilsTest, WorkFilesLieUnderStorageOffIosAndUnderTheCacheOnIos) {
  const fs::path storage = platform::AppDirs::storageDirectory(), cache = platform::AppDirs::cacheDirectory();
  const fs::path app = platform::AppDirs::applicationDirectory();
  for (bool ios : {false, true}) {
    SCOPED_TRACE(ios);
    PathUtils::Locations l = PathUtils::locate(ios);
    // Only the work files move with the platform; the packaged sources at the end of the list stay
    // under the application folder in both passes.
    const fs::path base = ios ? cache : storage;
    EXPECT_EQ(l._recordVideoTmpOutput, base / "videooutputtmp");
    EXPECT_EQ(l._recordVideoOutput, base / "videotmp");
    EXPECT_EQ(l.emptySoundInputMP3, base / "videoinput/empty.mp3");
    EXPECT_EQ(l.videoRuninInput, base / "videoinput/runin_v0.1.mp4");
    EXPECT_EQ(l.videoRunoutInput, base / "videoinput/runout_v0.1.mp4");
    EXPECT_EQ(l.videoRuninInputTs, base / "videoinput/runin_v0.1.ts");
    EXPECT_EQ(l.videoRunoutInputTs, base / "videoinput/runout_v0.1.ts");
    EXPECT_EQ(l.emptySoundSourceMP3, app / "assets/audio/empty.mp3");
    EXPECT_EQ(l.videoRuninSource, app / "assets/movie/runin_v0.1.mp4");
    EXPECT_EQ(l.videoRunoutSource, app / "assets/movie/runout_v0.1.mp4");
  }
}

TEST_F(PathUtilsTest, WorkFoldersAreMadeWhenReadAndThePackagedMediaExist) {
  // The default device is an iPhone: the cache folder.
  EXPECT_TRUE(PathUtils::isIos());
  fs::path frames = PathUtils::recordVideoTmpOutput();
  EXPECT_TRUE(fs::is_directory(frames));
  // Puts a file in the folder before deleting it, so the checks below show that reading the path
  // again makes a new, empty folder.
  std::ofstream(frames / "__qorimg_000001.jpg") << "x";
  fs::remove_all(frames);
  EXPECT_TRUE(fs::is_directory(PathUtils::recordVideoTmpOutput()));
  EXPECT_TRUE(fs::is_empty(PathUtils::recordVideoTmpOutput()));
  EXPECT_TRUE(fs::is_directory(PathUtils::recordVideoOutput()));
  for (const fs::path& f : {PathUtils::emptySoundSourceMP3(), PathUtils::videoRuninSource(),
                            PathUtils::videoRunoutSource()}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(fs::is_regular_file(f));
    EXPECT_GT(fs::file_size(f), 1000u);
  }
}

}  // namespace

namespace {

// One line per stream: "codec,frame rate" as ffprobe reports them.
std::string streamsOf(const std::filesystem::path& file) {
  const std::string command = "ffprobe -v error -show_entries stream=codec_type,r_frame_rate -of csv=p=0 '" +
                              file.string() + "' 2>/dev/null";
  std::string out;
  // If the pipe can't be opened or ffprobe fails without output, the result is an empty string,
  // which the caller's exact comparison rejects.
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  return out;
}

TEST_F(PathUtilsTest, TheClipsHavePictureAt12FramesAndSoundAndTheSilenceLastsOverSixSeconds) {
  for (const auto& clip : {PathUtils::videoRuninSource(), PathUtils::videoRunoutSource()}) {
    SCOPED_TRACE(clip);
    // Comparing the whole text also fixes the order, picture before sound, and rules out further
    // streams. A rate of 12/1 is 12 frames a second; sound has none and reads 0/0.
    EXPECT_EQ(streamsOf(clip), "video,12/1\naudio,0/0\n");
  }
  std::ifstream in(PathUtils::emptySoundSourceMP3(), std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(platform::Sound::mp3Length(bytes.data(), bytes.size()), 6.0);
}

}  // namespace
