#pragma once
// The editor's material loads: a material picked in the store, loaded and
// put into the open step (scene templates and the plain scene's colour,
// camera moves, characters and props, actions), and a character's material
// replaced across the film.
//
// Contract:
//   - every load announces itself with EVENT_TYPE_LOAD_SOURCE_BEGIN and
//     EVENT_TYPE_LOAD_SOURCE_COMPLETE (the action load with the loading
//     overlay instead), paired once on every path: success, failure, cancel
//     (a scene template load cancels the loads under way, and so does the
//     editor's clear) and a load that comes back after its step was closed;
//   - a load that brings no record, is cancelled or comes back late changes
//     nothing and says so with EVENT_TYPE_LOAD_SOURCE_ERROR ({"id",
//     "reason"}) and a logged error;
//   - what a load adds goes into the editor's open step and is announced as
//     an edit, through the editor's own (overridable) operations.
//
// Owned by its Editor; it works on the editor's open step, which it is
// given, and needs of the editor only its MaterialLoadsHost (both outlive
// it). The load completions it hands out are bound weakly to the host's load
// owner (the editor, which keeps this object as long as it lives).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/editor/MaterialLoadsHost.h"
#include "engine/foundation/Logger.h"
#include "engine/model/JsonField.h"
#include "platform/core/Value.h"

namespace tarvine {

class OpenStep;

class MaterialLoads {
 public:
  MaterialLoads(MaterialLoadsHost& host, OpenStep& openStep) : host_(host), openStep_(openStep) {}
  MaterialLoads(const MaterialLoads&) = delete;
  MaterialLoads& operator=(const MaterialLoads&) = delete;

  void addMaterial(const std::string& id, const platform::Value& property);
  void addAction(const Text& id, const Text& bundleId, const Text& bundleAlias, const platform::Value& holds);
  void replaceBundle(const std::string& alias, const std::string& id);
  // Loads under way, and whether one of them shows the loading overlay.
  size_t pendingMaterialLoads() const;
  bool materialOverlayShown() const;
  // Closes every open load as cancelled (before the asset queue is cancelled).
  void cancelMaterialLoads();

 private:
  // One material load: what it announced and what it was meant for.
  struct MaterialLoad;
  using MaterialLoadRef = std::shared_ptr<MaterialLoad>;
  // Starts bookkeeping a load (and announces it or shows the overlay).
  MaterialLoadRef beginMaterialLoad(const std::string& id, bool announce, bool overlay);
  // Closes a load: complete event or overlay, paired once. False when it
  // was closed already (cancelled), or when it no longer belongs to the open
  // step (then it is reported as stale, after its complete event). With
  // announceNow false a load that is still due sends no complete event: the
  // caller sends it once its work is done.
  bool endMaterialLoad(const MaterialLoadRef& load, bool announceNow = true);
  void reportMaterialFailure(const std::string& id, const char* reason);
  void addSceneTemplate(const std::string& id, const platform::Value& property, int stepIndex);
  void onSceneTemplateLoaded(const MaterialLoadRef& load, int stepIndex);
  void addCameraMove(const platform::Value& property);
  void followCharacter(const platform::Value& property);
  void cameraBackToStepStart();
  void addBundleMaterial(const std::string& id, const platform::Value& property);
  void onBundleMaterialLoaded(const MaterialLoadRef& load, const platform::Value& property);
  void onActionLoaded(const MaterialLoadRef& load, const Text& bundleId, const Text& bundleAlias,
                      const platform::Value& holds);
  // The replacing character is put in place (an edit of the film) before
  // the end of its load is announced; a failure is reported after it.
  void onReplaceLoaded(const MaterialLoadRef& load, const std::string& alias, int total);
  // False when the object or the loaded material is missing.
  bool placeReplacement(const std::string& id, const std::string& alias, int total);
  // Hides every existing member of the scene (backgrounds only, or all) and
  // removes its records and statements from the open step.
  void clearSceneMembers(bool backgroundsOnly);

  MaterialLoadsHost& host_;
  OpenStep& openStep_;
  Logger logger_ = Logger::getLogger("Editor");
  std::vector<MaterialLoadRef> materialLoads_;
};

}  // namespace tarvine
