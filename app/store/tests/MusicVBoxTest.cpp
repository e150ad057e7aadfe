// The music list against the stand-in's music pages: a pick sets the
// film's music and previews it, the strip slides in over 8 frames, remove
// and hide stop listening, touches on the strip leave the list alone.

#include "PanelStage.h"
#include "app/store/MusicVBox.h"
#include "app/store/StoreRequests.h"
#include "engine/assets/AudioPlayer.h"
#include "platform/scene/tests/TapOn.h"

namespace panelstest {
namespace {

using kestrova::app::MusicVBox;
using platform::Value;

inline const char* kMusicLayout = R"(
<store alias="root" backgroundColor="0x2B2B2B">
  <VGroup alias="editorGroup" left="0" top="0" width="100%" height="607">
    <Editor alias="player" width="100%" height="100%"/>
  </VGroup>
  <Group alias="materialArea" left="0" top="717" width="100%" height="840" backgroundColor="0x35333B">
    <MusicVBox alias="musicBox" left="0" top="0" width="100%" height="100%" exists="false"
        textfieldHeight="40" tipFontSize="40" paddingLeft="24" paddingRight="24" paddingTop="16" gapWidth="20"
        gapHeight="20"/>
  </Group>
</store>)";

class MusicListTest : public PanelStage {
 protected:
  void SetUp() override {
    PanelStage::SetUp();
    tarvine::UITemplate::registerView<MusicVBox>("MusicVBox");
  }
  std::shared_ptr<MusicVBox> openList(const Profile& p = kProfiles[0]) {
    open(p, kMusicLayout);
    auto list = view<MusicVBox>("musicBox");
    list->show();
    showPanel(*list);
    band = platform::BitmapData::create(static_cast<int>(list->width()), static_cast<int>(list->height() * 4));
    list->setBitmapData(band);
    list->url = kestrova::app::StoreRequests::list("bgm", 0, 100);
    list->HNum = 3;
    list->requestNum = 100;
    list->aspectRatio = 1;
    list->init();
    EXPECT_TRUE(advanceUntil([&] { return !list->jsonOBJ.isNullish(); }));
    frames(3);
    return list;
  }
  // The middle of the cell of record n.
  platform::Point cell(const MusicVBox& list, int n) const {
    double pitch = list.ItemHeight + list.gapHeight;
    int r = n / list.HNum, c = n % list.HNum;
    return platform::Point(list.paddingLeft + list.gapWidth / 2 + c * (list.ItemWidth + list.gapWidth) + list.ItemWidth / 2,
                           list.nativePanel->y() + list.paddingTop + list.gapHeight / 2 + r * pitch + list.ItemHeight / 2);
  }
  bool cellsLoaded(const MusicVBox& list, int n) {
    return advanceUntil([&] {
      return list.itemBox && static_cast<int>(list.itemBox->numChildren()) > n &&
             list.itemBox->getChildAt(static_cast<unsigned>(n))->loadState == kestrova::app::Item::LOADED;
    });
  }
  platform::BitmapDataRef band;
};

TEST_F(MusicListTest, PickSetsTheFilmsMusicAndPreviewsIt) {
  auto list = openList();
  ASSERT_TRUE(cellsLoaded(*list, 4));
  EXPECT_FALSE(list->isPlayerShowing());  // a new film has no music
  Value record = list->dataArray.at(4);
  double panelY = list->nativePanel->y();
  auto at = cell(*list, 4);
  tap(at.x, at.y);
  std::string id = record.get("id").toString();
  EXPECT_EQ(editor->getBGMusic().value_or(""), id);
  EXPECT_TRUE(list->isPlayerShowing());
  EXPECT_EQ(list->musicPlayer()->currentID(), id);
  EXPECT_EQ(list->musicPlayer()->textField()->text(), "已选音乐：" + record.get("title").toString());
  EXPECT_FALSE(list->musicPlayer()->playBtn()->visible());
  EXPECT_TRUE(list->musicPlayer()->stopBtn()->visible());
  // The music is heard: its sound loads and plays on the editor's audio player.
  const auto& audio = editor->audioPlayer();
  ASSERT_TRUE(audio);
  EXPECT_TRUE(advanceUntil([&] { return audio->bgMusicChannel() != nullptr; }));
  EXPECT_EQ(audio->currentBgMusicId(), id);
  frames(10);  // the slide: 8 steps of an eighth of the strip
  EXPECT_NEAR(list->nativePanel->y(), panelY + list->musicPlayer()->height(), 1e-6);
  // The current music again: nothing changes.
  at = cell(*list, 4);
  tap(at.x, at.y);
  EXPECT_EQ(editor->getBGMusic().value_or(""), id);
  // Remove: the film has no music, the strip slides out.
  platform::test::tapOn(*graph, *list->musicPlayer()->deleteBtn());
  EXPECT_EQ(editor->getBGMusic().value_or(""), "");
  EXPECT_FALSE(list->isPlayerShowing());
  EXPECT_FALSE(audio->bgMusicChannel());  // nothing left playing
  frames(10);
  EXPECT_NEAR(list->nativePanel->y(), panelY, 1e-6);
}

// A remove while the strip still slides in, or a pick while it still slides
// out, ends with the list where the strip's state puts it: at the panel's
// top when the strip is hidden, one strip height below when it shows.
TEST_F(MusicListTest, ARemoveOrPickDuringTheSlideEndsWithTheListInPlace) {
  auto list = openList();
  ASSERT_TRUE(cellsLoaded(*list, 2));
  const double panelY = list->nativePanel->y();
  const double maskHeight = list->nativePanelMask->height();
  const double strip = list->musicPlayer()->height();
  auto tapCell = [&](int n) {
    auto at = cell(*list, n);
    tap(at.x, at.y);
  };
  // The strip's remove operation, as its button runs it (picks are real taps).
  auto tapRemove = [&] {
    platform::Event removed("tap");
    list->musicPlayer()->onDeleteBtnTap(removed);
  };
  struct Row {
    const char* name;
    bool pickAgain;  // after the removal, a pick while the strip slides out
  };
  // Each row starts with the strip hidden and the list at the panel's top.
  for (const Row& row : {Row{"remove while sliding in", false}, Row{"pick while sliding out", true}}) {
    SCOPED_TRACE(row.name);
    tapCell(1);
    ASSERT_TRUE(list->isPlayerShowing());
    frames(row.pickAgain ? 10 : 3);  // slid in whole, or still sliding in
    tapRemove();
    ASSERT_FALSE(list->isPlayerShowing());
    EXPECT_EQ(editor->getBGMusic().value_or(""), "");
    if (row.pickAgain) {
      tapCell(2);  // the strip is still sliding out
      ASSERT_TRUE(list->isPlayerShowing());
    }
    frames(12);
    const double expected = row.pickAgain ? panelY + strip : panelY;
    EXPECT_NEAR(list->nativePanel->y(), expected, 1e-6);
    EXPECT_NEAR(list->nativePanelMask->y(), expected, 1e-6);
    EXPECT_NEAR(list->nativePanelMask->height(), row.pickAgain ? maskHeight - strip : maskHeight, 1e-6);
  }
}

TEST_F(MusicListTest, HidingPausesAndCancelPutsTheListBackAtOnce) {
  auto list = openList();
  ASSERT_TRUE(cellsLoaded(*list, 1));
  double panelY = list->nativePanel->y();
  auto at = cell(*list, 1);
  tap(at.x, at.y);
  ASSERT_TRUE(advanceUntil([&] { return editor->audioPlayer()->bgMusicChannel() != nullptr; }));
  frames(10);
  list->hide();
  EXPECT_FALSE(editor->audioPlayer()->bgMusicChannel());  // a hidden list leaves no sound playing
  EXPECT_TRUE(list->musicPlayer()->playBtn()->visible());
  EXPECT_FALSE(list->musicPlayer()->stopBtn()->visible());
  list->show();
  list->cancel();
  EXPECT_FALSE(list->isPlayerShowing());
  EXPECT_DOUBLE_EQ(list->nativePanel->y(), panelY);
  EXPECT_DOUBLE_EQ(list->nativePanelMask->y(), panelY);
}

TEST_F(MusicListTest, TouchesOnTheStripLeaveTheListAlone) {
  auto list = openList();
  ASSERT_TRUE(cellsLoaded(*list, 0));
  auto at = cell(*list, 0);
  tap(at.x, at.y);
  frames(10);
  std::string id = editor->getBGMusic().value_or("");
  double y = list->nativePanel->y();
  // A drag that starts on the strip scrolls nothing and picks nothing.
  auto strip = list->musicPlayer();
  platform::Point s = strip->localToGlobal(platform::Point(strip->width() / 2, strip->height() / 2));
  drag(s.x, s.y, s.x, s.y + 300);
  frames(60);
  EXPECT_DOUBLE_EQ(list->nativePanel->y(), y);
  EXPECT_EQ(editor->getBGMusic().value_or(""), id);
}

TEST_F(MusicListTest, CompleteListShowsTheFilmsMusicPaused) {
  // The film's music is set before the list completes: the strip names it, paused.
  auto list = openList();
  std::string id = sg::storeId("30", 2);
  editor->changeBgMusic(id);
  list->onLoadFinish();
  EXPECT_TRUE(list->isPlayerShowing());
  EXPECT_TRUE(list->musicPlayer()->playBtn()->visible());
  EXPECT_NE(list->musicPlayer()->textField()->text().find("已选音乐："), std::string::npos);
  // An id the list does not hold.
  list->cancel();
  editor->changeBgMusic("300000000000000009999");
  list->onLoadFinish();
  EXPECT_EQ(list->musicPlayer()->textField()->text(), "已选音乐：此音乐已下架");
}

class MusicListPicture : public MusicListTest, public ::testing::WithParamInterface<Profile> {};

TEST_P(MusicListPicture, MatchesReference) {
  auto list = openList(GetParam());
  ASSERT_TRUE(cellsLoaded(*list, 5));
  frames(2);
  auto at = cell(*list, 2);
  tap(at.x, at.y);
  frames(12);
  expectPicture("music-list");
}

INSTANTIATE_TEST_SUITE_P(Profiles, MusicListPicture, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panelstest
