#pragma once
// One stage set of a film: a group holding characters and props (MxBundle),
// background pieces (Background), an optional solid-colour rectangle drawn
// behind every member and one channel for scene sounds. It holds no template
// record: statements place what it shows ("addBundle", "addBackground",
// "addBackgroundImage" of type "register.add"; "delBundle" of type
// "register.del"; "playSound").
//
// A scene is made only once the scene units are read (MxGlobal): otherwise
// its constructor throws std::logic_error (MxGlobal::requireUnits).
//
// Script positions are fractions of the scene units, stored rounded to the
// nearest tenth of a pixel; the add operations take an id (a new object is
// built from the asset store's record; none gives null) or an object placed
// again. Members are drawn by depth (largest z first) once a member's depth
// changed (zChanged), and the background rectangle, while it exists, is
// display child 0.
//
// Camera queries answer the member nearest the camera among those beyond
// its focal plane, as the last depth sort left them; a member that was
// removed, or does not exist, is never answered. A deleted member is
// destroyed and leaves the scene's tables; destroying the scene removes its
// members' pictures too.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/rig/Background.h"
#include "engine/rig/MxBundle.h"

namespace platform {
class Quad;
class SoundChannel;
}  // namespace platform

namespace tarvine {

class MxScene : public MxGroup {
  PLATFORM_OBJECT(MxScene)
 public:
  static constexpr uint32_t NO_BACKGROUND = 0xFFFFFFFF;

  MxScene(Key key, std::shared_ptr<AssetManager> assetManager);
  ~MxScene() override;

  // A new scene with that background colour: the film root's way of making scenes.
  static std::shared_ptr<MxScene> defaultScene(std::shared_ptr<AssetManager> assetManager,
                                               uint32_t color = 0xEAEDF1);

  void destroy(bool dispose = false) override;
  void postUpdate(double passedTime) override;
  void registerInterfaceDefaults() override;
  void initialize() override;
  void zIn(double ratio = 0.1) override;
  void zOut(double ratio = 0.1) override;
  void zSort() override;
  MxObjectRef addChildAt(const MxObjectRef& object, int index) override;
  MxObjectRef removeChild(const MxObjectRef& object, bool dispose = false) override;
  void updateDisplayList() override;

  virtual MxBundleRef iAddBundle(const platform::Value& bundle, double X = 0, double Y = 0, double Z = 0,
                                 double S = 1);
  virtual MxBundleRef addBundle(const platform::Value& bundle, double X = 0, double Y = 0, double Z = 0,
                                double S = 1);
  virtual BackgroundRef iAddBackground(const platform::Value& backgroup, double X = 0, double Y = 0, double Z = 0,
                                       double S = 1, const Text& sceneId = std::nullopt);
  virtual BackgroundRef addBackground(const platform::Value& backgroup, double X = 0, double Y = 0, double Z = 0,
                                      double S = 1, const Text& sceneId = std::nullopt);
  virtual BackgroundRef iAddBackgroundImage(const platform::Value& backgroup, double X = 0, double Y = 0,
                                            double Z = 0, double S = 1, const Text& sceneId = std::nullopt);
  virtual BackgroundRef addBackgroundImage(const platform::Value& backgroup, double X = 0, double Y = 0,
                                           double Z = 0, double S = 1, const Text& sceneId = std::nullopt);
  virtual void delBundle(const MxBundleRef& bundle);
  virtual void playSound(const std::string& soundId);
  virtual void stopSound();
  virtual void stopAllAction();
  virtual std::vector<MxObjectRef> loadChildsById(const Text& id) const;
  virtual std::vector<BackgroundRef> loadBackgroundsById(const Text& id) const;
  virtual std::shared_ptr<MxSprite> getClosestSpriteToCamera() const;
  virtual MxBundleRef getClosestBundleToCamera() const;
  virtual void dropAll() { destroy(false); }
  const BackgroundRef& backgroundImage() const { return mBackgroundImage; }
  uint32_t backgroundColor() const { return _backgroundColor; }
  virtual void setBackgroundColor(uint32_t value);
  double backgroundAlpha() const { return _backgroundAlpha; }
  virtual void setBackgroundAlpha(double value);
  virtual void updateBackground();
  const std::shared_ptr<platform::Quad>& background() const { return mBackground; }
  const std::shared_ptr<platform::SoundChannel>& soundChannel() const { return _soundChannel; }

  // A member's depth changed: the next postUpdate sorts.
  bool zChanged = false;
  MxBundleRef tmpBundle;
  std::shared_ptr<AssetManager> mAssetManager;

 protected:
  // A script position factor in scene pixels, rounded to tenths.
  static double place(double factor, double unit);
  // The first member beyond the focal plane, nearest first; backgrounds too or not.
  std::shared_ptr<MxSprite> closest(bool backgrounds) const;

  BackgroundRef mBackgroundImage;
  std::shared_ptr<platform::SoundChannel> _soundChannel;
  uint32_t _backgroundColor = 0xFFFFFF;
  double _backgroundAlpha = 1.0;
  std::shared_ptr<platform::Quad> mBackground;
};

using MxSceneRef = std::shared_ptr<MxScene>;

}  // namespace tarvine
