#pragma once
// A character or prop of a film, as the stage shows it: its one job is the
// figure, built from one material record and posed and drawn each frame. It
// is a group of textured parts (MxPart), joined by links into a bone tree,
// stacked per facing by the record's layer table, holding props that are
// bundles themselves. What it plays is kept apart (BundleActions).
//
// Building: setting the id builds the bundle from the asset store's record
// (parts, links, root part, bone tree); an id without a record leaves it
// empty. The initial facing is folded (a facing above 180 is the mirror of
// 360 minus it) before the root part is looked up in the layer table. A
// facing turns the root part's tree, lays the parts out again, measures the
// bundle (width and height times the record's zoom), stops every action and
// shows each part's default cell; facings above 180 draw mirrored.
//
// Actions: the running actions (queues, holds, completions, walk) live in
// the BundleActions the bundle owns, which keeps them to itself; the action
// methods below are its facade, and actions() reads what runs.
//
// Each frame: updateAnimation steps the timelines and the bundle's own
// cursors (the set fields of their frames merged) and applies the merged
// frame only when something changed; update steps the parts in bone-tree
// order and the held props; draw draws the members, scales a top-level
// bundle by perspective from the camera (focal / (d - focal), rounded down
// to thousandths, d = camera z + z; behind the focal plane it turns
// inactive) and writes its matrix. A warm bundle playing a looped action
// allocates nothing per frame.
//
// Script methods ("register.play"): "play", "playLast", "facing", "moveTo",
// "scaleTo", "playSound". Events: "facing", "zoom" (700 ms after the last
// depth step), "scale", "tap", "hold", "pan.ended", "pinch".

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/AnimInfo.h"
#include "engine/model/BundleInfo.h"
#include "engine/rig/AnimTimeline.h"
#include "engine/rig/BundleActions.h"
#include "engine/rig/MxGroup.h"
#include "engine/rig/MxPart.h"
#include "platform/core/RunLoop.h"

namespace platform {
class SoundChannel;
}

namespace tarvine {

class AssetManager;
class MxCamera;

class MxBundle : public MxGroup, private BundleActionsHost {
  PLATFORM_OBJECT(MxBundle)
  // The running actions.
  BundleActions actions_{*this, static_cast<BundleActionsHost&>(*this)};

 public:
  static constexpr double NOT_SET = AnimFrameInfo::NOT_SET;
  using WaitEntry = BundleActions::WaitEntry;

  MxBundle(Key key, std::shared_ptr<AssetManager> assetManager);
  ~MxBundle() override;

  // Structure and assembly.
  void setId(const Text& value) override;
  const BundleInfoRef& bundleInfo() const { return _bundleInfo; }
  virtual void setBundleInfo(const BundleInfoRef& value) { _bundleInfo = value; }
  virtual Text initAnimId() const;
  virtual void load();
  virtual void initParts(const std::vector<PartInfoRef>& partInfos);
  virtual void initHolds(const platform::Value&) {}
  virtual MxPartRef findRootPart();
  virtual void initBoneTree(const MxPartRef& part);
  virtual void addLink(const MxPartRef& part);
  virtual void dropLink(const MxPart* part);
  virtual void replacePart(uint32_t, const PartInfoRef&) {}
  virtual MxObjectRef removePartByAlias(const Text& alias, bool dispose = false);
  MxObjectRef addChild(const MxObjectRef& object) override;
  virtual int getLayerIndex(const std::string& alias, int facing) const;
  virtual void resetLayerOrder(int facing);
  virtual void initAssembing();
  virtual MxPoint calcAnimOffset(const AnimInfoRef& anim);
  virtual AnimInfoRef getAnimInfo(const platform::Value& ref) const;
  AnimInfoRef getAnimInfo(const std::string& id) const;
  void assembling(MxObject*, const AnimFrameInfo*, MxObject* = nullptr) override {}
  void zSort() override {}
  void updateDisplayList() override {}
  void initialize() override;
  void setX(double value) override;
  void setY(double value) override;
  void setZ(double value) override;

  // Life cycle.
  void reset() override;
  void destroy(bool dispose = false) override;
  virtual void onRemoved(platform::Event& event);

  // Actions.
  void registerInterfaceDefaults() override;
  bool isPlaying() const override { return !actions_.playQueue().empty(); }
  virtual double iPlay(const Text& id, int speed = 0, const platform::Value& loopCondition = platform::Value(nullptr),
                       const platform::Value& holds = platform::Value(nullptr), double delay = 0);
  virtual void iPlayLast(const Text& id, int speed = 0,
                         const platform::Value& loopCondition = platform::Value(nullptr),
                         const platform::Value& holds = platform::Value(nullptr));
  virtual double play(const Text& id, int speed = 0, const platform::Value& finishCondition = platform::Value(nullptr),
                      const Text& eventType = std::nullopt, const platform::Value& holds = platform::Value(nullptr),
                      double delay = 0);
  virtual double playAnim(const AnimInfoRef& animInfo, int speed = 0,
                          const platform::Value& finishCondition = platform::Value(nullptr),
                          const Text& eventType = std::nullopt,
                          const platform::Value& holds = platform::Value(nullptr), double delay = 0);
  virtual void playLast(const Text& id, int speed = 0, const platform::Value& loopCondition = platform::Value(nullptr),
                        const platform::Value& holds = platform::Value(nullptr));
  virtual void playAnimLastFrame(const AnimInfoRef& animInfo, int speed,
                                 const platform::Value& loopCondition = platform::Value(nullptr),
                                 const platform::Value& holds = platform::Value(nullptr));
  virtual void internalPlay(const AnimInfoRef& animInfo, uint32_t speed, const platform::Value& finishCondition,
                            const AnimTimelineRef& timeline,
                            const platform::Value& eventType = platform::Value(nullptr), int callIndex = -1);
  virtual void internalNextPlay(const std::string& id, int speed = 0,
                                const platform::Value& finishCondition = platform::Value(nullptr),
                                const platform::Value& eventType = platform::Value(nullptr));
  virtual void internalAnimate(const AnimFrameTweenRef& anim, int index = -1);
  virtual void internalPartPlayCallBack(const AnimFrameTweenRef& anim);
  virtual void playComplete(const AnimInfoRef& key);
  virtual void animateMoveComplete(const AnimFrameTweenRef& frameTween);
  void animateComplete(const std::shared_ptr<AnimFrameTween>& frameTween) override;
  virtual bool isMoveFinish(double dx, double dy, double dz) const;
  virtual void stopAction();
  void finality() override;

  // Holds.
  virtual void addHold(const AnimHoldInfoRef& hold);
  virtual void pushHoldInfo(const AnimHoldInfoRef& newHoldInfo);
  virtual AnimHoldInfoRef getHoldInfo(const Text& alias) const;
  virtual void hold(const AnimHoldInfoRef& holdInfo);
  virtual void unhold(const Text&) {}
  virtual void unholdAll() {}

  // Facing, zoom, gestures and sound.
  virtual void facing(int d);
  virtual void iFacing(int d) { facing(d); }
  virtual void leftFacing();
  virtual void rightFacing();
  virtual void facingPoint(double dx, double dy);
  virtual void resetAnim();
  void zIn(double ratio = 0.1) override;
  void zOut(double ratio = 0.01) override;
  void zoomIn(double ratio = 0.1) override;
  void zoomOut(double ratio = 0.1) override;
  void initGesture(const std::string& type) override;
  void onTapRecognized(vornGesture::VornGestureEvent& e) override;
  void onTapPossible(vornGesture::VornGestureEvent& e) override;
  void onPanBeganGesture(vornGesture::VornGestureEvent& e) override;
  void onPanChangedGesture(vornGesture::VornGestureEvent& e) override;
  void onPanEndedGesture(vornGesture::VornGestureEvent& e) override;
  void onHoldRecognized(vornGesture::VornGestureEvent& e) override;
  void onPinchRecognized(vornGesture::VornGestureEvent& e) override;
  virtual void setOnPinch(const platform::Value& callback);
  virtual void playSound(const std::string& soundId);
  virtual void playSound1(const std::string& id);
  virtual void stopSound();
  const std::shared_ptr<platform::SoundChannel>& soundChannel() const { return _soundChannel; }

  // Pose, perspective and drawing.
  void updateAnimation(double passedTime) override;
  void calcFrame() override;
  void update(double passedTime) override;
  void postUpdate(double passedTime) override;
  void draw(double passedTime) override;
  virtual void predraw(double passedTime);
  void setScale(double value) override;
  void animate(const platform::Value& value, double time = 0) override;
  // animate({"ox": ox, "oy": oy}, 0) without making the plain object.
  void poseOffset(double ox, double oy);

  // Properties.
  const platform::Value& lasta() const { return _lasta; }
  virtual void setLasta(const platform::Value& value);
  const platform::Value& lastas() const { return _lastas; }
  virtual void setLastas(const platform::Value& value);
  double f() const { return _f; }
  virtual void setF(double value) { _f = value; }
  double cameraScale() const { return _cameraScale; }
  virtual void setCameraScale(double value) { _cameraScale = value; }
  const platform::Matrix& cameraMatrix() const { return _cameraMatrix; }
  const std::vector<AnimHoldInfoRef>& holds() const { return actions_.holds(); }
  const std::vector<MxPartRef>& calcOrder() const { return _calcOrder; }
  // A bundle whose parent is a bundle is a held prop; others are top-level.
  bool isHeld() const;
  // The record's zoom (1 without a record or a usable zoom).
  double initZoom() const;

  // The running actions.
  BundleActions& actions() { return actions_; }
  const BundleActions& actions() const { return actions_; }

  bool immovable = true;
  double gravity = 5;
  MxPoint offset;
  MxPoint curPoint{NOT_SET, NOT_SET, NOT_SET};
  MxPartRef rootPart;
  bool isDragging = false;
  std::shared_ptr<AssetManager> mAssetManager;
  AnimFrameInfo mergeAnimFrame;
  platform::RunLoop::Id zoomTimer = 0;

 protected:
  void attach() override;

  void dispatchToPlayer(const std::string& type, const platform::Value& data);
  // What the running actions change on the character.
  void takeFinalAction(const platform::Value& lasta) override;
  void followCursor(const AnimFrameTweenRef& cursor) override;
  void reportToPlayer(const std::string& type, const platform::Value& data) override;
  void onZoomTimer();
  // The record's zoom times scale, cut to thousandths: the size the bundle is drawn at.
  double drawnZoom(double scale) const;
  // The matrix of the draw (base, scale, mirror, pose, camera, offsets), with or without the camera.
  void composeBundleMatrix(bool withCamera);

  BundleInfoRef _bundleInfo;
  std::vector<MxPartRef> _calcOrder;
  double _f = NOT_SET;
  platform::Value _lasta = platform::Value::array();
  platform::Value _lastas = platform::Value::array();
  double _cameraScale = 1;
  platform::Matrix _cameraMatrix;
  std::shared_ptr<MxCamera> _camera;
  std::shared_ptr<platform::SoundChannel> _soundChannel;

 private:
  // Scratch lists reused every frame.
  std::vector<MxPartRef> stepParts_;
  std::vector<AnimHoldInfoRef> stepHolds_;
};

using MxBundleRef = std::shared_ptr<MxBundle>;

}  // namespace tarvine
