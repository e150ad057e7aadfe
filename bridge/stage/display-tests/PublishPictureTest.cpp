/*
 * Checks that a publish page shown over the stage appears with the page engine's own pixels. The
 * fixture class builds a combined picture: it renders the window, asks the page for its pixels and
 * copies them in at the page's place. The test opens the screen, waits for the title and two
 * animation frames, then compares single points and the whole picture with a reference.
 */
#include "bridge/stage/display-tests/StageWebFixture.h"

namespace kestrova::app {
namespace {

using namespace std::chrono_literals;
using platform::Value;
namespace pn = platform::native;

class PublishPictureTest : public StageWebFixture {
 protected:
  // The window as a person sees it: the native views and the stage, with
  // the page engine's own pixels where the page view lies.
  platform::BitmapDataRef screenshot() {
    // The current stage is presented and the native views updated before rendering, so that the
    // picture does not show an earlier layout.
    stageView->present(*graph->snapshot());
    presenter->update();
    const double scale = presenter->scale().value;
    auto picture = pn::Snapshot::render(*window, presenter->scale());
    platform::BitmapDataRef pixels;
    bool done = false;
    page()->snapshot(platform::callable_fn<void(platform::BitmapDataRef)>(owner.get(), [&](platform::BitmapDataRef p) {
      pixels = std::move(p);
      done = true;
    }));
    // The pixels arrive through a callback, so the loop is pumped until it has run, for 10 seconds
    // at most.
    EXPECT_TRUE(pump([&] { return done; }, 10s));
    EXPECT_TRUE(pixels) << "the page engine gave no pixels";
    if (!pixels) return picture;
    const pn::Rect frame = page()->frameInWindow();
    // The engine's picture and the scaled frame may differ by rounding, so the smaller size is
    // copied. A 375 wide frame at scale 2 allows 750 pixels; if the engine gave 749, 749 are
    // copied.
    const int width = std::min(pixels->width(), static_cast<int>(std::lround(frame.width * scale)));
    const int height = std::min(pixels->height(), static_cast<int>(std::lround(frame.height * scale)));
    picture->copyPixels(*pixels, platform::Rectangle(0, 0, width, height),
                        platform::Point(std::lround(frame.x * scale), std::lround(frame.y * scale)));
    return picture;
  }
  // Takes window coordinates and scales them to picture pixels: at scale 2, (10, 60) reads pixel
  // (20, 120).
  uint32_t at(const platform::BitmapData& picture, double x, double y) const {
    const double scale = presenter->scale().value;
    return picture.getPixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
  }
};

TEST_F(PublishPictureTest, ThePublishPageOverTheStageShowsThePageEnginesOwnPixels) {
  tarvine::ConfigInfo::instance()->communityPublishUrl = url("/pages/publish.html?scriptId=");
  auto navigator = std::make_shared<platform::ui::StackScreenNavigator>();
  stageRoot->addChild(navigator);
  auto screen = std::make_shared<PublishScreen>();
  Value context = Value::map();
  context.set("scriptId", Value("900000000000000000001"));
  context.set("videoPath", Value("/tmp/film.mp4"));
  context.set("token", Value("tok-7"));
  screen->setContext(context);
  screen->setOwner(navigator);
  showScreen(screen, *navigator);
  // A fatal check, since pixels mean nothing if the page never loaded.
  ASSERT_TRUE(waitForTitle("发布作品"));
  // Let the page engine paint the loaded page.
  script("new Promise(function (done) { requestAnimationFrame(function () { requestAnimationFrame(function () { done('painted'); }); }); })");

  auto picture = screenshot();
  // The page's red band at its top, its blue block at (40, 200) CSS pixels,
  // white elsewhere: what only the page engine draws.
  const pn::Rect frame = page()->frameInWindow();
  // Compares the three colour channels and ignores alpha, allowing a difference of 6 in each.
  // Against 0xFF5F67, 0xFA5F67 passes (5 off) and 0xF85F67 fails (7 off).
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
    return true;
  };
  EXPECT_TRUE(near(at(*picture, frame.x + 10, frame.y + 60), 0xFF5F67)) << std::hex << at(*picture, frame.x + 10, frame.y + 60);
  // Points are offset from the page's frame, so they follow the page wherever the screen places
  // it. This one lies 100 right of and 40 below the block's corner, clear of its blurred edges.
  EXPECT_TRUE(near(at(*picture, frame.x + 140, frame.y + 240), 0x3070D0)) << std::hex << at(*picture, frame.x + 140, frame.y + 240);
  EXPECT_TRUE(near(at(*picture, frame.x + 300, frame.y + 400), 0xFFFFFF));
  std::string why;
  EXPECT_TRUE(platform::matchesReference(*picture, std::string(ANIMORA_SOURCE_DIR) +
                                                       "/bridge/stage/display-tests/reference/publish-page-pixels.png",
                                         std::string(ANIMORA_TEST_OUTPUT_DIR) + "/publish-page-pixels.png", 24, 0.02,
                                         &why))
      << why;
}

}  // namespace
}  // namespace kestrova::app
