/*
 * Moves the template controller between character store, subtitle input and dubbing by switching
 * the panels that TemplateAction holds, and turns the current selection into tool calls or
 * requests for the screen. Opening the store or the text input first stops playing and dubbing, so
 * the modes do not overlap. Both closing the store and opening the text input go through
 * dropStore, which takes the band bitmap back from the list and frees it. The band is the one
 * piece of state kept here; panels, player and selection are read from the controller at each
 * call.
 */
#include "app/editing/TemplateTools.h"

#include <vector>

#include "app/editing/DubPanel.h"
#include "app/editing/IStorePanel.h"
#include "app/editing/TemplateAction.h"
#include "app/editing/TemplateScreen.h"
#include "engine/player/MxSubtitle.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxSprite.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "platform/tween/Juggler.h"

namespace kestrova::app {

namespace {
using platform::Value;
constexpr const char* kEaseInOut = "easeInOut";

// A null view and a view that is no store both give nullptr, because dynamic_cast passes null
// through, so callers need a single test.
IStorePanel* storePanel(const std::shared_ptr<tarvine::ViewControl>& view) {
  return dynamic_cast<IStorePanel*>(view.get());
}

// A view that was out of the layout (exists false) has not been sized by its
// group since: the groups from the layout root down to it are laid out now.
void layOutNow(tarvine::ViewControl& view) {
  // Holds the ancestors only, nearest first; the view itself is not laid out here.
  std::vector<tarvine::ViewControl*> groups;
  for (auto* p = view.parent(); p; p = p->parent())
    if (auto* group = dynamic_cast<tarvine::ViewControl*>(p)) groups.push_back(group);
  // Walked backwards, from the root inwards, so that a group has its own size before it sizes the
  // next one down.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) (*it)->updateDisplayList();
}
}  // namespace

TemplateTools::TemplateTools(TemplateAction& action) : a_(action) {}
TemplateTools::~TemplateTools() = default;

// The store opens even for a null object, but then nothing new is remembered by the screen. For a
// real object the screen keeps this map, and a later store pick replaces the object it names; a
// missing alias or id is sent as an empty string.
void TemplateTools::bundleSeleted(const std::shared_ptr<tarvine::MxSprite>& object) {
  openCharacterStore();
  if (!object) return;
  Value data = Value::map({{"alias", Value(object->alias().value_or(""))},
                           {"id", Value(object->id().value_or(""))},
                           {"object", Value(object)}});
  if (auto screen = a_.external()) screen->requestMaterialId(data);
}

void TemplateTools::hideTextInput() {
  if (a_.inputText && a_.inputText->isShowing()) a_.inputText->hide();
}

// Recording is stopped before its panel disappears; the second test stands apart so that an idle
// panel is hidden as well.
void TemplateTools::stopDubbing() {
  if (a_.recordPanel && a_.recordPanel->isRecording()) a_.recordPanel->stopRecord();
  if (a_.recordPanel) a_.recordPanel->setVisible(false);
}

void TemplateTools::openCharacterStore() {
  a_.playingEnabled(false);
  hideTextInput();
  slideTextPanelDown();
  stopDubbing();
  auto& box = a_.xingxiangBox;
  // With the store already selected, its band and list stay as they are; only the pausing and
  // hiding above is repeated.
  if (box && a_.selectedScreen() == box) return;
  if (box) a_.setSelectedScreen(box);
  if (a_.controlPanel) a_.controlPanel->setExists(false);
  if (a_.controlPanelLow) a_.controlPanelLow->setExists(true);
  if (a_.backFromActionBar) a_.backFromActionBar->setExists(true);
  // Gives the keyboard focus to the stage itself, so that no text field keeps it.
  if (auto* graph = platform::SceneGraph::current(); graph && graph->nativeStage())
    graph->nativeStage()->setFocus(graph->nativeStage().get());
  auto* store = storePanel(box);
  if (!store) return;  // a layout without a store panel: the lower panel alone
  // Must come before the size is read, since the band is measured from the box.
  layOutNow(*box);
  const int w = static_cast<int>(box->width());
  const int h = kBandPages * static_cast<int>(box->height());
  // A box of 700 by 500 gives a band of 700 by 2000. An empty box, or a side above kMaxSide, gets
  // no new band.
  if (w > 0 && h > 0 && w <= platform::BitmapData::kMaxSide && h <= platform::BitmapData::kMaxSide) {
    bigBitmapData = std::make_shared<platform::BitmapData>(w, h, true, 0xFFFFFFFF);
    store->setBitmapData(bigBitmapData);
  }
  if (store->isInited()) {
    store->loadJson();
    return;
  }
  // The grid settings go in before init; an inited list skips both and only reloads.
  store->configure(a_.xingxiangURL, kColumns, kPageSize, kCellRatio);
  store->init();
}

// Also works with no store open, which openText relies on. The list lets go of the band before
// dispose frees it, otherwise it could still paint into released pixels.
void TemplateTools::dropStore() {
  if (auto* store = storePanel(a_.xingxiangBox)) {
    store->disposeScreen();
    store->setBitmapData(nullptr);  // taken back before it is freed
  }
  a_.setSelectedScreen(nullptr);
  if (bigBitmapData) bigBitmapData->dispose();
  bigBitmapData = nullptr;
}

void TemplateTools::closeCharacterStore() {
  if (a_.recordPanel) a_.recordPanel->setVisible(true);
  if (a_.controlPanel) a_.controlPanel->setExists(true);
  if (a_.controlPanelLow) a_.controlPanelLow->setExists(false);
  if (a_.backFromActionBar) a_.backFromActionBar->setExists(false);
  dropStore();
  hideTextInput();
}

// The field is the controller's own pointer, taken by reference, so the old panel has to be hidden
// before it is overwritten. Passing the panel already shown skips the hiding but shows it again;
// passing null only closes.
void TemplateTools::showPanel(std::shared_ptr<tarvine::ViewControl>& field,
                              const std::shared_ptr<tarvine::ViewControl>& panel) {
  if (field && field != panel) {
    if (auto* store = storePanel(field)) store->hide();
    field->setExists(false);
  }
  field = panel;
  if (panel) {
    panel->setExists(true);
    if (auto* store = storePanel(panel)) store->show();
  }
}

// Does nothing when the panel is already up, so a repeated call does not restart the slide. With a
// film 600 high and a panel 80 high it starts at y 600, just under the film, and stops at 480,
// half a panel height above the lower edge.
void TemplateTools::slideTextPanelUp() {
  auto& panel = a_.textBtnPanel;
  if (!panel || !a_.player || panel->visible()) return;
  const double h = a_.player->height();
  panel->setVisible(true);
  panel->setX((a_.player->width() - panel->width()) * 0.5);
  panel->setY(h);
  // An unfinished slide would otherwise go on changing y against the new one.
  platform::Juggler::main().removeTweens(panel.get());
  platform::Juggler::main().tween(panel, kSlideSeconds, Value::map({{"y", Value(h - 1.5 * panel->height())}}),
                                  kEaseInOut);
}

void TemplateTools::slideTextPanelDown() {
  auto& panel = a_.textBtnPanel;
  if (!panel || !a_.player || !panel->visible()) return;
  // Both slides use visible as their open flag. Clearing it at once lets slideTextPanelUp start
  // afresh from the bottom even while this tween runs.
  panel->setVisible(false);
  platform::Juggler::main().removeTweens(panel.get());
  platform::Juggler::main().tween(panel, kSlideSeconds, Value::map({{"y", Value(a_.player->height())}}),
                                  kEaseInOut);
}

void TemplateTools::openText() {
  auto& p = *a_.player;
  slideTextPanelDown();
  a_.playingEnabled(false);
  p.pause();
  if (a_.backFromActionBar) a_.backFromActionBar->setExists(false);
  stopDubbing();
  if (a_.controlPanel) a_.controlPanel->setExists(false);
  if (a_.controlPanelLow) a_.controlPanelLow->setExists(true);
  dropStore();
  if (auto* graph = platform::SceneGraph::current(); graph && graph->nativeStage())
    graph->nativeStage()->setFocus(graph->nativeStage().get());
  if (auto& input = a_.inputText) {
    // An absent group or panel counts as 0: heights of 800 and 100 put the input at y 900.
    input->setY((a_.editorGroup ? a_.editorGroup->height() : 0) +
                (a_.controlPanelLow ? a_.controlPanelLow->height() : 0));
    input->show();
    // A step without a subtitle clears the input, so no earlier text stays in it.
    input->setText(p.subtitle() ? p.subtitle()->text() : std::string());
  }
}

std::shared_ptr<tarvine::MxSprite> TemplateTools::toolTarget() const {
  auto selected = a_.player ? a_.player->selected() : nullptr;
  if (!selected) return nullptr;
  const std::string alias = selected->alias().value_or("");
  // An alias such as "S1" is refused, while an object with an empty alias passes.
  if (!alias.empty() && alias[0] == 'S') return nullptr;
  return selected;
}

void TemplateTools::objectTool(Tool tool) {
  auto target = toolTarget();
  if (!target) return;
  hideTextInput();
  // Null for a sprite that is no bundle: facing, resnapshot and delete then do nothing, while both
  // zooms work on any target.
  auto character = std::dynamic_pointer_cast<tarvine::MxBundle>(target);
  switch (tool) {
    case Tool::Facing:
      if (character) character->leftFacing();
      break;
    case Tool::ZoomIn:
      target->zoomIn(kZoomStep);
      break;
    case Tool::ZoomOut:
      target->zoomOut(kZoomStep);
      break;
    case Tool::Resnapshot:
      if (character) a_.player->resetBundle(character);
      break;
    case Tool::Delete:
      if (character) a_.player->dropBundle(character);
      break;
  }
}

void TemplateTools::send(const Value& request) {
  if (auto screen = a_.external()) screen->requestMaterialHandler(request);
}

// With checkScene the player must have a scene, and a selected scene object is refused through
// toolTarget. Without it, whatever is selected is sent, aliases beginning with "S" included.
void TemplateTools::requestActions(bool checkScene) {
  if (!a_.player) return;
  if (checkScene && !a_.player->scene()) return;
  auto selected = checkScene ? toolTarget() : a_.player->selected();
  if (!selected) return;
  const std::string alias = selected->alias().value_or("");
  send(Value::map({{"type", Value(kActions)},
                   {"objectId", Value(selected->id().value_or(""))},
                   {"alias", Value(alias)},
                   {"used", a_.player->getCurStepActionsByAlias(alias)}}));
}

// Unlike requestActions, this sends a request even with nothing selected; it then carries the type
// alone.
void TemplateTools::requestCameraMoves() {
  auto selected = a_.player ? a_.player->selected() : nullptr;
  if (!selected) {
    send(Value::map({{"type", Value(kCameraMoves)}}));
    return;
  }
  send(Value::map({{"type", Value(kCameraMoves)},
                   {"objectId", Value(selected->id().value_or(""))},
                   {"alias", Value(selected->alias().value_or(""))}}));
}

void TemplateTools::request(const char* type) {
  send(Value::map({{"type", Value(type)}}));
}

}  // namespace kestrova::app
