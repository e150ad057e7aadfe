/*
 * Keeps the editor's tools in step with the film. Notifies from the player enter through
 * onNotify(), which moves the timeline, shows or hides the tools around the selection, opens a
 * store or refreshes the buttons; the tool buttons work the other way and change the selected
 * object or, for depth, the scene. The views and the player belong to the controller a_, and much
 * of the work goes through its methods so that selection and button state change in one place.
 * Store requests leave through the screen, which keeps their properties for the pick that follows.
 */
#include "app/editing/EditorSelectionTools.h"

#include <stdexcept>

#include "app/editing/EditorPortraitAction.h"
#include "app/editing/EditorScreen.h"
#include "app/editing/FacingArrow.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/MxSprite.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/tween/Juggler.h"
#include "platform/tween/Transitions.h"

namespace kestrova::app {

namespace {
using platform::Value;
using tarvine::Editor;
constexpr const char* kEaseInOut = "easeInOut";

// A null text becomes "null", so two null texts compare equal and a null alias is still a
// non-empty string to callers.
std::string textOf(const tarvine::Text& t) { return t ? *t : std::string("null"); }

// An injected view the handler needs; a layout without it is an error of the handler.
template <class T>
T& need(const std::shared_ptr<T>& view, const char* alias) {
  if (!view) throw std::logic_error(std::string("TypeError: the layout has no view \"") + alias + "\"");
  return *view;
}
}  // namespace

void EditorSelectionTools::showDuration() {
  if (a_.durationText && a_.player)
    a_.durationText->setText(a_.player->formatCurrentTime() + "/" + a_.player->formatTotalTime());
}

void EditorSelectionTools::onLoadComplete() {
  auto& p = *a_.player;
  a_.sceneBackGroundChanged = false;
  a_.sendOnRoot(EditorPortraitAction::EVENT_SCENE_BACKGROUND_CHANGED, Value(false));
  if (a_.timeline) {
    a_.timeline->setMinimum(0);
    // Steps count from 0, so a film of 12 steps gives a range of 0 to 11. The range is set before
    // the value so that the value is applied to the new film's range.
    a_.timeline->setMaximum(p.stepTotal() - 1);
    a_.timeline->setValue(0);
  }
  showDuration();
  p.setSelected(nullptr);
  a_.bundleUnseleted(false);
  p.setLogoVariables(0.133, 0.5, 0.93, 0.946);
  a_.freshEditorState();
  tarvine::Loading::cancel();
  p.gotoStep(0);
  a_.logger.info("film opened", textOf(p.scriptId()), "steps", p.stepTotal());
}

void EditorSelectionTools::onNotify(const Value& data) {
  const std::string type = data.get("type").toString();
  // Gives null when the notify carries no sprite; bundleSeleted() returns early on that.
  auto object = [&data] { return data.get("object").as<tarvine::MxSprite>(); };
  if (type == tarvine::Player::NOTIFY_TYPE_PLAY_RUNNING) {
    showDuration();
  } else if (type == Editor::NOTIFY_TYPE_SELECTED_TOUCH) {
    a_.openActionStore();
    a_.bundleSeleted(object(), true);
  } else if (type == Editor::NOTIFY_TYPE_SELECTED_AUTO) {
    a_.bundleSeleted(object(), false);
    a_.freshEditorState();
  } else if (type == Editor::NOTIFY_TYPE_UNSELECTED_AUTO) {
    a_.bundleUnseleted(false);
    a_.freshEditorState();
    if (a_.player && a_.player->touchable()) a_.openContentStore();
  } else if (type == Editor::NOTIFY_TYPE_UNSELECTED_TOUCH) {
    onUnselectedTouch(data);
  } else if (type == tarvine::Player::NOTIFY_TYPE_STEP_SELECTED) {
    showDuration();
    if (a_.timeline) a_.timeline->setValue(data.get("index").toNumber());
    a_.freshEditorState();
  } else if (type == "step.go.snapshot") {
    if (a_.timeline) a_.timeline->setValue(data.get("index").toNumber());
  } else if (type == Editor::NOTIFY_TYPE_STEP_APPEND) {
    // Keeps the last index equal to the step count less one: with 12 steps the maximum is 11, and
    // an appended step makes it 12.
    if (a_.timeline) a_.timeline->setMaximum(a_.timeline->maximum() + 1);
  } else if (type == Editor::NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED) {
    a_.sceneBackGroundChanged = data.get("changed").truthy();
    a_.sendOnRoot(EditorPortraitAction::EVENT_SCENE_BACKGROUND_CHANGED, Value(a_.sceneBackGroundChanged));
  } else if (type == "notify.materia.request") {
    Value request = data.get("data");
    if (!request.isMap()) return;
    request.set("type", Value(23));
    if (auto screen = a_.external()) screen->requestMaterialHandler(request);
  } else if (type == Editor::NOTIFY_TYPE_CLONE_SELECTED) {
    auto character = data.get("object").as<tarvine::MxBundle>();
    if (!character) return;
    // Held weakly during the delay, so a character removed in the meantime is not kept alive and
    // gets no arrow.
    std::weak_ptr<tarvine::MxBundle> held = character;
    platform::RunLoop::main().setTimeout(kArrowDelayMs, platform::callable_fn<void()>(&a_, [this, held] {
                                           if (auto c = held.lock()) showFacingArrow(c);
                                         }));
  }
}

void EditorSelectionTools::onUnselectedTouch(const Value& data) {
  auto touch = data.get("touch").as<platform::Touch>();
  if (touch) EditorPortraitAction::HELPER_POINT = platform::Point(touch->globalX(), touch->globalY());
  if (a_.inputText && a_.inputText->exists() && a_.inputText->stage()) {
    // The field's own box: its text lies on the runtime's display list.
    const platform::Point local = a_.inputText->globalToLocal(EditorPortraitAction::HELPER_POINT);
    // The box includes its left and top edges but not the right and bottom ones: in a field 200
    // wide, x = 0 is inside and x = 200 is outside. A touch inside returns before anything is
    // deselected, so the object stays selected while its text is edited.
    if (local.x >= 0 && local.y >= 0 && local.x < a_.inputText->width() && local.y < a_.inputText->height()) {
      if (platform::Capabilities::isDebugger()) platform::trace("touch inputText");
      return;
    }
  }
  if (a_.player && a_.player->touchable()) a_.openContentStore();
  a_.bundleUnseleted(true);
  a_.freshEditorState();
}

void EditorSelectionTools::bundleSeleted(const std::shared_ptr<tarvine::MxSprite>& object) {
  if (!object) return;  // a selection notify without its object: nothing to place tools around
  auto& p = *a_.player;
  auto& group = need(a_.transformGroup, "transformGroup");
  // An object whose alias equals its id gets no tools, and a column still open from an earlier
  // selection is hidden.
  if (textOf(object->alias()) == textOf(object->id())) {
    if (group.exists()) group.setExists(false);
    return;
  }
  auto& juggler = platform::Juggler::main();
  // Slides in just when the column was hidden; with one already shown, selecting another object
  // leaves it in place. It starts beyond the right edge: with a player 1000 wide and a column 80
  // wide, x runs from 1000 to 920. Earlier tweens are removed first so that they cannot pull it
  // elsewhere.
  if (!group.exists()) {
    group.setExists(true);
    group.invalidate();  // a column hidden since the layout was built is laid out now
    group.setX(p.width());
    group.setY((p.height() - group.height()) * 0.5);
    juggler.removeTweens(&group);
    juggler.tween(a_.transformGroup, kSlideSeconds, Value::map({{"x", Value(p.width() - group.width())}}), kEaseInOut);
  }
  auto& slide = need(a_.bundleZChangeSlide, "bundleZChangeSlide");
  auto camera = tarvine::MxCamera::instance();
  auto scene = p.scene();
  // The range depends on the camera and scene, so it is worked out again at each selection, even
  // with the slider already visible. With focal 500 and camera z 0 the minimum is 501, and without
  // a scene depth the maximum is 0 + 5 * 500 = 2500. NO_VALUE counts as no depth.
  slide.setMinimum(camera->focal() - camera->z() + 1);
  const bool sceneDepth = scene && scene->z() != tarvine::Editor::NO_VALUE;
  slide.setMaximum(sceneDepth ? scene->z() : camera->z() + 5 * camera->focal());
  slide.setValue(object->z());
  if (!slide.exists()) {
    slide.setExists(true);
    slide.setX(-slide.width());
    slide.setY((p.height() - slide.height()) * 0.5);
    juggler.removeTweens(&slide);
    juggler.tween(a_.bundleZChangeSlide, kSlideSeconds, Value::map({{"x", Value(0)}}), kEaseInOut);
  }
}

// Hides both tools at once, without a tween. Since they no longer exist, the next selection slides
// them in again from outside.
void EditorSelectionTools::bundleUnseleted() {
  if (a_.transformGroup) a_.transformGroup->setExists(false);
  if (a_.bundleZChangeSlide) a_.bundleZChangeSlide->setExists(false);
}

void EditorSelectionTools::showFacingArrow(const std::shared_ptr<tarvine::MxBundle>& character) {
  need(a_.direction, "direction");
  if (!a_.player) return;
  FacingArrow::show(a_.direction, *a_.player, *character, "direction_left", "direction_right");
}

// The object the tool buttons may act on, or null. An alias starting with 'S', such as "S1", is
// refused, while a null or empty alias passes. A non-null result also proves that a_.player is
// set, which callers rely on.
std::shared_ptr<tarvine::MxSprite> EditorSelectionTools::toolTarget() const {
  auto selected = a_.player ? a_.player->selected() : nullptr;
  if (!selected) return nullptr;
  const std::string alias = textOf(selected->alias());
  if (!alias.empty() && alias[0] == 'S') return nullptr;
  return selected;
}

void EditorSelectionTools::facing() {
  auto target = toolTarget();
  if (!target) return;
  // Only a character has a facing to turn.
  if (auto character = std::dynamic_pointer_cast<tarvine::MxBundle>(target)) character->leftFacing();
}

void EditorSelectionTools::resnapshot() {
  // Casting null gives null, so this single test covers no selection, a refused alias and an
  // object that is not a character.
  if (auto character = std::dynamic_pointer_cast<tarvine::MxBundle>(toolTarget())) a_.player->resetBundle(character);
}

void EditorSelectionTools::drop() {
  if (auto character = std::dynamic_pointer_cast<tarvine::MxBundle>(toolTarget())) a_.player->dropBundle(character);
}

void EditorSelectionTools::zoom(bool in) {
  auto target = toolTarget();
  if (!target) return;
  if (in)
    target->zoomIn(kToolStep);
  else
    target->zoomOut(kToolStep);
}

void EditorSelectionTools::cameraDepth(bool in) {
  if (!a_.player) return;
  // Takes the selection directly and not through toolTarget(), so objects refused by the other
  // tools can still be moved in depth. The scene is moved just when nothing is selected.
  if (auto selected = a_.player->selected()) {
    if (in)
      selected->zIn(kToolStep);
    else
      selected->zOut(kToolStep);
  } else if (auto scene = a_.player->scene()) {
    // The scene's depth moves the camera the other way.
    if (in)
      scene->zOut(kToolStep);
    else
      scene->zIn(kToolStep);
  }
}

void EditorSelectionTools::action() {
  // The order matters: toolTarget() has to be tested first, because it is what rules out a null
  // player.
  if (!toolTarget() || !a_.player->scene()) return;
  a_.openActionStore();
}

void EditorSelectionTools::depthProgress(double z) {
  if (auto selected = a_.player ? a_.player->selected() : nullptr) selected->setZ(z);
}

void EditorSelectionTools::depthEnd() {
  // While the slider moves, depthProgress() just sets z; the "zoom" event is sent once here, at
  // the end of the drag.
  if (auto selected = a_.player ? a_.player->selected() : nullptr) selected->dispatchEventWith("zoom", false, Value(nullptr));
}

void EditorSelectionTools::request(const Value& data) {
  if (auto screen = a_.external()) screen->requestMaterialHandler(data);
}

void EditorSelectionTools::openContentStore() { request(Value::map({{"type", Value("20")}})); }

void EditorSelectionTools::openActionStore() {
  auto selected = a_.player ? a_.player->selected() : nullptr;
  if (!selected) return;
  const tarvine::Text alias = selected->alias();
  // The screen keeps this map, so a pick whose key starts with "93" gets objectId and alias merged
  // in and can be tied to the object selected now. A null alias is looked up as "" for the used
  // actions.
  request(Value::map({{"type", Value("93")},
                      {"objectId", tarvine::JsonField::toValue(selected->id())},
                      {"alias", tarvine::JsonField::toValue(alias)},
                      {"used", a_.player->getCurStepActionsByAlias(alias ? *alias : std::string())}}));
}

void EditorSelectionTools::freshEditorState() {
  auto& p = *a_.player;
  const bool changed = p.isChanged();
  if (a_.confirmBtn) a_.confirmBtn->setEnabled(changed);
  // Confirm and publish are never both enabled: unconfirmed changes turn confirm on and publish
  // off, and without changes publish depends on the film alone. Call this after whatever alters
  // either state, as the buttons do not follow by themselves.
  if (a_.publishBtn) a_.publishBtn->setEnabled(!changed && p.isPublishAble());
  if (a_.timeline) a_.timeline->setChanged(changed);
  a_.sendOnRoot(EditorPortraitAction::EVENT_FRESH_TOOL_BAR);
}

void EditorSelectionTools::subtitleChanged() {
  if (a_.player && a_.inputText) a_.player->changeSubtitle(a_.inputText->text(), false);
}

}  // namespace kestrova::app
