/*
 * Compares rendered screens with reference pictures at two phone sizes. Each test brings up the
 * comment page, the login prompt or the sub screen, waits until it is ready where a page has to
 * load, and calls matches(), which renders the window and compares it with the file for that
 * profile. The comment tests go through the native extension call that the stage player uses, with
 * its rectangle in stage pixels.
 */
#include "platform/native/Snapshot.h"
#include "platform/scene/ImageCompare.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/web/KSVOpenScreenViewController.h"
#include "shell/web/display-tests/WebPagesFixture.h"

namespace kestrova::shell::testing {
namespace {

// The two phones of the reference pictures, in stage pixels.
struct Profile {
  int width, height;
  const char* name;
};
const Profile kProfiles[] = {{750, 1334, "phone"}, {1242, 2208, "plus"}};
// GoogleTest finds this by name and prints the profile's name in its messages in place of the raw
// bytes.
void PrintTo(const Profile& p, std::ostream* os) { *os << p.name; }

class PicturesTest : public WebPagesFixture, public ::testing::WithParamInterface<Profile> {
 protected:
  pn::Size screenPoints() const override {
    // Turns stage pixels into points: 750 x 1334 halves to 375 x 667, and 1242 x 2208 divided by
    // three gives 414 x 736.
    const double factor = GetParam().width <= 750 ? 0.5 : 1.0 / 3.0;
    return {GetParam().width * factor, GetParam().height * factor};
  }
  void TearDown() override {
    // Removes the login some tests save; the prompt test relies on there being none.
    KSVArchiverTool::removeToken();
    WebPagesFixture::TearDown();
  }

  bool matches(const std::string& name) {
    // Brings the presenter up to date first, so the picture shows the present state. The profile's
    // name is part of the file name, as in comment-page-phone.png.
    presenter->update();
    auto picture = pn::Snapshot::render(*window, {1});
    std::string why;
    const std::string file = name + "-" + GetParam().name + ".png";
    const bool same = platform::matchesReference(
        *picture, std::string(ANIMORA_SOURCE_DIR) + "/shell/web/display-tests/reference/" + file,
        std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + file, 8, 0.01, &why);
    EXPECT_TRUE(same) << why;
    return same;
  }

  // The stage shown over the home screen, and its player asking for the
  // comment page under the video (x 0, y at the 854 : 480 video's foot).
  void playFilmWithComments() {
    stage->view()->setBackgroundColor(pn::Color::rgb(0x48, 0x46, 0x46));
    navigation->pushViewController(stage, false);
    auto comment = platform::ExtensionContext::createExtensionContext(native::EXTENSION_ID, "comment");
    const int w = GetParam().width, h = GetParam().height;
    // Integer division drops the fraction: 750 * 480 / 854 gives 421 and leaves 913 for the
    // comments; 1242 gives 698 and leaves 1510.
    const int y = w * 480 / 854;
    comment->call("createCommentView", {platform::Value(url("/mobile/comment?id=1")), platform::Value(0),
                                        platform::Value(y), platform::Value(w), platform::Value(h - y)});
    // Kept in the fixture so that a test can dispose of the context itself and see the page go.
    commentContext = comment;
  }

  std::shared_ptr<platform::ExtensionContext> commentContext;
};

TEST_P(PicturesTest, TheCommentPageLiesUnderTheStagesVideo) {
  KSVArchiverTool::saveToken("t-1", "u-1", "小明");
  playFilmWithComments();
  auto& comments = *KSVANEHelfCommentsViewController::sharedManager();
  ASSERT_TRUE(comments.webViewSuperView);
  // The stage's pixels in points, moved down by 20 and cut to whole points. On the phone 421 / 2 +
  // 20 = 230.5 gives 230 and 913 / 2 = 456.5 gives 456; on the plus 698 / 3 + 20 = 252.67 gives
  // 252 and 1510 / 3 = 503.33 gives 503.
  const pn::Rect expected = GetParam().width == 750 ? pn::Rect{0, 230, 375, 456} : pn::Rect{0, 252, 414, 503};
  EXPECT_EQ(comments.webViewSuperView->frame(), expected);
  EXPECT_EQ(comments.webViewSuperView->superview(), navigation->view());
  auto page = comments.webViewSuperView->ksvWebView;
  ASSERT_TRUE(waitForTitle(page, "评论"));
  ASSERT_TRUE(pump([&] { return !page->isHidden(); }));
  EXPECT_EQ(script(page, "page.tag()"), "subweb");
  EXPECT_EQ(comments.state(), KSVANEHelfCommentsViewController::State::Loaded);
  matches("comment-page");

  // The page's calls act on the screen the page lies on.
  script(page, "page.call('showToastText', {text: '评论已发送'}); 'x'");
  EXPECT_TRUE(pump([&] { return script(page, "JSON.stringify(page.answers)") == R"([{"result":0}])"; }, 5s));

  commentContext->dispose();
  EXPECT_FALSE(comments.webViewSuperView);
  // The page was laid on the navigation's view and not on the stage's; after the disposal a single
  // subview is left there.
  EXPECT_EQ(navigation->view()->subviews().size(), 1u);
}

TEST_P(PicturesTest, WithoutALoginThePromptTakesThePagesPlace) {
  playFilmWithComments();
  auto& comments = *KSVANEHelfCommentsViewController::sharedManager();
  ASSERT_TRUE(comments.ksvHelfScreenView);
  EXPECT_FALSE(comments.webViewSuperView);
  matches("comment-prompt");
}

TEST_P(PicturesTest, TheSubScreenShowsItsPageUnderTheStrip) {
  ASSERT_TRUE(showPage(url("/mobile"), "动画广场"));
  click("more");
  std::shared_ptr<KSVOpenScreenViewController> sub;
  // The lambda stores the screen it finds, so the checks below use the very object that ended the
  // wait.
  ASSERT_TRUE(pump([&] {
    sub = std::dynamic_pointer_cast<KSVOpenScreenViewController>(navigation->topViewController());
    return sub != nullptr;
  }));
  auto page = sub->webViewSuperView->ksvWebView;
  ASSERT_TRUE(waitForTitle(page, "更多动画"));
  ASSERT_TRUE(pump([&] { return !page->isHidden() && !navigation->view()->isAnimating(); }));
  settle(400ms);  // the push's slide ends
  matches("sub-screen");
}

// The generator's result becomes the end of each test's name, so profile names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, PicturesTest, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrova::shell::testing
