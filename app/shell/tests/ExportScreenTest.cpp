// The export screen on the sample film from the stand-in: recording under the
// progress overlay and sharing the video, backing out during the export, a
// film that cannot be loaded or recorded, and its picture at both profiles.

#include <gtest/gtest.h>

#include "FilmScreens.h"
#include "app/shell/BackManager.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Stage.h"

namespace {

using kestrova::app::BackManager;
using platform::Value;

class ExportScreenTest : public apptest::FilmScreens {
 protected:
  // Sends an export request and waits until the recorder has the film.
  void openExport(const std::string& url, bool token = true) {
    shell().send(kExport, request(url, token));
    ASSERT_TRUE(advanceUntil([&] { return recorder->recording; }, 20000));
  }
  // One tick of the recorder's clock.
  void tick() {
    advance(1000.0 / 24);
    recorder->tick();
  }
};

TEST_F(ExportScreenTest, TheFilmIsRecordedUnderTheProgressOverlayAndTheVideoShared) {
  launch();
  openExport(filmUrl());
  auto screen = exportScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width(), 750);
  EXPECT_EQ(screen->uiTemplate()->height(), 1294);
  EXPECT_EQ(BackManager::instance().length(), 1u);
  auto film = filmOf(screen->uiTemplate());
  EXPECT_EQ(film->currentStep(), 0);
  EXPECT_TRUE(film->isPublishing());
  ASSERT_TRUE(tarvine::Loading::current());
  EXPECT_EQ(tarvine::Loading::current()->text(), "视频导出中...0%");
  // Progress shows whole percentages of the film time recorded.
  for (int i = 0; i < 24 * 5; ++i) tick();
  EXPECT_EQ(tarvine::Loading::current()->text(), "视频导出中...25%");
  // The film's end: the video is shared with the request's community id and token.
  for (int i = 0; i < 24 * 30 && recorder->recording; ++i) tick();
  ASSERT_FALSE(recorder->recording);
  advance(10);
  ASSERT_FALSE(shell().calls.empty());
  EXPECT_EQ(shell().calls.back(), "share w-77,tok-9b1e,/videos/__qoroutputvideo.mp4");
  EXPECT_FALSE(app->isAwake());
  EXPECT_EQ(BackManager::instance().length(), 0u);
  EXPECT_FALSE(screen->uiTemplate());
  EXPECT_FALSE(screen->isActive());

  // The next export makes a new screen above the finished one.
  openExport(filmUrl());
  EXPECT_NE(exportScreen(), screen);
  EXPECT_EQ(screen->parent(), app->root().get());
}

TEST_F(ExportScreenTest, BackingOutCancelsTheExportAndItsEmptyCompletionDoesNothing) {
  launch();
  openExport(filmUrl(), false);
  for (int i = 0; i < 24; ++i) tick();
  // Without a token the film was asked for without the header.
  for (const auto& r : server.requests()) EXPECT_FALSE(r.hasHeader("X-TOKEN-ID")) << r.path;
  const size_t calls = shell().calls.size();
  shell().send(kFinish, Value::map());
  advance(10);
  // {"isFinish": true} is not passed on: the screen reports no data, so the shell is told to close.
  EXPECT_EQ(recorder->stops, 1);
  EXPECT_FALSE(recorder->recording);
  ASSERT_EQ(shell().calls.size(), calls + 1);
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
  EXPECT_FALSE(tarvine::Loading::current());
  EXPECT_EQ(BackManager::instance().length(), 0u);
  advance(100);
  EXPECT_EQ(shell().calls.size(), calls + 1);
}

TEST_F(ExportScreenTest, AFilmThatCannotBeLoadedOrRecordedEndsTheScreenWithoutAVideo) {
  struct Row {
    const char* what;
    bool loads;
    bool recorder;
  };
  for (const Row& row : {Row{"load error", false, true}, Row{"no exporter", true, false}}) {
    SCOPED_TRACE(row.what);
    if (app) {
      TearDown();
      SetUp();
    }
    if (!row.recorder) kestrova::app::ExportAction::setRecorder(nullptr);
    launch();
    shell().send(kExport, request(row.loads ? filmUrl() : server.baseUrl() + "/material/none/c.z"));
    ASSERT_TRUE(advanceUntil([&] { return !shell().calls.empty() && shell().calls.back() == "finishAirActivity"; },
                             20000));
    EXPECT_FALSE(app->isAwake());
    EXPECT_FALSE(tarvine::Loading::current());
    EXPECT_EQ(BackManager::instance().length(), 0u);
    EXPECT_TRUE(traced("export ended without a video"));
  }
}

using apptest::Profile;
class ExportPictureTest : public ExportScreenTest, public ::testing::WithParamInterface<Profile> {};

// A second into the export, under the overlay.
TEST_P(ExportPictureTest, MatchesItsReferencePicture) {
  const Profile& p = GetParam();
  launch(p.w, p.h, p.dpi);
  openExport(filmUrl());
  for (int i = 0; i < 24; ++i) tick();
  // The whole screen: the overlay lies on the runtime's stage above the scene graph.
  auto picture = app->sceneGraph()->snapshot();
  std::string why;
  EXPECT_TRUE(platform::matchesReference(
      *picture, std::string(ANIMORA_SOURCE_DIR) + "/app/shell/tests/reference/export-" + p.name + ".png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/export-" + p.name + ".png", 24, 0.01, &why))
      << why;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ExportPictureTest, ::testing::ValuesIn(apptest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
