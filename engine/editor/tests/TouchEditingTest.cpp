// The touch editing on its own: real touches from the test touch driver go
// through the scene graph to the scene of an editor's new film, and from
// there to a TouchEditing whose host records the gestures it reads (taps,
// drags of the scene or of the selected character, pinches) instead of
// acting on them. The host hands taps back to the touch editing's own tap
// selection, as the editor does.

#include <string>
#include <vector>

#include "engine/editor/TouchEditing.h"
#include "engine/editor/TouchEditingHost.h"
#include "engine/editor/tests/EditorStageFixture.h"
#include "platform/scene/TouchEvent.h"

namespace editortest {

using platform::TouchPhase;
using platform::Value;
using tarvine::Editor;
using tarvine::MxBundle;

// Records each gesture as "name" or "name:alias" (consecutive repeats of a
// change are recorded once).
class RecordingHost : public tarvine::TouchEditingHost {
 public:
  // The editor is held by reference for its scene and camera; selection, state and the two record
  // lists live in this host, so the editor's own selection has no part in the results.
  explicit RecordingHost(tarvine::Editor& editor) : editor_(editor) {}

  std::shared_ptr<tarvine::MxScene> editScene() const override { return editor_.scene(); }
  std::shared_ptr<tarvine::MxCamera> editCamera() const override { return editor_.camera(); }
  std::shared_ptr<tarvine::MxSprite> currentSelection() const override { return selection; }
  void select(const std::shared_ptr<tarvine::MxSprite>& sprite) override { selection = sprite; }
  int selectedState() const override { return state; }
  void setSelectedState(int value) override { state = value; }
  // Both notice routes end in the same list, in the order they arrive. This one takes the type out
  // of the data, the other gets it as an argument and drops its payload, so tests can compare
  // types but not details.
  void dispatchEditorNotify(const Value& data) override { notices.push_back(data.get("type").toString()); }
  void notifyEditor(const char* type, const Value&) override { notices.emplace_back(type); }

  void onBundleRecognized(const platform::TouchRef& t, const std::shared_ptr<MxBundle>& c) override {
    note("tap", c);
    // Recorded first, then handed back: the touch editing's tap selection calls select and
    // setSelectedState on this host, which is how a tap ends up in selection and state. The touch
    // pointer must be set before the first tap.
    touch->onBundleRecognized(t, c);
  }
  void onSceneRecognized(const platform::TouchRef& t) override {
    note("tap");
    touch->onSceneRecognized(t);
  }
  void onBundlePanBegan(const platform::TouchRef&, const std::shared_ptr<MxBundle>& c) override {
    note("panBegan", c);
  }
  void onBundlePanChanged(const platform::TouchRef&, const std::shared_ptr<MxBundle>& c) override {
    note("panChanged", c);
  }
  void onBundlePanEnded(const platform::TouchRef&, const std::shared_ptr<MxBundle>& c) override {
    note("panEnded", c);
  }
  void onBundlePinchBegan(const std::shared_ptr<MxBundle>& c) override { note("pinchBegan", c); }
  void onBundlePinchChanged(const std::shared_ptr<MxBundle>& c, const platform::Point&, double ratio,
                            const platform::Point&) override {
    // A ratio of exactly 1 counts as pinchIn, as does any smaller one.
    note(ratio > 1 ? "pinchOut" : "pinchIn", c);
  }
  void onBundlePinchEnded(const std::shared_ptr<MxBundle>& c) override { note("pinchEnded", c); }
  void onSceneBegan(const platform::TouchRef&) override { note("sceneBegan"); }
  void onSceneChanged(const platform::TouchRef&) override { note("sceneChanged"); }
  void onSceneEnded(const platform::TouchRef&) override { note("sceneEnded"); }
  void onScenePinchBegan() override { note("scenePinchBegan"); }
  void onScenePinchChanged(double ratio, const platform::Point&) override {
    note(ratio > 1 ? "scenePinchOut" : "scenePinchIn");
  }
  void onScenePinchEnded() override { note("scenePinchEnded"); }
  void onCameraMoved() override { note("cameraMoved"); }
  platform::Matrix& getTransformationMatrixToRoot(const platform::DisplayObject*, platform::Matrix& matrix,
                                                  bool) override {
    // The caller's matrix goes back untouched, so no conversion to root coordinates takes place in
    // these tests.
    return matrix;
  }

  void note(const std::string& name, const std::shared_ptr<MxBundle>& c = nullptr) {
    const std::string entry = c ? name + ":" + c->alias().value_or("") : name;
    // Compares with the last entry alone: three panChanged in a row leave one, but the same name
    // after another gesture is recorded again. Tests therefore need not know how many changes a
    // drag produces.
    if (gestures.empty() || gestures.back() != entry) gestures.push_back(entry);
  }

  // Not owned. SetUp fills it in once the touch editing exists, since that one needs the host for
  // its own construction.
  tarvine::TouchEditing* touch = nullptr;
  std::shared_ptr<tarvine::MxSprite> selection;
  int state = Editor::SELECTED_STATE_AUTO;
  std::vector<std::string> gestures;
  std::vector<std::string> notices;

 private:
  tarvine::Editor& editor_;
};

class TouchEditingTest : public EditorStage {
 protected:
  void SetUp() override {
    EditorStage::SetUp();
    ASSERT_TRUE(add(sg::CHARACTER_IDS[0]));
    frames(2);
    character = selectedBundle();
    ASSERT_TRUE(character);
    alias = character->alias().value_or("");
    host = std::make_unique<RecordingHost>(*editor);
    touch = std::make_unique<tarvine::TouchEditing>(*host);
    host->touch = touch.get();
    // The scene's touches go to the touch editing under test, not to the editor's own.
    auto display = editor->scene()->display();
    // Without this the editor's handler would act on the same touches, next to the touch editing
    // under test.
    display->removeEventListener(platform::TouchEvent::TOUCH,
                                 platform::callable_mp(editor.get(), &Editor::onSceneTouch));
    // Serves as the owner object the callable is tied to, and is kept as a member so that it lives
    // as long as touches may arrive. The lambda looks up touch at each call.
    listenerOwner = std::make_shared<platform::EventDispatcher>();
    display->addEventListener(
        platform::TouchEvent::TOUCH,
        platform::callable_fn(listenerOwner.get(), [this](platform::Event& e) { touch->onSceneTouch(e); }));
    driver = std::make_unique<platform::TouchDriver>(sceneGraph->touchDriver());
  }
  void TearDown() override {
    // The driver comes from the scene graph, so it is let go before the base class takes its stage
    // down. The host and the touch editing stay alive until the fixture itself is destroyed.
    driver.reset();
    listenerOwner.reset();
    EditorStage::TearDown();
  }

  // Down at p, moves by each (dx, dy), up where the last move ended.
  void drag(const platform::Point& p, const std::vector<std::pair<double, double>>& moves) {
    // Moves are relative and add up: from (60, 40), the moves (50, 0) and (10, 0) put the finger
    // at (110, 40) and then (120, 40). With no moves the finger lifts where it went down, which
    // makes a tap.
    double x = p.x, y = p.y;
    driver->down(0, x, y);
    platform::RunLoop::main().advance(16);
    for (auto [dx, dy] : moves) {
      x += dx;
      y += dy;
      driver->move(0, x, y);
      platform::RunLoop::main().advance(16);
    }
    driver->up(0, x, y);
    frames(1);
  }
  // Two fingers down at a and b, each move spreads them by d on x, then both lift.
  void pinch(platform::Point a, platform::Point b, const std::vector<double>& spreads) {
    // Both fingers land in one batch, so neither has a step of its own as a single touch.
    driver->batch({{0, TouchPhase::Began, a.x, a.y}, {1, TouchPhase::Began, b.x, b.y}});
    platform::RunLoop::main().advance(16);
    for (double d : spreads) {
      // Each finger moves by d, so the distance grows by 2d a step: fingers 200 apart with spreads
      // 5, 5, 5 go to 210, 220 and 230. A negative d closes them.
      a.x -= d;
      b.x += d;
      driver->batch({{0, TouchPhase::Moved, a.x, a.y}, {1, TouchPhase::Moved, b.x, b.y}});
      platform::RunLoop::main().advance(16);
    }
    // The second finger lifts first, leaving one finger down for a moment. The expected lists also
    // check that this remaining finger adds no tap or drag.
    driver->batch({{1, TouchPhase::Ended, b.x, b.y}});
    driver->batch({{0, TouchPhase::Ended, a.x, a.y}});
    frames(1);
  }
  // Selects the character with a tap and forgets what was recorded.
  void selectByTap() {
    // Call this with nothing selected: a tap on a character that is already selected would
    // unselect it.
    drag(partPoint(*character), {});
    ASSERT_EQ(host->selection, character);
    host->gestures.clear();
    host->notices.clear();
  }
  static platform::Point empty() { return platform::Point(60, 40); }
  std::vector<std::string> with(std::vector<std::string> names) const {
    // Names ending in a colon get the character's alias, matching what note writes; "tap" stays as
    // it is, "tap:" becomes the tap on the character. Names must not be empty, because back()
    // needs a last letter.
    for (auto& n : names)
      if (n.back() == ':') n += alias;
    return names;
  }

  std::shared_ptr<MxBundle> character;
  std::string alias;
  // Declared before touch and so destroyed after it, as the touch editing calls into this host.
  std::unique_ptr<RecordingHost> host;
  std::unique_ptr<tarvine::TouchEditing> touch;
  std::shared_ptr<platform::EventDispatcher> listenerOwner;
  std::unique_ptr<platform::TouchDriver> driver;
};

TEST_F(TouchEditingTest, OneFingerTapsAndDrags) {
  // A tap on the character selects it by touch; a second tap unselects it;
  // a tap on empty ground unselects.
  drag(partPoint(*character), {});
  EXPECT_EQ(host->gestures, with({"tap:"}));
  EXPECT_EQ(host->selection, character);
  EXPECT_EQ(host->state, Editor::SELECTED_STATE_TOUCH);
  drag(partPoint(*character), {});
  EXPECT_EQ(host->selection, nullptr);
  // Selects again, so that the tap on empty ground has something to unselect. The four taps give
  // the four notices below, in turn selected and unselected.
  drag(partPoint(*character), {});
  drag(empty(), {});
  EXPECT_EQ(host->selection, nullptr);
  EXPECT_EQ(host->notices, (std::vector<std::string>{
                               Editor::NOTIFY_TYPE_SELECTED_TOUCH, Editor::NOTIFY_TYPE_UNSELECTED_TOUCH,
                               Editor::NOTIFY_TYPE_SELECTED_TOUCH, Editor::NOTIFY_TYPE_UNSELECTED_TOUCH}));

  struct Case {
    const char* name;
    bool selected;
    bool onCharacter;
    std::vector<std::pair<double, double>> moves;
    std::vector<std::string> gestures;  // "x:" is "x:<the character's alias>"
  };
  // The first case ends 40 off on both axes, about 56.6 in a straight line, and is still a tap:
  // the limit applies to each axis, not to the distance. The next case passes it with 40.1. The
  // dragging cases have a second move so that a change follows the start.
  const std::vector<Case> cases = {
      {"forty pixels on either axis is still a tap", false, false, {{40, 0}, {0, 40}}, {"tap"}},
      {"farther drags the scene",
       false,
       false,
       {{40.1, 0}, {10, 5}},
       {"sceneBegan", "sceneChanged", "sceneEnded"}},
      {"from an unselected character: the scene",
       false,
       true,
       {{50, 0}, {10, 0}},
       {"sceneBegan", "sceneChanged", "sceneEnded"}},
      {"from the selected character: the character",
       true,
       true,
       {{50, 0}, {10, 0}},
       {"panBegan:", "panChanged:", "panEnded:"}},
      {"from empty ground with a selection: the scene",
       true,
       false,
       {{50, 0}, {10, 0}},
       {"sceneBegan", "sceneChanged", "sceneEnded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host is shared by all cases, so each starts from no selection; selectByTap relies on
    // that.
    host->selection = nullptr;
    if (c.selected) selectByTap();
    host->gestures.clear();
    // The host merely records drags and never moves the character, so its part point stays valid
    // from case to case.
    drag(c.onCharacter ? partPoint(*character) : empty(), c.moves);
    EXPECT_EQ(host->gestures, with(c.gestures));
    // Lifting the finger must clear the drag and its target, or the next case would start in the
    // middle of a gesture.
    EXPECT_FALSE(touch->isDraggingTouch());
    EXPECT_EQ(touch->touchTarget(), nullptr);
  }
}

TEST_F(TouchEditingTest, TwoFingersPinch) {
  const platform::Point body = partPoint(*character);
  struct Case {
    const char* name;
    bool selected;
    platform::Point a, b;
    std::vector<double> spreads;
    std::vector<std::string> gestures;
  };
  // Spreads of 0.1 and 0.1 take the fingers from 200 to 200.4 apart, too little to start a pinch,
  // while three steps of 5 or 10 do start one. The last two cases use the same fingers and differ
  // in the selection alone, which decides between camera and character.
  const std::vector<Case> cases = {
      {"fingers that keep their distance: nothing", false, {300, 200}, {500, 200}, {0.1, 0.1}, {}},
      {"spread on empty ground: the camera zooms",
       false,
       {300, 200},
       {500, 200},
       {5, 5, 5},
       {"scenePinchBegan", "scenePinchOut", "scenePinchEnded"}},
      {"closed on empty ground",
       false,
       {300, 200},
       {500, 200},
       {-5, -5, -5},
       {"scenePinchBegan", "scenePinchIn", "scenePinchEnded"}},
      {"a finger on the unselected character: the camera",
       false,
       body,
       {body.x + 100, body.y},
       {10, 10, 10},
       {"scenePinchBegan", "scenePinchOut", "scenePinchEnded"}},
      {"a finger on the selected character: the character",
       true,
       body,
       {body.x + 100, body.y},
       {10, 10, 10},
       {"pinchBegan:", "pinchOut:", "pinchEnded:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->selection = nullptr;
    if (c.selected) selectByTap();
    host->gestures.clear();
    pinch(c.a, c.b, c.spreads);
    EXPECT_EQ(host->gestures, with(c.gestures));
    EXPECT_FALSE(touch->isPinching());
  }
}

}  // namespace editortest
