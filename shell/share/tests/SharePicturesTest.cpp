// The upload strip and the share sheet as a person sees them, on the two
// screen profiles, against reference pictures.

#include <gtest/gtest.h>

#include "platform/native/Screen.h"
#include "platform/native/Snapshot.h"
#include "platform/scene/ImageCompare.h"
#include "shell/share/KSVQiniuProgressView.h"
#include "shell/share/tests/ShareFlowFixture.h"

namespace {

using kestrova::shell::ANEUtil;
using kestrova::shell::KSVQiniuProgressView;
using platform::native::Color;

// One device shape: the screen size in points, the pixels drawn for each point, and the name that
// goes into picture files and test names.
struct Profile {
  const char* name;
  platform::native::Size points;
  double pixelsPerPoint;
};
// The rendered pictures differ in pixel size: 375 x 667 points at 2 give 750 x 1334, and 414 x 736
// at 3 give 1242 x 2208.
const Profile kProfiles[] = {{"phone", {375, 667}, 2}, {"plus", {414, 736}, 3}};

class SharePicturesTest : public ShareFlowFixture, public ::testing::WithParamInterface<Profile> {
 protected:
  void SetUp() override {
    ShareFlowFixture::SetUp();
    const Profile& p = GetParam();
    // The base fixture has built its window for the default screen, so window, driver and root
    // screen are made anew, in this order: the window takes its bounds from the new screen, and
    // the driver works on the new window.
    platform::native::Screen::setMain(p.points, p.pixelsPerPoint);
    window = platform::native::Window::make(platform::native::Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<platform::native::UIDriver>(window);
    screen = std::make_shared<platform::native::ViewController>();
    window->setRootViewController(screen);
    screen->view()->setFrame(platform::native::Screen::mainBounds());
    screen->view()->setBackgroundColor(Color::rgb(240, 240, 240));
  }

  // Renders the window at the profile's pixel density and compares it with the reference of the
  // same name, for example "share-sheet-plus.png". References come from the source tree; the other
  // path lies in the test output folder. On a mismatch, why carries the explanation into the
  // failure message.
  void expectPicture(const std::string& name) {
    const Profile& p = GetParam();
    auto picture = platform::native::Snapshot::render(*window, {p.pixelsPerPoint});
    std::string file = name + "-" + p.name + ".png";
    std::string why;
    EXPECT_TRUE(platform::matchesReference(*picture,
                                           std::string(ANIMORA_SOURCE_DIR) + "/shell/share/tests/reference/" + file,
                                           std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + file, 8, 0.005, &why))
        << why;
  }
};

TEST_P(SharePicturesTest, TheUploadStripOverTheScreen) {
  share.addFilm(kFilm, {});
  // Holding the upload request keeps the flow in Uploading, so the bar's position depends on the
  // value set below and not on transfer speed.
  server.holdRequests(share.paths().upload);
  auto flow = start();
  ASSERT_TRUE(runUntil([&] { return flow->state() == ANEUtil::State::Uploading; }));
  ASSERT_TRUE(flow->progressView);
  flow->progressView->progressView->setProgress(0.4);
  expectPicture("upload-strip");
  // The held request must be let go, or settle() would wait for an end that cannot come.
  server.releaseHeld();
  settle(flow);
}

TEST_P(SharePicturesTest, TheShareSheet) {
  share.addFilm(kFilm, {.description = "森林里的小狐狸第一次见到雪", .readyCode = "0"});
  auto flow = start();
  settle(flow);
  ASSERT_EQ(platform::sdk::ShareSDK::shared().sheets().size(), 1u);
  // Checked before the picture, so a thumbnail that failed to load is reported as such and not as
  // a vague image difference.
  ASSERT_TRUE(platform::sdk::ShareSDK::shared().sheets()[0].hasImage);
  expectPicture("share-sheet");
}

// Names each run after its profile, as in "TheShareSheet/phone"; GoogleTest requires these names
// to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Profiles, SharePicturesTest, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

class ProgressStripTest : public ShareFlowFixture {};

TEST_F(ProgressStripTest, ANewStripShowsAnEmptyBandAsHighAsTheStripWithItsCentredText) {
  struct Case {
    double width, height;
  };
  // The first two sizes change only the width; the third, 40 high, shows that scale and centring
  // follow the height given.
  for (const Case c : {Case{375, 18}, Case{414, 18}, Case{320, 40}}) {
    auto strip = KSVQiniuProgressView::initWithViewFrame({0, 62, c.width, c.height}, Color::rgb(200, 206, 253),
                                                         Color::rgb(65, 105, 243), "正在上传中...");
    EXPECT_EQ(strip->frame(), (platform::native::Rect{0, 62, c.width, c.height}));
    EXPECT_EQ(strip->backgroundColor(), Color::clear());
    EXPECT_EQ(strip->progressView->progress(), 0);
    EXPECT_EQ(strip->progressView->transformScale().x, 1);
    // The bar is stretched vertically only: a strip 18 high gives a scale of 9, one 40 high gives
    // 20.
    EXPECT_EQ(strip->progressView->transformScale().y, c.height * 0.5);
    EXPECT_EQ(strip->progressView->frame().y, c.height / 2);
    EXPECT_EQ(strip->progressView->trackTintColor(), Color::rgb(200, 206, 253));
    EXPECT_EQ(strip->progressView->progressTintColor(), Color::rgb(65, 105, 243));
    EXPECT_EQ(strip->label->frame().width, KSVQiniuProgressView::kLabelWidth);
    EXPECT_EQ(strip->label->center().x, c.width / 2);
    EXPECT_EQ(strip->label->center().y, c.height / 2);
    EXPECT_EQ(strip->label->text(), "正在上传中...");
    // The label lies over the bar.
    EXPECT_EQ(strip->subviews().back(), strip->label);
  }
}

}  // namespace
