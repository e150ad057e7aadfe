// The editing controller's set-up, notify dispatch and selection tools on
// the stand-in's sample materials.

#include <gtest/gtest.h>

#include <functional>

#include "EditorScreens.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxScene.h"
#include "engine/widgets/ProgressEvent.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TouchDriver.h"
#include "platform/tween/Juggler.h"

namespace {

using kestrova::app::EditorPortraitAction;
using platform::Value;

// Drives the editing controller by dispatching events on it and on the layout, then reads what the
// widgets, the camera and the selected object show. A test launches the app and opens the editor
// first; listenOnLayout needs that open layout and records only what is sent after it.
// addCharacter goes through the real loading path, so it advances time until the character is
// selected, while notify hands the controller one message whose map names the action in "type".
// Answers to the store controller gather in `sent`, in order of arrival.
class EditorToolsTest : public edittest::EditorScreens {
 protected:
  // Records the events the controller sends to the store controller.
  void listenOnLayout() {
    owner = std::make_shared<platform::EventDispatcher>();
    // All four types share one handler, so `sent` keeps their order relative to each other and
    // tests can rely on its front and back. An event of another type is not recorded.
    for (const char* type : {EditorPortraitAction::EVENT_SCENE_BACKGROUND_CHANGED, EditorPortraitAction::EVENT_FRESH_TOOL_BAR,
                             EditorPortraitAction::EVENT_HIDE_RECORD_PANEL, "requestMaterialHandler"})
      layout()->addEventListener(type, platform::callable_fn<void(platform::Event&)>(owner.get(), [this](platform::Event& e) {
                                   sent.push_back({e.type(), e.data()});
                                 }));
  }
  void notify(const Value& data) { editor()->dispatchEventWith("notify", false, data); }
  // Drops the data but keeps order and repeats, so a whole sequence can be compared in one
  // expectation.
  std::vector<std::string> sentTypes() const {
    std::vector<std::string> types;
    for (const auto& [type, data] : sent) types.push_back(type);
    return types;
  }
  // A character of the samples added to the open step; waits until it is selected.
  std::shared_ptr<tarvine::MxBundle> addCharacter(const char* id) {
    layout()->dispatchEventWith("addMaterial", false, Value::map({{"key", Value(id)}}));
    // Both conditions are needed: no load may be pending before the request is taken up, and
    // something may be selected while a load still runs. A timeout is not reported here, so
    // callers must check the returned pointer.
    advanceUntil([&] { return editor()->pendingMaterialLoads() == 0 && editor()->selected(); }, 20000);
    advance(20);
    // Gives null when nothing is selected or when the selected object is not an MxBundle.
    return std::dynamic_pointer_cast<tarvine::MxBundle>(editor()->selected());
  }

  std::shared_ptr<platform::EventDispatcher> owner;
  // Event type and data in order of arrival; tests clear it right before the action whose events
  // they judge.
  std::vector<std::pair<std::string, Value>> sent;
};

TEST_F(EditorToolsTest, NotifiesMoveTheTimelineAndReachTheStoreController) {
  launchEditor();
  openEditor(true);
  listenOnLayout();
  auto bar = at<kestrova::app::TimelineEditorBar>("timeline");
  // Read before the append, so the test holds for whatever number of steps the sample has.
  const double maximum = bar->maximum();
  notify(Value::map({{"type", Value("step.append")}}));
  EXPECT_EQ(bar->maximum(), maximum + 1);
  notify(Value::map({{"type", Value("step.go.snapshot")}, {"index", Value(3)}}));
  EXPECT_EQ(bar->value(), 3);
  // The flag goes in as the number 1 and must come out as a boolean. Truthiness is checked
  // separately, because a boolean false would pass the kind check alone.
  notify(Value::map({{"type", Value("notify.step.scene.background.changed")}, {"changed", Value(1)}}));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().first, "setsceneBackGroundChanged");
  EXPECT_TRUE(sent.back().second.isBool());
  EXPECT_TRUE(sent.back().second.truthy());
  // The editor's own material request: type 23 as a number, through the screen.
  notify(Value::map({{"type", Value("notify.materia.request")}, {"data", Value::map({{"alias", Value("S9")}})}}));
  EXPECT_EQ(sent.back().first, "requestMaterialHandler");
  // The kind is compared as well as the number, so the text "23" cannot pass by being converted.
  EXPECT_EQ(sent.back().second.get("type").kind(), Value(23).kind());
  EXPECT_EQ(sent.back().second.get("type").toNumber(), 23);
  EXPECT_EQ(screen()->saveProperty().get("alias").toString(), "S9");
  // An unknown notify changes nothing.
  const size_t before = sent.size();
  notify(Value::map({{"type", Value("something.else")}}));
  EXPECT_EQ(sent.size(), before);
}

// One character goes through the whole sequence of selection, depth, facing, deletion and
// unselection. Each part starts from the state the one before it left, so the order matters.
TEST_F(EditorToolsTest, ASelectedCharacterBringsTheToolsAndTheDepthSliderWithTheCamerasLimits) {
  launchEditor();
  openEditor(false);
  listenOnLayout();
  auto character = addCharacter(samplegen::CHARACTER_IDS[0]);
  ASSERT_TRUE(character);
  auto group = at<tarvine::VGroup>("transformGroup");
  auto slide = at<tarvine::VSlide>("bundleZChangeSlide");
  auto film = editor();
  ASSERT_TRUE(group->exists());
  ASSERT_TRUE(slide->exists());
  advance(400);  // both have slid in
  // The column rests against the right edge and is centred vertically: in a film 1000 wide, a
  // column 80 wide stops at x 920. The depth slider rests at the left edge.
  EXPECT_DOUBLE_EQ(group->x(), film->width() - group->width());
  EXPECT_DOUBLE_EQ(group->y(), (film->height() - group->height()) * 0.5);
  EXPECT_DOUBLE_EQ(slide->x(), 0);
  auto camera = tarvine::MxCamera::instance();
  // With a focal length of 800 and the camera at z 200, the lowest depth is 800 - 200 + 1 = 601.
  EXPECT_EQ(slide->minimum(), camera->focal() - camera->z() + 1);
  const double sceneZ = film->scene()->z();
  // The scene's own depth is the upper limit unless it is NO_VALUE. Then five focal lengths beyond
  // the camera are used: 200 + 5 * 800 = 4200 with the numbers above.
  EXPECT_EQ(slide->maximum(), sceneZ != tarvine::Editor::NO_VALUE ? sceneZ : camera->z() + 5 * camera->focal());
  // A character outside the limits is shown at the nearer end of the slider, not at its real
  // depth.
  EXPECT_EQ(slide->value(), std::clamp(character->z(), slide->minimum(), slide->maximum()));
  EXPECT_TRUE(at<tarvine::Button>("confirmBtn")->enabled());
  EXPECT_TRUE(at<kestrova::app::TimelineEditorBar>("timeline")->changed());

  // A second selection while the column shows moves nothing in or out.
  notify(Value::map({{"type", Value("selected.auto")}, {"object", Value(std::static_pointer_cast<tarvine::MxSprite>(character))}}));
  // Checked before any time passes: a column that started to slide again would have a tween here
  // even though its x had not changed yet.
  EXPECT_FALSE(platform::Juggler::main().containsTweens(group.get()));
  EXPECT_DOUBLE_EQ(group->x(), film->width() - group->width());

  // The depth slider moves the character and records the depth when let go.
  tarvine::ProgressEvent moved(tarvine::ProgressEvent::PROGRESS, false, slide->minimum() + 3, slide->maximum());
  slide->dispatchEvent(moved);
  EXPECT_EQ(character->z(), slide->minimum() + 3);

  // The tools act on it: the facing turns, then the character leaves the step.
  const double facing = character->f();
  tap("facingBtn");
  EXPECT_NE(character->f(), facing);
  tap("deleteBtn");
  EXPECT_FALSE(character->exists());
  EXPECT_FALSE(film->selected());

  // Without a selection both go at once.
  notify(Value::map({{"type", Value("unselected.auto")}}));
  // No time is advanced after the notify, so a column or slider that first slid out would still
  // exist and fail here.
  EXPECT_FALSE(group->exists());
  EXPECT_FALSE(slide->exists());
  EXPECT_EQ(sent.back().first, "requestMaterialHandler");
  EXPECT_EQ(sent.back().second.get("type").toString(), "20");
}

TEST_F(EditorToolsTest, AnObjectWhoseAliasIsItsIdGetsNoToolColumn) {
  launchEditor();
  openEditor(false);
  auto character = addCharacter(samplegen::CHARACTER_IDS[0]);
  ASSERT_TRUE(character);
  auto group = at<tarvine::VGroup>("transformGroup");
  auto slide = at<tarvine::VSlide>("bundleZChangeSlide");
  advance(400);
  // The limits of the first, ordinary selection, kept to show that the second one leaves the
  // slider as it was.
  const double min = slide->minimum(), max = slide->maximum();
  // The column is already showing when the alias becomes equal to the id. Selecting the character
  // again must therefore remove the column, not merely fail to bring it in.
  character->setAlias(character->id());
  notify(Value::map({{"type", Value("selected.auto")}, {"object", Value(std::static_pointer_cast<tarvine::MxSprite>(character))}}));
  EXPECT_FALSE(group->exists());
  EXPECT_TRUE(slide->exists());
  EXPECT_EQ(slide->minimum(), min);
  EXPECT_EQ(slide->maximum(), max);
}

TEST_F(EditorToolsTest, ToolsDoNothingWithoutASelectionOrOnTheScene) {
  launchEditor();
  openEditor(false);
  auto film = editor();
  auto scene = film->scene();
  ASSERT_TRUE(scene);
  const double z = tarvine::MxCamera::instance()->z();
  // Set directly on the film, without a notify, so only the buttons' own checks stand between the
  // taps and the missing object.
  film->setSelected(nullptr);
  for (const char* button : {"facingBtn", "resnapshotBtn", "deleteBtn"}) tap(button);
  // Not one of the three taps may mark the film as changed.
  EXPECT_FALSE(film->isChanged());
  // The scene (alias "S...") selected: no tool acts on it.
  film->setSelected(scene);
  tap("facingBtn");
  tap("deleteBtn");
  EXPECT_TRUE(scene->exists());
  EXPECT_EQ(tarvine::MxCamera::instance()->z(), z);
}

TEST_F(EditorToolsTest, ANewCloneShowsItsFacingArrowSlidingAndFading) {
  launchEditor();
  openEditor(false);
  auto character = addCharacter(samplegen::CHARACTER_IDS[0]);
  ASSERT_TRUE(character);
  auto arrow = at<tarvine::ImageView>("direction");
  struct Row {
    double facing;
    const char* texture;
    double direction;
  };
  // Facing 90 must give the left arrow moving towards smaller x, and 180 the right arrow moving
  // towards larger x. The second row reuses the arrow that the first left faded out.
  for (const Row& row : {Row{90, "direction_left", -1}, Row{180, "direction_right", 1}}) {
    SCOPED_TRACE(row.texture);
    character->setF(row.facing);
    notify(Value::map({{"type", Value("notify.clone.selected")}, {"object", Value(character)}}));
    // Right after the notify the arrow must not yet be fully shown with its new texture; it is
    // enough that one of the three conditions is missing.
    EXPECT_FALSE(arrow->exists() && arrow->alpha() == 1 && arrow->textureName() == row.texture);
    advance(5);
    ASSERT_TRUE(arrow->exists());
    EXPECT_EQ(arrow->textureName(), row.texture);
    // Start position and width are both sampled before the slide is played. For a width of 200 and
    // facing 90, the arrow must end near x0 - 200, give or take 20.
    const double x0 = arrow->x();
    const double w = character->display()->width();
    advance(1600);
    // One character width (the pose, and so the width, moves while it plays).
    EXPECT_NEAR(arrow->x(), x0 + row.direction * w, 0.1 * w);
    // Exactly zero, so the 1600 ms above must outlast the fade.
    EXPECT_EQ(arrow->alpha(), 0);
  }
}

TEST_F(EditorToolsTest, ATapOnTheShownSubtitleFieldKeepsTheSelectionAndElsewhereOpensTheCharacters) {
  launchEditor();
  openEditor(false);
  auto character = addCharacter(samplegen::CHARACTER_IDS[0]);
  ASSERT_TRUE(character);
  listenOnLayout();
  auto input = at<tarvine::TextInput>("inputText");
  input->setExists(true);
  layout()->invalidate();  // laid out as whoever shows the field does
  advance(50);
  // Builds a touch at a global position and passes it as the notify's data. No finger is
  // simulated, so the controller alone decides what lies under the point.
  auto touchAt = [&](double x, double y) {
    auto touch = std::make_shared<platform::Touch>(1);
    touch->setPosition(x, y);
    notify(Value::map({{"type", Value("unselected.touch")}, {"touch", Value(touch)}}));
  };
  // The middle of the field, converted because the touch position is global while the field's size
  // is in its own coordinates.
  platform::Point field = input->localToGlobal({input->width() / 2, input->height() / 2});
  // Forgets whatever showing the field may have sent, so that the empty list expected below
  // concerns the touch alone.
  sent.clear();
  touchAt(field.x, field.y);
  EXPECT_EQ(sentTypes(), std::vector<std::string>{}) << input->width() << "x" << input->height() << " at " << field.x << "," << field.y;
  EXPECT_TRUE(at<tarvine::VGroup>("transformGroup")->exists());
  // Empty scene: the character list is asked for and the tools go.
  platform::Point scene = editor()->localToGlobal({10, 10});
  touchAt(scene.x, scene.y);
  ASSERT_FALSE(sent.empty());
  // The material request must come first; further events may follow it.
  EXPECT_EQ(sent.front().first, "requestMaterialHandler");
  EXPECT_EQ(sent.front().second.get("type").toString(), "20");
  EXPECT_FALSE(at<tarvine::VGroup>("transformGroup")->exists());
}

// What the tools cannot act on ends quietly, as the other guards do: a
// touch selection reported without its object places no tools, and the
// facing button, tapped with a finger while a prop (no character) is
// selected, turns nothing.
TEST_F(EditorToolsTest, ASelectionWithoutObjectAndFacingANonCharacterEndQuietly) {
  launchEditor();
  openEditor(false);
  listenOnLayout();
  auto film = editor();
  auto group = at<tarvine::VGroup>("transformGroup");
  auto prop = tarvine::MxBasic::create<tarvine::MxSprite>();
  prop->setId(tarvine::Text("P0001"));
  // The alias must differ from the id, since an object whose alias equals its id gets no tool
  // column and the facing button would not be there to tap.
  prop->setAlias(tarvine::Text("P1"));
  struct Row {
    const char* name;
    std::function<void()> act;
  };
  const Row rows[] = {
      {"selected.touch without an object",
       [&] {
         film->setSelected(nullptr);
         notify(Value::map({{"type", Value("selected.touch")}}));
         EXPECT_FALSE(group->exists());
       }},
      {"facing tapped on a prop",
       [&] {
         film->setSelected(prop);
         notify(Value::map({{"type", Value("selected.auto")}, {"object", Value(std::static_pointer_cast<tarvine::MxSprite>(prop))}}));
         advance(400);  // the tool column has slid in
         ASSERT_TRUE(group->exists());
         auto button = at<tarvine::ViewControl>("facingBtn");
         platform::Point centre = button->localToGlobal({button->width() / 2, button->height() / 2});
         int taps = 0;
         auto counter = std::make_shared<platform::EventDispatcher>();
         // Counts the taps that arrive. Without this, a finger that missed the button would also
         // turn nothing and the row would pass without testing anything.
         button->addEventListener("tap", platform::callable_fn<void(platform::Event&)>(counter.get(), [&taps](platform::Event&) {
                                    ++taps;
                                  }));
         platform::TouchDriver finger(*app->sceneGraph()->stage());
         finger.tap(centre.x, centre.y);
         advance(50);
         EXPECT_EQ(taps, 1) << "the finger reached the facing button";
         EXPECT_EQ(film->selected(), prop);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sent.clear();
    EXPECT_NO_THROW(row.act());
    // Neither row may fall back to asking for the material list, as an unselection does.
    for (const auto& type : sentTypes()) EXPECT_NE(type, "requestMaterialHandler");
  }
}

}  // namespace
