// A second start with the same data: on a fresh folder the user signs in
// from the create button (WeChat), makes a small film (a theme's scene and
// a character), saves it from the back dialog and closes the window. The
// host started again on the same folder (and the stand-in on the films it
// kept) opens home at once; the create button opens the editor looking as
// it did on the first start (its tool bar, back, play and confirm buttons
// drawn from the same packaged pictures); the saved film is listed under
// "我的作品" on the user's tab and its "改编" button opens it in the editor
// with its steps; a card of the community tab opens its film likewise.
// Each tap waits for its state said after it.

#include "apps/journeys/Journey.h"

namespace journeys {
namespace {

// The "改编" buttons of the first film card on the user's tab (under the
// "我的作品" card) and on the community tab: the site's pages are laid out
// in points from the top left, the same on every profile.
constexpr Point kWorkAdapt{119, 281};
constexpr Point kCardAdapt{119, 258};

class SecondStartJourney : public Journey {
 protected:
  Point create() const { return {width() / 2, height() - 30}; }
  // The tab bar's item i (0..3): four equal items around the create button.
  Point tab(int i) const {
    const double w = (width() - 66) / 4;
    return {w * i + w / 2 + (i >= 2 ? 66 : 0), height() - 24};
  }
  Point weChatButton() const { return {width() / 2, 334}; }
  // The editor's tool bar and the store's tabs.
  Point storeTab(int i) const { return at(375.0 / 4 * (i + 0.5), 328); }
  Point back() const { return at(22, 40); }
  // The back dialog's save button: the dialog rises from the bottom edge,
  // its rows as high as the profile's own scale makes them.
  Point saveButton() const {
    return {width() / 2, height() - (std::string(profile().name) == "750x1334" ? 144 : 132)};
  }

  ::testing::AssertionResult confirmStep() { return tapFor(at(282, 290), "step-inserted"); }

  // The folder where the stand-in keeps the films saved to it.
  std::vector<std::string> keptFilms(bool fresh) {
    return {"--stand-in-keep", dataDir("second-start-films", fresh).string()};
  }
};

TEST_P(SecondStartJourney, TheSameEditorTheSavedFilmAndACommunityFilm) {
  const auto data = dataDir("second-start", true);

  // The first start: signed in from the create button, a film made and saved.
  ASSERT_TRUE(start(data, keptFilms(true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(create());
  ASSERT_TRUE(reaches("login"));
  tap(weChatButton());
  ASSERT_TRUE(reaches("logged-in"));
  ASSERT_TRUE(reaches("editor"));
  ASSERT_TRUE(reaches("introduction"));
  for (int page = 1; page <= 5; ++page) ASSERT_TRUE(tapFor(at(187, 333), "introduction")) << "page " << page;
  // A person taps the start button once they see it: the sign-in toast,
  // which lies over it and takes the touches there, has gone.
  ASSERT_TRUE(reaches("toast", false));
  EXPECT_TRUE(looksLike("introduction-last"));
  ASSERT_TRUE(tapFor(at(187, 597), "editing"));
  ASSERT_TRUE(reaches("themes"));
  EXPECT_TRUE(looksLike("new-film-editor"));
  ASSERT_TRUE(tapFor(at(65, 405), "theme-contents"));
  ASSERT_TRUE(tapFor(at(65, 440), "edited")) << "the theme's scene";
  ASSERT_TRUE(confirmStep());
  ASSERT_TRUE(tapFor(storeTab(1), "characters"));
  ASSERT_TRUE(tapFor(at(50, 440), "edited")) << "a character";
  ASSERT_TRUE(confirmStep());
  ASSERT_TRUE(tapFor(back(), "dialog"));
  EXPECT_TRUE(looksLike("save-dialog"));
  ASSERT_TRUE(tapFor(saveButton(), "closed"));
  ASSERT_TRUE(host().waitForLine("film saved to the service, result,0"));
  ASSERT_TRUE(reaches("page-1"));
  stop();

  // The second start on the same data: home at once, the editor as before.
  ASSERT_TRUE(start(data, keptFilms(false)));
  ASSERT_TRUE(reaches("page-1"));
  EXPECT_TRUE(looksLike("home-tab-1"));
  tap(create());
  ASSERT_TRUE(reaches("editor"));
  ASSERT_TRUE(reaches("editing"));
  ASSERT_TRUE(reaches("themes"));
  EXPECT_TRUE(looksLike("new-film-editor")) << "the editor differs from the first start's";
  ASSERT_TRUE(tapFor(back(), "closed"));

  // 我的作品 lists the saved film; its "改编" opens it with its steps.
  tap(tab(3));
  ASSERT_TRUE(reaches("page-4"));
  EXPECT_TRUE(looksLike("my-works"));
  ASSERT_TRUE(tapFor(kWorkAdapt, "service-film"));
  EXPECT_TRUE(looksLike("saved-film"));
  ASSERT_TRUE(tapFor(back(), "closed"));

  // A card of the community tab: its film adapted in the editor.
  tap(tab(0));
  ASSERT_TRUE(reaches("page-1"));
  EXPECT_TRUE(looksLike("home-tab-1"));  // the page is tapped once it shows
  ASSERT_TRUE(tapFor(kCardAdapt, "service-film"));
  EXPECT_TRUE(looksLike("community-film"));
  ASSERT_TRUE(tapFor(back(), "closed"));
  stop();
}

INSTANTIATE_TEST_SUITE_P(Profiles, SecondStartJourney, ::testing::ValuesIn(kProfiles), profileName);

}  // namespace
}  // namespace journeys
