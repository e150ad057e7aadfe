// The film root (layout of the subtitle, logo and disclaimer, scenes, script
// methods, frame phases) and the subtitle line.

#include <cmath>
#include <memory>
#include <string>

#include "engine/player/Movie.h"
#include "engine/player/MxSubtitle.h"
#include "engine/player/tests/FilmFixture.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/GlowFilter.h"
#include "platform/scene/Texture.h"

using filmtest::FilmTest;
using platform::Value;
using tarvine::Movie;
using tarvine::MxScene;
using tarvine::MxSubtitle;

namespace {

// film(w, h) returns a root already on the stage and laid out. Tests that care about what happens
// on arrival pass false, or make the root by hand, and add its display later.
class MovieTest : public FilmTest {};

// The expected values follow from a base size of 854 x 480 with font size 30. The font scales by
// the smaller of w / 854 and h / 480, while the box is 0.8 of the film's width and 0.17 of its
// height.
TEST_F(MovieTest, SubtitleIsLaidOutFromTheFilmSize) {
  struct Case {
    double w, h, fontSize, boxW, boxH;
  } cases[] = {
      {854, 480, 30, 683.2, 81.6},
      {1708, 480, 30, 1366.4, 81.6},  // the smaller ratio rules
      {427, 240, 15, 341.6, 40.8},
      {854, 960, 30, 683.2, 163.2},
  };
  // For 427 x 240 both ratios are 0.5, giving font 15 and a box of 341.6 x 40.8. For 854 x 960 the
  // ratios are 1 and 2, so the font stays 30 although the box doubles in height.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    auto movie = film(c.w, c.h);
    const auto& sub = movie->subtitle();
    EXPECT_NEAR(sub->fontSize(), c.fontSize, 1e-9);
    EXPECT_NEAR(sub->width(), c.boxW, 1e-9);
    EXPECT_NEAR(sub->height(), c.boxH, 1e-9);
    EXPECT_NEAR(sub->x() + sub->width() * 0.5, c.w * 0.5, 1e-9);   // centred
    EXPECT_NEAR(sub->y() + sub->height() * 0.5, c.h * 0.9, 1e-9);  // its middle at 90 %
  }
  auto movie = film(854, 480);
  // Half of the width left over: (854 - 683.2) / 2 = 85.4. Below, 40.8 is half the box height and
  // 432 is 0.9 x 480.
  EXPECT_NEAR(movie->subtitle()->x(), 85.4, 1e-9);
  EXPECT_NEAR(movie->subtitle()->y() + 40.8, 432, 1e-9);
  // The camera takes the film's size.
  EXPECT_DOUBLE_EQ(movie->camera()->width(), 854);
  EXPECT_DOUBLE_EQ(movie->camera()->center().y, 240);
}

// The logo's scale is a fraction of the film's width divided by the picture's width. With the
// default fraction, 0.133 x 1000 / 100 = 1.33.
TEST_F(MovieTest, LogoIsScaledAndCentredOnItsPoint) {
  auto movie = film(1000, 500, false);
  auto pixels = platform::BitmapData::create(100, 40, true, 0xFF3366AA);
  movie->setLogoTexture(platform::Texture::fromBitmapData(*pixels));
  stage->addChild(movie->display());  // the logo takes its picture on arrival
  movie->updateDisplayList();
  const auto& logo = movie->logo();
  EXPECT_NEAR(logo->scale(), 1.33, 1e-12);
  EXPECT_DOUBLE_EQ(logo->alpha(), 0.5);
  EXPECT_FALSE(logo->enabled());
  // The position is the centre point less half the unscaled picture: 930 - 50 = 880 and 473 - 20 =
  // 453. Scaling about the middle leaves that centre where it is, so the scale does not enter into
  // x and y.
  EXPECT_NEAR(logo->x(), 880, 1e-9);
  EXPECT_NEAR(logo->y(), 453, 1e-9);
  // Scaled about its middle, the logo's centre lands on (930, 0.946 x 500).
  logo->draw(0);
  // (50, 20) is the middle of the 100 x 40 picture in its own coordinates.
  platform::Point c = logo->matrix().transformPoint(platform::Point(50, 20));
  EXPECT_NEAR(c.x, 930, 1e-9);
  EXPECT_NEAR(c.y, 473, 1e-9);

  // Arguments are width fraction, opacity and centre point as fractions of the film. The scale
  // becomes 0.2 x 1000 / 100 = 2 and the centre (500, 250), with no further updateDisplayList()
  // call.
  movie->setLogoVariables(0.2, 0.8, 0.5, 0.5);
  EXPECT_NEAR(logo->scale(), 2, 1e-12);
  EXPECT_DOUBLE_EQ(logo->alpha(), 0.8);
  logo->draw(0);
  c = logo->matrix().transformPoint(platform::Point(50, 20));
  EXPECT_NEAR(c.x, 500, 1e-9);
  EXPECT_NEAR(c.y, 250, 1e-9);
}

// Both cases must leave the logo at its defaults of scale 1 and no offset, instead of applying the
// layout checked in the test above.
TEST_F(MovieTest, HiddenOrPicturelessLogoIsLeftAlone) {
  auto hidden = make<Movie>(nullptr);
  // Set before the display reaches the stage, so the logo is already meant to be hidden when it
  // arrives there.
  hidden->setLogoVisible(false);
  auto pixels = platform::BitmapData::create(100, 40, true, 0xFF3366AA);
  hidden->setLogoTexture(platform::Texture::fromBitmapData(*pixels));
  stage->addChild(hidden->display());
  hidden->setWidth(1000);
  hidden->setHeight(500);
  hidden->updateDisplayList();
  EXPECT_FALSE(hidden->logo()->visible());
  EXPECT_DOUBLE_EQ(hidden->logo()->scale(), 1);
  EXPECT_DOUBLE_EQ(hidden->logo()->alpha(), 1);
  EXPECT_DOUBLE_EQ(hidden->logo()->x(), 0);

  // Without a picture the logo has no width: no scale from a division by 0.
  auto bare = film(1000, 500);
  EXPECT_DOUBLE_EQ(bare->logo()->scale(), 1);
  EXPECT_TRUE(std::isfinite(bare->logo()->x()));
}

// A scene becomes a member when it is switched to, not when it is made, and a newly entered one
// goes to the front. Switching to s1 and then s2 therefore gives s2, s1, subtitle, logo.
TEST_F(MovieTest, MembersAreScenesThenSubtitleLogoAndDisclaimer) {
  auto movie = film(854, 480, false);
  EXPECT_EQ(movie->length(), 0);  // nothing before it reaches the stage
  stage->addChild(movie->display());
  ASSERT_EQ(movie->length(), 2);
  EXPECT_EQ(movie->members[0], movie->subtitle());
  EXPECT_EQ(movie->members[1], movie->logo());

  auto s1 = movie->addScene("s1");
  EXPECT_EQ(movie->scene(), nullptr);  // made, not current
  EXPECT_EQ(movie->length(), 2);
  movie->switchScene(s1);
  auto s2 = movie->defaultScene(0x102030);
  movie->switchScene(s2);
  movie->showDisclaimer("仅供演示", 12, 0xCCCCCC, 0.55, 0.92);
  // The repeated call must not add a second line: the five members are two scenes, subtitle, logo
  // and one disclaimer.
  movie->showDisclaimer("仅供演示", 12, 0xCCCCCC, 0.55, 0.92);
  ASSERT_EQ(movie->length(), 5);
  EXPECT_EQ(movie->members[0], s2);
  EXPECT_EQ(movie->members[1], s1);
  EXPECT_EQ(movie->members[4], movie->disclaimer());
  movie->zSort();  // does nothing: the display order stays the member order
  for (int i = 0; i < movie->length(); ++i)
    EXPECT_EQ(movie->getChildIndex(movie->members[i]->asSprite()), i) << i;
}

// Leaving a scene clears its exists() flag but keeps it as a member, so coming back needs no new
// scene.
TEST_F(MovieTest, SwitchingScenesHidesTheOldOneAndKeepsIt) {
  auto movie = film(854, 480);
  auto s1 = movie->addScene("s1");
  auto s2 = movie->addScene("s2");
  // The first switch goes through the registered script method, the later ones call the C++ method
  // directly; both must act on the same current scene.
  Value entry = movie->getInterface("switchScene");
  entry.get("func").call({Value(s1)});
  EXPECT_EQ(movie->scene(), s1);
  EXPECT_TRUE(s1->exists());
  movie->updateDisplayList();
  EXPECT_DOUBLE_EQ(s1->width(), 854);  // the current scene takes the film's size
  EXPECT_DOUBLE_EQ(s1->height(), 480);

  movie->switchScene(s1);  // to the current scene: nothing changes
  EXPECT_TRUE(s1->exists());
  // Subtitle, logo and s1. s2 has been made but not yet entered, so it does not count.
  EXPECT_EQ(movie->length(), 3);

  movie->switchScene(s2);
  EXPECT_EQ(movie->scene(), s2);
  EXPECT_FALSE(s1->exists());
  EXPECT_TRUE(s2->exists());
  movie->switchScene(s1);  // back again: a member already, it keeps its place
  EXPECT_TRUE(s1->exists());
  EXPECT_FALSE(s2->exists());
  EXPECT_EQ(movie->members[0], s2);
  EXPECT_EQ(movie->members[1], s1);
  // A null scene is ignored and the current one stays.
  movie->switchScene(nullptr);
  EXPECT_EQ(movie->scene(), s1);
}

// Entering a step again runs its addScene again. The alias is looked up in the film's context, and
// a scene found there is cleared and given the new colour and id instead of being made anew.
TEST_F(MovieTest, AddSceneReusesTheSceneItsAliasNames) {
  auto movie = film(854, 480);
  // With the alias alone, the colour falls back to 0xEAEDF1 and the id stays absent.
  Value made = call(*movie, "addScene", {Value("s1")});
  auto s1 = made.as<MxScene>();
  ASSERT_TRUE(s1);
  EXPECT_EQ(s1->alias(), tarvine::Text("s1"));
  EXPECT_EQ(s1->backgroundColor(), 0xEAEDF1u);
  EXPECT_EQ(s1->id(), std::nullopt);
  EXPECT_EQ(movie->scene(), nullptr);

  // The statement runner names it in the film's context; the step is entered again.
  Value scope = movie->context();
  // addScene does not register its result, so the test does it here; the second call could not
  // find s1 otherwise. The local scope value shares the film's map, which is why the film sees the
  // entry.
  scope.set("s1", made);
  movie->switchScene(s1);
  auto member = make<tarvine::MxSprite>();
  s1->addChild(member);
  s1->setX(12);
  s1->setY(-7);
  // The id is passed as text because its 21 digits are more than a double can hold exactly.
  Value again = call(*movie, "addScene", {Value("s1"), Value(0x223344), Value("900000000000000000042")});
  EXPECT_EQ(again.as<MxScene>(), s1);
  EXPECT_DOUBLE_EQ(s1->x(), 0);
  EXPECT_DOUBLE_EQ(s1->y(), 0);
  // Reuse empties the scene: the sprite added above no longer exists, and the offset (12, -7) is
  // back to 0.
  EXPECT_FALSE(member->exists());
  EXPECT_EQ(s1->backgroundColor(), 0x223344u);
  EXPECT_EQ(s1->id(), tarvine::Text("900000000000000000042"));
  EXPECT_EQ(movie->scene(), s1);  // still current, through switchScene only

  // A context entry that is not a scene is no scene to reuse.
  scope.set("s3", Value("text"));
  auto s3 = movie->addScene("s3");
  ASSERT_TRUE(s3);
  EXPECT_EQ(s3->alias(), tarvine::Text("s3"));
  // The context and the scene refer to each other; the player's clear parts them.
  scope.set("s1", Value(nullptr));
}

// Methods that return a new object are registered as "register.add", the others here as
// "register.play".
TEST_F(MovieTest, ScriptMethodsAndStepOver) {
  auto movie = film(854, 480);
  struct Entry {
    const char* name;
    const char* type;
  } entries[] = {{"addScene", "register.add"},
                 {"defaultScene", "register.add"},
                 {"switchScene", "register.play"},
                 {"finality", "register.play"},
                 {"stepOver", "register.play"}};
  for (const Entry& e : entries) {
    Value entry = movie->getInterface(e.name);
    ASSERT_FALSE(entry.isNullish()) << e.name;
    EXPECT_EQ(entry.get("type").toString(), e.type) << e.name;
  }
  // "play" belongs to the subtitle line, not to the film root.
  EXPECT_TRUE(movie->getInterface("play").isNullish());

  // Held by shared pointer so that the listener, stored in the film, and the test count in the
  // same place.
  auto count = std::make_shared<int>(0);
  movie->addEvent(Movie::EVENT_TYPE_STEP_OVER, Value::function([count](const platform::ValueList&) {
                    ++*count;
                    return Value();
                  }));
  call(*movie, "stepOver");
  EXPECT_EQ(*count, 1);
  call(*movie, "finality");  // does nothing
  auto scene = call(*movie, "defaultScene", {Value(0x00FF00)}).as<MxScene>();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->backgroundColor(), 0x00FF00u);
  EXPECT_EQ(movie->scene(), nullptr);
}

// The font size is multiplied by the film's scale and the line is scaled by its inverse: 12 x 2 =
// 24 at scale 0.5, which is 12 again in the film's own units.
TEST_F(MovieTest, DisclaimerKeepsItsPixelSizeOnAScaledFilm) {
  auto movie = film(854, 480);
  movie->setScale(2);
  movie->showDisclaimer("本片内容仅供娱乐", 12, 0xFF0000, 0.55, 0.92);
  const auto& line = movie->disclaimer();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text(), "本片内容仅供娱乐");
  EXPECT_EQ(line->color(), 0xFF0000u);
  EXPECT_DOUBLE_EQ(line->originalFontSize(), 12);
  EXPECT_DOUBLE_EQ(line->fontSize(), 24);
  EXPECT_DOUBLE_EQ(line->scale(), 0.5);
  // The width follows the same rule: 854 x 2 = 1708, which at scale 0.5 spans the film's 854.
  EXPECT_NEAR(line->width(), 1708, 1e-9);
  EXPECT_NEAR(line->height(), 44, 1e-9);
  // Centred on 0.55 of the film's width: 469.7 less half the scaled width, 427, gives 42.7.
  EXPECT_NEAR(line->x(), 854 * 0.55 - 0.5 * 0.5 * 854 * 2, 1e-9);
  EXPECT_NEAR(line->y(), 480 * 0.92 - 0.5 * 0.5 * 32, 1e-9);
}

TEST_F(MovieTest, PhasesDriveTheCameraAndIsPlayingAsksItFirst) {
  auto movie = film(854, 480);
  auto scene = movie->addScene("s1");
  movie->switchScene(scene);
  const auto& camera = movie->camera();
  EXPECT_FALSE(movie->isPlaying());
  camera->moveTo(0.5, 0, 0, 0.5);  // a timed move of half a second
  EXPECT_TRUE(movie->isPlaying());
  // Read after moveTo() and before the first frame, so the last comparison shows that the frame
  // phases moved the camera.
  double start = camera->x();
  int frames = 0;
  // The cap of 200 frames makes a move that never ends fail the test instead of hanging it.
  while (movie->isPlaying() && frames < 200) {
    movie->preUpdate(1.0 / 24);
    movie->update(1.0 / 24);
    movie->postUpdate(1.0 / 24);
    movie->draw(1.0 / 24);
    ++frames;
  }
  EXPECT_FALSE(movie->isPlaying());
  EXPECT_NEAR(frames, 12, 1);  // 0.5 s at 24 frames a second
  EXPECT_NE(camera->x(), start);

  // reset: the scene's and the camera's, not the group's own.
  auto member = make<tarvine::MxSprite>();
  movie->addChild(member);
  // The selection is state of the group itself, so it shows that reset() leaves the group's own
  // state alone.
  movie->setSelected(member);
  movie->reset();
  EXPECT_DOUBLE_EQ(camera->x(), 0);
  EXPECT_EQ(movie->selected(), member);
}

// Covers the line by itself, without a film root: its defaults, its two script methods, resizing,
// reset and the shared instance.
TEST_F(MovieTest, SubtitleLine) {
  auto line = make<MxSubtitle>();
  EXPECT_EQ(line->fontName(), "simhei");
  EXPECT_DOUBLE_EQ(line->fontSize(), 30);
  EXPECT_DOUBLE_EQ(line->originalFontSize(), 30);
  EXPECT_EQ(line->color(), 0xFFFFFFu);
  EXPECT_FALSE(line->bold());
  EXPECT_EQ(line->hAlign(), "center");
  EXPECT_EQ(line->text(), "");
  EXPECT_FALSE(line->enabled());
  // filter() gives the base type; the cast also checks that the filter really is a glow, here an
  // opaque black one around white text.
  auto glow = std::dynamic_pointer_cast<platform::GlowFilter>(line->display()->filter());
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color(), 0x000000u);
  EXPECT_DOUBLE_EQ(glow->alpha(), 1.0);

  for (const char* name : {"play", "setting"})
    EXPECT_EQ(line->getInterface(name).get("type").toString(), "register.play") << name;
  call(*line, "play", {Value("你好，世界")});
  EXPECT_EQ(line->text(), "你好，世界");
  // "setting" statements change nothing.
  call(*line, "setting", {Value("Arial"), Value(50), Value(0x00FF00), Value(300)});
  EXPECT_EQ(line->fontName(), "simhei");
  EXPECT_DOUBLE_EQ(line->fontSize(), 30);
  EXPECT_EQ(line->color(), 0xFFFFFFu);
  EXPECT_EQ(line->text(), "你好，世界");
  call(*line, "play", {Value("")});
  EXPECT_EQ(line->text(), "");
  // The text was just emptied, so it is filled again to give reset() something to clear.
  call(*line, "play", {Value("again")});
  line->resize(200, 60);
  EXPECT_DOUBLE_EQ(line->width(), 200);
  EXPECT_DOUBLE_EQ(line->height(), 60);
  line->reset();
  EXPECT_EQ(line->text(), "");

  auto sized = make<MxSubtitle>("simhei", 12.0, 0x123456u, true);
  EXPECT_DOUBLE_EQ(sized->originalFontSize(), 12);
  EXPECT_TRUE(sized->bold());
  EXPECT_EQ(MxSubtitle::instance(), MxSubtitle::instance());
  EXPECT_NE(film(854, 480)->subtitle(), MxSubtitle::instance());  // each film root has its own
}

}  // namespace
