// Publishing with a real finger. From the editor on the sample film: the
// introduction leafed through, the publish button: the film is recorded
// (its progress over the stage), then the publish page; its publish button
// closes the stage, the video is uploaded and the share sheet opens over
// home, where its "取消" leaves home as it was. Or the publish page's close
// button returns to the editor.
// From home, signed in: the share button of a film the site has no video
// of asks with the share alert; each of its buttons is taken in turn:
// "关闭" leaves home as it was, "继续" exports the film on the export
// screen and shares it (upload, share sheet). The native views over the
// page take the taps, not the page under them. Each tap waits for its
// state said after it.

#include <chrono>

#include "apps/journeys/Journey.h"

namespace journeys {
namespace {

const char* kEdit =
    R"({"userId":"host","token":"t-1","scriptId":"900000000000000000001","scriptUrl":"{sample-film}"})";
// The stand-in's own user (see the host's stand-in).
constexpr const char* kMobile = "13800000001";
constexpr const char* kPassword = "standin.pass";
// Recording runs in film time on the stage's frames, and transcoding after it.
constexpr std::chrono::milliseconds kExportBound{180000};

class PublishJourney : public Journey {
 protected:
  ::testing::AssertionResult exported() {
    if (host().waitFor("exported", true, kExportBound)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the export did not end\n" << host().lines();
  }

  // The editor from its request, through its introduction.
  ::testing::AssertionResult editing() {
    if (!start(dataDir("publish", true), {"--send", "editor", kEdit}))
      return ::testing::AssertionFailure() << "the host did not start";
    if (auto r = reaches("introduction"); !r) return r;
    for (int page = 1; page <= 5; ++page)
      if (auto r = tapFor(at(187, 333), "introduction"); !r) return r << " (page " << page << ")";
    return tapFor(at(187, 597), "editing");
  }
  // Publish: the film recorded with its progress over the stage (the film
  // under it and the turning ring with its text are left out of the
  // picture), then the publish page loaded.
  ::testing::AssertionResult toThePublishPage() {
    if (auto r = tapFor(publishButton(), "exporting"); !r) return r;
    if (auto r = looksLike("export-progress", {filmArea()}); !r) return r;
    if (auto r = exported(); !r) return r;
    if (!host().waitForLine("video recorded,")) return ::testing::AssertionFailure() << "no video\n" << host().lines();
    if (auto r = reaches("publish-page-loaded"); !r) return r;
    if (!host().waitForLine("publish page,900000000000000000001"))
      return ::testing::AssertionFailure() << "the publish page names no film\n" << host().lines();
    return looksLike("publish-page");
  }
  // The share sheet over home; its "取消" closes it, home as it was.
  ::testing::AssertionResult sharedThenCancelled() {
    if (auto r = reaches("shared"); !r) return r;
    if (auto r = reaches("share-sheet"); !r) return r;
    if (auto r = tapFor(sheetCancel(), "share-sheet", false); !r) return r;
    return reaches("page-1");
  }

  Point publishButton() const { return at(334, 40); }
  Point closeButton() const { return at(22, 42); }
  // The film on the editor's stage with the overlay's ring and text on it,
  // and the time bar under it: they move while the film records.
  Area filmArea() const { return {0, at(0, 57).y, width(), at(0, 255).y}; }
  // The publish page's "发布" (the page under the stage's header).
  Point pagePublish() const { return {47, at(0, 60).y + 270}; }
  // The share sheet's "取消", across its bottom row.
  Point sheetCancel() const { return {width() / 2, height() - 24}; }
  // Home: the tab bar, the login screen, the first film's share button.
  Point firstTab() const { return {(width() - 66) / 8, height() - 24}; }
  Point lastTab() const { return {width() - (width() - 66) / 8, height() - 24}; }
  Point accountField() const { return {width() / 2, 109}; }
  Point passwordField() const { return {width() / 2, 169}; }
  Point loginButton() const { return {width() - 25 - (width() - 60) / 4, 244}; }
  Point filmShare() const { return {233, 258}; }
  // Where the sign-in toast shows for a while, above the tab bar.
  Area toastArea() const { return {0, height() - at(0, 100).y, width(), at(0, 50).y}; }
  // The alert's two buttons side by side at the foot of its box.
  Point alertButton(int index) const { return {width() / 2 + (index == 0 ? -67 : 67), height() / 2 + 52}; }
};

TEST_P(PublishJourney, PublishedThenSharedFromHome) {
  ASSERT_TRUE(editing());
  ASSERT_TRUE(toThePublishPage());
  ASSERT_TRUE(tapFor(pagePublish(), "closed")) << "the publish page's publish button";
  EXPECT_TRUE(host().waitForLine("onPublished w-900000000000000000001"));
  ASSERT_TRUE(host().waitForLine("share: upload stored")) << host().lines();
  ASSERT_TRUE(sharedThenCancelled());
  EXPECT_TRUE(reaches("share-sheet", false));
  stop();
}

TEST_P(PublishJourney, ThePublishPageClosesBackToTheEditor) {
  ASSERT_TRUE(editing());
  ASSERT_TRUE(toThePublishPage());
  ASSERT_TRUE(tapFor(closeButton(), "editing")) << "the publish page's close button";
  EXPECT_TRUE(reaches("publish-page", false));
  stop();
}

INSTANTIATE_TEST_SUITE_P(Profiles, PublishJourney, ::testing::ValuesIn(kProfiles), profileName);

// The share alert of a film without a video: each case a button, from a
// fresh start signed in on home.
struct AlertCase {
  const char* button;
  int index;     // "关闭" 0, "继续" 1
  bool exports;  // the film is exported and shared
};

const AlertCase kAlertCases[] = {{"关闭", 0, false}, {"继续", 1, true}};

TEST_P(PublishJourney, EveryButtonOfTheShareAlert) {
  for (const AlertCase& c : kAlertCases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(start(dataDir(std::string("share-alert-") + std::to_string(c.index), true)));
    ASSERT_TRUE(throughFeaturePages());
    ASSERT_TRUE(tapFor(lastTab(), "login"));
    typeInto(accountField(), kMobile);
    typeInto(passwordField(), kPassword);
    ASSERT_TRUE(tapFor(loginButton(), "signed-in"));
    tap(firstTab());
    ASSERT_TRUE(reaches("page-1"));
    ASSERT_TRUE(looksLike("home-tab-1"));
    ASSERT_TRUE(tapFor(filmShare(), "alert"));
    ASSERT_TRUE(looksLike("share-alert", {toastArea()}));
    ASSERT_TRUE(tapFor(alertButton(c.index), "alert", false));
    if (c.exports) {
      ASSERT_TRUE(reaches("exporting"));
      ASSERT_TRUE(exported());
      ASSERT_TRUE(host().waitForLine("share: upload stored")) << host().lines();
      ASSERT_TRUE(sharedThenCancelled());
    } else {
      // Home as it was: the page under the alert took no tap.
      ASSERT_TRUE(reaches("page-1"));
      EXPECT_FALSE(host().isOn("exporting"));
      ASSERT_TRUE(looksLike("share-alert-closed", {toastArea()}));
    }
    stop();
  }
}

}  // namespace
}  // namespace journeys
